#include "rv/scene/AnimationChannel_float_Channel3.h"

namespace Rv {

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
    if (m_channels[i]) m_channels[i]->applyState(state, target, parameter + i);
  }
}

void AnimationChannel_float_Channel3::apply(float t, Animatable& target, int parameter) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->apply(t, target, parameter + i);
  }
}

void AnimationChannel_float_Channel3::setToAndApply(float t, Animatable& target, int parameter,
                                                    Pointer& cache) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->setToAndApply(t, target, parameter + i, cache);
  }
}

void AnimationChannel_float_Channel3::forwardToAndApply(float t, Animatable& target, int parameter,
                                                        Pointer& cache) const {
  for (s32 i = 0; i < 3; ++i) {
    if (m_channels[i]) m_channels[i]->forwardToAndApply(t, target, parameter + i, cache);
  }
}

}  // namespace Rv
