/*
 * Entries lie in one flat byte array: entry i starts at byte 16 i, its colour k 4 k bytes further.
 */
#include "Dotmatrix/DotMatrixPalette.h"

#include <cstring>

DotMatrixPalette::DotMatrixPalette(u32 n) : m_count(n) {
  m_entries.resize(s32(n * kEntryBytes));
  if (n) std::memset(m_entries.begin(), 0, n * kEntryBytes);
}

void DotMatrixPalette::setColour(u32 index, s32 k, u8 r, u8 g, u8 b, u8 a) {
  u8* c = entry(index) + k * 4;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}
