#pragma once
// Binary PPM images ("P6", maximum value 255): a simple form that image
// tools write, for reference pictures in tests.
#include "platform/Image.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv::Platform {

// Decodes a P6 file with a maximum value of 255 into RGBA8 (alpha 255).
// Comments ("#" to the end of the line) may stand between the header
// fields. False, with `*error` telling why, for anything else or a
// truncated file, and for an image of more than maxSide pixels a side.
bool decodePpm(StaticArray<const u8> file, Image& image, const char** error = nullptr,
               s32 maxSide = kMaxImageSide);

bool readPpm(const char* path, Image& image, const char** error = nullptr, s32 maxSide = kMaxImageSide);

}  // namespace Rv::Platform
