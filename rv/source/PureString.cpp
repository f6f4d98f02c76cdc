/*
 * Slices, compares, searches and converts text held as a pointer and a length, so no terminator is
 * needed. Null data and empty text are kept apart: equals() tells them from each other, and
 * compare() puts null first. Number conversion goes through the scanners of NumberText.h, which
 * report how many bytes they used; the tests such as isS32() and chopS32() rest on that count.
 * ConstString moves its start forward as text is consumed.
 */
#include "rv/PureString.h"

#include "NumberText.h"

#include <cstring>

namespace Rv {

// Out-of-range arguments are clamped: sub(3, 10) on five bytes has a rest of 2 and yields the last
// two, while sub(-2, 3) yields the first three. Clipping count against rest avoids computing start
// + count, which could overflow.
PureString PureString::sub(s32 start, s32 count) const {
  if (!m_data) return PureString();
  if (start < 0) start = 0;
  if (start > m_length) start = m_length;
  const s32 rest = m_length - start;
  if (count < 0) count = 0;
  return PureString(m_data + start, count < rest ? count : rest);
}

bool PureString::equals(const PureString& other) const {
  if (m_length != other.m_length) return false;
  if (!m_data || !other.m_data) return m_data == other.m_data;
  return m_length == 0 || std::memcmp(m_data, other.m_data, static_cast<std::size_t>(m_length)) == 0;
}

s32 PureString::compare(const PureString& other) const {
  if (m_data == other.m_data && m_length == other.m_length) return 0;
  if (!m_data) return other.m_data ? -1 : 0;
  if (!other.m_data) return 1;
  const s32 common = m_length < other.m_length ? m_length : other.m_length;
  for (s32 i = 0; i < common; ++i) {
    // Bytes are ordered as signed values, so 0xE9 becomes -23 and sorts before 'A' (65).
    const s8 a = static_cast<s8>(m_data[i]);
    const s8 b = static_cast<s8>(other.m_data[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (m_length == other.m_length) return 0;
  return m_length < other.m_length ? -1 : 1;
}

bool PureString::startsWith(const PureString& prefix) const {
  if (prefix.m_length == 0) return true;
  if (!m_data || prefix.m_length > m_length) return false;
  return std::memcmp(m_data, prefix.m_data, static_cast<std::size_t>(prefix.m_length)) == 0;
}

bool PureString::endsWith(const PureString& suffix) const {
  if (suffix.m_length == 0) return true;
  if (!m_data || suffix.m_length > m_length) return false;
  return std::memcmp(m_data + m_length - suffix.m_length, suffix.m_data,
                     static_cast<std::size_t>(suffix.m_length)) == 0;
}

s32 PureString::firstIndexOf(const PureString& text) const {
  if (!m_data) return -1;
  // An empty text is settled here because the loop reads text.m_data[0].
  if (text.m_length == 0) return 0;
  for (s32 i = 0; i + text.m_length <= m_length; ++i) {
    if (m_data[i] == text.m_data[0] &&
        std::memcmp(m_data + i, text.m_data, static_cast<std::size_t>(text.m_length)) == 0)
      return i;
  }
  return -1;
}

s32 PureString::firstIndexOf(char byte) const {
  for (s32 i = 0; i < m_length; ++i)
    if (m_data[i] == byte) return i;
  return -1;
}

s32 PureString::lastIndexOf(char byte) const {
  for (s32 i = m_length - 1; i >= 0; --i)
    if (m_data[i] == byte) return i;
  return -1;
}

s32 PureString::asS32() const { return detail::toS32(detail::scanInteger(m_data, m_length)); }
u32 PureString::asU32() const { return detail::toU32(detail::scanInteger(m_data, m_length)); }
s64 PureString::asS64() const { return detail::toS64(detail::scanInteger(m_data, m_length)); }
u64 PureString::asU64() const { return detail::toU64(detail::scanInteger(m_data, m_length)); }

f32 PureString::asFloat() const {
  s32 consumed = 0;
  return detail::parseFloat(m_data, m_length, consumed);
}

bool PureString::isS32() const {
  // Looks only at how far the scan got, without converting to a width, so isS64() can share it.
  return m_length > 0 && detail::scanInteger(m_data, m_length).consumed == m_length;
}

bool PureString::isS64() const { return isS32(); }

bool PureString::isFloat() const {
  if (m_length <= 0) return false;
  s32 consumed = 0;
  detail::parseFloat(m_data, m_length, consumed);
  return consumed == m_length;
}

s32 PureString::chopS32(ConstString& rest) const {
  // One scan gives both the number and the bytes to skip; with none consumed, rest is the whole
  // text.
  const detail::IntegerScan scan = detail::scanInteger(m_data, m_length);
  rest = ConstString(*this);
  rest.advance(scan.consumed);
  return detail::toS32(scan);
}

const PureStaticString& PureStaticString::toUpperCase() const {
  char* p = data();
  for (s32 i = 0; i < m_length; ++i)
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
  return *this;
}

// Adds to the caller's line count for each line feed passed. From " #x\n\ny" it skips five bytes,
// adds 2 and stops at y. A comment that runs to the end without a line feed adds nothing.
void ConstString::removeLeading_wsnlhc(s32& line) {
  while (m_length > 0) {
    const char c = *m_data;
    if (c == ' ' || c == '\t' || c == '\r') {
      advance(1);
    } else if (c == '\n') {
      advance(1);
      ++line;
    } else if (c == '#') {
      const void* lineFeed = std::memchr(m_data, '\n', static_cast<std::size_t>(m_length));
      if (!lineFeed) {
        advance(m_length);
        return;
      }
      advance(static_cast<s32>(static_cast<const char*>(lineFeed) - m_data) + 1);
      ++line;
    } else {
      return;
    }
  }
}

}  // namespace Rv
