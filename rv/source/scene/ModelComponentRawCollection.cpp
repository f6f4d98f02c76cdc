/*
 * Reads a model component made of byte blocks whose contents it does not interpret. Both factories
 * hand the new object to the caller, and load_ fills it from a count followed by length-prefixed
 * blocks.
 */
#include "rv/ModelComponentRawCollection.h"

#include "SceneRead.h"

#include <memory>

namespace Rv {

Fp::ModelComponent* ModelComponentRawCollection_creator::create() { return new ModelComponentRawCollection(); }

Fp::ModelComponent* ModelComponentRawCollection_creator::create(InputStream& stream, ModelMeta& meta) {
  // Owned until read: a failed read unwinds past here.
  auto collection = std::make_unique<ModelComponentRawCollection>();
  collection->load_(stream, meta);
  return collection.release();
}

void ModelComponentRawCollection::load_(InputStream& stream, ModelMeta&) {
  const u32 count = stream.fread_le_u32();
  Fp::detail::checkCount(stream, count, 4, "raw component block count larger than the file");
  // The blocks gather in a local, so a read that fails halfway leaves m_blocks as it was.
  DynamicArray<DynamicArray<u8>> blocks;
  for (u32 i = 0; i < count; ++i) {
    const s32 size = Fp::detail::readSize(stream, "raw component block larger than the file");
    Fp::detail::readBlock(stream, blocks.add(), size);
  }
  m_blocks = std::move(blocks);
}

}  // namespace Rv

namespace Rv::ForceLink {
bool rawComponentCollection = (ModelComponentRawCollection::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
