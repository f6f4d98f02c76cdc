#pragma once
// What the physics needs of the audio manager: one-shot hit samples and one
// looping rolling voice per ball, whose volume, fade and pitch it steers.
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

// The audio manager's 32-bit handle of a registered sample; -1 is none.
using Sfx = s32;
inline constexpr Sfx kNoSfx = -1;

// A counted reference to a playing voice.
class SoundVoice {
 public:
  // The volume the voice fades to at fadeRate volume units per second;
  // with stopAtTarget the voice stops once it gets there.
  virtual void setTargetVolume(float volume, float fadeRate, bool stopAtTarget) = 0;
  virtual void setPitch(float pitch) = 0;
  // Stops the voice and marks it finished.
  virtual void stop() = 0;
  // Drops this reference; the voice must not be used afterwards.
  virtual void release() = 0;

 protected:
  ~SoundVoice() = default;
};

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts a sample at a world position; a counted voice reference, or null
  // when nothing plays.
  virtual SoundVoice* play(Sfx sample, float volume, bool loop, const Rv::Point3_float& position) = 0;
};

}  // namespace Physics
