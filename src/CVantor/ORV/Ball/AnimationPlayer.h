#pragma once
// One animation file's playing cursor on the table model or on one ball's
// model (`AnimationPlayer`), owned by the table host, which advances every
// player each frame at its speed before the table engine's frame. Times
// are animation time in seconds (a clip's bounds divided by the file's
// rate). The fields are the player's state as the table's objects read and
// write it.
#include "rv/PureString.h"
#include "rv/Types.h"

class AnimationPlayer {
 public:
  // The animation's clips; the bounds of a number that names no clip are 0.
  virtual s32 ClipCount() const = 0;
  // The number of the first clip with exactly that name (bytes compared);
  // -1 when there is none or the name is empty.
  virtual s32 FindClip(const Rv::PureString& name) const = 0;
  virtual f32 ClipStart(s32 clip) const = 0;
  virtual f32 ClipEnd(s32 clip) const = 0;
  // Plays the clip from its start (from its end at a negative speed) to
  // its other end: the clip becomes the current one, the finished clip is
  // cleared and playing is set. Without seconds there is no cross-fade;
  // with them the pose fades over that time from where the player stood.
  // A number that names no clip changes nothing.
  virtual void playClip(s32 clip) = 0;
  virtual void playClip(s32 clip, f32 seconds) = 0;
  // Jumps to the clip's end and marks it as the current and the finished
  // clip; the playing flag stays. A number that names no clip changes
  // nothing.
  virtual void clipPlayed(s32 clip) = 0;
  // Sets the time and applies every channel at once; renews the change
  // stamp.
  virtual void SetToAndApply(f32 time) = 0;
  virtual f32 GetTime() const = 0;

  bool m_playing = false;
  // The clip start and end limits of the advance; -1 for none (the
  // animation then runs free).
  f32 m_clipStart = -1.0f;
  f32 m_clipEnd = -1.0f;
  f32 m_speed = 1.0f;
  // The cross-fade's progress (100: none) and its rate per second.
  f32 m_crossFadeProgress = 100.0f;
  f32 m_crossFadeRate = 0.0f;
  // -1 for none. The finished clip is -1 while a clip plays and after a
  // time jump, and the clip's number once it ran to its end (which also
  // clears the playing flag).
  s32 m_currentClip = -1;
  s32 m_finishedClip = -1;
  // Renewed from a global counter whenever the pose changes.
  u32 m_changeStamp = 0;

 protected:
  ~AnimationPlayer() = default;
};
