#pragma once
// Checks shared by the readers of model files: corrupt data goes to the
// stream's error handler, and counts are compared with what the stream can
// still deliver before anything is made for them.
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/SysError.h"
#include "rv/Types.h"

namespace Rv::Fp::detail {

[[noreturn]] inline void corrupt(InputStream& stream, const char* what) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

// Bytes left before the end of the stream's area; -1 when the area has no
// known end.
inline s64 bytesLeft(const InputStream& stream) {
  if (stream.areaEnd() == InputStream::kNoAreaEnd) return -1;
  const s64 left = stream.areaEnd() - stream.position();
  return left > 0 ? left : 0;
}

// A count of records of at least `minBytes` bytes each that the remaining
// data cannot hold is corrupt. Without a known end the count stands; the
// readers then grow their lists as records arrive, so that a false count
// runs into the end of the data.
inline void checkCount(InputStream& stream, u64 count, u64 minBytes, const char* what) {
  const s64 left = bytesLeft(stream);
  if (left >= 0 && count > u64(left) / (minBytes > 0 ? minBytes : 1)) corrupt(stream, what);
}

// A u32 size of bytes that follow: above 0x7FFFFFFF or beyond the
// remaining data it is corrupt.
inline s32 readSize(InputStream& stream, const char* what) {
  const u32 size = stream.fread_le_u32();
  if (size > 0x7FFFFFFFu) corrupt(stream, what);
  checkCount(stream, size, 1, what);
  return s32(size);
}

// Reads n bytes in steps, so that a size the data does not hold runs into
// the end of the data instead of being allocated first.
inline void readBlock(InputStream& stream, DynamicArray<u8>& out, s32 n) {
  constexpr s32 kStep = 1 << 16;
  DynamicArray<u8> block;
  block.reserve(n < kStep ? n : kStep);
  while (block.count() < n) {
    const s32 start = block.count();
    const s32 take = n - start < kStep ? n - start : kStep;
    block.expand(start + take);
    stream.fread(block.items() + start, take);
  }
  out = std::move(block);
}

}  // namespace Rv::Fp::detail
