// dmdpack: writes the dot-matrix display's font, movie and image files from
// readable sources, and renders what the display would show.
//
//   dmdpack font SOURCE OUTPUT [--lit 1|2] [--cell WxH] [--first CODE]
//       SOURCE: a BDF font (.bdf), an ASCII-art sheet of glyphs (.txt) or a
//       PNG font sheet (.png, cut into cells of --cell, codes from --first,
//       32 unless given). --lit: the value of a BDF font's set bits (2).
//   dmdpack movie OUTPUT SOURCE...
//       Frames from ASCII-art sheets of frames (.txt) and PNG images (.png),
//       in the order given.
//   dmdpack image SOURCE OUTPUT
//       One image record from a PNG image or the first frame of a sheet.
//   dmdpack text FONT TEXT OUTPUT [--x N] [--y N] [--spacing N] [--space N]
//                [--outline N] [--clear N]
//       Draws a UTF-8 text in a font file into a present buffer (4096 bytes,
//       one palette index a dot, rows of 128) cleared to --clear (0), with
//       the font's letter spacing (1), space width (3) and outline (3).
//   dmdpack render BUFFER OUTPUT.png [--size 0..3] [--preset 0..7]
//       Renders a present buffer as PNG: size 0 the 128 x 32 dots in colour
//       3 of their entries, sizes 1 to 3 the 512 x 128 display texture at
//       that dot size; the palette is the colour preset (0).
//
// Sheets, PNG pixels and the limits of every source are described in
// tools/lib/DmdWriter.h.
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "Dotmatrix/DotMatrixText.h"
#include "lib/DmdWriter.h"
#include "platform/Png.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/PureUcs2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
  std::cerr << "usage: dmdpack font SOURCE OUTPUT [--lit 1|2] [--cell WxH] [--first CODE]\n"
               "       dmdpack movie OUTPUT SOURCE...\n"
               "       dmdpack image SOURCE OUTPUT\n"
               "       dmdpack text FONT TEXT OUTPUT [--x N] [--y N] [--spacing N] [--space N] [--outline N] "
               "[--clear N]\n"
               "       dmdpack render BUFFER OUTPUT.png [--size 0..3] [--preset 0..7]\n";
  return 2;
}

bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

bool writeWhole(const std::string& path, const void* data, std::size_t size, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool endsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool readPngImage(const std::string& path, RvTools::DmdImage& image, std::string& error) {
  Rv::Platform::Image png;
  const char* reason = nullptr;
  if (!Rv::Platform::readPng(path.c_str(), png, &reason, RvTools::kMaxDmdSide)) {
    error = path + ": " + (reason ? reason : "cannot read the PNG file");
    return false;
  }
  if (!RvTools::dmdImageFromRgba(png.rgba.begin(), png.width, png.height, image, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool readSheet(const std::string& path, std::string& text, std::string& error) {
  if (!readWhole(path, text)) {
    error = "cannot open " + path;
    return false;
  }
  return true;
}

// --name value options after the positional arguments.
bool options(int argc, char** argv, int first, std::map<std::string, std::string>& out) {
  for (int i = first; i < argc; i += 2) {
    if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) return false;
    out[argv[i] + 2] = argv[i + 1];
  }
  return true;
}

bool intOption(const std::map<std::string, std::string>& o, const char* name, long min, long max, int& value,
               std::string& error) {
  const auto it = o.find(name);
  if (it == o.end()) return true;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 0);
  if (it->second.empty() || *end != '\0' || v < min || v > max) {
    error = std::string("--") + name + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  value = int(v);
  return true;
}

bool font(int argc, char** argv, std::string& error) {
  if (argc < 4) return false;
  const std::string source = argv[2];
  std::map<std::string, std::string> o;
  if (!options(argc, argv, 4, o)) {
    error = "bad options";
    return false;
  }
  int lit = 2, first = 32;
  if (!intOption(o, "lit", 1, 2, lit, error) || !intOption(o, "first", 0, 65535, first, error)) return false;
  std::vector<RvTools::DmdGlyph> glyphs;
  if (endsWith(source, ".png")) {
    int cw = 0, ch = 0;
    const auto cell = o.find("cell");
    if (cell == o.end() || std::sscanf(cell->second.c_str(), "%dx%d", &cw, &ch) != 2) {
      error = "a PNG font sheet needs --cell WxH";
      return false;
    }
    RvTools::DmdImage sheet;
    if (!readPngImage(source, sheet, error)) return false;
    if (!RvTools::dmdGlyphsFromSheet(sheet, cw, ch, first, glyphs, error)) return false;
  } else {
    std::string text;
    if (!readSheet(source, text, error)) return false;
    const bool ok = endsWith(source, ".bdf") ? RvTools::parseBdf(text, lit, glyphs, error)
                                             : RvTools::parseDmdSheetGlyphs(text, glyphs, error);
    if (!ok) {
      error = source + ": " + error;
      return false;
    }
  }
  std::vector<u8> bytes;
  return RvTools::writeDmdFont(glyphs, bytes, error) && writeWhole(argv[3], bytes.data(), bytes.size(), error);
}

bool frames(const std::string& source, std::vector<RvTools::DmdImage>& out, std::string& error) {
  if (endsWith(source, ".png")) {
    RvTools::DmdImage image;
    if (!readPngImage(source, image, error)) return false;
    out.push_back(std::move(image));
    return true;
  }
  std::string text;
  std::vector<RvTools::DmdImage> sheet;
  if (!readSheet(source, text, error)) return false;
  if (!RvTools::parseDmdSheetFrames(text, sheet, error)) {
    error = source + ": " + error;
    return false;
  }
  out.insert(out.end(), sheet.begin(), sheet.end());
  return true;
}

bool movie(int argc, char** argv, std::string& error) {
  if (argc < 4) return false;
  std::vector<RvTools::DmdImage> all;
  // The frames of all the sources together count against one source's
  // limit: they make one file.
  RvTools::DmdDotBudget budget;
  for (int i = 3; i < argc; ++i) {
    const std::size_t first = all.size();
    if (!frames(argv[i], all, error)) return false;
    for (std::size_t f = first; f < all.size(); ++f) {
      if (!budget.take(all[f].width, all[f].height, error)) {
        error = std::string(argv[i]) + ": " + error;
        return false;
      }
    }
  }
  std::vector<u8> bytes;
  return RvTools::writeDmdMovie(all, bytes, error) && writeWhole(argv[2], bytes.data(), bytes.size(), error);
}

bool image(int argc, char** argv, std::string& error) {
  if (argc != 4) return false;
  std::vector<RvTools::DmdImage> all;
  if (!frames(argv[2], all, error)) return false;
  if (all.empty()) {
    error = std::string(argv[2]) + ": no image";
    return false;
  }
  std::vector<u8> bytes;
  return RvTools::appendDmdImageRecord(all[0], bytes, error) && writeWhole(argv[3], bytes.data(), bytes.size(), error);
}

// UTF-8 to UCS-2; code points beyond 0xFFFF and broken sequences become
// U+FFFD.
std::vector<u16> ucs2(const std::string& text) {
  std::vector<u16> out;
  for (std::size_t i = 0; i < text.size();) {
    const u8 c = u8(text[i]);
    const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0 || i + std::size_t(n) >= text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    u32 code = n == 0 ? c : c & (0x3F >> n);
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      const u8 d = u8(text[i + std::size_t(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (d & 0x3F);
    }
    out.push_back(ok && code <= 0xFFFF ? u16(code) : u16(0xFFFD));
    i += std::size_t(n) + 1;
  }
  return out;
}

bool text(int argc, char** argv, std::string& error) {
  if (argc < 5) return false;
  std::map<std::string, std::string> o;
  if (!options(argc, argv, 5, o)) {
    error = "bad options";
    return false;
  }
  int x = 0, y = 0, spacing = 1, space = 3, outline = 3, clear = 0;
  if (!intOption(o, "x", -100000, 100000, x, error) || !intOption(o, "y", -100000, 100000, y, error) ||
      !intOption(o, "spacing", -1000, 1000, spacing, error) || !intOption(o, "space", 0, 1000, space, error) ||
      !intOption(o, "outline", 0, 3, outline, error) || !intOption(o, "clear", 0, 255, clear, error))
    return false;
  std::string bytes;
  if (!readWhole(argv[2], bytes)) {
    error = std::string("cannot open ") + argv[2];
    return false;
  }
  Rv::LoadRepository loads;
  DotMatrixDevice device(loads);
  DotMatrixPalette* palette = device.createPalette(3);
  device.currentPalette = palette;
  DotMatrixFont* f = device.createFont("font", spacing, space, u8(outline));
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    f->read(stream);
  } catch (const Rv::LoadError& e) {
    error = std::string(argv[2]) + ": " + std::string(e.what().data(), std::size_t(e.what().length()));
    return false;
  }
  const std::vector<u16> units = ucs2(argv[3]);
  DotMatrixText t;
  f->getText(t, Rv::PureUcs2(units.data(), s32(units.size())));
  device.clearPresentBuffer(u32(clear));
  device.drawText(t, x, y, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  return writeWhole(argv[4], device.presentBuffer, sizeof device.presentBuffer, error);
}

bool render(int argc, char** argv, std::string& error) {
  if (argc < 4) return false;
  std::map<std::string, std::string> o;
  if (!options(argc, argv, 4, o)) {
    error = "bad options";
    return false;
  }
  int size = 0, preset = 0;
  if (!intOption(o, "size", 0, 3, size, error) || !intOption(o, "preset", 0, 7, preset, error)) return false;
  std::string buffer;
  if (!readWhole(argv[2], buffer)) {
    error = std::string("cannot open ") + argv[2];
    return false;
  }
  if (buffer.size() != std::size_t(DotMatrixDevice::kWidth * DotMatrixDevice::kHeight)) {
    error = std::string(argv[2]) + ": a present buffer holds 4096 bytes, not " + std::to_string(buffer.size());
    return false;
  }
  DotMatrixPalette palette(3);
  applyDotMatrixPreset(palette, preset);
  const u8* indices = reinterpret_cast<const u8*>(buffer.data());
  if (size == 0) {
    std::vector<u8> rgba(std::size_t(DotMatrixDevice::kWidth * DotMatrixDevice::kHeight) * 4);
    for (std::size_t i = 0; i < buffer.size(); ++i)
      std::memcpy(&rgba[i * 4], palette.entry(indices[i] < palette.count() ? indices[i] : 0) + 12, 4);
    if (!Rv::Platform::writePng(argv[3], DotMatrixDevice::kWidth, DotMatrixDevice::kHeight, rgba.data())) {
      error = std::string("cannot write ") + argv[3];
      return false;
    }
    return true;
  }
  DotMatrixDisplay display;
  display.prepare(size);
  display.renderDots(indices, &palette);
  if (!Rv::Platform::writePng(argv[3], DotMatrixDisplay::kTextureWidth, DotMatrixDisplay::kTextureHeight,
                              display.pixels())) {
    error = std::string("cannot write ") + argv[3];
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::string error;
  bool known = true;
  bool ok = false;
  if (command == "font") {
    ok = font(argc, argv, error);
  } else if (command == "movie") {
    ok = movie(argc, argv, error);
  } else if (command == "image") {
    ok = image(argc, argv, error);
  } else if (command == "text") {
    ok = text(argc, argv, error);
  } else if (command == "render") {
    ok = render(argc, argv, error);
  } else {
    known = false;
  }
  if (ok) return 0;
  if (!known || error.empty()) return usage();
  std::cerr << "dmdpack: " << error << "\n";
  return 1;
}
