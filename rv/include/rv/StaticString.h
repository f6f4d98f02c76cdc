#pragma once
// Rv::StaticString: an 8-bit string over a caller's buffer. It never
// allocates; it remembers the buffer's capacity, and every operation that
// writes stays within it.
#include "rv/Format.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class StaticString : public PureStaticString {
 public:
  StaticString() = default;
  // A string of the given length over a buffer of capacity bytes.
  StaticString(char* buffer, s32 capacity, s32 length = 0)
      : PureStaticString(buffer, length), m_capacity(capacity) {}
  template <std::size_t N>
  explicit StaticString(char (&buffer)[N]) : StaticString(buffer, static_cast<s32>(N)) {}

  s32 capacity() const { return m_capacity; }
  char* buffer() const { return data(); }

  // Sets the length, clamped to 0..capacity.
  void setLength(s32 length) {
    m_length = length < 0 ? 0 : (length > m_capacity ? m_capacity : length);
  }

  // Copies the view into the buffer; false (and the first capacity bytes
  // kept) when it does not fit.
  bool set(const PureString& view);

  // Writes the %n-formatted text from the start of the buffer and sets the
  // length. What does not fit is cut at the capacity (false).
  template <class P1, class... P>
    requires(!detail::isParameterArray<P> && ...)
  bool format(const PureString& pattern, const P1& p1, const P&... p) {
    const FormatParameter parameters[] = {FormatParameter(p1), FormatParameter(p)...};
    return formatArray(pattern, static_cast<s32>(1 + sizeof...(P)), parameters);
  }
  bool formatArray(const PureString& pattern, s32 count, const FormatParameter* parameters) {
    bool fits = true;
    m_length = detail::formatInto(data(), m_capacity, pattern, count, parameters, fits);
    return fits;
  }

 private:
  s32 m_capacity = 0;
};

}  // namespace Rv
