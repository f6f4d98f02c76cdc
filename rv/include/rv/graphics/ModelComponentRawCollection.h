#pragma once
// Rv::ModelComponentRawCollection (0xB0FF, registered as
// "tModelComponentRawCollection<Fp::Tc, 0xb0ff>"): byte blocks that a model
// file carries for its records, e.g. the effect texts and pass state blocks
// of effect materials, which refer to them by index.
//
// Record (little-endian): u32 block count; per block a u32 length and the
// bytes. The record is outside data: blocks are read as they arrive, so a
// corrupt count or length runs into the end of the data (the stream's
// error handler) instead of claiming memory.
#include "rv/DynamicArray.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/StaticArray.h"

namespace Rv {

class ModelComponentRawCollection_creator : public Fp::ModelComponent_creator {
 public:
  Fp::ModelComponent* create() override;
  Fp::ModelComponent* create(InputStream& stream, ModelMeta& meta) override;
};

class ModelComponentRawCollection
    : public TypeInfoableDerived<0xB0FF, Fp::ModelComponent, ModelComponentRawCollection,
                                 ModelComponentRawCollection_creator> {
 public:
  static constexpr char kTypeName[] = "tModelComponentRawCollection<Fp::Tc, 0xb0ff>";
  static constexpr u32 kTypeId = 0xB0FF;

  ModelComponentRawCollection() = default;
  void load_(InputStream& stream, ModelMeta& meta);

  // The index of a block with the same bytes, else of a new copy.
  s32 add(StaticArray<const u8> bytes);

  s32 count() const { return m_blocks.count(); }
  StaticArray<const u8> entry(s32 index) const { return m_blocks[index]; }

 private:
  DynamicArray<DynamicArray<u8>> m_blocks;
};

namespace ForceLink {
extern bool rawCollection;
}  // namespace ForceLink

}  // namespace Rv
