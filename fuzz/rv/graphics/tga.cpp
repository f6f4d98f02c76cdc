// The TGA reader over arbitrary bytes.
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
  Rv::Texture* texture = Rv::readTgaTexture(stream, &error);
  if (!texture) {
    // A refusal must set a non-empty reason.
    if (!error || !*error) std::abort();
    return 0;
  }
  // The cast is unchecked and relies on the TGA reader returning a PlaneTexture whenever it
  // succeeds.
  auto* plane = static_cast<Rv::PlaneTexture*>(texture);
  // Success also promises at least one pixel each way and allocated storage.
  if (plane->m_width < 1 || plane->m_height < 1 || !plane->m_pixels) std::abort();
  Rv::destroyTexture(texture, nullptr);
  return 0;
}
