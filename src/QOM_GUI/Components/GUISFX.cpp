/*
 * Maps fixed slots to wave handles and plays them through a small rotating pool, with the menu
 * music on a voice of its own. Initialize has to run first, since until then each slot holds -1
 * and PlaySFX returns early. m_PoolSound runs parallel to m_Pool and remembers which handle each
 * voice was given, which serves both voice choice and IsSFXPlaying. The music wave can be dropped
 * and registered again separately from the rest.
 */
#include "QOM_GUI/Components/GUISFX.h"

#include "GUI/GUILog.h"

#include "rv/String.h"

cGUISFX gGUISFX;

namespace {

struct SlotEntry {
  const char* name;  // null: a copy of another slot, set after the others
  s32 fallback;      // a slot, or -1
};

// The slot 17 wave is a table sound's name, formatted with an empty prefix.
constexpr const char* kSlingshotFormat = "%nsfx.rvp|sligshot_right";

// The position in the table is the Slot value, so the order must match the enum.
constexpr SlotEntry kSlots[cGUISFX::kSlotCount] = {
    {"failed", -1},          {"failed02", -1},       {"button_navigate", -1}, {"button_navigate2", 2},
    {"button_press", -1},    {nullptr, 4},           {"popup", -1},           {"home", -1},
    {"page_turn02", -1},     {"page_turn02r", 8},    {"page_turn04", 8},      {"page_turn04r", 10},
    {"hotseat_result", 8},   {"hotseat_result", 12}, {"trophy", 8},           {"settings_onoff", -1},
    {nullptr, 4},            {kSlingshotFormat, -1}, {"sr_count", -1},        {"sr_snap2", -1},
    {"sr_snap1", -1},        {"music", -1},
};

// Fallbacks are filled before the slots that name them.
constexpr s32 kLoadOrder[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 6, 7};

Rv::String waveName(s32 slot) {
  Rv::String name;
  if (slot == cGUISFX::kSlingshot) {
    name.format(kSlingshotFormat, Rv::PureString(""));
  } else if (kSlots[slot].name) {
    name = Rv::PureString(kSlots[slot].name);
  }
  return name;
}

// The sign is tested before the lookup, and a wave with no data counts as not playable.
bool playable(Game::Sfx sound) {
  if (sound < 0) return false;
  const Game::SfxManager::WaveNode* node = Game::sfxManager.wave(sound);
  return node && node->wave.wav().m_dataSize > 0;
}

bool busy(const Game::SourceVoiceRef& voice) { return voice && voice->isPlaying(); }

void stopAndRelease(Game::SourceVoiceRef& voice) {
  if (!voice) return;
  voice->stopVoice();
  voice.release();
}

}  // namespace

Rv::PureString cGUISFX::SlotName(s32 slot) {
  if (slot < 0 || slot >= kSlotCount || !kSlots[slot].name) return Rv::PureString();
  return Rv::PureString(slot == kSlingshot ? "sfx.rvp|sligshot_right" : kSlots[slot].name);
}

s32 cGUISFX::SlotFallback(s32 slot) {
  // The copies answer -1 here although their table entries name slot 4.
  if (slot < 0 || slot >= kSlotCount || !kSlots[slot].name) return -1;
  return kSlots[slot].fallback;
}

s32 cGUISFX::FindSlot(const Rv::PureString& name) {
  for (s32 slot = 0; slot < kSlotCount; ++slot) {
    // The first match wins: "hotseat_result" stands in slots 12 and 13 and is found as 12.
    if (kSlots[slot].name && SlotName(slot) == name) return slot;
  }
  return -1;
}

void cGUISFX::Initialize() {
  m_MusicWanted = false;
  bool any = false;
  for (s32 slot : kLoadOrder) {
    const s32 fallback = kSlots[slot].fallback;
    // The fallback's handle is already resolved, so fallbacks chain: slot 11 takes slot 10's
    // handle, which may itself be that of slot 8.
    m_Sfx[slot] = Game::sfxManager.addWave(waveName(slot), 0, fallback >= 0 ? m_Sfx[fallback] : -1);
    any = any || m_Sfx[slot] >= 0;
  }
  m_Sfx[kPauseMenuOpen] = m_Sfx[kButtonPress];
  m_Sfx[kAudioSample] = m_Sfx[kButtonPress];
  m_NextVoice = 0;
  if (!any) GUI::log_gui.write(Rv::logWarning, "no GUI sounds found (gui_sfx.rvp): the menus are silent");
}

void cGUISFX::Release() {
  for (s32 i = 0; i < kPoolSize; ++i) {
    m_Pool[i].release();
    m_PoolSound[i] = -1;
  }
  m_Music.release();
}

void cGUISFX::PlaySFX(Game::Sfx sound) {
  // Nothing to play takes no voice (an unloaded slot holds -1).
  if (!playable(sound)) return;
  s32 slot = m_NextVoice;
  if (busy(m_Pool[slot])) {
    const s32 start = slot;
    s32 same = -1;
    s32 chosen = -1;
    for (s32 i = 0; i < kPoolSize; ++i) {
      // The walk begins after the starting voice and ends on it: from 2 it visits 3, 0, 1, 2. If 0
      // and 2 both play this sound and none is free, 2 is taken.
      const s32 d = (start + i + 1) % kPoolSize;
      if (!busy(m_Pool[d])) {
        chosen = d;
        break;
      }
      if (m_PoolSound[d] == sound) same = d;
    }
    slot = chosen >= 0 ? chosen : same >= 0 ? same : start;
  }
  stopAndRelease(m_Pool[slot]);
  m_Pool[slot] = Game::sfxManager.play(sound, 1.0f, Game::SfxManager::kEffects, true);
  // When play gives no voice, -1 keeps the entry from naming a sound that never started.
  m_PoolSound[slot] = m_Pool[slot] ? sound : -1;
  // The rotation moves on only when its own voice was used; if 2 is busy and 3 is taken instead,
  // the next call starts at 2 again.
  if (slot == m_NextVoice) m_NextVoice = (m_NextVoice + 1) % kPoolSize;
}

bool cGUISFX::IsSFXPlaying(Game::Sfx sound) const {
  for (s32 i = 0; i < kPoolSize; ++i) {
    // The handle stays in m_PoolSound after a sound has ended, so the voice must be asked too.
    // Slots sharing a handle through a fallback cannot be told apart.
    if (m_PoolSound[i] == sound && busy(m_Pool[i])) return true;
  }
  return false;
}

void cGUISFX::StartMenuMusic() {
  m_MusicWanted = true;
  CheckMenuMusic();
}

void cGUISFX::CheckMenuMusic() {
  // The wish outlasts the voice, so a later call restarts music that has ended or did not start.
  if (!m_MusicWanted || busy(m_Music)) return;
  m_Music = Game::sfxManager.playMusic(m_Sfx[kMusic]);
}

void cGUISFX::StopMenuMusic() {
  m_MusicWanted = false;
  stopAndRelease(m_Music);
  // No slot uses the music as its fallback, so destroying this wave takes no handle from another
  // slot. LoadMenuMusicIfNotLoaded must run before the music can start again.
  if (m_Sfx[kMusic] >= 0) Game::sfxManager.destroyWave(m_Sfx[kMusic]);
  m_Sfx[kMusic] = -1;
}

void cGUISFX::LoadMenuMusicIfNotLoaded() {
  if (m_Sfx[kMusic] == -1) m_Sfx[kMusic] = Game::sfxManager.addWave(Rv::PureString("music"), 0, -1);
}
