#pragma once
// What the single-value channel kinds share, written once over the value
// type (float, bool, point, rotation) and the interpolation between keys.
//
// - Rv::AnimationValue<V>: how a value of type V sits in a state block, goes
//   to a target's setter and into a blender node.
// - Rv::AnimationChannel_Valued<Base, V, kOps>: the state and blending
//   operations of a kind with value(t), by its operation flags (an
//   operation the kind lacks falls to the base, which logs the call).
// - Rv::AnimationChannel_Keyed<Kind>: a kind whose record is a key count and
//   that many keys sorted by time, found by search. Kind supplies:
//     using Base, BaseCreator;      the value-kind base and its creator
//     using Value, Key;             the value type and the key layout
//     static constexpr u32 kId;  static constexpr char kTypeName[];
//     static constexpr unsigned kOps;  AnimationOps flags
//     static void read(InputStream&, Key&);   one key of the record
//     static Value at(const Key*, s32 n, s32 k, float t);
//         the value at key position k (-1 to n - 1, n >= 1) and time t
//   and optionally static void cut(DynamicArray<Key>&, float from, float to)
//   and (rotations) static void interpolateState(...) of its own.
//   Float kinds add to and scale key.value.
#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel.h"
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/scene/AnimationKeys.h"
#include "rv/DynamicArray.h"

#include <type_traits>

namespace Rv {

namespace AnimationOps {
inline constexpr unsigned kState = 1;      // getState, interpolateState, applyState
inline constexpr unsigned kReadState = 2;  // valueState (float kinds)
inline constexpr unsigned kBlend = 4;      // regTo, setToAndBlend, forwardToAndBlend
inline constexpr unsigned kCache = 8;      // the key position in a cache block
inline constexpr unsigned kClone = 16;     // copies (else cloneAbsent)
}  // namespace AnimationOps

template <class V>
struct AnimationValue;

template <>
struct AnimationValue<float> {
  static constexpr int kStateSize = 4;
  static void write(Pointer& state, float v) { state.write<f32>(v); }
  static float read(ConstPointer& state) { return state.read<f32>(); }
  static void interpolate(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
    const float va = a.read<f32>();
    const float vb = b.read<f32>();
    dest.write<f32>(va * (1.0f - f) + vb * f);
  }
  static int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) {
    return blender.add_float(target, parameter);
  }
  static void blend(Fp::AnimationBlender& blender, int node, float weight, float v) {
    blender.blend_float(node, weight, v);
  }
};

// A flag's state is a 32-bit word, 1 or 0; two states blend to the second
// (a flag does not blend); it blends into a float node as 1 or 0.
template <>
struct AnimationValue<bool> {
  static constexpr int kStateSize = 4;
  static void write(Pointer& state, bool v) { state.write<u32>(v ? 1u : 0u); }
  static bool read(ConstPointer& state) { return state.read<u32>() != 0; }
  static void interpolate(Pointer& dest, float, ConstPointer& a, ConstPointer& b) {
    a.skip(4);
    dest.write<u32>(b.read<u32>());
  }
  static int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) {
    return blender.add_float(target, parameter);
  }
  static void blend(Fp::AnimationBlender& blender, int node, float weight, bool v) {
    blender.blend_float(node, weight, v ? 1.0f : 0.0f);
  }
};

template <>
struct AnimationValue<Point3_float> {
  static constexpr int kStateSize = 12;
  static void write(Pointer& state, const Point3_float& v) { AnimationPlacement::write3(state, v); }
  static Point3_float read(ConstPointer& state) { return Point3_float(AnimationPlacement::read3(state)); }
  static void interpolate(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
    const Tuple3_float va = AnimationPlacement::read3(a);
    const Tuple3_float vb = AnimationPlacement::read3(b);
    AnimationPlacement::write3(dest, AnimationPlacement::lerp(va, vb, f));
  }
  static int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) {
    return blender.add_float3(target, parameter);
  }
  static void blend(Fp::AnimationBlender& blender, int node, float weight, const Point3_float& v) {
    const float values[3] = {v.x, v.y, v.z};
    blender.blend_float3(node, weight, values);
  }
};

// Two rotation states blend in one hemisphere, normalised.
template <>
struct AnimationValue<Quaternion_float> {
  static constexpr int kStateSize = 16;
  static void write(Pointer& state, const Quaternion_float& q) { AnimationPlacement::writeRotation(state, q); }
  static Quaternion_float read(ConstPointer& state) { return AnimationPlacement::readRotation(state); }
  static void interpolate(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
    const Quaternion_float qa = AnimationPlacement::readRotation(a);
    const Quaternion_float qb = AnimationPlacement::readRotation(b);
    AnimationPlacement::writeRotation(dest, AnimationPlacement::blendStates(qa, qb, f));
  }
};

template <class Base, class V, unsigned kOps, class Interpolate = AnimationValue<V>>
class AnimationChannel_Valued : public Base {
  using Value = AnimationValue<V>;
  static constexpr bool kState = (kOps & AnimationOps::kState) != 0;
  static constexpr bool kBlend = (kOps & AnimationOps::kBlend) != 0;

 public:
  int stateSize() const override { return kState ? Value::kStateSize : 0; }

  void getState(float t, Pointer& state) const override {
    if constexpr (kState) {
      Value::write(state, this->value(t));
    } else {
      Base::getState(t, state);
    }
  }
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override {
    if constexpr (kState) {
      Interpolate::interpolate(dest, f, a, b);
    } else {
      Base::interpolateState(dest, f, a, b);
    }
  }
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override {
    if constexpr (kState) {
      target.animatableSet(parameter, Value::read(state));
    } else {
      Base::applyState(state, target, parameter);
    }
  }

  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override {
    if constexpr (kBlend) {
      return Value::regTo(blender, target, parameter);
    } else {
      return Base::regTo(blender, target, parameter);
    }
  }
  // Blends what the cached paths evaluate (a float kind's own setToAndValue
  // and forwardToAndValue; value(t) for the others).
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override {
    if constexpr (!kBlend) {
      Base::setToAndBlend(t, blender, node, weight, cache);
    } else if constexpr (std::is_same_v<V, float>) {
      Value::blend(blender, node, weight, this->setToAndValue(t, cache));
    } else {
      Value::blend(blender, node, weight, this->value(t));
    }
  }
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override {
    if constexpr (!kBlend) {
      Base::forwardToAndBlend(t, blender, node, weight, cache);
    } else if constexpr (std::is_same_v<V, float>) {
      Value::blend(blender, node, weight, this->forwardToAndValue(t, cache));
    } else {
      Value::blend(blender, node, weight, this->value(t));
    }
  }

 protected:
  AnimationChannel_Valued() = default;
  AnimationChannel_Valued(const AnimationChannel_Valued&) = default;
};

// A float kind that reads its state blocks back (kReadState).
template <class Base, unsigned kOps>
class AnimationChannel_ValuedFloat : public AnimationChannel_Valued<Base, float, kOps> {
 public:
  float valueState(ConstPointer& state) const override {
    if constexpr ((kOps & AnimationOps::kReadState) != 0) {
      return state.read<f32>();
    } else {
      return Base::valueState(state);
    }
  }

 protected:
  AnimationChannel_ValuedFloat() = default;
  AnimationChannel_ValuedFloat(const AnimationChannel_ValuedFloat&) = default;
};

template <class Base, class V, unsigned kOps, class Interpolate = AnimationValue<V>>
using AnimationChannel_ValuedBase =
    std::conditional_t<std::is_same_v<V, float>, AnimationChannel_ValuedFloat<Base, kOps>,
                       AnimationChannel_Valued<Base, V, kOps, Interpolate>>;

// The key list of a keyed kind; float keys add to and scale their values.
template <class Kind, class Interpolate>
class AnimationChannel_KeyList
    : public AnimationChannel_ValuedBase<typename Kind::Base, typename Kind::Value, Kind::kOps, Interpolate> {
 public:
  using Key = typename Kind::Key;
  const DynamicArray<Key>& keys() const { return m_keys; }

 protected:
  AnimationChannel_KeyList() = default;
  AnimationChannel_KeyList(const AnimationChannel_KeyList&) = default;

  DynamicArray<Key> m_keys;
};

template <class Kind, class Interpolate>
class AnimationChannel_FloatKeyList : public AnimationChannel_KeyList<Kind, Interpolate> {
 public:
  void addToValues(float d) override {
    for (auto& key : this->m_keys) key.value += d;
  }
  void multiplyValues(float m) override {
    for (auto& key : this->m_keys) key.value *= m;
  }

 protected:
  AnimationChannel_FloatKeyList() = default;
  AnimationChannel_FloatKeyList(const AnimationChannel_FloatKeyList&) = default;
};

namespace detail {
template <class Kind>
struct KindInterpolation {
  using type = AnimationValue<typename Kind::Value>;
};
template <class Kind>
  requires requires { &Kind::interpolateState; }
struct KindInterpolation<Kind> {
  struct type {
    static void interpolate(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
      Kind::interpolateState(dest, f, a, b);
    }
  };
};

template <class Kind>
using KeyListOf = std::conditional_t<
    std::is_same_v<typename Kind::Value, float>,
    AnimationChannel_FloatKeyList<Kind, typename KindInterpolation<Kind>::type>,
    AnimationChannel_KeyList<Kind, typename KindInterpolation<Kind>::type>>;
}  // namespace detail

template <class Kind>
class AnimationChannel_Keyed
    : public TypeInfoableDerived<Kind::kId, detail::KeyListOf<Kind>, AnimationChannel_Keyed<Kind>,
                                 AnimationChannelLoader<AnimationChannel_Keyed<Kind>, typename Kind::BaseCreator>> {
  using Value = typename Kind::Value;
  static constexpr bool kCache = (Kind::kOps & AnimationOps::kCache) != 0;

 public:
  using Key = typename Kind::Key;
  using Creator = AnimationChannelLoader<AnimationChannel_Keyed, typename Kind::BaseCreator>;
  static constexpr const char* kTypeName = Kind::kTypeName;

  AnimationChannel_Keyed() = default;
  AnimationChannel_Keyed(const AnimationChannel_Keyed&) = default;

  // Reads the record (after the type id). A key count below 1 or beyond any
  // real animation, and a short stream, go to the stream's error handler
  // and leave the keys as they were.
  void load_(InputStream& stream) {
    const s32 n = AnimationKeys::readKeyCount(stream);
    DynamicArray<Key> keys;
    AnimationKeys::readKeys(stream, n, keys, [](InputStream& s, Key& key) { Kind::read(s, key); });
    this->m_keys = std::move(keys);
  }

  int cacheSize() const override { return kCache ? 4 : 0; }
  AnimationChannel* clone() const override {
    if constexpr ((Kind::kOps & AnimationOps::kClone) != 0) {
      return new AnimationChannel_Keyed(*this);
    } else {
      return this->cloneAbsent();
    }
  }

  void cut(float from, float to) override {
    if constexpr (requires { Kind::cut(this->m_keys, from, to); }) {
      Kind::cut(this->m_keys, from, to);
    } else {
      AnimationChannel_float::cut(from, to);
    }
  }

  Value value(float t) const override {
    const s32 n = this->m_keys.count();
    if (n == 0) return {};  // only a channel made empty, never a loaded one
    return valueAt(AnimationKeys::find(n, t, times()), t);
  }
  // The value at key position k (-1 to n - 1) and time t.
  Value valueAt(s32 k, float t) const {
    const s32 n = this->m_keys.count();
    if (n == 0) return {};
    return Kind::at(this->m_keys.items(), n, k, t);
  }

  // With a cache: the key position stored by search or by forward step.
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    if constexpr (kCache) {
      target.animatableSet(parameter,
                           valueAt(AnimationKeys::findAndStore(this->m_keys.count(), t, times(), cache), t));
    } else {
      AnimationChannel_float::setToAndApply(t, target, parameter, cache);
    }
  }
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    if constexpr (kCache) {
      target.animatableSet(parameter,
                           valueAt(AnimationKeys::stepAndStore(this->m_keys.count(), t, times(), cache), t));
    } else {
      AnimationChannel_float::forwardToAndApply(t, target, parameter, cache);
    }
  }

 private:
  auto times() const {
    return [k = this->m_keys.items()](s32 i) { return k[i].time; };
  }
};

// Key positions of interpolating kinds: the held first or last key outside
// the keys, else the segment from key k and its parameter u.
namespace AnimationInterpolation {

template <class Key, class Value, class Between>
Value interpolated(const Key* k, s32 n, s32 i, float t, Value Key::*value, Between&& between) {
  if (i < 0) return k[0].*value;
  if (i >= n - 1) return k[n - 1].*value;
  const float u = (t - k[i].time) / (k[i + 1].time - k[i].time);
  return between(k[i].*value, k[i + 1].*value, u);
}

// b u + a (1 - u), component by component.
struct Linear {
  float operator()(float a, float b, float u) const { return b * u + a * (1.0f - u); }
  Point3_float operator()(const Point3_float& a, const Point3_float& b, float u) const {
    return {(*this)(a.x, b.x, u), (*this)(a.y, b.y, u), (*this)(a.z, b.z, u)};
  }
};

}  // namespace AnimationInterpolation

}  // namespace Rv
