/*
 * Moves whole files between disk and memory and gives the format decoders one contract for results
 * and errors. readImage loads at most kMaxImageFileBytes and passes the bytes to decodeImage,
 * which runs the decoder it was given. A failed read leaves an empty array and a failed decode an
 * empty image, so callers do not meet partial data.
 */
#include "FileBytes.h"

#include <cstdio>
#include <sys/stat.h>

namespace Rv::Platform::detail {

bool readFileBytes(const char* path, DynamicArray<u8>& out, s64 maxBytes) {
  out.removeAll();
  if (!path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  struct stat info;
  // fstat asks about the open handle, so the checks and the read concern the same file even if the
  // path is replaced meanwhile. The last bound keeps the size within s32.
  bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            info.st_size <= maxBytes && info.st_size <= 0x7FFFFFFF;
  if (ok) {
    const s32 size = static_cast<s32>(info.st_size);
    out.resize(size);
    ok = size == 0 || std::fread(out.items(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // The file must not have grown since fstat.
    ok = ok && std::fgetc(file) == EOF;
  }
  std::fclose(file);
  if (!ok) out.removeAll();
  return ok;
}

bool writeFileBytes(const char* path, const u8* bytes, s64 count) {
  if (!path || count < 0) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool ok = count == 0 || std::fwrite(bytes, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
  // fclose flushes buffered bytes, so a full disk may show only here. It stands before ok so that
  // the file is closed even after a failed write.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

void rgbToRgba(const u8* rgb, u8* rgba, s64 count) {
  for (s64 i = 0; i < count; ++i, rgb += 3, rgba += 4) {
    rgba[0] = rgb[0];
    rgba[1] = rgb[1];
    rgba[2] = rgb[2];
    rgba[3] = 255;
  }
}

bool decodeImage(ImageDecoder decoder, StaticArray<const u8> file, Image& image, const char** error, s32 maxSide) {
  const char* reason = "";
  image = Image();
  const bool ok = decoder(file, image, &reason, maxSide);
  if (!ok) image = Image();
  if (error) *error = ok ? "" : reason;
  return ok;
}

const char* sideRefusal(s64 width, s64 height, s32 maxSide) {
  // The text outlives the call, until the next call on the same thread overwrites it.
  thread_local char text[128];
  std::snprintf(text, sizeof text, "the image is %lld x %lld pixels; at most %d a side are read",
                static_cast<long long>(width), static_cast<long long>(height), maxSide);
  return text;
}

bool readImage(ImageDecoder decoder, const char* path, Image& image, const char** error, s32 maxSide) {
  DynamicArray<u8> file;
  if (!readFileBytes(path, file, kMaxImageFileBytes)) {
    image = Image();
    if (error) *error = "cannot read the file";
    return false;
  }
  return decodeImage(decoder, file, image, error, maxSide);
}

}  // namespace Rv::Platform::detail
