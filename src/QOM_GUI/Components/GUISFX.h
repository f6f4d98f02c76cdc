#pragma once
// cGUISFX (one global `gGUISFX`): the GUI's sound table. It registers the
// GUI's waves once at start-up ("gui_sfx.rvp|", kept by the audio
// manager's cleanupNonGui), plays them on a pool of four voices so that
// rapid feedback never piles up, and starts and stops the menu music.
//
// Widgets pass a wave handle of the table (GetSfx(slot)) to PlaySFX,
// usually through the parameter holder. A wave that is not found takes its
// slot's fallback, another slot's wave; without one the slot holds -1, and
// playing -1 (or a wave that did not load) does nothing and leaves the
// pool as it is. Without "gui_sfx.rvp" every slot is -1 (logged once) and
// the menus are silent.
//
// The pool: PlaySFX starts at the rotating next voice; when that voice is
// busy it takes the first free one after it, else the last one it saw
// playing the same sound, else the starting one. The chosen voice is
// stopped before the sound starts (the audio manager never takes a voice
// from another sound), so at most four GUI sounds play at once.
//
// Main thread only.
#include "Game/SfxManager.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class cGUISFX {
 public:
  enum Slot : s32 {
    kFailed = 0,
    kFailed02 = 1,
    kButtonNavigate = 2,   // the default focus step
    kButtonNavigate2 = 3,  // focus step in the table collection
    kButtonPress = 4,
    kPauseMenuOpen = 5,    // copy of kButtonPress
    kPopup = 6,
    kHome = 7,
    kPageTurn02 = 8,
    kPageTurn02r = 9,
    kPageTurn04 = 10,
    kPageTurn04r = 11,
    kHotseatResult = 12,
    kHotseatResult2 = 13,
    kTrophy = 14,
    kSettingsOnOff = 15,
    kAudioSample = 16,     // copy of kButtonPress
    kSlingshot = 17,
    kCount1 = 18,
    kSnap2 = 19,
    kSnap1 = 20,
    kMusic = 21,
    kSlotCount = 22
  };
  static constexpr s32 kPoolSize = 4;

  cGUISFX() = default;
  cGUISFX(const cGUISFX&) = delete;
  cGUISFX& operator=(const cGUISFX&) = delete;
  ~cGUISFX() { Release(); }

  // Fills the table (once, right after the GUI root's initialisation).
  void Initialize();
  // Releases the pool's and the music's voices (the waves stay).
  void Release();

  void PlaySFX(Game::Sfx sound);
  bool IsSFXPlaying(Game::Sfx sound) const;
  void StartMenuMusic();
  void CheckMenuMusic();
  void StopMenuMusic();
  void LoadMenuMusicIfNotLoaded();

  Game::Sfx GetSfx(s32 slot) const { return slot >= 0 && slot < kSlotCount ? m_Sfx[slot] : -1; }
  // The slot registered under the wave name ("trophy"), or -1; the copies
  // (5 and 16) are found as slot 4.
  static s32 FindSlot(const Rv::PureString& name);
  // The wave name and fallback slot (-1: none) of a slot; the copies have
  // no name of their own.
  static Rv::PureString SlotName(s32 slot);
  static s32 SlotFallback(s32 slot);

  // The pool, for the tests and the GUI's sound checks.
  const Game::SourceVoiceRef& GetPoolVoice(s32 i) const { return m_Pool[i]; }
  const Game::SourceVoiceRef& GetMusicVoice() const { return m_Music; }
  s32 GetNextVoice() const { return m_NextVoice; }

 private:
  Game::Sfx m_Sfx[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  Game::SourceVoiceRef m_Music;
  bool m_MusicWanted = false;
  Game::SourceVoiceRef m_Pool[kPoolSize];
  Game::Sfx m_PoolSound[kPoolSize] = {-1, -1, -1, -1};
  s32 m_NextVoice = 0;
};

extern cGUISFX gGUISFX;
