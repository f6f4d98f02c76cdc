/*
 * Drives every channel of an instance at a given time and remembers the position reached, so that
 * moving forward can step instead of search. One buffer holds all channels' cache data, laid out
 * in node order. initialize() must run before playback and again after the nodes change.
 */
#include "rv/scene/AnimationIterator.h"

#include "rv/scene/AnimationInstance.h"
#include "rv/Pointer.h"

#include <cmath>

namespace Rv::Fp {

namespace {

// The time wrapped into the instance's duration.
float looped(const AnimationInstance& instance, float seconds) {
  // Length 60 at rate 30 lasts 2 seconds, so 5 seconds wraps to 1.
  const float duration = instance.length() / instance.rate();
  return duration > 0.0f ? std::fmod(seconds, duration) : 0.0f;
}

}  // namespace

void AnimationIterator::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  s32 size = 0;
  for (const AnimationInstance::Node& node : instance.nodes()) size += node.channel->cacheSize();
  if (size != m_cache.count()) m_cache.allocate(size);
  // The buffer may hold stale positions, so the next call has to search.
  m_positioned = false;
}

void AnimationIterator::applyAll(float seconds, bool forward) {
  const float t = seconds * m_instance->rate();
  Pointer cache(m_cache.data(), m_cache.count());
  for (const AnimationInstance::Node& node : m_instance->nodes()) {
    if (forward) {
      node.channel->forwardToAndApply(t, *node.target, node.parameter, cache);
    } else {
      node.channel->setToAndApply(t, *node.target, node.parameter, cache);
    }
  }
  m_positioned = true;
}

void AnimationIterator::setToAndApply(float seconds) {
  if (!m_instance) return;
  m_requestedTime = seconds;
  switch (m_instance->loopMode()) {
    case 0:
      m_appliedTime = seconds;
      break;
    case 1:
      m_appliedTime = looped(*m_instance, seconds);
      break;
    default:
      break;  // the last applied time again
  }
  applyAll(m_appliedTime, false);
}

void AnimationIterator::forwardToAndApply(float seconds) {
  if (!m_instance) return;
  m_requestedTime = seconds;
  float t = seconds;
  if (m_instance->loopMode() != 0) t = looped(*m_instance, t);
  // Stepping works only towards later times. With a duration of 2, going from 1.9 to 2.1 wraps to
  // 0.1, which is earlier, so a search is made.
  applyAll(t, m_positioned && t > m_appliedTime);
  m_appliedTime = t;
}

}  // namespace Rv::Fp
