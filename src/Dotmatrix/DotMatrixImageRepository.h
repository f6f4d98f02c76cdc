#pragma once
// DotMatrixImageRepository: one stored copy of every distinct block of dot
// data. Glyphs of many fonts and frames of many movies repeat; each image
// keeps a pointer into this store and owns nothing.
//
// Blocks are found through 256 buckets chosen by the low byte of the
// block's fastJenkinsHash. A table's blocks live until the table is left.
//
// The next table loads its images while the one it replaces still shows
// its own, and the two share every block they have in common: so each
// table claims an owner before it loads (claim), every block added from
// then on (or found again) belongs to that owner too, and leaving the table
// releases its owner (release), which frees the blocks no other owner
// holds. Blocks added with no owner claimed belong to none and go only with
// destroy, which frees every block.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DotMatrixImageRepository {
 public:
  struct Node {
    u32 hash = 0;
    u8* bytes = nullptr;
    s32 length = 0;
    s32 next = -1;  // the next node of the same bucket, -1 for none
    u32 owners = 0;  // bit k: owner k holds the block
  };
  static constexpr s32 kNoOwner = -1;
  static constexpr s32 kMaxOwners = 32;

  DotMatrixImageRepository();
  ~DotMatrixImageRepository() { destroy(); }
  DotMatrixImageRepository(const DotMatrixImageRepository&) = delete;
  DotMatrixImageRepository& operator=(const DotMatrixImageRepository&) = delete;

  // A stored copy of the bytes: the same pointer for every call with equal
  // bytes. An empty block gives null.
  const u8* add(const u8* bytes, s32 length);
  // Frees every stored block and returns to the empty start state.
  void destroy();
  // A free owner, to which the blocks added from now on belong (until the
  // next claim or its release); kNoOwner when all are taken.
  s32 claim();
  // The owner's blocks that no other owner holds are freed; the owner is
  // free again.
  void release(s32 owner);

  // Bytes handed to add, and bytes really stored.
  s64 offeredBytes() const { return m_offered; }
  s64 storedBytes() const { return m_stored; }
  s32 nBlocks() const { return m_nodes.count(); }

 private:
  s32 m_buckets[256];
  Rv::DynamicArray<Node> m_nodes;
  s64 m_offered = 0;
  s64 m_stored = 0;
  u32 m_claimed = 0;
  s32 m_current = kNoOwner;
};

extern DotMatrixImageRepository dotMatrixImageRepository;
