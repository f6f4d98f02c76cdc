/*
 * Converts 32-bit and 64-bit integers between host and big-endian order by swapping bytes, or by
 * doing nothing on a big-endian host.
 */
#pragma once
// Conversions between host order and network order (big-endian).
#include <bit>
#include <cstdint>

namespace PlatformLib {

namespace detail {
// T must be 4 or 8 bytes wide, as every other size takes the 64-bit branch.
template <class T>
constexpr T toBigEndian(T value) {
  if constexpr (std::endian::native == std::endian::big) {
    return value;
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
  } else {
    return static_cast<T>(__builtin_bswap64(static_cast<std::uint64_t>(value)));
  }
}
}  // namespace detail

constexpr unsigned int ToNBOUI32(unsigned int v) { return detail::toBigEndian(v); }
constexpr unsigned long long ToNBOUI64(unsigned long long v) { return detail::toBigEndian(v); }
// Reversing bytes twice restores them, so both directions share toBigEndian.
constexpr unsigned int FromNBOUI32(unsigned int v) { return detail::toBigEndian(v); }
constexpr unsigned long long FromNBOUI64(unsigned long long v) { return detail::toBigEndian(v); }

}  // namespace PlatformLib
