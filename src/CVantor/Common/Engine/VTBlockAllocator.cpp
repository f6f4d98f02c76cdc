/*
 * Bump allocation keeps one open block, m_current, and moves the offset m_used forward as
 * AllocateAligned hands out pieces of it. AllocateMemory and the string functions end in
 * AllocateAligned, so its thread check, size limit and counters cover them too. NewBlock records
 * every block in two parallel lists, which DeleteAll frees together and Owns searches. Memory
 * comes back only with all the blocks at once, so a pointer or string taken from here is valid
 * until DeleteAll or Shutdown.
 */
#include "Engine/VTBlockAllocator.h"

#include "Engine/VTPoolThreadCheck.h"

#include "rv/Unreachable.h"

#include <cstdint>
#include <cstring>

namespace {

// 5 gives 8, 8 stays 8 and 0 stays 0. The sum would wrap to 0 for 0xFFFFFFFD and above, so
// AllocateAligned limits n before calling.
u32 roundUp4(u32 n) { return (n + 3u) & ~3u; }

}  // namespace

VTBlockAllocator::VTBlockAllocator(u32 blockSize, bool addTerminator)
    : m_addTerminator(addTerminator), m_blockSize(blockSize) {}

VTBlockAllocator::~VTBlockAllocator() { Shutdown(); }

// Pointer and size are added as a pair, because Owns reads both lists with the same index.
// m_current is left alone, which lets an oversized block be added without closing the open one.
u8* VTBlockAllocator::NewBlock(u32 size) {
  u8* block = static_cast<u8*>(::operator new(size));
  m_blocks.add(block);
  m_blockSizes.add(size);
  m_blockBytes += static_cast<s32>(size);
  return block;
}

void* VTBlockAllocator::AllocateMemory(u32 n) { return AllocateAligned(n, 4); }

void* VTBlockAllocator::AllocateAligned(u32 n, u32 alignment) {
  VTPoolThreadCheck::Check();
  // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and is
  // refused.
  if (alignment < 4 || alignment > 16 || (alignment & (alignment - 1)) != 0) {
    Rv::unreachable("block allocator: unsupported alignment");
  }
  if (n > 0xFFFFFFFFu - 16u) Rv::unreachable("block allocator: request too large");
  const u32 rounded = roundUp4(n);
  ++m_allocationCount;

  if (m_current) {
    // Blocks start 16-byte aligned, so aligning the offset aligns the address.
    const u32 start = (m_used + alignment - 1) & ~(alignment - 1);
    // Alignment can push start past the end of the block, so that is tested before the
    // subtraction, which would wrap otherwise. With m_used 20, alignment 16 and n 10, start is 32,
    // 24 bytes count as allocated (12 of them padding) and m_used becomes 44.
    if (start <= m_blockSize && n <= m_blockSize - start) {
      m_allocatedBytes += static_cast<s32>(rounded + (start - m_used));
      m_used = start + rounded;
      return m_current + start;
    }
  }
  m_allocatedBytes += static_cast<s32>(rounded);
  if (rounded > m_blockSize) {
    // A block of its own; the current block keeps serving small requests.
    return NewBlock(rounded);
  }
  m_current = NewBlock(m_blockSize);
  m_used = rounded;
  return m_current;
}

// With a null s the n bytes are left unset for the caller to fill, but the terminator is still
// written. The returned length is n and leaves the terminator out.
VTStr VTBlockAllocator::Allocate(const char* s, u32 n) {
  const u32 total = n + (m_addTerminator ? 1u : 0u);
  char* text = static_cast<char*>(AllocateMemory(total));
  if (s && n > 0) std::memcpy(text, s, n);
  if (m_addTerminator) text[n] = 0;
  return VTStr::Ref(text, static_cast<int>(n));
}

VTUcs2 VTBlockAllocator::AllocateUcs2(const u16* s, u32 n) {
  if (!s) return VTUcs2();
  const u32 units = n + (m_addTerminator ? 1u : 0u);
  u16* text = static_cast<u16*>(AllocateMemory(2 * units));
  if (n > 0) std::memcpy(text, s, 2 * static_cast<std::size_t>(n));
  if (m_addTerminator) text[n] = 0;
  return VTUcs2::Ref(text, static_cast<int>(n));
}

VTUcs2 VTBlockAllocator::AllocateUcs2(const char* s, u32 n) {
  if (!s) return VTUcs2();
  const u32 units = n + (m_addTerminator ? 1u : 0u);
  u16* text = static_cast<u16*>(AllocateMemory(2 * units));
  // The casts extend the sign: the byte 0xE9 becomes the unit 0xFFE9, not 0x00E9.
  for (u32 i = 0; i < n; ++i) text[i] = static_cast<u16>(static_cast<s16>(static_cast<s8>(s[i])));
  if (m_addTerminator) text[n] = 0;
  return VTUcs2::Ref(text, static_cast<int>(n));
}

// Only raw memory is released and no destructor runs, so objects built in the blocks must be
// destroyed first. Clearing m_current makes the next request open a new block instead of writing
// into a freed one.
void VTBlockAllocator::DeleteAll() {
  for (s32 i = 0; i < m_blocks.count(); ++i) ::operator delete(m_blocks[i]);
  m_blocks.removeAll();
  m_blockSizes.removeAll();
  m_current = nullptr;
  m_used = 0;
  m_allocationCount = 0;
  m_blockBytes = 0;
  m_allocatedBytes = 0;
}

void VTBlockAllocator::Shutdown() {
  DeleteAll();
  m_blocks = Rv::DynamicArray<u8*>();
  m_blockSizes = Rv::DynamicArray<u32>();
}

// The end of each range is exclusive, and unused tails and padding count as inside. The addresses
// are compared as integers because ordering pointers into different blocks is unspecified.
bool VTBlockAllocator::Owns(const void* p) const {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
  for (s32 i = 0; i < m_blocks.count(); ++i) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(m_blocks[i]);
    if (address >= start && address < start + m_blockSizes[i]) return true;
  }
  return false;
}

VTBlockAllocator& VTBlockAllocator::GetGlobalAllocator() {
  // Never destroyed: descriptors and providers that refer to its names are
  // static objects whose destruction order is not known.
  static VTBlockAllocator* instance = new VTBlockAllocator(65536, true);
  return *instance;
}
