#pragma once
// Rv::tModelComponentRawCollection<Rv::Fp::Tc, 0xB0FF>: a model component
// holding byte blocks the library does not interpret; they live as long as
// the load's tables. Record: u32 count n, then n times a u32 length m and
// m bytes. A count or length the remaining data cannot hold is corrupt.
#include "rv/DynamicArray.h"
#include "rv/ModelComponent.h"

namespace Rv {

namespace Fp {
struct Tc;
}  // namespace Fp

template <class Tc, u32 Id>
class tModelComponentRawCollection;

class ModelComponentRawCollection_creator : public Fp::ModelComponent_creator {
 public:
  Fp::ModelComponent* create() override;
  Fp::ModelComponent* create(InputStream& stream, ModelMeta& meta) override;
};

template <>
class tModelComponentRawCollection<Fp::Tc, 0xB0FF>
    : public TypeInfoableDerived<0xB0FF, Fp::ModelComponent, tModelComponentRawCollection<Fp::Tc, 0xB0FF>,
                                 ModelComponentRawCollection_creator> {
 public:
  static constexpr char kTypeName[] = "tModelComponentRawCollection<Fp::Tc, 0xb0ff>";

  tModelComponentRawCollection() = default;
  void load_(InputStream& stream, ModelMeta& meta);

  const DynamicArray<DynamicArray<u8>>& blocks() const { return m_blocks; }

 private:
  DynamicArray<DynamicArray<u8>> m_blocks;
};

using ModelComponentRawCollection = tModelComponentRawCollection<Fp::Tc, 0xB0FF>;

namespace ForceLink {
// Set by the raw collection's static initialiser, which registers its kind.
extern bool rawComponentCollection;
}  // namespace ForceLink

}  // namespace Rv
