#pragma once
// Small dot-matrix fixtures for the device tests: images and files written
// with the tools' writers, read back through the device's readers.
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixImage.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "lib/DmdWriter.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dmdtest {

inline RvTools::DmdImage image(int width, int height, std::vector<u8> dots) {
  RvTools::DmdImage i;
  i.width = width;
  i.height = height;
  i.dots = std::move(dots);
  return i;
}

inline RvTools::DmdImage filled(int width, int height, u8 value) {
  return image(width, height, std::vector<u8>(std::size_t(width) * std::size_t(height), value));
}

inline std::vector<u8> record(const RvTools::DmdImage& i) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(RvTools::appendDmdImageRecord(i, out, error)) << error;
  return out;
}

inline std::vector<u8> fontFile(const std::vector<RvTools::DmdGlyph>& glyphs) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(RvTools::writeDmdFont(glyphs, out, error)) << error;
  return out;
}

inline std::vector<u8> movieFile(const std::vector<RvTools::DmdImage>& frames) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(RvTools::writeDmdMovie(frames, out, error)) << error;
  return out;
}

inline RvTools::DmdGlyph glyph(int code, int advance, RvTools::DmdImage i) {
  RvTools::DmdGlyph g;
  g.code = code;
  g.advance = advance;
  g.image = std::move(i);
  return g;
}

// A stream over bytes whose failures throw Rv::LoadError, as on the load
// path.
struct Stream {
  explicit Stream(const std::vector<u8>& bytes) : memory(bytes.data(), s32(bytes.size())) {
    memory.setErrorHandler(&Rv::throwingErrorHandler);
  }
  Rv::MemoryInputStream memory;
};

// Reads one image record (outline -1 for none).
inline std::unique_ptr<DotMatrixImage> readImage(const RvTools::DmdImage& i, s32 outline = -1) {
  auto out = std::make_unique<DotMatrixImage>(outline);
  const std::vector<u8> bytes = record(i);
  Stream s(bytes);
  out->read(s.memory);
  return out;
}

// The dots of an image as rows of digits, top first.
inline std::vector<std::string> rows(const DotMatrixImage& i) {
  std::vector<std::string> out;
  for (s32 y = 0; y < i.m_height; ++y) {
    std::string row;
    for (s32 x = 0; x < i.m_width; ++x) row += char('0' + i.dot(x, y));
    out.push_back(row);
  }
  return out;
}

// A device with a current palette of `entries` entries.
struct DeviceFixture {
  explicit DeviceFixture(u32 entries = 3) {
    device.currentPalette = device.createPalette(entries);
    device.clearPresentBuffer(0);
  }
  u8 at(int x, int y) const { return device.presentBuffer[x + DotMatrixDevice::kWidth * y]; }
  int countOf(u8 value) const {
    int n = 0;
    for (u8 v : device.presentBuffer) n += v == value;
    return n;
  }
  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};
};

}  // namespace dmdtest
