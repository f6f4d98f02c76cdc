/*
 * Packs glyph bitmaps into one RGBA atlas and serialises it as a font file. Packing tries square
 * sizes, doubling the side until shelves of equal line height fit, then copies each glyph's
 * coverage into its cell's alpha. The resulting atlas is what the byte writer takes, and its
 * 16-bit fields are why packing limits sizes and counts to 65535.
 */
#include "lib/GuiFontWriter.h"

#include <algorithm>
#include <cstddef>

namespace RvTools {

namespace {

constexpr int kGap = 1;

// The shelf packing of the cells on an atlas `width` wide: the cells'
// places and the height used; false when a cell is wider than the atlas.
bool shelve(const std::vector<GuiFontGlyph>& glyphs, int lineHeight, int width, std::vector<GuiFontEntry>& places,
            long long& used) {
  // Cleared on each call because the caller retries with wider atlases into the same vector.
  places.clear();
  int x = 0;
  long long y = 0;
  for (const GuiFontGlyph& glyph : glyphs) {
    if (glyph.advance > width) return false;
    // The gap follows a cell but is not needed at the right edge. With width 16, line height 10
    // and two advances of 8, the second cell would end at 9 + 8 = 17, so it starts a new shelf at
    // y 11 and the height used is 21.
    if (x + glyph.advance > width) {
      x = 0;
      y += lineHeight + kGap;
    }
    if (y + lineHeight > 65535) return false;
    places.push_back({glyph.code, u16(x), u16(y), u16(glyph.advance)});
    x += glyph.advance + kGap;
  }
  used = y + lineHeight;
  return true;
}

void put16(std::string& out, unsigned value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

}  // namespace

bool packGuiFont(const std::vector<GuiFontGlyph>& glyphs, int lineHeight, GuiFontAtlas& atlas, std::string& error) {
  if (lineHeight < 1 || lineHeight > 65535) {
    error = "line height " + std::to_string(lineHeight) + " is not 1 to 65535";
    return false;
  }
  if (glyphs.size() > 65535) {
    error = "more than 65535 glyphs";
    return false;
  }
  for (const GuiFontGlyph& glyph : glyphs) {
    if (glyph.advance < 0 || glyph.advance > 65535) {
      error = "glyph " + std::to_string(glyph.code) + " advances " + std::to_string(glyph.advance) + " pixels";
      return false;
    }
  }
  std::vector<GuiFontEntry> places;
  long long used = 0;
  int width = 16;
  // Accepts the first width whose used height is no larger. In the example above 21 exceeds 16, so
  // 32 is tried, where both cells share a shelf and 10 rows are used.
  while (width <= kMaxGuiFontAtlasSide && !(shelve(glyphs, lineHeight, width, places, used) && used <= width)) {
    width *= 2;
  }
  if (width > kMaxGuiFontAtlasSide) {
    error = "the glyphs do not fit an atlas of " + std::to_string(kMaxGuiFontAtlasSide) + " pixels a side";
    return false;
  }
  // Rounds the used height up to a power of two, 10 to 16. It cannot pass the width, itself a
  // power of two no smaller than used.
  int height = 1;
  while (height < used) height *= 2;
  atlas.width = width;
  atlas.height = height;
  atlas.lineHeight = lineHeight;
  atlas.entries = places;
  atlas.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  // Texels start white with alpha 0; glyphs change only the alpha.
  for (std::size_t p = 0; p < atlas.rgba.size(); p += 4) atlas.rgba[p] = atlas.rgba[p + 1] = atlas.rgba[p + 2] = 255;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const GuiFontGlyph& glyph = glyphs[i];
    const GuiFontEntry& cell = places[i];
    for (int row = 0; row < glyph.height; ++row) {
      const int y = glyph.top + row;
      // Pixels outside the cell, which spans the advance by the line height, are dropped so that a
      // glyph cannot draw into its neighbours.
      if (y < 0 || y >= lineHeight) continue;
      for (int column = 0; column < glyph.width; ++column) {
        const int x = glyph.left + column;
        if (x < 0 || x >= glyph.advance) continue;
        const std::size_t at = (std::size_t(cell.y + y) * std::size_t(width) + std::size_t(cell.x + x)) * 4;
        // Places keep glyph order, so entry i is glyph i's cell. Coverage is read as rows of
        // glyph.width bytes without padding.
        atlas.rgba[at + 3] = glyph.coverage[std::size_t(row) * std::size_t(glyph.width) + std::size_t(column)];
      }
    }
  }
  return true;
}

std::string guiFontFileBytes(const GuiFontAtlas& atlas) {
  std::string out;
  // Five 16-bit header fields make the 10 bytes, and four per entry make the 8.
  out.reserve(10 + atlas.rgba.size() + atlas.entries.size() * 8);
  put16(out, 2);
  put16(out, unsigned(atlas.width));
  put16(out, unsigned(atlas.height));
  out.append(reinterpret_cast<const char*>(atlas.rgba.data()), atlas.rgba.size());
  put16(out, unsigned(atlas.lineHeight));
  put16(out, unsigned(atlas.entries.size()));
  for (const GuiFontEntry& entry : atlas.entries) {
    put16(out, entry.code);
    put16(out, entry.x);
    put16(out, entry.y);
    put16(out, entry.width);
  }
  return out;
}

}  // namespace RvTools
