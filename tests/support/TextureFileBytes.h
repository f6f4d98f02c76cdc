#pragma once
// The bytes of a texture file (.rvt, the texture's own writer) of size x
// size RGBA8 pixels; colour(x, y, p) fills the four bytes at p of pixel
// (x, y). Empty when the texture cannot be made. Header only, without the
// test framework, so that fuzz targets can use it too.
#include "rv/BufferedOutputStream.h"
#include "rv/OutputStream.h"
#include "rv/graphics/PlaneTexture.h"

#include <memory>
#include <string>

namespace rvtest {

template <class Colour>
std::string textureFile(int size, Colour colour) {
  auto t = std::make_unique<Rv::PlaneTexture>();
  if (!t->createPixels(size, size, Rv::PixelFormat::R8G8B8A8, 1)) return std::string();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) colour(x, y, t->m_pixels + (y * size + x) * 4);
  struct Collect : public Rv::OutputStream {
    void writeSafe(const void* data, s32 count) override { bytes.append(static_cast<const char*>(data), size_t(count)); }
    s32 position() override { return s32(bytes.size()); }
    bool seekSet(s32) override { return false; }
    std::string bytes;
  } out;
  Rv::BufferedOutputStream stream(&out, 256, false);
  if (!t->savePxt(stream)) return std::string();
  stream.flush();
  return out.bytes;
}

// A 2 x 2 texture: red, green (top row), blue, white.
inline std::string rgbwTexture() {
  return textureFile(2, [](int x, int y, u8* p) {
    const u8 pixels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) p[i] = pixels[y * 2 + x][i];
  });
}

// A 1 x 1 texture of one colour.
inline std::string pixelTexture(u8 r, u8 g, u8 b, u8 a = 255) {
  return textureFile(1, [&](int, int, u8* p) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  });
}

}  // namespace rvtest
