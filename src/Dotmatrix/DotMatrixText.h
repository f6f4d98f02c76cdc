#pragma once
// DotMatrixText: the glyphs of one string as a font placed them (images and
// their positions), with the width and height of the whole text. It owns
// its buffer; DotMatrixFont::getText fills it and DotMatrixDevice::drawText
// draws it.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

class DotMatrixImage;

class DotMatrixText {
 public:
  struct Placed {
    const DotMatrixImage* image = nullptr;
    s32 x = 0;
    s32 y = 0;
  };

  DotMatrixText() = default;
  DotMatrixText(const DotMatrixText&) = delete;
  DotMatrixText& operator=(const DotMatrixText&) = delete;

  // Replaces the buffer by one of n entries; count, width and height 0.
  void setBufferSize(u32 n);

  s32 capacity() const { return m_placed.count(); }
  const Placed& placed(s32 i) const { return m_placed[i]; }
  Placed& placed(s32 i) { return m_placed[i]; }

  s32 m_count = 0;
  s32 m_width = 0;
  s32 m_height = 0;

 private:
  Rv::DynamicArray<Placed> m_placed;
};
