#pragma once
// DotMatrixImage: a two-bit image of the dot-matrix display, a glyph of a
// font or a frame of a movie.
//
// The image record (little-endian): uint16 width w, uint16 height h, then
// the w x h dots row after row, four dots a byte with the first dot in the
// lowest two bits. A record takes ceil(w x h / 4) data bytes; when w x h is
// not a multiple of 4 the unused high bits of the last byte are ignored.
// Dot values are palette indices 0 to 2, or 3 for transparent.
//
// With an outline value (0 to 3; glyphs of fonts) the image is enlarged by
// a margin of one dot on each side, (w + 2) x (h + 2): every margin and
// transparent dot next to a stored non-transparent dot takes the outline
// value, the other dots of the margin stay transparent. Outline value 3
// therefore gives a transparent margin.
//
// The dot data lives in dotMatrixImageRepository (shared, not owned).
#include "Dotmatrix/DmxLists.h"
#include "rv/Loadable.h"
#include "rv/Types.h"

namespace Rv {
class InputStream;
}

class DotMatrixImage : public DmxSafeDump::Node, public Rv::Loadable {
 public:
  // -1: no outline; 0 to 3 the outline's dot value.
  explicit DotMatrixImage(s32 outline = -1) : m_outline(outline) {}

  // Reads one image record. A record cut short by the end of the stream
  // fails through the stream's error handler (Rv::LoadError on the load
  // path).
  void read(Rv::InputStream& stream);

  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& path, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  // Forgets the loaded dots (the repository keeps the block).
  void loadableDestroy() override;

  // The value of dot (x, y); the coordinates must lie inside the image.
  u32 dot(s32 x, s32 y) const {
    const u64 d = u64(y) * u64(m_width) + u64(x);
    return (m_data[d >> 2] >> ((d & 3) * 2)) & 3;
  }

  // Packed dots (null for an empty image).
  const u8* m_data = nullptr;
  s32 m_width = 0;
  s32 m_height = 0;
  s32 m_outline = -1;
};

// Bytes of the packed dots of a w x h image.
inline s64 dotMatrixBytesFor(s64 width, s64 height) { return (width * height + 3) / 4; }
