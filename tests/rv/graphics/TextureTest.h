#pragma once
// Helpers of the texture tests: writing through a buffered stream into
// memory, reading back through the game's loaders, reference tools.
#include "rv/BufferedOutputStream.h"
#include "rv/MemoryInputStream.h"
#include "rv/OutputStream.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace rvtest {

class StringOutputStream : public Rv::OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override {
    bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(count));
  }
  s32 position() override { return s32(bytes.size()); }
  std::string bytes;
};

// Runs a writer on a buffered stream and returns what it wrote.
template <class Write>
std::string writeToString(Write write) {
  StringOutputStream out;
  Rv::BufferedOutputStream stream(&out, 256, false);
  write(stream);
  stream.flush();
  return out.bytes;
}

struct TextureDeleter {
  void operator()(Rv::Texture* t) const { Rv::destroyTexture(t, nullptr); }
};
using TexturePtr = std::unique_ptr<Rv::Texture, TextureDeleter>;

// Loads bytes through the loader registry.
inline TexturePtr loadBytes(const std::string& bytes, const char** error = nullptr) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  return TexturePtr(Rv::BitmapLoader::sloadTexture(stream, nullptr, nullptr, error));
}

inline Rv::PlaneTexture* asPlane(const TexturePtr& t) {
  return t && t->m_target == Rv::kGlTexture2D ? static_cast<Rv::PlaneTexture*>(t.get()) : nullptr;
}

inline std::vector<u8> pixelsOf(const Rv::PlaneTexture& t) {
  return std::vector<u8>(t.m_pixels, t.m_pixels + t.pixelsSizeInBytes());
}

inline std::vector<u8> randomBytes(std::size_t n, u32 seed) {
  std::mt19937 random(seed);
  std::vector<u8> bytes(n);
  for (u8& b : bytes) b = u8(random());
  return bytes;
}

// A plane texture of the given shape filled with the bytes.
inline std::unique_ptr<Rv::PlaneTexture> makePlane(s32 w, s32 h, Rv::PixelFormat format, s32 levels,
                                                  const std::vector<u8>& fill) {
  auto t = std::make_unique<Rv::PlaneTexture>();
  EXPECT_TRUE(t->createPixels(w, h, format, levels));
  const s32 n = t->pixelsSizeInBytes();
  for (s32 i = 0; i < n; ++i) t->m_pixels[i] = fill.empty() ? 0 : fill[std::size_t(i) % fill.size()];
  return t;
}

// ImageMagick's convert (the packaged one, not a stand-in earlier on the
// path).
inline std::string imageMagick() { return "/usr/bin/convert"; }

}  // namespace rvtest
