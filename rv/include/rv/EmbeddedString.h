#pragma once
// Rv::EmbeddedString<N>: an 8-bit string with N inline bytes (a count, then
// the bytes). Its view is never null. Every operation that writes keeps
// within N bytes.
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"
#include "rv/Utf8Util.h"

#include <cstddef>
#include <cstring>

namespace Rv {

template <std::size_t N>
class EmbeddedString {
  static_assert(N > 0 && N <= 0x7FFFFFFF, "capacity out of range");

 public:
  static constexpr s32 kCapacity = static_cast<s32>(N);

  EmbeddedString() = default;
  explicit EmbeddedString(const PureString& view) { set(view); }
  EmbeddedString(const EmbeddedString& other) : m_count(other.m_count) {
    std::memcpy(m_bytes, other.m_bytes, static_cast<std::size_t>(m_count));
  }
  EmbeddedString& operator=(const EmbeddedString& other) {
    m_count = other.m_count;
    std::memmove(m_bytes, other.m_bytes, static_cast<std::size_t>(m_count));
    return *this;
  }

  static constexpr s32 capacity() { return kCapacity; }
  s32 count() const { return m_count; }
  s32 length() const { return m_count; }
  const char* data() const { return m_bytes; }
  char* writableData() { return m_bytes; }

  PureString view() const { return PureString(m_bytes, m_count); }
  operator PureString() const { return view(); }  // NOLINT: implicit by design

  // Copies the bytes, cut at the capacity; false when something was cut.
  // A null source gives count 0.
  bool set(const PureString& view) {
    const s32 n = view.length() < kCapacity ? view.length() : kCapacity;
    if (n > 0) std::memmove(m_bytes, view.data(), static_cast<std::size_t>(n));
    m_count = n > 0 ? n : 0;
    return n == view.length();
  }

  // Sets the count, clamped to 0..N.
  void setCount(s32 count) { m_count = count < 0 ? 0 : (count > kCapacity ? kCapacity : count); }

  // Encodes UCS-2 text as UTF-8. What does not fit is cut before the first
  // sequence that would pass the capacity, so only whole sequences are
  // kept; false when something was cut. A null source gives count 0.
  bool setAsUtf8(const PureUcs2& text) {
    if (!text.data()) {
      m_count = 0;
      return true;
    }
    m_count = Utf8Util::encodeWhole(text.data(), text.length(), m_bytes, kCapacity);
    return m_count == Utf8Util::encodedSize(text.data(), text.length());
  }

  // The %n-formatted text, cut at the capacity (false).
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureString& pattern, const P1& p1, const P&... p) {
    const FormatParameter parameters[] = {FormatParameter(p1), FormatParameter(p)...};
    bool fits = true;
    m_count = detail::formatInto(m_bytes, kCapacity, pattern, static_cast<s32>(1 + sizeof...(P)), parameters, fits);
    return fits;
  }

  friend bool operator==(const EmbeddedString& a, const EmbeddedString& b) { return a.view() == b.view(); }
  friend bool operator==(const EmbeddedString& a, const PureString& b) { return a.view() == b; }

 private:
  s32 m_count = 0;
  char m_bytes[N];
};

}  // namespace Rv
