#pragma once
// Views of UCS-2 text: a pointer to 16-bit code units and a length in
// units, never a terminator. As with 8-bit views, the null string (null
// pointer) differs from the empty one.
//
// Rv::PureUcs2: a read-only view. Rv::PureStaticUcs2: a view of writable
// units.
#include "rv/Types.h"

namespace Rv {

class PureUcs2 {
 public:
  constexpr PureUcs2() = default;
  constexpr PureUcs2(const u16* data, s32 length) : m_data(data), m_length(length) {}

  constexpr const u16* data() const { return m_data; }
  constexpr s32 length() const { return m_length; }
  constexpr bool isNull() const { return m_data == nullptr; }
  constexpr bool isEmpty() const { return m_length == 0; }

  constexpr u16 operator[](s32 i) const { return m_data[i]; }
  constexpr const u16* begin() const { return m_data; }
  constexpr const u16* end() const { return m_data + m_length; }

  // Equal lengths, and either both null or both non-null with equal units.
  friend bool operator==(const PureUcs2& a, const PureUcs2& b) { return a.equals(b); }

  // -1, 0 or 1: unsigned units over the common length, then the shorter
  // first. The null string is not treated specially (it has no units).
  s32 compare(const PureUcs2& other) const;
  friend bool operator<(const PureUcs2& a, const PureUcs2& b) { return a.compare(b) < 0; }
  friend bool operator>(const PureUcs2& a, const PureUcs2& b) { return a.compare(b) > 0; }

  // Each unit narrowed to its low byte, then converted as the 8-bit
  // parsers do; asFloat converts through double and narrows to float.
  s32 asS32() const;
  f32 asFloat() const;

 protected:
  bool equals(const PureUcs2& other) const;

  const u16* m_data = nullptr;
  s32 m_length = 0;
};

// A view of writable units.
class PureStaticUcs2 : public PureUcs2 {
 public:
  constexpr PureStaticUcs2() = default;
  constexpr PureStaticUcs2(u16* data, s32 length) : PureUcs2(data, length) {}

  u16* data() const { return const_cast<u16*>(m_data); }
  u16& operator[](s32 i) const { return data()[i]; }

  // Turns the units a to z into A to Z in place; other units stay.
  const PureStaticUcs2& toUpperCase() const;
};

}  // namespace Rv
