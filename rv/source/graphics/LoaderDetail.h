#pragma once
// Helpers shared by the texture file readers.
#include "rv/ErrorHandler.h"
#include "rv/InputStream.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv::detail {

// Copies the next n bytes without consuming them; false when the stream
// holds fewer.
inline bool peekBytes(InputStream& stream, u8* out, s32 n) {
  if (stream.windowAvailable() >= n) {
    std::memcpy(out, stream.windowCursor(), std::size_t(n));
    return true;
  }
  const s64 position = stream.position();
  const s32 got = stream.read(out, n);
  stream.seekSet_(position);
  stream.clearLastError();
  return got == n;
}

// The bytes left in the stream's area, or -1 when the stream does not know.
inline s64 remainingBytes(const InputStream& stream) {
  if (stream.areaEnd() == InputStream::kNoAreaEnd) return -1;
  const s64 left = stream.areaEnd() - stream.position();
  return left < 0 ? 0 : left;
}

inline bool fits(const InputStream& stream, s64 bytes) {
  const s64 left = remainingBytes(stream);
  return left < 0 || bytes <= left;
}

inline void setError(const char** error, const char* text) {
  if (error) *error = text;
}

inline constexpr const char* kTruncated = "truncated file";
inline constexpr const char* kNoStorage = "pixel storage could not be allocated";
inline constexpr const char* kTooShort = "file shorter than its pixel data";

}  // namespace Rv::detail
