#pragma once
// DotMatrixPalette: n entries, one per dot value, of four RGBA colours
// (bytes R, G, B, A): colour 0 is the centre of a 3 x 3 dot and the
// top-left texel of a 2 x 2 dot, colour 1 the edges of a 3 x 3 dot and the
// top-right and bottom-left of a 2 x 2 dot, colour 2 the corners of a
// 3 x 3 dot and the bottom-right of a 2 x 2 dot, colour 3 a 1 x 1 dot.
// The count also decides transparency when an image is drawn: dot values
// at or above it are not written.
#include "Dotmatrix/DmxLists.h"
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DotMatrixPalette : public DmxSafeDump::Node {
 public:
  static constexpr s32 kEntryBytes = 16;

  // n entries, all zero.
  explicit DotMatrixPalette(u32 n);

  u32 count() const { return m_count; }
  // The 16 bytes of an entry (index below the count).
  u8* entry(u32 index) { return m_entries.begin() + index * kEntryBytes; }
  const u8* entry(u32 index) const { return m_entries.begin() + index * kEntryBytes; }
  // Sets colour k (0 to 3) of an entry.
  void setColour(u32 index, s32 k, u8 r, u8 g, u8 b, u8 a);

 private:
  u32 m_count;
  Rv::DynamicArray<u8> m_entries;
};
