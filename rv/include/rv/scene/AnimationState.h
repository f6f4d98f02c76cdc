#pragma once
// Rv::Fp::AnimationState: the values of all channels of an animation
// instance captured at one time, for cross-fades: two states can be blended
// into a third, and a state applied to the targets as often as wanted.
//
// The buffer holds every node's state block, in node order, and is
// reallocated only when its size changes. A channel kind without state
// operations contributes nothing (its calls are logged and ignored).
#include "rv/Array.h"
#include "rv/Types.h"

namespace Rv::Fp {

class AnimationInstance;

class AnimationState {
 public:
  AnimationState() = default;
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  // Captures states of this instance (not owned) from now on. Call again
  // after the instance's nodes changed.
  void initialize(const AnimationInstance& instance);

  // Captures the channels' values at a time in seconds (no looping).
  void set(float seconds);
  // The blend of two states of instances with the same channels in the same
  // order: f = 0 gives a, f = 1 gives b. States whose layouts differ are
  // not blended (logged; this state is left as it was).
  void setInterpolated(float f, const AnimationState& a, const AnimationState& b);
  // Sets the captured values on the targets.
  void apply() const;

  const AnimationInstance* instance() const { return m_instance; }
  s32 size() const { return m_buffer.count(); }

 private:
  const AnimationInstance* m_instance = nullptr;
  Array<u8> m_buffer;
};

}  // namespace Rv::Fp
