#pragma once
// Rv::AnimationChannel_float_MaxTcb_float (0x3005): a float along a
// tension/continuity/bias curve through its keys (rv/AnimationChannel_Tcb.h).
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, value, tension, continuity, bias, easeTo, easeFrom}, sorted by
// time. With one key, or before the first, the value is the first key's; at
// or after the last key, the last key's. No state, no cache, no blending.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_MaxTcb_float_creator : public AnimationChannel_float_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_MaxTcb_float
    : public TypeInfoableDerived<0x3005, AnimationChannel_float_float, AnimationChannel_float_MaxTcb_float,
                                 AnimationChannel_float_MaxTcb_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_MaxTcb_float";

  struct Key {
    f32 time;
    f32 value;
    f32 tension;
    f32 continuity;
    f32 bias;
    f32 easeTo;    // slows the arrival at the key
    f32 easeFrom;  // slows the departure from it
  };

  AnimationChannel_float_MaxTcb_float() = default;
  AnimationChannel_float_MaxTcb_float(const AnimationChannel_float_MaxTcb_float&) = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 0; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override;

  float value(float t) const override;
  // Adds to or scales every key value (the tangents follow).
  void addToValues(float d) override;
  void multiplyValues(float m) override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
