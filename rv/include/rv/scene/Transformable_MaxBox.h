#pragma once
// Rv::Fp::Transformable_MaxBox (type id 0x1007, "Fp::Transformable_MaxBox"):
// a box marker with three 32-bit values, the box's dimensions in file order
// (the application gives them their meaning).
//
// The record: the transformable record (Transformable.h), then three u32
// values (little-endian). Cloning copies the transformable part and the
// values.
#include <bit>

#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_MaxBox_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_MaxBox
    : public TypeInfoableDerived<0x1007, Transformable, Transformable_MaxBox, Transformable_MaxBox_creator> {
  using Base = TypeInfoableDerived<0x1007, Transformable, Transformable_MaxBox, Transformable_MaxBox_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_MaxBox";

  Transformable_MaxBox() = default;
  Transformable_MaxBox(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

  u32 dimensions[3] = {0, 0, 0};
  // A value taken as the float it encodes.
  float dimension(s32 i) const { return std::bit_cast<float>(dimensions[i]); }
};

}  // namespace Rv::Fp
