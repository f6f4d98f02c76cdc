#pragma once
// Small byte helpers for tests: hex text and reproducible pseudo-random data.
#include "rv/PureUcs2.h"
#include "rv/Utf8Util.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace rvtest {

inline std::string toHex(const void* data, std::size_t length) {
  static const char digits[] = "0123456789abcdef";
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(2 * length);
  for (std::size_t i = 0; i < length; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

inline std::string toHex(const std::string& bytes) { return toHex(bytes.data(), bytes.size()); }

inline std::string fromHex(const std::string& hex) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return out;
}

// Reproducible bytes from a seed (a 32-bit xorshift generator).
inline std::string randomBytes(std::size_t length, std::uint32_t seed) {
  std::uint32_t x = seed * 2654435761u + 1;
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = char(x >> 24);
  }
  return out;
}

// UCS-2 text as UTF-8 (1 to 3 bytes a unit).
inline std::string utf8(const Rv::PureUcs2& text) {
  std::string out(std::size_t(Rv::Utf8Util::encodedSize(text.data(), text.length())), '\0');
  Rv::Utf8Util::encode(text.data(), text.length(), out.data(), s32(out.size()));
  return out;
}

}  // namespace rvtest
