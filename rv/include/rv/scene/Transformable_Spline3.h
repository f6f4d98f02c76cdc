#pragma once
// Rv::Fp::Transformable_Spline3 (type id 0x1021, "Fp::Transformable_Spline3"):
// 3D splines in the node's space, owned by the node.
//
// The record: the transformable record (Transformable.h), then u32 count
// n and n splines, each a u32 spline type id (family 0x10000, Spline3.h)
// and its record; the id 0 leaves an empty (null) entry. A count that the
// remaining data cannot hold is corrupt data. The node has no clone of its
// own (a clone is a plain transformable without the splines) and is never
// entered into scenes.
#include "rv/DynamicArray.h"
#include "rv/Spline3.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Transformable_Spline3_creator : public Space_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};

class Transformable_Spline3
    : public TypeInfoableDerived<0x1021, Transformable, Transformable_Spline3, Transformable_Spline3_creator> {
  using Base = TypeInfoableDerived<0x1021, Transformable, Transformable_Spline3, Transformable_Spline3_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Transformable_Spline3";

  Transformable_Spline3() = default;
  Transformable_Spline3(InputStream& stream, ModelMeta& meta);
  ~Transformable_Spline3() override;

  using Transformable::addTo;
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;

  s32 nSplines() const { return m_splines.items.count(); }
  // Null for an empty entry.
  Spline3_float* spline(s32 i) const { return m_splines.items[i]; }

 private:
  // Owns the splines, also while the constructor is still reading them.
  struct SplineList {
    SplineList() = default;
    SplineList(const SplineList&) = delete;
    SplineList& operator=(const SplineList&) = delete;
    ~SplineList() { items.deleteAll(); }
    DynamicArray<Spline3_float*> items;
  };
  SplineList m_splines;
};

}  // namespace Rv::Fp
