#pragma once
// PNG files for screenshots and reference images.
//
// The writer stores 8-bit RGBA (colour type 6, no interlace, filter 0 on
// every row) in uncompressed deflate blocks: no compressor is needed, and
// any PNG reader opens the files. The reader reads such files back: 8-bit
// RGB or RGBA, not interlaced, any row filter, deflate data in stored blocks
// only. Compressed deflate data is reported as unsupported, not decoded.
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

// Decodes a PNG file held in memory into RGBA8. False when the file is not
// one the reader supports or is damaged (wrong signature or CRC, truncated,
// inconsistent sizes, bad checksum); `*error`, when given, then tells why.
bool decodePng(StaticArray<const u8> file, Image& image, const char** error = nullptr);

// Reads and decodes a file.
bool readPng(const char* path, Image& image, const char** error = nullptr);

}  // namespace Rv::Platform
