#pragma once
// DotMatrixImageRepository: one stored copy of every distinct block of dot
// data. Glyphs of many fonts and frames of many movies repeat; each image
// keeps a pointer into this store and owns nothing.
//
// Blocks are found through 256 buckets chosen by the low byte of the
// block's fastJenkinsHash. The store lives until the table is left, when
// destroy frees every block; images of that table are not drawn afterwards.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DotMatrixImageRepository {
 public:
  struct Node {
    u32 hash = 0;
    u8* bytes = nullptr;
    s32 length = 0;
    s32 next = -1;  // the next node of the same bucket, -1 for none
  };

  DotMatrixImageRepository();
  ~DotMatrixImageRepository() { destroy(); }
  DotMatrixImageRepository(const DotMatrixImageRepository&) = delete;
  DotMatrixImageRepository& operator=(const DotMatrixImageRepository&) = delete;

  // A stored copy of the bytes: the same pointer for every call with equal
  // bytes. An empty block gives null.
  const u8* add(const u8* bytes, s32 length);
  // Frees every stored block and returns to the empty start state.
  void destroy();

  // Bytes handed to add, and bytes really stored.
  s64 offeredBytes() const { return m_offered; }
  s64 storedBytes() const { return m_stored; }
  s32 nBlocks() const { return m_nodes.count(); }

 private:
  s32 m_buckets[256];
  Rv::DynamicArray<Node> m_nodes;
  s64 m_offered = 0;
  s64 m_stored = 0;
};

extern DotMatrixImageRepository dotMatrixImageRepository;
