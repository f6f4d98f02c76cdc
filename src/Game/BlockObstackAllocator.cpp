/*
 * Serves requests by moving an offset through the newest block of a linked chain, and sends those
 * too big for a block to the heap, noted in a list. destroy walks both and leaves the allocator
 * ready for use again.
 */
#include "Game/BlockObstackAllocator.h"

#include <cstring>
#include <new>

BlockObstackAllocator gameAllocator(0x40000, 0x4000);

namespace {

u8* nextOf(u8* block) {
  u8* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

void setNext(u8* block, u8* next) { std::memcpy(block, &next, sizeof next); }

}  // namespace

BlockObstackAllocator::BlockObstackAllocator(s32 blockSize, s32 largeThreshold)
    : m_blockSize(blockSize < kLinkSize + 16 ? kLinkSize + 16 : blockSize), m_largeThreshold(largeThreshold) {}

void* BlockObstackAllocator::allocate(s32 size) {
  if (size < 0) return nullptr;
  // A request that a block cannot hold goes to the heap as well.
  if (size > m_largeThreshold || size > m_blockSize - 16) {
    void* memory = ::operator new(std::size_t(size == 0 ? 1 : size));
    m_large.add(memory);
    return memory;
  }
  s32 alignment = 1;
  while (alignment < size && alignment < 16) alignment <<= 1;
  if (m_current) {
    // Rounds up to the alignment: with m_offset 21 and size 5, alignment 8 gives offset 24, and
    // m_offset becomes 29.
    const s32 offset = (m_offset + alignment - 1) & ~(alignment - 1);
    if (offset <= m_blockSize - size) {
      m_offset = offset + size;
      return m_current + offset;
    }
  }
  // The old block's tail stays unused, since only m_current is tried.
  u8* block = static_cast<u8*>(::operator new(std::size_t(m_blockSize)));
  setNext(block, nullptr);
  if (m_current) {
    setNext(m_current, block);
  } else {
    m_first = block;
  }
  m_current = block;
  // The first allocation follows the pointer-sized link, aligned as any.
  const s32 offset = (kLinkSize + alignment - 1) & ~(alignment - 1);
  // Even a size of m_blockSize - 16 fits, as offset is at most 16 here.
  m_offset = offset + size;
  return block + offset;
}

void BlockObstackAllocator::destroy() {
  u8* block = m_first;
  while (block) {
    // Read before the delete, because the link lies inside the block.
    u8* next = nextOf(block);
    ::operator delete(block);
    block = next;
  }
  m_first = m_current = nullptr;
  m_offset = 0;
  for (void* memory : m_large) ::operator delete(memory);
  // Emptied so that the destructor, running after an explicit destroy, frees nothing twice.
  m_large.removeAll();
}

s32 BlockObstackAllocator::blockCount() const {
  s32 n = 0;
  for (u8* block = m_first; block; block = nextOf(block)) ++n;
  return n;
}
