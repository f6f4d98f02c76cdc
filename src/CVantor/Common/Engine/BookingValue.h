#pragma once
// BookingValue: one bookkeeping value of the table's settings storage (an
// operator-menu adjustment, an audit counter, ...): an integer, a float or
// a text. A default-constructed value is the integer 0. A value holds its
// own copy of its text.
//
// Conversions:
//   AsInt    the integer; a float + 0.5 truncated toward zero (2.5 gives 3,
//            -2.7 gives -2; saturated, NaN gives 0); a text's number
//   AsFloat  the integer as a float, the float, or a text's number
//   AsStr    the text; an integer in decimal; a float with six decimals
//            (1.5 gives 1.500000)
// Comparisons: two texts unit by unit; two numbers through their float
// values (so the integer 16777217 equals the float 16777216.0); a text and a
// number through their AsStr texts.
#include "Engine/VTUcs2.h"

#include "rv/PureUcs2.h"
#include "rv/Types.h"

class BookingValue {
 public:
  enum Kind : s32 { kInteger = 0, kFloat = 1, kText = 2 };

  BookingValue() = default;
  explicit BookingValue(s64 integer) : m_integer(integer) {}
  explicit BookingValue(f32 value) : m_kind(kFloat), m_float(value) {}
  // A text value holding a copy of the text.
  explicit BookingValue(const Rv::PureUcs2& text);
  BookingValue(const BookingValue& other);
  BookingValue& operator=(const BookingValue& other);
  BookingValue(BookingValue&&) noexcept = default;
  BookingValue& operator=(BookingValue&&) noexcept = default;

  s32 GetKind() const { return m_kind; }
  bool IsText() const { return m_kind == kText; }
  // The field of each kind (meaningful for that kind only).
  s64 GetInteger() const { return m_integer; }
  f32 GetFloat() const { return m_float; }
  const VTUcs2& GetText() const { return m_text; }
  // Each sets the kind and its field; the other fields keep their values.
  void SetInteger(s64 value);
  void SetFloat(f32 value);
  void SetText(const Rv::PureUcs2& text);

  s64 AsInt() const;
  f32 AsFloat() const;
  VTUcs2 AsStr() const;

  static bool Equal(const BookingValue& a, const BookingValue& b);
  static bool Less(const BookingValue& a, const BookingValue& b);
  // Two texts: their concatenation; two numbers: the float sum when either
  // is a float, else the integer sum (wrapping); a text and a number: the
  // concatenation of their AsStr texts.
  BookingValue operator+(const BookingValue& b) const;

 private:
  s32 m_kind = kInteger;
  s64 m_integer = 0;
  f32 m_float = 0;
  VTUcs2 m_text;
};
