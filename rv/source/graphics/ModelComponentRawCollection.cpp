/*
 * Keeps blocks of raw bytes and addresses them by index. load_() reads a count and then a length
 * and bytes for each block, checks these numbers against the bytes left when the stream knows its
 * end, and replaces the list only after the last block. add() reuses an equal block or appends a
 * copy.
 */
#include "rv/graphics/ModelComponentRawCollection.h"

#include <cstring>
#include <memory>

namespace Rv {

Fp::ModelComponent* ModelComponentRawCollection_creator::create() { return new ModelComponentRawCollection(); }

Fp::ModelComponent* ModelComponentRawCollection_creator::create(InputStream& stream, ModelMeta& meta) {
  auto collection = std::make_unique<ModelComponentRawCollection>();
  // A failed read unwinds from here, and the smart pointer then frees the half-loaded collection.
  collection->load_(stream, meta);
  return collection.release();
}

namespace {

// Bytes left before the end of the stream's area, or -1 when it has no
// known end.
s64 bytesLeft(const InputStream& stream) {
  if (stream.areaEnd() == InputStream::kNoAreaEnd) return -1;
  const s64 left = stream.areaEnd() - stream.position();
  return left > 0 ? left : 0;
}

}  // namespace

void ModelComponentRawCollection::load_(InputStream& stream, ModelMeta&) {
  const u32 count = stream.fread_le_u32();
  // Each block takes at least its length word.
  if (const s64 left = bytesLeft(stream); left >= 0 && u64(count) * 4 > u64(left)) {
    // With 30 bytes left, a count of 10 ends here, as 40 > 30. The product is taken in 64 bits,
    // where 0x40000000 * 4 does not wrap to 0.
    stream.setLastError(SysError(SysError::CorruptData, 0));
    stream.failRead("raw block count larger than the file");
  }
  DynamicArray<DynamicArray<u8>> blocks;
  for (u32 i = 0; i < count; ++i) {
    const u32 length = stream.fread_le_u32();
    const s64 left = bytesLeft(stream);
    // The first test keeps the casts to s32 below from turning negative and holds even when the
    // end is unknown.
    if (length > 0x7FFFFFFFu || (left >= 0 && s64(length) > left)) {
      stream.setLastError(SysError(SysError::CorruptData, 0));
      stream.failRead("raw block length out of range");
    }
    DynamicArray<u8>& block = blocks.add();
    // Grown by chunks as the bytes arrive.
    for (s32 got = 0; got < s32(length);) {
      // A length of 2500000 is read as 1048576, 1048576 and 402848 bytes, so a false length claims
      // little memory before the data runs out.
      const s32 chunk = s32(length) - got < (1 << 20) ? s32(length) - got : (1 << 20);
      block.resize(got + chunk);
      stream.fread_(block.items() + got, chunk);
      got += chunk;
    }
  }
  m_blocks = std::move(blocks);
}

s32 ModelComponentRawCollection::add(StaticArray<const u8> bytes) {
  for (s32 i = 0; i < m_blocks.count(); ++i) {
    const DynamicArray<u8>& block = m_blocks[i];
    if (block.count() == bytes.count() &&
        (bytes.count() == 0 || std::memcmp(block.items(), bytes.items(), std::size_t(bytes.count())) == 0))
      return i;
  }
  m_blocks.add(DynamicArray<u8>(bytes));
  return m_blocks.count() - 1;
}

}  // namespace Rv

namespace Rv::ForceLink {
bool rawCollection = (ModelComponentRawCollection::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
