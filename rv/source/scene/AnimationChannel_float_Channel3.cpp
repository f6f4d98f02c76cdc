#include "rv/scene/AnimationChannel_float_Channel3.h"

namespace Rv {

namespace {

// Sub-channel i drives the i-th parameter after the compound's own. A file
// may give any parameter, and a target ignores those it does not know: past
// the largest index the count goes on from the smallest, never overflowing.
int subParameter(int parameter, s32 i) {
  return static_cast<int>(static_cast<unsigned>(parameter) + static_cast<unsigned>(i));
}

}  // namespace

void AnimationChannel_float_Channel3::load_(InputStream& stream) {
  for (s32 i = 0; i < 3; ++i) m_channels[i] = detail::readSubChannel(stream);
  m_stateSize = 0;
  m_cacheSize = 0;
  for (const auto& c : m_channels) {
    if (!c) continue;
    m_stateSize += c->stateSize();
    m_cacheSize += c->cacheSize();
  }
}

void AnimationChannel_float_Channel3::getState(float t, Pointer& state) const {
  for (const auto& c : m_channels) {
    if (c) c->getState(t, state);
  }
}

void AnimationChannel_float_Channel3::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                       ConstPointer& b) const {
  for (const auto& c : m_channels) {
    if (c) c->interpolateState(dest, f, a, b);
  }
}

void AnimationChannel_float_Channel3::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->applyState(state, target, subParameter(parameter, i));
  }
}

void AnimationChannel_float_Channel3::apply(float t, Animatable& target, int parameter) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->apply(t, target, subParameter(parameter, i));
  }
}

void AnimationChannel_float_Channel3::setToAndApply(float t, Animatable& target, int parameter,
                                                    Pointer& cache) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->setToAndApply(t, target, subParameter(parameter, i), cache);
  }
}

void AnimationChannel_float_Channel3::forwardToAndApply(float t, Animatable& target, int parameter,
                                                        Pointer& cache) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->forwardToAndApply(t, target, subParameter(parameter, i), cache);
  }
}

}  // namespace Rv
