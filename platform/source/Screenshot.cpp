/*
 * Reads an offscreen target's pixels back and writes them as a PNG file, returning false if either
 * step fails.
 */
#include "platform/Screenshot.h"

#include "platform/Png.h"

namespace Rv::Platform {

bool saveScreenshot(const OffscreenTarget& target, const char* path) {
  DynamicArray<u8> pixels;
  if (!target.readPixels(pixels)) return false;
  return writePng(path, target.width(), target.height(), pixels.items());
}

}  // namespace Rv::Platform
