#pragma once
// The GUI font file writer: glyph coverage maps packed into one RGBA atlas
// (format code 2: white, the coverage in alpha) and the font file around
// it (see src/GUI/Font/GUIRVFont.h for the format).
//
// Every glyph gets a cell of its advance by the line height; the cells
// lie on shelves, one line height plus one transparent pixel apart in
// both directions, so that filtering never mixes neighbours. The atlas is
// the narrowest power-of-two square-or-wider shape (up to 8192 a side)
// that holds them. Coverage outside a glyph's cell is cut.
#include "rv/Types.h"

#include <string>
#include <vector>

namespace RvTools {

inline constexpr int kMaxGuiFontAtlasSide = 8192;

struct GuiFontGlyph {
  u16 code = 0;
  int advance = 0;
  // The coverage map, rows top first, placed with its top-left corner at
  // (left, top) of the cell.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<u8> coverage;
};

struct GuiFontEntry {
  u16 code = 0;
  u16 x = 0;
  u16 y = 0;
  u16 width = 0;
};

struct GuiFontAtlas {
  int width = 0;
  int height = 0;
  int lineHeight = 0;
  std::vector<u8> rgba;  // width * height pixels, rows top first
  std::vector<GuiFontEntry> entries;
};

// Packs the glyphs, in order, into an atlas; false with the reason when
// the line height is not 1 to 65535, an advance is negative or beyond
// 65535, or the glyphs do not fit the largest atlas.
bool packGuiFont(const std::vector<GuiFontGlyph>& glyphs, int lineHeight, GuiFontAtlas& atlas, std::string& error);

// The bytes of the font file of an atlas.
std::string guiFontFileBytes(const GuiFontAtlas& atlas);

}  // namespace RvTools
