#pragma once
// Rv::Fp::Transformable_MaxRectangle (type id 0x1009,
// "Fp::Transformable_MaxRectangle"): a rectangle marker centred on the
// node's origin, `width` along the node's local x axis and `length` along
// its local y axis. The GUI uses rectangle nodes as touch areas.
//
// The record: the transformable record (Transformable.h), then `length`
// and `width` (u32 holding floats, little-endian). Cloning copies the
// transformable part and both values.
#include "rv/scene/Transformable.h"
#include "rv/Vector3.h"

namespace Rv::Fp {

class Transformable_MaxRectangle_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_MaxRectangle
    : public TypeInfoableDerived<0x1009, Transformable, Transformable_MaxRectangle, Transformable_MaxRectangle_creator> {
  using Base =
      TypeInfoableDerived<0x1009, Transformable, Transformable_MaxRectangle, Transformable_MaxRectangle_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_MaxRectangle";

  Transformable_MaxRectangle() = default;
  Transformable_MaxRectangle(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

  // Where the segment start + t delta (t from 0 to 1) meets the rectangle
  // in world space, or 2.0 when it does not. The rectangle's corners are
  // the world translation plus or minus width/2 times the world x axis and
  // length/2 times the world y axis; the axes are taken as they are (not
  // normalised), so a scaled node has a scaled hit area. A segment that
  // stops short of the rectangle gives a t above 1.
  float intersectSegmentMin(const Point3_float& start, const Vector3_float& delta) const;

  float length = 0.0f;  // along the local y axis
  float width = 0.0f;   // along the local x axis
};

}  // namespace Rv::Fp
