/*
 * Turns readable dot sources (sheets drawn in text, BDF fonts, RGBA pixels) into glyphs or frames
 * of one byte a dot, and packs those into font and movie files at two bits a dot. Each reader
 * works in two steps: it first collects text or pixels, then claims the size from a DmdDotBudget
 * before the dots are allocated. The two writers put a 16-bit count in front and share
 * appendDmdImageRecord for the images. Failures return false with a message, which outer functions
 * prefix with the line, glyph or frame concerned.
 */
#include "lib/DmdWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace RvTools {

namespace {

// Stores the low 16 bits, low byte first: 300 (0x012C) becomes 2C 01. Higher bits are dropped
// silently, so callers check that a value lies in 0 to 65535 before they come here.
void put16(std::vector<u8>& out, int value) {
  out.push_back(u8(value & 0xFF));
  out.push_back(u8((value >> 8) & 0xFF));
}

// Empty lines are kept, so index i is always source line i + 1 in error messages. Carriage returns
// are dropped wherever they stand, which makes both line ending styles read alike.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Text after the last newline still counts as a line; a text that ends in a newline gets no
  // extra empty one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The whole text must be a number within [min, max]; value is left alone on failure. Base 0 lets
// strtol pick the base from the prefix: "65" and "0x41" both give 65, while a leading zero means
// octal, so "010" gives 8.
bool parseInt(const std::string& text, long min, long max, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != '\0' || v < min || v > max) return false;
  value = int(v);
  return true;
}

// One image of a sheet as read, before its size is known. In advance and width, -1 means the
// setting was not given, which keeps an explicit 0 distinct from a default. The line of the
// heading is kept because toImage finds size errors only after parsing has ended.
struct SheetImage {
  int code = -1;
  int advance = -1;
  int width = -1;
  int line = 0;
  std::vector<std::string> rows;
};

// Sorts each line into comment, heading or row, and adds rows to the image begun last. The keyword
// decides which heading is accepted and whether a code and an advance are allowed. Only the
// characters are checked here; widths wait for toImage, since the longest row is not known until
// the next heading.
bool parseSheet(const std::string& text, const char* keyword, std::vector<SheetImage>& images,
                std::string& error) {
  const std::vector<std::string> lines = splitLines(text);
  const bool glyphs = std::string(keyword) == "glyph";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> w = words(line);
    // A line of blanks has no words, so it passes this test and becomes a row of transparent dots.
    // Only a truly empty line is skipped.
    if (!w.empty() && (w[0] == "glyph" || w[0] == "frame")) {
      if (w[0] != keyword) {
        error = where + "\"" + w[0] + "\" in a sheet of " + keyword + "s";
        return false;
      }
      SheetImage image;
      image.line = int(i + 1);
      std::size_t k = 1;
      if (glyphs) {
        if (w.size() < 2) {
          error = where + "glyph without a code";
          return false;
        }
        const std::string& code = w[1];
        // A quoted character stands for its byte value: 'A' gives 65. The cast to u8 keeps bytes
        // above 127 from turning negative. Other codes go through parseInt, so 0x41 names the same
        // glyph.
        if (code.size() == 3 && code[0] == '\'' && code[2] == '\'') {
          image.code = u8(code[1]);
        } else if (!parseInt(code, 0, 65535, image.code)) {
          error = where + "bad glyph code \"" + code + "\"";
          return false;
        }
        k = 2;
      }
      // Settings come in pairs, so k steps by two from the first word after the heading and its
      // code. An unknown name, or "advance" in a frame sheet, leaves field null; the order of the
      // tests below keeps a name without a value from reading past the last word.
      for (; k < w.size(); k += 2) {
        int* field = w[k] == "advance" && glyphs ? &image.advance : w[k] == "width" ? &image.width : nullptr;
        if (!field || k + 1 >= w.size() || !parseInt(w[k + 1], 0, 65535, *field)) {
          error = where + "bad setting \"" + w[k] + "\"";
          return false;
        }
      }
      images.push_back(image);
      continue;
    }
    if (images.empty()) {
      error = where + "rows before the first \"" + keyword + "\" line";
      return false;
    }
    for (char c : line) {
      if (c != '.' && c != '1' && c != '2' && c != ' ') {
        error = where + "'" + std::string(1, c) + "' is not a dot ('.', '1', '2' or ' ')";
        return false;
      }
    }
    images.back().rows.push_back(line);
  }
  return true;
}

// Gives a sheet image its final size and turns characters into dot values. Without a given width
// the longest row decides: the rows "1.2" and "1" make a width of 3, and the second row becomes 1,
// 3, 3.
bool toImage(const SheetImage& s, DmdImage& image, DmdDotBudget& budget, std::string& error) {
  s64 longest = 0;
  for (const std::string& row : s.rows) longest = std::max(longest, s64(row.size()));
  const s64 wide = s.width < 0 ? longest : s.width;
  // The budget is asked before the assign below, so an oversized image is refused before it takes
  // memory. It also bounds wide, which makes the narrowing to int safe.
  if (!budget.take(wide, s64(s.rows.size()), error)) {
    error = "line " + std::to_string(s.line) + ": " + error;
    return false;
  }
  const int width = int(wide);
  image.width = width;
  image.height = int(s.rows.size());
  // Everything starts transparent; the loops below write only the characters present, which is
  // what fills short rows.
  image.dots.assign(std::size_t(width) * s.rows.size(), 3);
  for (int y = 0; y < image.height; ++y) {
    const std::string& row = s.rows[std::size_t(y)];
    if (int(row.size()) > width) {
      error = "line " + std::to_string(s.line) + ": a row is wider than the width given";
      return false;
    }
    for (int x = 0; x < int(row.size()); ++x) {
      const char c = row[std::size_t(x)];
      image.dots[std::size_t(y) * std::size_t(width) + std::size_t(x)] = c == '.' ? 0 : c == '1' ? 1 : c == '2' ? 2 : 3;
    }
  }
  return true;
}

}  // namespace

bool DmdDotBudget::take(s64 width, s64 height, std::string& error) {
  // The sides are checked first, so the product below is at most 4096 * 4096 and cannot overflow.
  // A refusal leaves used unchanged.
  if (width > kMaxDmdSide || height > kMaxDmdSide) {
    error = "an image of " + std::to_string(width) + " x " + std::to_string(height) + " dots; at most " +
            std::to_string(kMaxDmdSide) + " a side are taken";
    return false;
  }
  // Comparing with what remains lets the images fill the limit exactly: two of 4096 x 4096 dots
  // use it up, and one more dot is refused.
  if (width * height > kMaxDmdSourceDots - used) {
    error = "the images pass " + std::to_string(kMaxDmdSourceDots) + " dots, the most one source may hold";
    return false;
  }
  used += width * height;
  return true;
}

// The record is width, height, then the packed dots. It is appended, so callers can chain records.
// When a dot value is refused the sizes and some dots are already in out, so its contents must be
// discarded on false.
bool appendDmdImageRecord(const DmdImage& image, std::vector<u8>& out, std::string& error) {
  if (image.width < 0 || image.width > 65535 || image.height < 0 || image.height > 65535) {
    error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " dots: sizes run from 0 to 65535";
    return false;
  }
  const std::size_t n = std::size_t(image.width) * std::size_t(image.height);
  if (image.dots.size() != n) {
    error = "image dots do not match its size";
    return false;
  }
  put16(out, image.width);
  put16(out, image.height);
  const std::size_t start = out.size();
  // Four dots share a byte, rounded up: 5 dots take 2 bytes. Rows are not padded to bytes; a row
  // may start in the middle of one. The zero fill matters because the loop only ORs bits in.
  out.resize(start + (n + 3) / 4, 0);
  for (std::size_t d = 0; d < n; ++d) {
    const u8 v = image.dots[d];
    if (v > 3) {
      error = "dot value " + std::to_string(v) + " above 3";
      return false;
    }
    // The first dot goes to the lowest two bits. The dots 1, 2, 0, 3 give 1 + (2 << 2) + (3 << 6)
    // = 201.
    out[start + d / 4] = u8(out[start + d / 4] | (v << ((d % 4) * 2)));
  }
  return true;
}

// Glyphs are written in the order given, each as code, advance and image record; repeated codes
// are neither merged nor refused. Unlike a movie, which may have no frames, an empty font is an
// error.
bool writeDmdFont(const std::vector<DmdGlyph>& glyphs, std::vector<u8>& out, std::string& error) {
  if (glyphs.empty() || glyphs.size() > 65535) {
    error = "a font holds 1 to 65535 glyphs, not " + std::to_string(glyphs.size());
    return false;
  }
  out.clear();
  put16(out, int(glyphs.size()));
  for (const DmdGlyph& g : glyphs) {
    if (g.code < 0 || g.code > 65535 || g.advance < 0 || g.advance > 65535) {
      error = "glyph " + std::to_string(g.code) + ": code and advance run from 0 to 65535";
      return false;
    }
    put16(out, g.code);
    put16(out, g.advance);
    if (!appendDmdImageRecord(g.image, out, error)) {
      error = "glyph " + std::to_string(g.code) + ": " + error;
      return false;
    }
  }
  return true;
}

bool writeDmdMovie(const std::vector<DmdImage>& frames, std::vector<u8>& out, std::string& error) {
  if (frames.size() > 65535) {
    error = "a movie holds at most 65535 frames";
    return false;
  }
  out.clear();
  put16(out, int(frames.size()));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!appendDmdImageRecord(frames[i], out, error)) {
      error = "frame " + std::to_string(i) + ": " + error;
      return false;
    }
  }
  return true;
}

// The output is cleared only once the text has parsed, so a syntax error leaves the old glyphs in
// place, while a size error leaves those converted so far. One budget spans all images of the
// sheet.
bool parseDmdSheetGlyphs(const std::string& text, std::vector<DmdGlyph>& glyphs, std::string& error) {
  std::vector<SheetImage> images;
  if (!parseSheet(text, "glyph", images, error)) return false;
  glyphs.clear();
  DmdDotBudget budget;
  for (const SheetImage& s : images) {
    DmdGlyph g;
    g.code = s.code;
    if (!toImage(s, g.image, budget, error)) return false;
    // The default needs the final width, so this must follow toImage. A given advance of 0 is
    // kept.
    g.advance = s.advance >= 0 ? s.advance : g.image.width;
    glyphs.push_back(std::move(g));
  }
  return true;
}

bool parseDmdSheetFrames(const std::string& text, std::vector<DmdImage>& frames, std::string& error) {
  std::vector<SheetImage> images;
  if (!parseSheet(text, "frame", images, error)) return false;
  frames.clear();
  DmdDotBudget budget;
  for (const SheetImage& s : images) {
    DmdImage image;
    if (!toImage(s, image, budget, error)) return false;
    frames.push_back(std::move(image));
  }
  return true;
}

// Works in two passes, because the common height of the font depends on every glyph. The first
// pass collects the raw glyphs, the second draws each into an image of that height so that all
// baselines line up.
bool parseBdf(const std::string& text, int lit, std::vector<DmdGlyph>& glyphs, std::string& error) {
  struct Raw {
    int code = -1;
    int advance = 0;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    std::vector<std::string> rows;
  };
  std::vector<Raw> raws;
  const std::vector<std::string> lines = splitLines(text);
  Raw current;
  bool inChar = false;
  bool inBitmap = false;
  bool started = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> w = words(lines[i]);
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (w.empty()) continue;
    if (w[0] == "STARTFONT") {
      started = true;
    } else if (w[0] == "STARTCHAR") {
      current = Raw();
      inChar = true;
      inBitmap = false;
    } else if (!inChar) {
      continue;
    } else if (w[0] == "ENCODING" && w.size() >= 2) {
      // The range is wide because BDF uses -1 for glyphs without a standard code. Such a glyph is
      // still parsed and checked, then dropped at ENDCHAR.
      if (!parseInt(w[1], -2147483647L, 2147483647L, current.code)) {
        error = where + "bad ENCODING";
        return false;
      }
    } else if (w[0] == "DWIDTH" && w.size() >= 2) {
      if (!parseInt(w[1], -65535, 65535, current.advance)) {
        error = where + "bad DWIDTH";
        return false;
      }
    } else if (w[0] == "BBX" && w.size() >= 5) {
      if (!parseInt(w[1], 0, 4096, current.w) || !parseInt(w[2], 0, 4096, current.h) ||
          !parseInt(w[3], -4096, 4096, current.xoff) || !parseInt(w[4], -4096, 4096, current.yoff)) {
        error = where + "bad BBX";
        return false;
      }
    } else if (w[0] == "BITMAP") {
      inBitmap = true;
    } else if (w[0] == "ENDCHAR") {
      // The drawing loop indexes rows by the BBX height, so the two must agree before the glyph is
      // kept.
      if (int(current.rows.size()) != current.h) {
        error = where + "glyph with " + std::to_string(current.rows.size()) + " bitmap rows for a BBX height of " +
                std::to_string(current.h);
        return false;
      }
      if (current.code >= 0 && current.code <= 65535) raws.push_back(current);
      inChar = false;
      inBitmap = false;
    } else if (inBitmap) {
      const std::string& row = w[0];
      // Each hexadecimal digit holds 4 dots: a width of 5 needs at least two digits. Longer rows
      // are accepted, as BDF pads rows to whole bytes, and the surplus bits are not read.
      if (int(row.size()) * 4 < current.w) {
        error = where + "bitmap row shorter than the BBX width";
        return false;
      }
      for (char c : row) {
        if (!std::isxdigit(u8(c))) {
          error = where + "bitmap row is not hexadecimal";
          return false;
        }
      }
      current.rows.push_back(row);
    }
  }
  if (!started) {
    error = "not a BDF font (no STARTFONT)";
    return false;
  }
  if (raws.empty()) {
    error = "BDF font without glyphs";
    return false;
  }
  // With glyphs of height 7 at y offsets 0 and -2, top is 7 and bottom -2, so every image is 9
  // high. The first glyph starts at row 0 and the second at row 7 - 5 = 2. Glyphs without rows do
  // not count; if there are no others the height is 0.
  int top = -100000, bottom = 100000;
  for (const Raw& r : raws) {
    if (r.h == 0) continue;
    top = std::max(top, r.yoff + r.h);
    bottom = std::min(bottom, r.yoff);
  }
  if (top < bottom) top = bottom = 0;
  const int height = top - bottom;
  glyphs.clear();
  DmdDotBudget budget;
  for (const Raw& r : raws) {
    DmdGlyph g;
    g.code = r.code;
    g.advance = std::max(0, r.advance);
    const int xoff = std::max(0, r.xoff);
    if (!budget.take(s64(xoff) + r.w, height, error)) {
      error = "glyph " + std::to_string(r.code) + ": " + error;
      glyphs.clear();
      return false;
    }
    g.image.width = xoff + r.w;
    g.image.height = height;
    g.image.dots.assign(std::size_t(g.image.width) * std::size_t(height), 3);
    for (int j = 0; j < r.h; ++j) {
      const std::string& row = r.rows[std::size_t(j)];
      const int y = top - (r.yoff + r.h) + j;
      for (int i = 0; i < r.w; ++i) {
        // The leftmost dot is the highest bit of its digit. Dot 5 is in digit 1 under the mask 8
        // >> 1 = 4.
        const int nibble = std::stoi(std::string(1, row[std::size_t(i / 4)]), nullptr, 16);
        if (nibble & (8 >> (i % 4))) g.image.dots[std::size_t(y) * std::size_t(g.image.width) + std::size_t(xoff + i)] = u8(lit);
      }
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

// One image stays well below the limit for a whole source, so the budget here serves to enforce
// the side limit. The negative sizes are tested first, since take checks only upper bounds.
bool dmdImageFromRgba(const u8* rgba, int width, int height, DmdImage& image, std::string& error) {
  DmdDotBudget budget;
  if (width < 0 || height < 0 || !budget.take(width, height, error)) {
    if (width < 0 || height < 0) error = "an image of negative size";
    return false;
  }
  image.width = width;
  image.height = height;
  image.dots.assign(std::size_t(width) * std::size_t(height), 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const u8* p = rgba + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
      u8 v;
      // Alpha 0 is tested first, so the colour stored under a fully transparent pixel does not
      // matter. Partial alpha is refused along with unknown colours.
      if (p[3] == 0) {
        v = 3;
      } else if (p[3] == 255 && p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 127 || p[0] == 128 || p[0] == 255)) {
        v = p[0] == 0 ? 0 : p[0] == 255 ? 2 : 1;
      } else {
        error = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has the colour " + std::to_string(p[0]) +
                "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]) +
                ": only opaque black, grey and white and fully transparent pixels are dots";
        return false;
      }
      image.dots[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
    }
  }
  return true;
}

bool dmdGlyphsFromSheet(const DmdImage& sheet, int cellWidth, int cellHeight, int firstCode,
                        std::vector<DmdGlyph>& glyphs, std::string& error) {
  // The cell sizes are tested for 1 or more before the remainders, which would otherwise divide by
  // zero.
  if (cellWidth < 1 || cellHeight < 1 || sheet.width % cellWidth != 0 || sheet.height % cellHeight != 0) {
    error = "the sheet of " + std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
            " is not a whole number of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) + " cells";
    return false;
  }
  glyphs.clear();
  int code = firstCode;
  for (int cy = 0; cy < sheet.height / cellHeight; ++cy) {
    // The code advances with the cell, even past the continue for an empty one, so a gap in the
    // sheet does not shift later codes. With firstCode 32 and 16 cells a row, column 1 of row 2 is
    // 32 + 33 = 65.
    for (int cx = 0; cx < sheet.width / cellWidth; ++cx, ++code) {
      DmdGlyph g;
      g.code = code;
      g.advance = cellWidth;
      g.image.width = cellWidth;
      g.image.height = cellHeight;
      g.image.dots.resize(std::size_t(cellWidth) * std::size_t(cellHeight));
      bool any = false;
      for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
          const u8 v = sheet.at(cx * cellWidth + x, cy * cellHeight + y);
          g.image.dots[std::size_t(y) * std::size_t(cellWidth) + std::size_t(x)] = v;
          any = any || v != 3;
        }
      }
      if (!any) continue;
      // Checked after empty cells are skipped, so blank cells at the end may run beyond the last
      // code.
      if (code > 65535) {
        error = "glyph codes beyond 65535";
        return false;
      }
      glyphs.push_back(std::move(g));
    }
  }
  if (glyphs.empty()) {
    error = "the sheet holds no glyph";
    return false;
  }
  return true;
}

}  // namespace RvTools
