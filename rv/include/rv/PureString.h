#pragma once
// Views of 8-bit text: a pointer and a length, never a terminator.
//
// A view whose pointer is null is the null string; a non-null view of
// length 0 is the empty string, and the two are not equal. Bytes are UTF-8
// where text is meant.
//
// Rv::PureString: a read-only view, passed by value or const reference.
// Rv::PureStaticString: a view of writable bytes (in-place edits).
// Rv::ConstString: a parsing cursor; the readers advance it by moving the
// pointer and shrinking the length.
#include "rv/Types.h"

namespace Rv {

class ConstString;

class PureString {
 public:
  // The null string.
  constexpr PureString() = default;
  constexpr PureString(const char* data, s32 length) : m_data(data), m_length(length) {}
  // A C text, its length by the terminator; a null pointer gives the null
  // string.
  constexpr PureString(const char* text)  // NOLINT: implicit by design
      : m_data(text), m_length(text ? static_cast<s32>(__builtin_strlen(text)) : 0) {}

  constexpr const char* data() const { return m_data; }
  constexpr s32 length() const { return m_length; }
  constexpr bool isNull() const { return m_data == nullptr; }
  // True for length 0, which includes the null string.
  constexpr bool isEmpty() const { return m_length == 0; }

  constexpr char operator[](s32 i) const { return m_data[i]; }
  constexpr const char* begin() const { return m_data; }
  constexpr const char* end() const { return m_data + m_length; }

  // The bytes from start on, at most count of them (clamped to the view).
  // A null view gives a null view.
  PureString sub(s32 start, s32 count = 0x7FFFFFFF) const;

  // Equal lengths, and either both null or both non-null with equal bytes.
  friend bool operator==(const PureString& a, const PureString& b) { return a.equals(b); }

  // -1, 0 or 1. The null string orders before every non-null string;
  // otherwise bytes compare as signed 8-bit values over the common length
  // (bytes 0x80-0xFF before ASCII), and a proper prefix orders first.
  s32 compare(const PureString& other) const;
  friend bool operator<(const PureString& a, const PureString& b) { return a.compare(b) < 0; }

  // Byte comparison; a null string starts and ends only with an empty text.
  bool startsWith(const PureString& prefix) const;
  bool endsWith(const PureString& suffix) const;
  // The first position of text, or -1 (always -1 in a null view); an empty
  // text is found at 0.
  s32 firstIndexOf(const PureString& text) const;
  // The first position of the byte, or -1.
  s32 firstIndexOf(char byte) const;
  s32 lastIndexOf(char byte) const;

  // Number parsers with the rules of the C library's conversions, whatever
  // the process locale: leading white space, an optional sign, then "0x" or
  // "0X" for hexadecimal, a leading "0" for octal, decimal otherwise; parsing
  // stops at the first byte that does not fit, and a text without a number
  // gives 0. Out-of-range values saturate like the C conversions of the
  // named width (asS32 and asU32 as with a 32-bit long): asS32 gives
  // -2147483648 or 2147483647, asU32 0xFFFFFFFF; a negative text converts
  // to unsigned by wrapping, as strtoul does.
  s32 asS32() const;
  u32 asU32() const;
  s64 asS64() const;
  u64 asU64() const;
  // strtof in the "C" locale: decimal and hexadecimal forms, inf and nan.
  f32 asFloat() const;

  // True when the view is non-empty and the conversion uses all of it.
  bool isS32() const;
  bool isS64() const;
  bool isFloat() const;

  // Parses an s32 at the start and sets rest to the unused remainder (the
  // whole view when no number was found).
  s32 chopS32(ConstString& rest) const;

 protected:
  bool equals(const PureString& other) const;

  const char* m_data = nullptr;
  s32 m_length = 0;
};

// A view of writable bytes.
class PureStaticString : public PureString {
 public:
  constexpr PureStaticString() = default;
  constexpr PureStaticString(char* data, s32 length) : PureString(data, length) {}

  char* data() const { return const_cast<char*>(m_data); }
  char& operator[](s32 i) const { return data()[i]; }

  // Turns the bytes a to z into A to Z in place; other bytes stay.
  const PureStaticString& toUpperCase() const;
};

// The parsing cursor of the text readers.
class ConstString : public PureString {
 public:
  constexpr ConstString() = default;
  constexpr ConstString(const char* data, s32 length) : PureString(data, length) {}
  constexpr ConstString(const char* text) : PureString(text) {}  // NOLINT: implicit by design
  constexpr ConstString(const PureString& view) : PureString(view) {}  // NOLINT

  // Drops n bytes from the front (n at most the length).
  void advance(s32 n) {
    m_data += n;
    m_length -= n;
  }

  // Skips spaces, tabs, carriage returns and line feeds from the front, and
  // comments from '#' up to and including the next line feed. Every line
  // feed skipped (also one that ends a comment) adds 1 to line. A comment
  // that runs to the end empties the cursor without counting.
  void removeLeading_wsnlhc(s32& line);
};

}  // namespace Rv
