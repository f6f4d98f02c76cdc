/*
 * Plays 3x4 matrices that are held from one key to the next, with no mixing between keys during
 * playback. Mixing happens only between two saved states. The plain, cached-search and cached-step
 * ways of finding a key all end in held(), which settles the edge cases and returns a pointer
 * rather than a copy.
 */
#include "rv/scene/AnimationChannel_float_Matrix3x4.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationKeys.h"
#include "rv/Matrix3x4.h"

namespace Rv {

namespace {

// Four groups of three floats: the axes first, then a zero translation.
constexpr f32 kIdentity3x4[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

void AnimationChannel_float_Matrix3x4::load_(InputStream& stream) {
  const s32 n = AnimationKeys::readKeyCount(stream);
  DynamicArray<Key> keys;
  AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
    key.time = s.fread_le_float();
    for (f32& f : key.matrix) f = s.fread_le_float();
  });
  m_keys = std::move(keys);
}

const f32* AnimationChannel_float_Matrix3x4::held(s32 k) const {
  if (m_keys.isEmpty()) return kIdentity3x4;
  // The pointer leads into m_keys and is valid only while that array is left unchanged. A negative
  // index, meaning a time before the first key, is raised to 0.
  return m_keys[k < 0 ? 0 : k].matrix;
}

const f32* AnimationChannel_float_Matrix3x4::value(float t) const {
  const Key* k = m_keys.items();
  if (m_keys.isEmpty()) return kIdentity3x4;
  return held(AnimationKeys::find(m_keys.count(), t, [k](s32 i) { return k[i].time; }));
}

void AnimationChannel_float_Matrix3x4::apply(float t, Animatable& target, int parameter) const {
  target.animatableSet_3x4(parameter, value(t));
}

void AnimationChannel_float_Matrix3x4::setToAndApply(float t, Animatable& target, int parameter,
                                                     Pointer& cache) const {
  const Key* k = m_keys.items();
  const s32 i = AnimationKeys::findAndStore(m_keys.count(), t, [k](s32 j) { return k[j].time; }, cache);
  // With no keys the index is ignored, because held() tests for an empty list first and gives the
  // identity.
  target.animatableSet_3x4(parameter, held(i));
}

void AnimationChannel_float_Matrix3x4::forwardToAndApply(float t, Animatable& target, int parameter,
                                                         Pointer& cache) const {
  const Key* k = m_keys.items();
  const s32 i = AnimationKeys::stepAndStore(m_keys.count(), t, [k](s32 j) { return k[j].time; }, cache);
  target.animatableSet_3x4(parameter, held(i));
}

void AnimationChannel_float_Matrix3x4::getState(float t, Pointer& state) const {
  const f32* m = value(t);
  for (int i = 0; i < 12; ++i) state.write<f32>(m[i]);
}

void AnimationChannel_float_Matrix3x4::interpolateState(Pointer& dest, float f, ConstPointer& a,
                                                        ConstPointer& b) const {
  f32 ea[12], eb[12];
  // Both cursors advance by twelve floats, the amount getState() writes, so whatever follows in
  // the states lines up.
  for (int i = 0; i < 12; ++i) {
    ea[i] = a.read<f32>();
    eb[i] = b.read<f32>();
  }
  Matrix_float ma, mb, mixed;
  Matrix3x4c_float(ea).getMatrix(ma);
  Matrix3x4c_float(eb).getMatrix(mb);
  // Rotations do not survive mixing of their separate elements, so the twelve floats are widened
  // to full matrices, mixed there and packed again.
  mixed.loadInterpolated_acute_noscale(ma, mb, f);
  const Matrix3x4c_float out(mixed);
  for (f32 v : out.m) dest.write<f32>(v);
}

void AnimationChannel_float_Matrix3x4::applyState(ConstPointer& state, Animatable& target, int parameter) const {
  f32 m[12];
  for (f32& v : m) v = state.read<f32>();
  target.animatableSet_3x4(parameter, m);
}

}  // namespace Rv
