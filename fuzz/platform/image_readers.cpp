// The PNG and PPM readers over arbitrary bytes: each either decodes an image
// of the size it reports or refuses with a reason.
#include "platform/Png.h"
#include "platform/Ppm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  const Rv::StaticArray<const u8> file(data, s32(size));
  Rv::Platform::Image image;
  const char* error = nullptr;
  if (Rv::Platform::decodePng(file, image, &error)) {
    if (image.rgba.count() != image.width * image.height * 4) std::abort();
  } else if (!error || !*error) {
    std::abort();
  }
  if (Rv::Platform::decodePpm(file, image, &error)) {
    if (image.rgba.count() != image.width * image.height * 4) std::abort();
  } else if (!error || !*error) {
    std::abort();
  }
  return 0;
}
