#pragma once
// Rv::AnimationChannel_float_Linear_Point3_float (0x3041): a point
// interpolated linearly between keys, component by component.
//
// Record after the type id: s32 key count n (1 or more), then n keys
// {f32 time, x, y, z}, sorted by time. Before the first key the first
// point, at or after the last key the last point. Sets the point setter; no
// state, no cache, no blending, no copies.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace Rv {

class AnimationChannel_float_Linear_Point3_float_creator : public AnimationChannel_float_Point3_float_creator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

class AnimationChannel_float_Linear_Point3_float
    : public TypeInfoableDerived<0x3041, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_Linear_Point3_float,
                                 AnimationChannel_float_Linear_Point3_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Linear_Point3_float";

  struct Key {
    f32 time;
    Point3_float value;
  };

  AnimationChannel_float_Linear_Point3_float() = default;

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
