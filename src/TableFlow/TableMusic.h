#pragma once
// The music of a table being played: the table's own music, and up to three
// voices of music the table asked for (changeMusic), so that a change fades
// the old music out while the new one fades in.
//
// Once a frame (update) with the music the table asks for (-1: none):
//   - the table's own music wanted (nothing asked for): its voice fades in
//     from where its volume is (to 1.0 at 2.0 a second); a requested voice
//     still playing fades out and stops when silent, and moves back one
//     place (see below), so that asking for it again starts it anew;
//   - other music wanted: the table's voice fades out and is kept for later.
//     With no requested music playing the wanted one starts. When the
//     current requested voice plays the wanted music nothing changes.
//     Otherwise the current voice fades out and will stop; the oldest voice
//     stops at once and is let go; the previous voice becomes the oldest,
//     the current the previous, and the wanted music starts as the current.
//   - a voice started here fades in to 1.0 at 2.0 a second.
// Nothing happens while the output is blocked (it starts no voice then).
//
// The voices are the output's: MusicOutput is the audio manager as the music
// uses it (the game's is over Game::sfxManager; tests record).
#include "rv/Types.h"

namespace TableFlow {

class MusicOutput {
 public:
  // A voice handle: 0 is none.
  using Voice = s32;

  virtual ~MusicOutput() = default;
  // Whether the audio manager starts no voice now.
  virtual bool blocked() { return false; }
  // Starts the sound as music (looping) at that volume; 0 when it cannot.
  virtual Voice start(s32 sound, f32 volume) = 0;
  // Moves the voice's volume toward target at rate a second; with
  // stopAtTarget the voice stops when it arrives there.
  virtual void fade(Voice voice, f32 target, f32 rate, bool stopAtTarget) = 0;
  // Stops the voice at once.
  virtual void stop(Voice voice) = 0;
  // Lets go of the handle (the voice may go on to its fade's end).
  virtual void release(Voice voice) = 0;
};

class TableMusic {
 public:
  static constexpr f32 kFadeRate = 2.0f;

  explicit TableMusic(MusicOutput& output) : m_output(output) {}
  ~TableMusic() { releaseAll(); }
  TableMusic(const TableMusic&) = delete;
  TableMusic& operator=(const TableMusic&) = delete;

  // The table's own music (-1: none) and its voice, started at full volume
  // (postInitialize).
  void startTableMusic(s32 sound);
  void update(s32 requested);
  // Every voice fades out (target 0 at 2.0) and stops; the handles are let
  // go (the table's end).
  void fadeOutAll();

  s32 tableSound() const { return m_tableSound; }
  MusicOutput::Voice tableVoice() const { return m_table; }
  // The requested voices: 0 current, 1 previous, 2 oldest.
  MusicOutput::Voice requestedVoice(s32 i) const { return m_voices[i].voice; }
  s32 requestedSound(s32 i) const { return m_voices[i].sound; }

 private:
  struct Slot {
    MusicOutput::Voice voice = 0;
    s32 sound = -1;
  };
  void shift();
  MusicOutput::Voice startFadingIn(s32 sound);
  void releaseAll();

  MusicOutput& m_output;
  s32 m_tableSound = -1;
  MusicOutput::Voice m_table = 0;
  Slot m_voices[3];
};

}  // namespace TableFlow
