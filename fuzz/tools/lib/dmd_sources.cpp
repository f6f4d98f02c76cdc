// dmdpack's sources over arbitrary bytes: the first byte picks the source
// (a BDF font with either lit value, an ASCII-art sheet of glyphs or of
// frames, a PNG image as dots or as a font sheet cut into cells the second
// byte sizes, a present buffer rendered at the dot size and colour preset
// the second byte gives), the rest is its input. Each is refused with a message or gives images
// within the limits (kMaxDmdSide a side, kMaxDmdSourceDots in all) whose
// files the device reads back glyph for glyph and frame for frame.
#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "lib/DmdWriter.h"
#include "platform/Png.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

s64 checkImage(const RvTools::DmdImage& image) {
  check(image.width >= 0 && image.height >= 0 && image.width <= RvTools::kMaxDmdSide &&
        image.height <= RvTools::kMaxDmdSide);
  check(image.dots.size() == std::size_t(image.width) * std::size_t(image.height));
  for (u8 v : image.dots) check(v <= 3);
  return s64(image.width) * image.height;
}

// The images within the limits, their file written and read back whole by
// the device's reader (a throw ends the run): as many glyphs or frames.
template <class Item, class Write, class Read>
void checkFile(const std::vector<Item>& items, const RvTools::DmdImage& (*image)(const Item&), Write write,
               Read read) {
  s64 dots = 0;
  for (const Item& item : items) dots += checkImage(image(item));
  check(dots <= RvTools::kMaxDmdSourceDots);
  std::vector<u8> bytes;
  std::string why;
  if (!write(items, bytes, why)) {
    check(!why.empty());
    return;
  }
  Rv::LoadRepository loads;
  DotMatrixDevice device(loads);
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  check(read(device, stream) == s32(items.size()));
}

void checkFont(const std::vector<RvTools::DmdGlyph>& glyphs) {
  checkFile(
      glyphs, +[](const RvTools::DmdGlyph& g) -> const RvTools::DmdImage& { return g.image; }, &RvTools::writeDmdFont,
      [](DotMatrixDevice& device, Rv::InputStream& stream) {
        DotMatrixFont* font = device.createFont("f", 1, 3, 3);
        font->read(stream);
        return font->nGlyphs();
      });
}

void checkFrames(const std::vector<RvTools::DmdImage>& frames) {
  checkFile(
      frames, +[](const RvTools::DmdImage& f) -> const RvTools::DmdImage& { return f; }, &RvTools::writeDmdMovie,
      [](DotMatrixDevice& device, Rv::InputStream& stream) {
        DotMatrixMovie* movie = device.createMovie("m", 10);
        movie->read(stream);
        return movie->frameCount();
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  const u8 kind = data[0] % 6;
  const u8 option = data[1];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string error;
  std::vector<RvTools::DmdGlyph> glyphs;
  std::vector<RvTools::DmdImage> frames;
  if (kind == 0) {
    if (RvTools::parseBdf(text, 1 + option % 2, glyphs, error)) checkFont(glyphs);
    else check(!error.empty() && glyphs.empty());
  } else if (kind == 1) {
    if (RvTools::parseDmdSheetGlyphs(text, glyphs, error)) checkFont(glyphs);
    else check(!error.empty());
  } else if (kind == 2) {
    if (RvTools::parseDmdSheetFrames(text, frames, error)) checkFrames(frames);
    else check(!error.empty());
  } else if (kind == 3 || kind == 4) {
    Rv::Platform::Image png;
    const char* reason = nullptr;
    const Rv::StaticArray<const u8> file(data + 2, s32(size - 2));
    if (!Rv::Platform::decodePng(file, png, &reason, RvTools::kMaxDmdSide)) {
      check(reason && *reason);
      return 0;
    }
    check(png.width <= RvTools::kMaxDmdSide && png.height <= RvTools::kMaxDmdSide);
    RvTools::DmdImage image;
    if (!RvTools::dmdImageFromRgba(png.rgba.begin(), png.width, png.height, image, error)) {
      check(!error.empty());
      return 0;
    }
    if (kind == 3) {
      frames.push_back(image);
      checkFrames(frames);
    } else if (RvTools::dmdGlyphsFromSheet(image, 1 + option % 16, 1 + option / 16, 32, glyphs, error)) {
      checkFont(glyphs);
    } else {
      check(!error.empty());
    }
  } else {
    // A present buffer, as dmdpack render takes it: 4096 palette indices
    // (the input's first ones, the rest 0).
    std::string buffer = text.substr(0, std::size_t(DotMatrixDevice::kWidth * DotMatrixDevice::kHeight));
    buffer.resize(std::size_t(DotMatrixDevice::kWidth * DotMatrixDevice::kHeight), '\0');
    DotMatrixPalette palette(3);
    applyDotMatrixPreset(palette, option % 8);
    DotMatrixDisplay display;
    display.prepare(1 + option / 8 % 3);
    display.renderDots(reinterpret_cast<const u8*>(buffer.data()), &palette);
    check(display.pixels() != nullptr);
  }
  dotMatrixImageRepository.destroy();
  return 0;
}
