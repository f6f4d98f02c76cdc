// The dot-matrix readers over arbitrary bytes: the first byte picks the
// reader (image with or without an outline, font, movie, or the device's
// movie states for a number of movies given by the second byte), the rest
// is its input. Every read either fails through the stream's error handler
// or gives an object whose dots, glyphs and frames can be drawn, placed and
// played without leaving their blocks.
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "Dotmatrix/DotMatrixMovie.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "Dotmatrix/DotMatrixText.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/PureUcs2.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void drawEverywhere(DotMatrixDevice& device, const DotMatrixImage& image) {
  check(image.m_width >= 0 && image.m_height >= 0);
  check((image.m_data == nullptr) == (s64(image.m_width) * image.m_height == 0));
  device.drawImage(image, 0, 0, 0, 0, 128, 32);
  device.drawImage(image, -image.m_width / 2, 31 - image.m_height / 2, -3, 2, 200, 29);
  if (image.m_width > 0 && image.m_height > 0) (void)image.dot(image.m_width - 1, image.m_height - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const u8 kind = data[0] % 4;
  Rv::MemoryInputStream stream(data + 1, static_cast<s32>(size - 1));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  Rv::LoadRepository loads;
  DotMatrixDevice device(loads);
  device.currentPalette = device.createPalette(3);
  device.clearPresentBuffer(0);

  if (kind == 0) {
    // An image record; the outline from the record's own last byte.
    DotMatrixImage image(size > 1 ? s32(data[size - 1] % 5) - 1 : -1);
    try {
      image.read(stream);
    } catch (const Rv::LoadError&) {
      check(image.m_data == nullptr && image.m_width == 0);
      dotMatrixImageRepository.destroy();
      return 0;
    }
    drawEverywhere(device, image);
  } else if (kind == 1) {
    DotMatrixFont* font = device.createFont("f", 1, 3, u8(size % 5));
    try {
      font->read(stream);
    } catch (const Rv::LoadError&) {
      check(font->nGlyphs() == 0);
      dotMatrixImageRepository.destroy();
      return 0;
    }
    check(font->nGlyphs() > 0);
    std::vector<u16> codes;
    for (s32 i = 0; i < font->nGlyphs(); ++i) {
      const DotMatrixFont::Glyph& g = font->glyph(i);
      check(i == 0 || font->glyph(i - 1).code <= g.code);
      check(font->findGlyph(g.code) != nullptr);
      drawEverywhere(device, *g.image);
      if (codes.size() < 64) codes.push_back(u16(g.code));
    }
    codes.push_back(0xFFFF);
    codes.push_back(32);
    DotMatrixText text;
    font->getText(text, Rv::PureUcs2(codes.data(), s32(codes.size())));
    device.drawText(text, 2, 1, 0, 0, 128, 32);
  } else if (kind == 2) {
    DotMatrixMovie* movie = device.createMovie("m", -12.5f);
    try {
      movie->read(stream);
    } catch (const Rv::LoadError&) {
      check(movie->frameCount() == 0);
      dotMatrixImageRepository.destroy();
      return 0;
    }
    check(movie->m_fps == 12.5f && movie->m_position == 0.0f);
    for (s32 i = 0; i < movie->frameCount() && i < 256; ++i) drawEverywhere(device, movie->frame(i));
    movie->playForward(0);
    movie->setLoop(0, movie->frameCount() / 2, 2);
    for (int i = 0; i < 16 && movie->isPlaying(); ++i) device.process(0.1f);
  } else {
    // Movie states for 0 to 15 movies.
    const s32 n = size > 1 ? data[1] % 16 : 0;
    stream.set(data + (size > 1 ? 2 : 1), static_cast<s32>(size > 1 ? size - 2 : 0));
    for (s32 i = 0; i < n; ++i) device.createMovie("m", 25.0f);
    if (device.loadState(stream)) {
      check(device.playingMovies.count() + device.stoppedMovies.count() == n);
      for (int i = 0; i < 8; ++i) device.process(0.02f);
      check(device.playingMovies.count() + device.stoppedMovies.count() == n);
    }
  }
  dotMatrixImageRepository.destroy();
  return 0;
}
