#pragma once
// Rv::StaticUcs2: a UCS-2 string over a caller's buffer. It never
// allocates; it remembers the buffer's capacity (in units), and every
// operation that writes stays within it.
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

 private:
  s32 m_capacity = 0;
};

}  // namespace Rv
