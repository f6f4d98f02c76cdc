#pragma once
// BlockObstackAllocator: memory handed out from large blocks and given back
// all at once. Each block begins with a pointer-sized link to the next one;
// requests above the large threshold get a heap allocation of their own.
// gameAllocator holds the dot-matrix display's images, fonts and movies; it
// is emptied when the main menu is entered again after a table.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class BlockObstackAllocator {
 public:
  // The bytes before the first allocation of a block: its link.
  static constexpr s32 kLinkSize = s32(sizeof(void*));

  BlockObstackAllocator(s32 blockSize, s32 largeThreshold);
  ~BlockObstackAllocator() { destroy(); }
  BlockObstackAllocator(const BlockObstackAllocator&) = delete;
  BlockObstackAllocator& operator=(const BlockObstackAllocator&) = delete;

  // size bytes, valid until destroy; aligned to the smallest power of two
  // not below size, at most 16. Null for a negative size.
  void* allocate(s32 size);
  // Nothing: memory goes back with destroy.
  void free(void*) {}
  // Frees every block and large allocation; the allocator is empty again.
  void destroy();

  s32 blockSize() const { return m_blockSize; }
  s32 largeThreshold() const { return m_largeThreshold; }
  // The current block (its link first), or null.
  const u8* currentBlock() const { return m_current; }
  s32 blockCount() const;
  s32 largeCount() const { return m_large.count(); }

 private:
  s32 m_blockSize;
  s32 m_largeThreshold;
  u8* m_first = nullptr;
  u8* m_current = nullptr;
  s32 m_offset = 0;
  Rv::DynamicArray<void*> m_large;
};

// Blocks of 262,144 bytes; requests above 16,384 bytes on their own.
extern BlockObstackAllocator gameAllocator;
