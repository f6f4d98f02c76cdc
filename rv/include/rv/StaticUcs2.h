#pragma once
// Rv::StaticUcs2: a UCS-2 string over a caller's buffer. It never
// allocates; it remembers the buffer's capacity (in units), and every
// operation that writes stays within it.
#include "rv/Format.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

namespace Rv {

class StaticUcs2 : public PureStaticUcs2 {
 public:
  StaticUcs2() = default;
  // A string of the given length over a buffer of capacity units.
  StaticUcs2(u16* buffer, s32 capacity, s32 length = 0) : PureStaticUcs2(buffer, length), m_capacity(capacity) {}
  template <std::size_t N>
  explicit StaticUcs2(u16 (&buffer)[N]) : StaticUcs2(buffer, static_cast<s32>(N)) {}

  s32 capacity() const { return m_capacity; }
  u16* buffer() const { return data(); }

  // Sets the length, clamped to 0..capacity.
  void setLength(s32 length) {
    m_length = length < 0 ? 0 : (length > m_capacity ? m_capacity : length);
  }

  // Copies the view into the buffer; false (and the first capacity units
  // kept) when it does not fit.
  bool set(const PureUcs2& view);

  // Writes the %n-formatted text from the start of the buffer and sets the
  // length. A UCS-2 pattern, or an 8-bit one widened byte by byte (signed).
  // What does not fit is cut at the capacity (false).
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureUcs2& pattern, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    return formatArray(pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureString& pattern8, const P1& p1, const P&... p) {
    const FormatParameter_Ucs2 parameters[] = {FormatParameter_Ucs2(p1), FormatParameter_Ucs2(p)...};
    return formatArray(pattern8, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  template <class Pattern>
  bool formatArray(const Pattern& pattern, s32 count, const FormatParameter_Ucs2* parameters) {
    bool fits = true;
    m_length = detail::formatUcs2Into(data(), m_capacity, pattern, count, parameters, fits);
    return fits;
  }

 private:
  s32 m_capacity = 0;
};

}  // namespace Rv
