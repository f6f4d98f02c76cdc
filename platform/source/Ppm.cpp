/*
 * Decodes binary PPM files (P6) into 8-bit RGBA images. The header's three numbers are parsed and
 * checked against the size limits and the file length before the pixel array is resized.
 * decodePpm() takes bytes and readPpm() a path, and both pass decodePpmInto() to shared helpers.
 */
#include "platform/Ppm.h"

#include "FileBytes.h"

namespace Rv::Platform {

namespace {


bool isSpace(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one unsigned decimal header field after whitespace and comments.
bool readField(const u8* data, s64 size, s64& at, u32& value) {
  // Comments can follow one another with whitespace between them, so both are skipped in turn
  // until neither is found. The line end that closes a comment is skipped as whitespace in the
  // next round.
  for (;;) {
    while (at < size && isSpace(data[at])) ++at;
    if (at < size && data[at] == '#') {
      while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      continue;
    }
    break;
  }
  if (at >= size || data[at] < '0' || data[at] > '9') return false;
  u64 v = 0;
  while (at < size && data[at] >= '0' && data[at] <= '9') {
    v = v * 10 + u64(data[at] - '0');
    // Checked after each digit, so v cannot wrap however long the number is: 2147483647 passes,
    // 2147483648 fails.
    if (v > 0x7FFFFFFF) return false;
    ++at;
  }
  value = u32(v);
  return true;
}

bool decodePpmInto(StaticArray<const u8> file, Image& image, const char** error, s32 maxSide) {
  const u8* data = file.items();
  const s64 size = file.count();
  if (size < 2 || data[0] != 'P' || data[1] != '6') {
    *error = "not a binary PPM file";
    return false;
  }
  s64 at = 2;
  u32 width = 0, height = 0, maxValue = 0;
  if (!readField(data, size, at, width) || !readField(data, size, at, height) ||
      !readField(data, size, at, maxValue)) {
    *error = "PPM header is damaged or truncated";
    return false;
  }
  // Exactly one whitespace byte separates the header from the samples.
  if (at >= size || !isSpace(data[at])) {
    *error = "PPM header is damaged or truncated";
    return false;
  }
  // Further whitespace must not be skipped, since a first sample of 10 or 32 would look just like
  // it.
  ++at;
  if (width == 0 || height == 0) {
    *error = "PPM image size is invalid";
    return false;
  }
  if (maxValue != 255) {
    *error = "only PPM images with a maximum value of 255 are supported";
    return false;
  }
  if (s64(width) > maxSide || s64(height) > maxSide) {
    *error = detail::sideRefusal(width, height, maxSide);
    return false;
  }
  const s64 pixels = s64(width) * s64(height);
  // Keeps pixels * 4 within s32 for the resize below.
  if (pixels > 0x7FFFFFFF / 4) {
    *error = "PPM image is too large";
    return false;
  }
  // A 2 x 2 image needs 12 bytes here; extra bytes after the samples are accepted.
  if (size - at < pixels * 3) {
    *error = "PPM image data is truncated";
    return false;
  }
  image.width = s32(width);
  image.height = s32(height);
  image.rgba.resize(s32(pixels * 4));
  const u8* src = data + at;
  u8* dst = image.rgba.items();
  detail::rgbToRgba(src, dst, pixels);
  return true;
}

}  // namespace

bool decodePpm(StaticArray<const u8> file, Image& image, const char** error, s32 maxSide) {
  return detail::decodeImage(&decodePpmInto, file, image, error, maxSide);
}

bool readPpm(const char* path, Image& image, const char** error, s32 maxSide) {
  return detail::readImage(&decodePpmInto, path, image, error, maxSide);
}

}  // namespace Rv::Platform
