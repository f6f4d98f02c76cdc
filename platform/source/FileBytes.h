#pragma once
// Whole-file reads and writes for the image readers and writers.
#include "platform/Image.h"

#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv::Platform::detail {

// Reads a regular file of at most maxBytes into out. False on any error.
bool readFileBytes(const char* path, DynamicArray<u8>& out, s64 maxBytes);

// Writes the bytes; on failure removes what was written and returns false.
bool writeFileBytes(const char* path, const u8* bytes, s64 count);

// The largest image file the readers take.
constexpr s64 kMaxImageFileBytes = s64(1) << 30;

// Copies count RGB pixels to RGBA ones with alpha 255.
void rgbToRgba(const u8* rgb, u8* rgba, s64 count);

// Runs a format's decoder: the image is empty unless it succeeds, and the
// error text is "" on success or the decoder's reason. The decoder refuses
// an image of more than maxSide pixels a side before it takes memory for it.
using ImageDecoder = bool (*)(StaticArray<const u8> file, Image& image, const char** reason, s32 maxSide);
bool decodeImage(ImageDecoder decoder, StaticArray<const u8> file, Image& image, const char** error, s32 maxSide);

// Reads a whole image file and decodes it like decodeImage.
bool readImage(ImageDecoder decoder, const char* path, Image& image, const char** error, s32 maxSide);

// The reason for an image above maxSide: "the image is W x H pixels; at
// most N a side are read", in a buffer of the thread's.
const char* sideRefusal(s64 width, s64 height, s32 maxSide);

}  // namespace Rv::Platform::detail
