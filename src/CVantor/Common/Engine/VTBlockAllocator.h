#pragma once
// VTBlockAllocator: bump allocation out of large blocks, with no header per
// allocation and no freeing one by one. A table's engine is one (all its
// objects, connector tables and load-time names live in its blocks and go
// with it); the string pool carves its cells from one; the global allocator
// holds the names that class registrations build at run time.
//
// Requests are rounded up to a multiple of 4 bytes. A request that does not
// fit the rest of the current block opens a new block (the tail of the old
// one stays unused). A request larger than a block gets a block of its own
// size, and the current block stays current. AllocateAligned also aligns
// the start, for objects with 8-byte members.
#include "Engine/Shutdownable.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/Types.h"

class VTBlockAllocator : public Shutdownable {
 public:
  VTBlockAllocator(u32 blockSize, bool addTerminator);
  ~VTBlockAllocator() override;

  // n bytes (rounded up to a multiple of 4), 4-byte aligned.
  void* AllocateMemory(u32 n);
  // n bytes (rounded up to a multiple of 4) starting at a multiple of
  // alignment (a power of two up to 16); the padding counts as allocated.
  void* AllocateAligned(u32 n, u32 alignment);

  // A not-owned string over n new bytes (+1 with the terminator flag),
  // copied from s when s is not null; with the flag a zero byte follows.
  VTStr Allocate(const char* s, u32 n);
  VTStr Allocate(const Rv::PureString& p) { return Allocate(p.data(), static_cast<u32>(p.length())); }
  // Not-owned UCS-2 strings over new block memory: units copied, or bytes
  // widened one to one as signed 8-bit values; a null source gives the
  // empty string.
  VTUcs2 AllocateUcs2(const u16* s, u32 n);
  VTUcs2 AllocateUcs2(const char* s, u32 n);

  // A not-owned string holding the %n-formatted text (at most 1024 bytes).
  template <class P1, class... P>
  VTStr Format(const Rv::PureString& pattern, const P1& p1, const P&... p) {
    Rv::EmbeddedString<1024> text;
    text.format(pattern, p1, p...);
    return Allocate(text.data(), static_cast<u32>(text.length()));
  }

  // Deletes every block and resets all counts.
  void DeleteAll();
  // DeleteAll and release of the block list itself.
  void Shutdown() override;

  // The process-wide allocator (65536-byte blocks, terminator on) for names
  // built at run time. It lives until the program ends.
  static VTBlockAllocator& GetGlobalAllocator();

  bool GetAddTerminator() const { return m_addTerminator; }
  u32 GetBlockSize() const { return m_blockSize; }
  s32 GetBlockCount() const { return m_blocks.count(); }
  u32 GetUsed() const { return m_used; }
  s32 GetAllocationCount() const { return m_allocationCount; }
  s32 GetBlockBytes() const { return m_blockBytes; }
  s32 GetAllocatedBytes() const { return m_allocatedBytes; }
  // True when p lies inside one of the blocks.
  bool Owns(const void* p) const;

 private:
  u8* NewBlock(u32 size);

  bool m_addTerminator;
  Rv::DynamicArray<u8*> m_blocks;
  u8* m_current = nullptr;
  u32 m_used = 0;
  u32 m_blockSize;
  s32 m_allocationCount = 0;
  s32 m_blockBytes = 0;
  s32 m_allocatedBytes = 0;
  // Sizes of the blocks, parallel to m_blocks.
  Rv::DynamicArray<u32> m_blockSizes;
};
