#pragma once
// Rv::AnimationChannel_float_MaxTcb_Point3_float (0x3043): a point along a
// tension/continuity/bias curve (rv/AnimationChannel_Tcb.h), each component
// on its own curve with the keys' shared times and parameters.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, x, y, z, tension, continuity, bias, easeTo, easeFrom}, sorted
// by time. With one key, or before the first, the first point; at or after
// the last key, the last point. Sets the point setter; no state, no cache,
// no blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_MaxTcb_Point3_float_creator : public AnimationChannel_float_Point3_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_MaxTcb_Point3_float
    : public TypeInfoableDerived<0x3043, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_MaxTcb_Point3_float,
                                 AnimationChannel_float_MaxTcb_Point3_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_MaxTcb_Point3_float";

  struct Key {
    f32 time;
    f32 value[3];
    f32 tension;
    f32 continuity;
    f32 bias;
    f32 easeTo;
    f32 easeFrom;
  };

  AnimationChannel_float_MaxTcb_Point3_float() = default;

  // Reads the record; a key count below 1 or too large goes to the stream's
  // error handler.
  void load_(InputStream& stream);

  int stateSize() const override { return 0; }
  int cacheSize() const override { return 0; }
  AnimationChannel* clone() const override { return cloneAbsent(); }

  Point3_float value(float t) const override;

  const DynamicArray<Key>& keys() const { return m_keys; }

 private:
  DynamicArray<Key> m_keys;
};

}  // namespace Rv
