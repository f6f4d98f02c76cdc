#pragma once
// Rv::Fp::Transformable_LineStrips3 (type id 0x1020,
// "Fp::Transformable_LineStrips3"): polylines in the node's space, each
// open or closed (the table host builds ball splines from them).
//
// The record: the transformable record (Transformable.h), then u32 strip
// count; per strip u32 point count n, n points of three floats, u8 closed
// (non-zero: closed); little-endian. Counts that the remaining data cannot
// hold are corrupt data. The kind has no clone of its own: a clone is a
// plain transformable without the strips.
#include "rv/DynamicArray.h"
#include "rv/scene/Transformable.h"
#include "rv/Vector3.h"

namespace Rv::Fp {

class Transformable_LineStrips3_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_LineStrips3
    : public TypeInfoableDerived<0x1020, Transformable, Transformable_LineStrips3, Transformable_LineStrips3_creator> {
  using Base = TypeInfoableDerived<0x1020, Transformable, Transformable_LineStrips3, Transformable_LineStrips3_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_LineStrips3";

  struct LineStrip {
    DynamicArray<Point3_float> points;
    bool closed = false;
  };

  Transformable_LineStrips3() = default;
  Transformable_LineStrips3(InputStream& stream, ModelMeta& meta);

  DynamicArray<LineStrip> strips;
};

}  // namespace Rv::Fp
