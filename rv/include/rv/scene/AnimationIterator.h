#pragma once
// Rv::Fp::AnimationIterator: plays an animation instance, setting every
// channel's value on its target at a time given in seconds.
//
// - setToAndApply(t) is random access: every channel searches its keys.
//   The loop mode chooses the time: 0 applies t as it is, 1 wraps it into
//   the duration (length / rate; fmodf, so a negative time stays negative;
//   0 when the duration is not positive), any other mode applies the last
//   applied time again.
// - forwardToAndApply(t) is forward play: every mode but 0 wraps t as mode 1
//   does; when the time moved on from the last applied one each channel
//   steps on from the key position kept in the iterator's cache, otherwise
//   (the same time, rewound or wrapped round, or nothing applied since
//   initialize) it searches as random access does.
//
// The cache holds every node's cache block, in node order. It is reallocated
// only when its size changes; channels rewrite their blocks at each random
// access.
#include "rv/Array.h"
#include "rv/Types.h"

namespace Rv::Fp {

class AnimationInstance;

class AnimationIterator {
 public:
  AnimationIterator() = default;
  AnimationIterator(const AnimationIterator&) = delete;
  AnimationIterator& operator=(const AnimationIterator&) = delete;

  // Plays this instance (not owned) from now on. Call again after the
  // instance's nodes changed.
  void initialize(const AnimationInstance& instance);

  void setToAndApply(float seconds);
  void forwardToAndApply(float seconds);

  const AnimationInstance* instance() const { return m_instance; }
  // The last time passed in, and the last one applied after looping.
  f32 requestedTime() const { return m_requestedTime; }
  f32 appliedTime() const { return m_appliedTime; }
  s32 cacheSize() const { return m_cache.count(); }

 private:
  void applyAll(float seconds, bool forward);

  const AnimationInstance* m_instance = nullptr;
  f32 m_requestedTime = 0.0f;
  f32 m_appliedTime = 0.0f;
  // Whether the cache holds the key positions of m_appliedTime.
  bool m_positioned = false;
  Array<u8> m_cache;
};

}  // namespace Rv::Fp
