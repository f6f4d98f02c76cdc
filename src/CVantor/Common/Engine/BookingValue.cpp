/*
 * Stores, converts, compares and adds values that keep their integer, float and text in separate
 * fields. The kind alone tells which field counts, since a setter leaves the others with old
 * contents; the As conversions choose by it, and the operators build on them. Two numbers are
 * treated as numbers, but a number that meets a text is turned into text first.
 */
#include "Engine/BookingValue.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

#include <cmath>

BookingValue::BookingValue(const Rv::PureUcs2& text) : m_kind(kText) { m_text.Set(text.data(), static_cast<u32>(text.length())); }

BookingValue::BookingValue(const BookingValue& other)
    : m_kind(other.m_kind), m_integer(other.m_integer), m_float(other.m_float) {
  m_text.Set(other.m_text.data(), other.m_text.GetLength());
}

BookingValue& BookingValue::operator=(const BookingValue& other) {
  // Without this, m_text would be set from its own buffer.
  if (this == &other) return *this;
  m_kind = other.m_kind;
  m_integer = other.m_integer;
  m_float = other.m_float;
  m_text.Set(other.m_text.data(), other.m_text.GetLength());
  return *this;
}

void BookingValue::SetInteger(s64 value) {
  m_kind = kInteger;
  m_integer = value;
}

void BookingValue::SetFloat(f32 value) {
  m_kind = kFloat;
  m_float = value;
}

void BookingValue::SetText(const Rv::PureUcs2& text) {
  m_kind = kText;
  m_text.Set(text.data(), text.length() > 0 ? static_cast<u32>(text.length()) : 0u);
}

s64 BookingValue::AsInt() const {
  switch (m_kind) {
    case kFloat: {
      const f32 rounded = m_float + 0.5f;
      if (std::isnan(rounded)) return 0;
      // The bound is 2^63, since a float cannot hold the largest s64 exactly. Casting a float
      // outside the s64 range is undefined, so NaN and both ends are handled before the cast.
      if (rounded >= 9.2233720368547758e18f) return static_cast<s64>(0x7FFFFFFFFFFFFFFFull);
      if (rounded <= -9.2233720368547758e18f) return static_cast<s64>(0x8000000000000000ull);
      return static_cast<s64>(rounded);
    }
    case kText:
      return m_text.asS32();
    default:
      return m_integer;
  }
}

f32 BookingValue::AsFloat() const {
  switch (m_kind) {
    case kFloat:
      return m_float;
    case kText:
      return m_text.asFloat();
    default:
      return static_cast<f32>(m_integer);
  }
}

VTUcs2 BookingValue::AsStr() const {
  VTUcs2 result;
  if (m_kind == kText) {
    result.Set(m_text.data(), m_text.GetLength());
    return result;
  }
  Rv::EmbeddedUcs2<2048> units;
  if (m_kind == kFloat) {
    units.format(Rv::PureString("%n"), Rv::ffloat(m_float));
  } else {
    const long long integer = m_integer;
    units.format(Rv::PureString("%n"), integer);
  }
  result.Set(units.data(), static_cast<u32>(units.length()));
  return result;
}

bool BookingValue::Equal(const BookingValue& a, const BookingValue& b) {
  if (a.IsText() && b.IsText()) return a.m_text == b.m_text;
  if (!a.IsText() && !b.IsText()) return a.AsFloat() == b.AsFloat();
  // The integer 5 equals the text 5, but the float 1.5 equals only the text 1.500000.
  return a.AsStr() == b.AsStr();
}

bool BookingValue::Less(const BookingValue& a, const BookingValue& b) {
  if (a.IsText() && b.IsText()) return a.m_text.compare(b.m_text) < 0;
  if (!a.IsText() && !b.IsText()) return a.AsFloat() < b.AsFloat();
  // Text order, not numeric order: the integer 10 is less than the text 9.
  return a.AsStr().compare(b.AsStr()) < 0;
}

BookingValue BookingValue::operator+(const BookingValue& b) const {
  if (!IsText() && !b.IsText()) {
    if (m_kind == kFloat || b.m_kind == kFloat) return BookingValue(AsFloat() + b.AsFloat());
    // Added as u64 because signed overflow is undefined; the largest s64 plus 1 wraps to the
    // smallest.
    return BookingValue(static_cast<s64>(static_cast<u64>(m_integer) + static_cast<u64>(b.m_integer)));
  }
  const VTUcs2 left = AsStr();
  const VTUcs2 right = b.AsStr();
  // The integer 5 plus the text x gives the text 5x. SetText copies the units, so this array may
  // go when the function returns.
  Rv::DynamicArray<u16> units;
  units.reserve(left.length() + right.length());
  for (s32 i = 0; i < left.length(); ++i) units.add(left[i]);
  for (s32 i = 0; i < right.length(); ++i) units.add(right[i]);
  BookingValue result;
  result.SetText(Rv::PureUcs2(units.items(), units.count()));
  return result;
}
