// fontpack: rasterises a TrueType or OpenType font with FreeType at a pixel
// size and writes the GUI font file: the glyphs of the code ranges in an
// RGBA atlas, and optionally the atlas as a PNG.
//
// The file's first glyph, which stands in for every character the font
// file lacks, is the font's own missing-glyph shape, under code 0; the
// characters of the ranges follow in code order. Cells are the glyph's
// advance wide and the line height (ascender to descender) high, with the
// baseline at the ascender.
#include "lib/GuiFontWriter.h"
#include "platform/Png.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: fontpack FONT.ttf SIZE OUTPUT.fnt [--ranges A-B,...] [--png ATLAS.png]\n"
               "  SIZE      the pixel size, 4 to 256\n"
               "  --ranges  UCS-2 codes (decimal, 0x.. or U+..), single or A-B, comma-separated;\n"
               "            default Latin-1 (U+0020-U+007E, U+00A0-U+00FF), U+2026 and U+265C\n"
               "  --png     also write the atlas as a PNG file\n");
  return 2;
}

// Exit code 2, shared with usage(), covers bad arguments, unusable fonts and glyphs that cannot be
// packed; main returns 1 only for output that cannot be written.
int fail(const std::string& message) {
  std::fprintf(stderr, "fontpack: %s\n", message.c_str());
  return 2;
}

// Takes one code: "U+2026" loses its prefix and is read as hexadecimal, 8230, while "65" is
// decimal. A bare "0x" is too short to count as a prefix and fails at the x.
bool parseCode(const std::string& text, unsigned long& code) {
  std::string digits = text;
  int base = 10;
  if (digits.size() > 2 && (digits.compare(0, 2, "U+") == 0 || digits.compare(0, 2, "u+") == 0 ||
                            digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0)) {
    digits = digits.substr(2);
    base = 16;
  }
  // strtoul would read an empty text as 0 without complaint, so the open end of "65-" has to be
  // caught here.
  if (digits.empty()) return false;
  char* end = nullptr;
  // On overflow strtoul returns its largest value, which the 0xFFFF limit then rejects as well.
  code = std::strtoul(digits.c_str(), &end, base);
  return *end == '\0' && code <= 0xFFFF;
}

bool parseRanges(const std::string& text, std::vector<std::pair<unsigned, unsigned>>& ranges, std::string& error) {
  std::size_t start = 0;
  // Less-or-equal, because a trailing comma leaves start at the size: the extra pass sees an empty
  // item and reports it. An empty text fails the same way.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t dash = item.find('-');
    unsigned long first = 0, last = 0;
    // A single code becomes a range of one, "65" giving 65 to 65; the comma expression copies
    // first into last only once first has parsed.
    const bool ok = dash == std::string::npos
                        ? parseCode(item, first) && ((last = first), true)
                        : parseCode(item.substr(0, dash), first) && parseCode(item.substr(dash + 1), last);
    if (!ok || last < first) {
      error = "'" + item + "' is not a range of UCS-2 codes (A-B, A <= B <= U+FFFF)";
      return false;
    }
    ranges.emplace_back(unsigned(first), unsigned(last));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Leaves size alone on failure. Trailing characters, as in "12px", are refused.
bool parseSize(const char* text, int& size) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 4 || value > 256) return false;
  size = int(value);
  return true;
}

// Renders glyph index `index` of the face into a glyph of the cell.
bool render(FT_Face face, FT_UInt index, u16 code, int ascender, RvTools::GuiFontGlyph& glyph) {
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  // The copy below takes one byte a pixel, so any other pixel mode is refused. An empty bitmap,
  // such as a space's, passes in any mode because there is nothing to copy.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
  glyph.code = code;
  // FreeType gives the advance in 64ths of a pixel; adding 32 rounds to the nearest: 595 (9.3
  // pixels) gives 627 >> 6 = 9.
  glyph.advance = int((face->glyph->advance.x + 32) >> 6);
  glyph.left = face->glyph->bitmap_left;
  // bitmap_top counts up from the baseline, top counts down from the cell's upper edge: ascender
  // 15 and bitmap_top 11 give 4. A glyph rising above the ascender gets a negative top.
  glyph.top = ascender - face->glyph->bitmap_top;
  glyph.width = int(bitmap.width);
  glyph.height = int(bitmap.rows);
  glyph.coverage.resize(std::size_t(glyph.width) * std::size_t(glyph.height));
  for (int row = 0; row < glyph.height; ++row) {
    // Source rows lie pitch bytes apart, which can be more than the width; coverage is packed
    // without padding.
    const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
    std::memcpy(&glyph.coverage[std::size_t(row) * std::size_t(glyph.width)], source, std::size_t(glyph.width));
  }
  return true;
}

}  // namespace

// The output is opened only after all glyphs are rendered and packed, so a failure before that
// leaves an existing font file as it was.
int main(int argc, char** argv) {
  std::vector<const char*> positional;
  std::string rangesText = "0x20-0x7E,0xA0-0xFF,0x2026,0x265C";
  const char* png = nullptr;
  for (int i = 1; i < argc; ++i) {
    // Options may stand anywhere among the positional arguments. One that comes last without its
    // value falls through to the "--" case and prints the usage.
    if (std::strcmp(argv[i], "--ranges") == 0 && i + 1 < argc) {
      rangesText = argv[++i];
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 3) return usage();
  int size = 0;
  if (!parseSize(positional[1], size)) return fail(std::string("the size '") + positional[1] + "' is not 4 to 256");
  std::vector<std::pair<unsigned, unsigned>> ranges;
  std::string error;
  if (!parseRanges(rangesText, ranges, error)) return fail(error);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return fail("FreeType cannot start");
  // Frees FreeType on every return below. The face must go first, since FT_Done_FreeType also
  // destroys the faces still open in the library.
  struct Closer {
    FT_Library library;
    FT_Face face = nullptr;
    ~Closer() {
      if (face) FT_Done_Face(face);
      FT_Done_FreeType(library);
    }
  } closer{library};
  if (FT_New_Face(library, positional[0], 0, &closer.face) != 0)
    return fail(std::string(positional[0]) + ": not a font FreeType can read");
  FT_Face face = closer.face;
  // A width of 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
    return fail(std::string(positional[0]) + ": no glyphs at " + std::to_string(size) + " pixels");
  // Also 64ths of a pixel, and the descender is negative below the baseline, hence the sign
  // change: 950 and -250 give 15 and 4, a line height of 19.
  const int ascender = int((face->size->metrics.ascender + 32) >> 6);
  const int descender = int((-face->size->metrics.descender + 32) >> 6);
  const int lineHeight = ascender + descender;

  std::vector<RvTools::GuiFontGlyph> glyphs(1);
  if (!render(face, 0, 0, ascender, glyphs[0])) return fail(std::string(positional[0]) + ": no missing-glyph shape");
  // The set merges overlapping ranges, so a code is rendered once, and hands the codes back in
  // ascending order.
  std::set<unsigned> codes;
  for (const auto& [first, last] : ranges) {
    bool any = false;
    for (unsigned code = first; code <= last; ++code) {
      // Index 0 means the font lacks the character. Code 0 is forced to it because that code
      // already belongs to the first glyph, so a range starting at 0 warns once and goes on.
      const FT_UInt index = code == 0 ? 0 : FT_Get_Char_Index(face, code);
      if (index == 0) {
        std::fprintf(stderr, "fontpack: warning: U+%04X is not in the font; left out\n", code);
        continue;
      }
      any = true;
      codes.insert(code);
    }
    // Gaps in a range only warn, but a range without a single glyph ends the run.
    if (!any) {
      char text[64];
      std::snprintf(text, sizeof text, "the range U+%04X-U+%04X has no glyph in the font", first, last);
      return fail(text);
    }
  }
  for (unsigned code : codes) {
    RvTools::GuiFontGlyph glyph;
    if (!render(face, FT_Get_Char_Index(face, code), u16(code), ascender, glyph)) {
      char text[64];
      std::snprintf(text, sizeof text, "U+%04X cannot be rendered", code);
      return fail(text);
    }
    glyphs.push_back(std::move(glyph));
  }
  RvTools::GuiFontAtlas atlas;
  if (!RvTools::packGuiFont(glyphs, lineHeight, atlas, error)) return fail(error);
  const std::string bytes = RvTools::guiFontFileBytes(atlas);
  std::ofstream out(positional[2], std::ios::binary | std::ios::trunc);
  // The flush brings out write errors, such as a full disk, while they can still be reported.
  if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
    std::fprintf(stderr, "fontpack: %s cannot be written\n", positional[2]);
    return 1;
  }
  // The font file is already complete here and stays in place if the PNG fails.
  if (png && !Rv::Platform::writePng(png, atlas.width, atlas.height, atlas.rgba.data())) {
    std::fprintf(stderr, "fontpack: %s cannot be written\n", png);
    return 1;
  }
  return 0;
}
