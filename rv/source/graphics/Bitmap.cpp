/*
 * Pixel memory comes from m_allocator if set, otherwise from new[]; the allocator must not change
 * while a block is held.
 */
#include "rv/graphics/Bitmap.h"

namespace Rv {

u8* Bitmap::allocatePixelStorage(s32 bytes) const {
  if (bytes < 0) return nullptr;
  if (m_allocator) return static_cast<u8*>(m_allocator->allocate(std::size_t(bytes)));
  return new u8[std::size_t(bytes)];
}

void Bitmap::releasePixelStorage(u8* block) const {
  if (!block) return;
  if (m_allocator) {
    m_allocator->free(block);
  } else {
    delete[] block;
  }
}

}  // namespace Rv
