/*
 * Joins two optional channels that drive the same parameter of one target. Every operation runs
 * the first half and then the second, and both share the cursor they are given, so that order
 * fixes where each half's data lies in states and caches. A half that is null is skipped
 * everywhere and takes up no room.
 */
#include "rv/scene/AnimationChannel_float_Transform.h"

#include "rv/graphics/Animatable.h"
#include "rv/Scale3.h"

namespace Rv {

AnimationChannel_float_Transform::~AnimationChannel_float_Transform() {
  // The second half goes first.
  m_second.reset();
  m_first.reset();
}

void AnimationChannel_float_Transform::load_(InputStream& stream) {
  m_first = detail::readSubChannel(stream);
  m_second = detail::readSubChannel(stream);
  // Starting from zero keeps the sums right if the channel is loaded again.
  m_stateSize = 0;
  m_cacheSize = 0;
  for (const auto* c : {&m_first, &m_second}) {
    if (!*c) continue;
    m_stateSize += (*c)->stateSize();
    // The totals must cover what both halves use, since a caller sizes its buffer from them.
    m_cacheSize += (*c)->cacheSize();
  }
}

void AnimationChannel_float_Transform::getState(float t, Pointer& state) const {
  // The first half moves the cursor on, and the second starts there. With a first state of 16
  // bytes, the second begins at byte 16.
  if (m_first) m_first->getState(t, state);
  if (m_second) m_second->getState(t, state);
}

void AnimationChannel_float_Transform::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                        ConstPointer& b) const {
  if (m_first) m_first->interpolateState(dest, f, a, b);
  if (m_second) m_second->interpolateState(dest, f, a, b);
}

void AnimationChannel_float_Transform::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  // Must keep the order of getState(), or each half would read the other's bytes.
  if (m_first) m_first->applyState(state, target, parameter);
  if (m_second) m_second->applyState(state, target, parameter);
}

void AnimationChannel_float_Transform::apply(float t, Animatable& target, int parameter) const {
  if (m_first) m_first->apply(t, target, parameter);
  if (m_second) m_second->apply(t, target, parameter);
  // Sent after both halves, so the unit scale is the last thing set on this parameter.
  target.animatableSet(parameter, Scale3_float(1.0f, 1.0f, 1.0f));
}

void AnimationChannel_float_Transform::setToAndApply(float t, Animatable& target, int parameter,
                                                     Pointer& cache) const {
  if (m_first) m_first->setToAndApply(t, target, parameter, cache);
  if (m_second) m_second->setToAndApply(t, target, parameter, cache);
}

void AnimationChannel_float_Transform::forwardToAndApply(float t, Animatable& target, int parameter,
                                                         Pointer& cache) const {
  if (m_first) m_first->forwardToAndApply(t, target, parameter, cache);
  if (m_second) m_second->forwardToAndApply(t, target, parameter, cache);
}

}  // namespace Rv
