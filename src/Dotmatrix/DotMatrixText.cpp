/*
 * Sizes a text's glyph buffer by moving a newly built array in.
 */
#include "Dotmatrix/DotMatrixText.h"

void DotMatrixText::setBufferSize(u32 n) {
  Rv::DynamicArray<Placed> fresh;
  fresh.resize(s32(n));
  m_placed = static_cast<Rv::DynamicArray<Placed>&&>(fresh);
  m_count = 0;
  m_width = 0;
  m_height = 0;
}
