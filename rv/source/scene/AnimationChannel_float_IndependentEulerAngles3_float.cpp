/*
 * Builds a rotation from three scalar channels, one per angle, combined in a rotation order read
 * from the stream. An evaluation collects the angles from the children, then rotation turns them
 * into a matrix. The children share the caller's state and cache blocks, each using its own part
 * in turn, so the sizes are sums and passes over a block must visit the children in index order.
 */
#include "rv/scene/AnimationChannel_float_IndependentEulerAngles3_float.h"

#include "rv/graphics/Animatable.h"
#include "rv/Matrix.h"
#include "rv/SysError.h"

namespace Rv {

void AnimationChannel_float_IndependentEulerAngles3_float::load_(InputStream& stream) {
  for (s32 i = 0; i < 3; ++i) {
    m_channels[i] = detail::readScalarSubChannel(stream);
    // All three children are required: the size loop below and the evaluation methods dereference
    // them without a null test.
    if (!m_channels[i]) {
      stream.setLastError(SysError(SysError::CorruptData, 0));
      stream.failRead("Euler-angle channel without its angle channels");
    }
  }
  const u32 order = stream.fread_le_u32();
  // The order later indexes a function table unchecked, so it is tested here while still unsigned:
  // 0xFFFFFFFF is rejected as 4294967295, whereas a signed -1 would pass a test for greater than
  // 11.
  if (order > 11) {
    stream.setLastError(SysError(SysError::CorruptData, 0));
    stream.failRead("Euler-angle channel with a rotation order outside 0 to 11");
  }
  m_order = static_cast<s32>(order);
  m_stateSize = 0;
  m_cacheSize = 0;
  for (const auto& c : m_channels) {
    m_stateSize += c->stateSize();
    m_cacheSize += c->cacheSize();
  }
}

void AnimationChannel_float_IndependentEulerAngles3_float::rotation(Matrix_float& out, float a, float b,
                                                                    float c) const {
  loadRotate_Matrix_float[m_order](out, a, b, c);
}

void AnimationChannel_float_IndependentEulerAngles3_float::getState(float t, Pointer& state) const {
  for (const auto& c : m_channels) c->getState(t, state);
}

void AnimationChannel_float_IndependentEulerAngles3_float::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                                            ConstPointer& b) const {
  for (const auto& c : m_channels) c->interpolateState(dest, f, a, b);
}

void AnimationChannel_float_IndependentEulerAngles3_float::applyState(ConstPointer& state, Animatable& target,
                                                                      int parameter) const {
  // Separate statements fix the order of the reads from state; inside one argument list it would
  // be unspecified, and angles could be swapped.
  const float a = m_channels[0]->valueState(state);
  const float b = m_channels[1]->valueState(state);
  const float c = m_channels[2]->valueState(state);
  Matrix_float m;
  rotation(m, a, b, c);
  target.animatableSet_3x3(parameter, m);
}

void AnimationChannel_float_IndependentEulerAngles3_float::apply(float t, Animatable& target, int parameter) const {
  Matrix_float m;
  rotation(m, m_channels[0]->value(t), m_channels[1]->value(t), m_channels[2]->value(t));
  target.animatableSet_3x3(parameter, m);
}

void AnimationChannel_float_IndependentEulerAngles3_float::setToAndApply(float t, Animatable& target, int parameter,
                                                                         Pointer& cache) const {
  // The calls share one cache cursor, so locals pin their order. apply can do without them because
  // value takes no cursor.
  const float a = m_channels[0]->setToAndValue(t, cache);
  const float b = m_channels[1]->setToAndValue(t, cache);
  const float c = m_channels[2]->setToAndValue(t, cache);
  Matrix_float m;
  rotation(m, a, b, c);
  target.animatableSet_3x3(parameter, m);
}

void AnimationChannel_float_IndependentEulerAngles3_float::forwardToAndApply(float t, Animatable& target,
                                                                             int parameter, Pointer& cache) const {
  const float a = m_channels[0]->forwardToAndValue(t, cache);
  const float b = m_channels[1]->forwardToAndValue(t, cache);
  const float c = m_channels[2]->forwardToAndValue(t, cache);
  Matrix_float m;
  rotation(m, a, b, c);
  Quaternion_float q;
  m.setRotationTo(q);
  target.animatableSet(parameter, q);
}

}  // namespace Rv
