#pragma once
// Reading IEEE single floats from a byte stream, assembled byte by byte in
// either byte order. The readers are templates over any stream with an exact
// read fread_(void*, s32), so the math types need no stream header.
#include "rv/Types.h"

#include <bit>

namespace Rv {

constexpr float floatFromBytes_le(const u8* b) {
  return std::bit_cast<float>(u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24));
}

constexpr float floatFromBytes_be(const u8* b) {
  return std::bit_cast<float>(u32(b[3]) | (u32(b[2]) << 8) | (u32(b[1]) << 16) | (u32(b[0]) << 24));
}

// Reads N little-endian floats into out.
template <int N, class Stream>
void readFloats_le(Stream& stream, float (&out)[N]) {
  u8 bytes[4 * N] = {};
  stream.fread_(bytes, s32(sizeof bytes));
  for (int i = 0; i < N; ++i) out[i] = floatFromBytes_le(bytes + 4 * i);
}

// Reads N big-endian floats into out.
template <int N, class Stream>
void readFloats_be(Stream& stream, float (&out)[N]) {
  u8 bytes[4 * N] = {};
  stream.fread_(bytes, s32(sizeof bytes));
  for (int i = 0; i < N; ++i) out[i] = floatFromBytes_be(bytes + 4 * i);
}

}  // namespace Rv
