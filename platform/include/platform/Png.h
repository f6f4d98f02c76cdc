#pragma once
// PNG files for screenshots, reference images and texture sources, read and
// written through libpng.
//
// The writer stores 8-bit RGBA (colour type 6, not interlaced) compressed
// with libpng's defaults. The reader takes every standard PNG: grey, grey
// with alpha, RGB, RGBA and palette images of every bit depth, with or
// without transparency (tRNS), interlaced or not; 16-bit samples are
// rounded to 8 bits. Ancillary chunks other than tRNS (gamma, colour
// profiles, text, ...) are left out: pixels come back as stored.
#include "platform/Image.h"
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv::Platform {

// Encodes width * height RGBA8 pixels (top row first) as a PNG file in
// `out`, replacing its contents. False when a size is not positive or the
// file would not fit in 2^31 - 1 bytes.
bool encodePng(s32 width, s32 height, const u8* rgba, DynamicArray<u8>& out);

// Encodes and writes the file. False when encoding or writing fails (a
// partly written file is removed).
bool writePng(const char* path, s32 width, s32 height, const u8* rgba);

// Decodes a PNG file held in memory into RGBA8. False when the file is
// damaged or truncated (wrong signature or CRC, missing chunks, bad image
// data) or its image is larger than the caller takes (more than maxSide
// pixels a side, checked from the header before any pixel memory is
// taken); `*error`, when given, then holds the reason. The text stays
// valid until the next call on the same thread.
bool decodePng(StaticArray<const u8> file, Image& image, const char** error = nullptr, s32 maxSide = kMaxImageSide);

// Reads and decodes a file.
bool readPng(const char* path, Image& image, const char** error = nullptr, s32 maxSide = kMaxImageSide);

}  // namespace Rv::Platform
