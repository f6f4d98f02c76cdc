#pragma once
// An 8-bit RGBA image in memory, rows from the top down.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Rv::Platform {

// The largest side the image readers take unless told less: the largest
// texture the game reads.
inline constexpr s32 kMaxImageSide = 16384;

struct Image {
  s32 width = 0;
  s32 height = 0;
  DynamicArray<u8> rgba;  // width * height * 4 bytes
};

}  // namespace Rv::Platform
