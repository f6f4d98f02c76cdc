// The DDS reader over arbitrary bytes.
#include "rv/MemoryInputStream.h"
#include "rv/graphics/Texture.h"
#include "rv/graphics/TextureLoaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 0x7FFFFFFF is the largest s32, so the cast below keeps the length.
  if (size > 0x7FFFFFFF) return 0;
  Rv::MemoryInputStream stream(data, s32(size));
  const char* error = nullptr;
  Rv::Texture* texture = Rv::readDdsTexture(stream, &error);
  if (!texture) {
    // A null texture must come with a non-empty reason, since error starts out null.
    if (!error || !*error) std::abort();
    return 0;
  }
  texture->decompress();
  Rv::destroyTexture(texture, nullptr);
  return 0;
}
