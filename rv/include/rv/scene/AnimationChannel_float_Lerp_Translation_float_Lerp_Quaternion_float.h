#pragma once
// Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float
// (0x3223): a placement of translation and rotation keys, interpolated
// linearly (the rotation normalised, without a hemisphere test).
//
// Record after the type id: u32 key count n (1 or more), then n keys
// {f32 time, translation x, y, z, rotation x, y, z, w}, in increasing time.
// Before the first key and at or after the last, that key's values as
// stored. Sets the placement matrix (no scale). The cache block holds the
// key position (s32); state: translation and rotation (28 bytes). Blends
// translation and rotation into a transform node (the rotation not
// normalised). No copies.
//
// Rv::AnimationChannel_LerpPlacement<true> is the kind with scale keys
// (rv/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float.h).
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_KeyedPlacement.h"
#include "rv/DynamicArray.h"
#include "rv/Scale3.h"

namespace Rv {

template <bool kWithScale>
struct AnimationLerpPlacementKey {
  f32 time;
  Point3_float translation;
  Quaternion_float rotation;
};
template <>
struct AnimationLerpPlacementKey<true> {
  f32 time;
  Point3_float translation;
  Quaternion_float rotation;
  Scale3_float scale;
};

template <bool kWithScale>
class AnimationChannel_LerpPlacement
    : public TypeInfoableDerived<kWithScale ? 0x3224 : 0x3223,
                                 AnimationChannel_KeyedPlacement<AnimationChannel_LerpPlacement<kWithScale>>,
                                 AnimationChannel_LerpPlacement<kWithScale>,
                                 AnimationChannelLoader<AnimationChannel_LerpPlacement<kWithScale>,
                                                        AnimationChannel_float_creator>> {
 public:
  using Creator = AnimationChannelLoader<AnimationChannel_LerpPlacement, AnimationChannel_float_creator>;
  static constexpr const char* kTypeName =
      kWithScale ? "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float"
                 : "AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float";
  static constexpr bool kStateScale = kWithScale;
  using Key = AnimationLerpPlacementKey<kWithScale>;

  AnimationChannel_LerpPlacement() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream) {
    const s32 n = AnimationKeys::readKeyCount(stream);
    DynamicArray<Key> keys;
    AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) {
      key.time = s.fread_le_float();
      for (f32* f : {&key.translation.x, &key.translation.y, &key.translation.z, &key.rotation.x, &key.rotation.y,
                     &key.rotation.z, &key.rotation.w})
        *f = s.fread_le_float();
      if constexpr (kWithScale) {
        for (f32* f : {&key.scale.x, &key.scale.y, &key.scale.z}) *f = s.fread_le_float();
      }
    });
    m_keys = std::move(keys);
  }

  AnimationChannel* clone() const override { return this->cloneAbsent(); }

  // The kind without scale keys blends translation and rotation (the one
  // with them does not blend).
  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override {
    if constexpr (kWithScale) return AnimationChannel_float::regTo(blender, target, parameter);
    else return blender.add_tqs(target, parameter);
  }
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override {
    if constexpr (kWithScale) AnimationChannel_float::setToAndBlend(t, blender, node, weight, cache);
    else blend(blender, node, weight, at(this->positionStored(t, cache), t, false));
  }
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override {
    if constexpr (kWithScale) AnimationChannel_float::forwardToAndBlend(t, blender, node, weight, cache);
    else blend(blender, node, weight, at(this->positionStepped(t, cache), t, false));
  }

  // What the shared operations evaluate (rv/AnimationChannel_KeyedPlacement.h).
  s32 keyCount() const { return m_keys.count(); }
  float searchTime(float t) const { return t; }
  float keyTime(s32 i) const { return m_keys[i].time; }
  AnimationPlacement::Placement at(s32 k, float t, bool normalise) const {
    AnimationPlacement::Placement p;
    const s32 n = m_keys.count();
    if (n == 0) return p;
    if (k < 0 || k >= n - 1) {
      const Key& key = m_keys[k < 0 ? 0 : n - 1];
      p.translation = key.translation;
      p.rotation = key.rotation;
      if constexpr (kWithScale) p.scale = key.scale;
      return p;
    }
    const Key& a = m_keys[k];
    const Key& b = m_keys[k + 1];
    const float u = (t - a.time) / (b.time - a.time);
    p.translation = AnimationPlacement::lerp(a.translation, b.translation, u);
    p.rotation = AnimationPlacement::lerp(a.rotation, b.rotation, u);
    if (normalise) p.rotation = AnimationPlacement::normalized(p.rotation);
    if constexpr (kWithScale) p.scale = AnimationPlacement::lerp(a.scale, b.scale, u);
    return p;
  }
  void set(Animatable& target, int parameter, const AnimationPlacement::Placement& p) const {
    Matrix_float m;
    if constexpr (kWithScale) {
      AnimationPlacement::buildMatrix(m, p.translation, p.rotation, p.scale);
    } else {
      AnimationPlacement::buildMatrix(m, p.translation, p.rotation);
    }
    target.animatableSet(parameter, m);
  }

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  static void blend(Fp::AnimationBlender& blender, int node, float weight, const AnimationPlacement::Placement& p) {
    blender.blend_tq(node, weight, Point3_float(p.translation), p.rotation);
  }

  DynamicArray<Key> m_keys;
};

using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float = AnimationChannel_LerpPlacement<false>;
using AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_creator =
    AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float::Creator;

}  // namespace Rv
