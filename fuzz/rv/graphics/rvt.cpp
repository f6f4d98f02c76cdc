// The own texture reader over arbitrary bytes: either a texture whose
// storage matches its shape, or null with a reason; a loaded texture also
// goes through decoding. Storage never exceeds the file (code 24 adds a
// fourth byte to every three).
#include "rv/graphics/CubeTexture.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/TextureLoaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  Rv::MemoryInputStream stream(data, s32(size));
  const char* error = nullptr;
  Rv::Texture* texture = Rv::readRvtTexture(stream, nullptr, nullptr, &error);
  if (!texture) {
    if (!error || !*error) std::abort();
    return 0;
  }
  if (texture->sizeInMainMemory() < 0 || s64(texture->sizeInMainMemory()) > 2 * s64(size)) std::abort();
  texture->decompress();
  texture->isAlphaChannelFullyOpaque();
  Rv::destroyTexture(texture, nullptr);
  return 0;
}
