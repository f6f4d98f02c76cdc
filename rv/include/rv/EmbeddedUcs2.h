#pragma once
// Rv::EmbeddedUcs2<N>: a UCS-2 string with N inline units (a count, then
// the units). Its view is never null. Every operation that writes keeps
// within N units.
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

#include <cstddef>
#include <cstring>

namespace Rv {

namespace detail {
// The unchecked UTF-8 decoder of EmbeddedUcs2::setAsUtf8, bounded by the
// input's end: low 16 bits of each code point, at most capacity units; a
// sequence cut by the end of the input ends the text. Returns the units
// written.
s32 decodeUtf8Unchecked(const char* utf8, s32 length, u16* out, s32 capacity);
}  // namespace detail

template <std::size_t N>
class EmbeddedUcs2 {
  static_assert(N > 0 && N <= 0x7FFFFFFF, "capacity out of range");

 public:
  static constexpr s32 kCapacity = static_cast<s32>(N);

  EmbeddedUcs2() = default;
  EmbeddedUcs2(const EmbeddedUcs2& other) : m_count(other.m_count) {
    std::memcpy(m_units, other.m_units, sizeof(u16) * static_cast<std::size_t>(m_count));
  }
  EmbeddedUcs2& operator=(const EmbeddedUcs2& other) {
    m_count = other.m_count;
    std::memmove(m_units, other.m_units, sizeof(u16) * static_cast<std::size_t>(m_count));
    return *this;
  }

  static constexpr s32 capacity() { return kCapacity; }
  s32 count() const { return m_count; }
  s32 length() const { return m_count; }
  const u16* data() const { return m_units; }
  u16* writableData() { return m_units; }

  PureUcs2 view() const { return PureUcs2(m_units, m_count); }
  operator PureUcs2() const { return view(); }  // NOLINT: implicit by design
  PureStaticUcs2 writable() { return PureStaticUcs2(m_units, m_count); }

  // Widens each byte to a unit as a signed value (0x80-0xFF become
  // 0xFF80-0xFFFF), cut at the capacity; false when something was cut. A
  // null source gives count 0.
  bool set(const PureString& view) {
    const s32 n = view.length() < kCapacity ? view.length() : kCapacity;
    for (s32 i = 0; i < n; ++i) m_units[i] = static_cast<u16>(static_cast<s16>(static_cast<s8>(view[i])));
    m_count = n > 0 ? n : 0;
    return n == view.length();
  }
  bool set(const char* text) { return set(PureString(text)); }

  // Copies units, cut at the capacity.
  bool set(const PureUcs2& view) {
    const s32 n = view.length() < kCapacity ? view.length() : kCapacity;
    if (n > 0) std::memmove(m_units, view.data(), sizeof(u16) * static_cast<std::size_t>(n));
    m_count = n > 0 ? n : 0;
    return n == view.length();
  }

  // Decodes UTF-8 with the unchecked decoder (low 16 bits of each code
  // point) and stops after N units or at the end of the input; a length of
  // 0 or less gives count 0.
  void setAsUtf8(const char* utf8, s32 length) { m_count = detail::decodeUtf8Unchecked(utf8, length, m_units, kCapacity); }
  void setAsUtf8(const PureString& utf8) { setAsUtf8(utf8.data(), utf8.length()); }

  // Sets the count, clamped to 0..N.
  void setCount(s32 count) { m_count = count < 0 ? 0 : (count > kCapacity ? kCapacity : count); }

  // The %n-formatted text, cut at the capacity (false). An 8-bit pattern is
  // widened as set does; a UCS-2 pattern is used as it is.
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureString& pattern8, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    bool fits = true;
    m_count = detail::formatUcs2Into(m_units, kCapacity, pattern8, static_cast<s32>(1 + sizeof...(P)), parameters, fits);
    return fits;
  }
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureUcs2& pattern, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    bool fits = true;
    m_count = detail::formatUcs2Into(m_units, kCapacity, pattern, static_cast<s32>(1 + sizeof...(P)), parameters, fits);
    return fits;
  }

  friend bool operator==(const EmbeddedUcs2& a, const EmbeddedUcs2& b) { return a.view() == b.view(); }
  friend bool operator==(const EmbeddedUcs2& a, const PureUcs2& b) { return a.view() == b; }

 private:
  s32 m_count = 0;
  u16 m_units[N];
};

}  // namespace Rv
