#pragma once
// Rv::AnimationChannel_float_List_bool (0x3061): a flag that holds each
// key's value until the next key.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, u8 value (non-zero is true)}, sorted by time. Before the first
// key the first key's value. Sets the bool setter. State: one 32-bit word,
// 1 or 0; a blend of two states takes the second's (a flag does not
// blend). No cache; blends into a float node as 1 or 0; no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_List_bool_creator : public AnimationChannel_float_bool_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_List_bool
    : public TypeInfoableDerived<0x3061, AnimationChannel_float_bool, AnimationChannel_float_List_bool,
                                 AnimationChannel_float_List_bool_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_List_bool";

  struct Key {
    f32 time;
    bool value;
  };

  AnimationChannel_float_List_bool() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 4; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  // Keeps the keys from `from` to `to` (and 0.0001 beyond), with a key at
  // `from` holding the value in force there when the first kept key comes
  // later; one such key when none is kept.
  void cut(float from, float to) override;

  void getState(float t, Pointer& state) const override;
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override;
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override;
  int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const override;
  void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const override;
  void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                         Pointer& cache) const override;

  bool value(float t) const override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
