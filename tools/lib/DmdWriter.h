#pragma once
// Writers of the dot-matrix display's image, font and movie files, and the
// readable sources dmdpack converts from.
//
// Dot values: 0 unlit, 1 and 2 the two lit levels, 3 transparent.
//
// ASCII-art sheets: one character a dot, '.' 0, '1' 1, '2' 2, ' ' 3. A line
//   glyph CODE [advance N] [width N]
// starts a glyph of a font (CODE a number, or a character in single
// quotes), a line
//   frame [width N]
// a frame of a movie; the lines after it up to the next such line are its
// rows, top first. Rows shorter than the image (the longest row, or the
// width given) are filled with transparent dots. Lines starting with '#'
// and empty lines are skipped. A glyph's advance is its width unless given.
//
// BDF fonts: every glyph with an ENCODING from 0 to 65535 becomes a glyph
// of the font's ink height (the highest glyph top to the lowest glyph
// bottom over the whole font), its set bits lit, the rest transparent,
// placed by its BBX offsets (a negative x offset is dropped); the advance
// is DWIDTH's x.
//
// PNG pixels (RGBA): opaque black, grey (128 or 127 in all three channels)
// and white are 0, 1 and 2, alpha 0 is 3; any other pixel is refused with
// its position and colour.
//
// Limits: an image (a glyph, a frame, a PNG, a sheet's cell) is at most
// kMaxDmdSide dots a side, and the images of one source (a BDF font, a
// sheet) hold at most kMaxDmdSourceDots dots; both are checked before the
// dots take memory, and a source beyond them is refused naming the limit.
#include "rv/Types.h"

#include <string>
#include <vector>

namespace RvTools {

// The display shows 128 x 32 dots; images may be larger to be scrolled or
// clipped, up to 32 display widths.
inline constexpr int kMaxDmdSide = 4096;
// 8192 whole-display frames (a movie of over two minutes at 60 frames a
// second), 32 MiB of dots in memory.
inline constexpr s64 kMaxDmdSourceDots = s64(8192) * 128 * 32;

// What the images of one source have used of kMaxDmdSourceDots.
struct DmdDotBudget {
  s64 used = 0;
  // Takes an image of width x height dots; false with the limit it passes
  // named in error.
  bool take(s64 width, s64 height, std::string& error);
};

struct DmdImage {
  int width = 0;
  int height = 0;
  std::vector<u8> dots;  // width * height values, rows top first

  u8 at(int x, int y) const { return dots[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct DmdGlyph {
  int code = 0;
  int advance = 0;
  DmdImage image;
};

// One image record (sizes up to 65535, values 0 to 3) appended to out.
bool appendDmdImageRecord(const DmdImage& image, std::vector<u8>& out, std::string& error);
// A whole font file (1 to 65535 glyphs, codes and advances 0 to 65535).
bool writeDmdFont(const std::vector<DmdGlyph>& glyphs, std::vector<u8>& out, std::string& error);
// A whole movie file (up to 65535 frames).
bool writeDmdMovie(const std::vector<DmdImage>& frames, std::vector<u8>& out, std::string& error);

// ASCII-art sheets.
bool parseDmdSheetGlyphs(const std::string& text, std::vector<DmdGlyph>& glyphs, std::string& error);
bool parseDmdSheetFrames(const std::string& text, std::vector<DmdImage>& frames, std::string& error);

// BDF fonts, lit dots given the value `lit` (1 or 2).
bool parseBdf(const std::string& text, int lit, std::vector<DmdGlyph>& glyphs, std::string& error);

// PNG pixels (RGBA, rows top first) to dots, for an image up to kMaxDmdSide
// a side (decode PNG files with that limit).
bool dmdImageFromRgba(const u8* rgba, int width, int height, DmdImage& image, std::string& error);
// A font sheet: cells of cellWidth x cellHeight, left to right and top to
// bottom, with codes counting up from firstCode; cells whose dots are all
// transparent are left out. The advance is the cell width.
bool dmdGlyphsFromSheet(const DmdImage& sheet, int cellWidth, int cellHeight, int firstCode,
                        std::vector<DmdGlyph>& glyphs, std::string& error);

}  // namespace RvTools
