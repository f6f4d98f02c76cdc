#pragma once
// Rv::Fp::Transformable_CorneredUnitCube (type id 0x1006,
// "Fp::Transformable_CorneredUnitCube"): a unit cube marker with no values
// of its own.
//
// The record: the transformable record (Transformable.h) and nothing more.
// Cloning copies the transformable part.
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_CorneredUnitCube_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_CorneredUnitCube : public TypeInfoableDerived<0x1006, Transformable, Transformable_CorneredUnitCube,
                                                                  Transformable_CorneredUnitCube_creator> {
  using Base = TypeInfoableDerived<0x1006, Transformable, Transformable_CorneredUnitCube,
                                   Transformable_CorneredUnitCube_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_CorneredUnitCube";

  Transformable_CorneredUnitCube() = default;
  Transformable_CorneredUnitCube(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
};

}  // namespace Rv::Fp
