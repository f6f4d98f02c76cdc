#pragma once
// What the transform channels share: the placement (translation, rotation,
// scale) they evaluate, the matrix they hand to a target, the blends of
// rotations, and the placement parts of state blocks.
//
// The matrix of a placement: the rotation's axes as columns 0-2 (the unit
// quaternion form, the quaternion taken as it is), each axis column scaled
// by its scale component when there is a scale, and the translation as
// column 3.
#include "rv/Matrix.h"
#include "rv/Pointer.h"
#include "rv/Quaternion.h"
#include "rv/Scale3.h"
#include "rv/Vector3.h"

namespace Rv::AnimationPlacement {

inline void buildMatrix(Matrix_float& out, const Tuple3_float& t, const Quaternion_float& q) {
  out = Matrix_float::identity;
  q.setRotationTo(out);
  out.m[12] = t.x;
  out.m[13] = t.y;
  out.m[14] = t.z;
}

inline void buildMatrix(Matrix_float& out, const Tuple3_float& t, const Quaternion_float& q, const Tuple3_float& s) {
  buildMatrix(out, t, q);
  for (int i = 0; i < 4; ++i) {
    out.m[i] *= s.x;
    out.m[4 + i] *= s.y;
    out.m[8 + i] *= s.z;
  }
}

// Component-wise (1 - u) a + u b, without a hemisphere test.
inline Quaternion_float lerp(const Quaternion_float& a, const Quaternion_float& b, float u) {
  const float v = 1.0f - u;
  return {v * a.x + u * b.x, v * a.y + u * b.y, v * a.z + u * b.z, v * a.w + u * b.w};
}

// q times 1 / |q|.
inline Quaternion_float normalized(const Quaternion_float& q) {
  const float s = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}

// The blend of two captured rotations: b is taken in a's hemisphere, then
// the two are interpolated and normalised.
inline Quaternion_float blendStates(const Quaternion_float& a, const Quaternion_float& b, float f) {
  return normalized(lerp(a, a.dot(b) < 0.0f ? -b : b, f));
}

inline Tuple3_float lerp(const Tuple3_float& a, const Tuple3_float& b, float u) {
  const float v = 1.0f - u;
  return {v * a.x + u * b.x, v * a.y + u * b.y, v * a.z + u * b.z};
}

// State block parts: three or four f32 in component order.
template <class P>
void write3(P& state, const Tuple3_float& v) {
  state.template write<f32>(v.x);
  state.template write<f32>(v.y);
  state.template write<f32>(v.z);
}
template <class P>
Tuple3_float read3(P& state) {
  Tuple3_float v;
  v.x = state.template read<f32>();
  v.y = state.template read<f32>();
  v.z = state.template read<f32>();
  return v;
}
inline void writeRotation(Pointer& state, const Quaternion_float& q) {
  state.write<f32>(q.x);
  state.write<f32>(q.y);
  state.write<f32>(q.z);
  state.write<f32>(q.w);
}
template <class P>
Quaternion_float readRotation(P& state) {
  Quaternion_float q;
  q.x = state.template read<f32>();
  q.y = state.template read<f32>();
  q.z = state.template read<f32>();
  q.w = state.template read<f32>();
  return q;
}

// A placement as the keyed transform kinds evaluate it.
struct Placement {
  Tuple3_float translation;
  Quaternion_float rotation;
  Tuple3_float scale{1.0f, 1.0f, 1.0f};
};

// The state blend of translation, rotation and (withScale) scale blocks.
inline void interpolatePlacement(Pointer& dest, float f, ConstPointer& a, ConstPointer& b, bool withScale) {
  const Tuple3_float ta = read3(a), tb = read3(b);
  const Quaternion_float ra = readRotation(a), rb = readRotation(b);
  write3(dest, lerp(ta, tb, f));
  writeRotation(dest, blendStates(ra, rb, f));
  if (withScale) write3(dest, lerp(read3(a), read3(b), f));
}

}  // namespace Rv::AnimationPlacement
