#pragma once
// Rv::Fp::Transformable_Sphere (type id 0x1004, "Fp::Transformable_Sphere"):
// a sphere marker with its radius (the table host builds a collision sphere
// from it).
//
// The record: the transformable record (Transformable.h), then the radius
// (u32 holding a float, little-endian). Cloning copies the transformable
// part and the radius.
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_Sphere_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_Sphere
    : public TypeInfoableDerived<0x1004, Transformable, Transformable_Sphere, Transformable_Sphere_creator> {
  using Base = TypeInfoableDerived<0x1004, Transformable, Transformable_Sphere, Transformable_Sphere_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_Sphere";

  Transformable_Sphere() = default;
  Transformable_Sphere(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

  float radius = 0.0f;
};

}  // namespace Rv::Fp
