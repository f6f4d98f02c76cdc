#pragma once
// Rv::Fp::Transformable_MaterialLib (type id 0x1005,
// "Fp::Transformable_MaterialLib"): a node that holds a library of the
// model's materials (shared references), so that they belong to the
// model's tables although no surface uses them.
//
// The record: the transformable record (Transformable.h), then the
// material library record (Rv::MaterialLib). Entering the node into a
// model's tables enters the library's materials too; scenes ignore the
// node. A clone's library holds the target tables' materials at the
// positions the source materials have in the source tables.
#include "rv/graphics/MaterialLib.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_MaterialLib_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_MaterialLib
    : public TypeInfoableDerived<0x1005, Transformable, Transformable_MaterialLib, Transformable_MaterialLib_creator> {
  using Base = TypeInfoableDerived<0x1005, Transformable, Transformable_MaterialLib, Transformable_MaterialLib_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_MaterialLib";

  Transformable_MaterialLib() = default;
  Transformable_MaterialLib(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  using Transformable::addTo;
  void addTo(ModelMeta& meta) override;
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;

  // Transformable part, then the library mapped from the source tables to
  // the target tables (a material the source tables do not list, or whose
  // position the target tables do not reach, stays shared).
  void copyTo_(Transformable_MaterialLib& target, unsigned flags, const ModelMeta& source,
               const ModelMeta& targetMeta) const;

  MaterialLib library;
};

}  // namespace Rv::Fp
