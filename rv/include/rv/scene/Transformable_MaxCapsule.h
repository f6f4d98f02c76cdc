#pragma once
// Rv::Fp::Transformable_MaxCapsule (type id 0x1008,
// "Fp::Transformable_MaxCapsule"): a capsule marker with two 32-bit values,
// the capsule's dimensions in file order (the application gives them their
// meaning).
//
// The record: the transformable record (Transformable.h), then two u32
// values (little-endian). Cloning copies the transformable part and the
// values.
#include <bit>

#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_MaxCapsule_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_MaxCapsule
    : public TypeInfoableDerived<0x1008, Transformable, Transformable_MaxCapsule, Transformable_MaxCapsule_creator> {
  using Base = TypeInfoableDerived<0x1008, Transformable, Transformable_MaxCapsule, Transformable_MaxCapsule_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_MaxCapsule";

  Transformable_MaxCapsule() = default;
  Transformable_MaxCapsule(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

  u32 dimensions[2] = {0, 0};
  // A value taken as the float it encodes.
  float dimension(s32 i) const { return std::bit_cast<float>(dimensions[i]); }
};

}  // namespace Rv::Fp
