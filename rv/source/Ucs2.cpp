/*
 * Compares, parses, upper-cases, converts and formats text held as 16-bit units. UTF-8 is decoded
 * through Utf8Util and limited to code points that fit one unit, while numbers are parsed from a
 * copy narrowed to bytes. Heap strings get new contents in a separate block that is adopted once
 * complete, so a failed conversion leaves the old text. Formatting with an 8-bit pattern decodes
 * the pattern and hands it to the 16-bit version.
 */
#include "rv/Ucs2.h"

#include "rv/ArrayOutputStream.h"
#include "rv/CompoundArray.h"
#include "rv/StaticUcs2.h"
#include "rv/Utf8Util.h"

#include "NumberText.h"

#include <cstring>

namespace Rv {

namespace {

// The units narrowed to their low bytes: inline for short texts, on the
// heap beyond.
class NarrowCopy {
 public:
  // Only the low byte of a unit survives, so 0x0131 reads as '1' (0x31) to the number parsers.
  explicit NarrowCopy(const PureUcs2& text) {
    m_length = text.data() ? text.length() : 0;
    char* target = m_inline;
    if (m_length > static_cast<s32>(sizeof m_inline)) {
      m_heap = new char[static_cast<std::size_t>(m_length)];
      target = m_heap;
    }
    for (s32 i = 0; i < m_length; ++i) target[i] = static_cast<char>(text[i]);
    m_text = target;
  }
  ~NarrowCopy() { delete[] m_heap; }
  // A copy's m_text could point into the other object's m_inline, and both destructors would free
  // the same heap block.
  NarrowCopy(const NarrowCopy&) = delete;
  NarrowCopy& operator=(const NarrowCopy&) = delete;

  const char* text() const { return m_text; }
  s32 length() const { return m_length; }

 private:
  char m_inline[512];
  char* m_heap = nullptr;
  const char* m_text = nullptr;
  s32 m_length = 0;
};

}  // namespace

bool PureUcs2::equals(const PureUcs2& other) const {
  if (m_length != other.m_length) return false;
  // At equal length, a null text matches only another null text, not an empty one that has data.
  if (!m_data || !other.m_data) return m_data == other.m_data;
  return m_length == 0 || std::memcmp(m_data, other.m_data, sizeof(u16) * static_cast<std::size_t>(m_length)) == 0;
}

s32 PureUcs2::compare(const PureUcs2& other) const {
  const s32 common = m_length < other.m_length ? m_length : other.m_length;
  for (s32 i = 0; i < common; ++i) {
    // The order follows the unit values; when one text is the beginning of the other, the shorter
    // sorts first.
    if (m_data[i] != other.m_data[i]) return m_data[i] < other.m_data[i] ? -1 : 1;
  }
  if (m_length == other.m_length) return 0;
  return m_length < other.m_length ? -1 : 1;
}

s32 PureUcs2::asS32() const {
  NarrowCopy copy(*this);
  return detail::toS32(detail::scanInteger(copy.text(), copy.length()));
}

f32 PureUcs2::asFloat() const {
  NarrowCopy copy(*this);
  s32 consumed = 0;
  return static_cast<f32>(detail::parseDouble(copy.text(), copy.length(), consumed));
}

const PureStaticUcs2& PureStaticUcs2::toUpperCase() const {
  u16* p = data();
  for (s32 i = 0; i < m_length; ++i)
    if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<u16>(p[i] - 'a' + 'A');
  return *this;
}

Ucs2::Ucs2(const char* utf8) { set(PureString(utf8)); }

// Null frees the string and counts as success. Malformed UTF-8 or a code point above 0xFFFF
// returns false before any block is allocated.
bool Ucs2::set(const char* utf8, s32 length) {
  if (!utf8) {
    free();
    return true;
  }
  if (length < 0) length = 0;
  const char* const end = utf8 + length;
  // First pass: check every sequence and count the units.
  s32 count = 0;
  for (const char* p = utf8; p < end; ++count) {
    const s32 c = Utf8Util::getAndAdvance(p, end);
    if (c < 0 || c > 0xFFFF) return false;
  }
  u16* block = newBlock(count);
  const char* p = utf8;
  // The second pass cannot fail, because it decodes the same bytes that the first one checked.
  for (s32 i = 0; i < count; ++i) block[i] = static_cast<u16>(Utf8Util::getAndAdvance(p, end));
  adopt(block, count);
  return true;
}

void Ucs2::formatArray(const PureUcs2& pattern, s32 count, const FormatParameter_Ucs2* parameters) {
  CompoundArray<> bytes;
  ArrayOutputStream<CompoundArray<>> out(bytes);
  print(out, pattern, count, parameters);
  // The stream position counts bytes, two for each unit.
  const s32 units = bytes.position() / 2;
  u16* block = newBlock(units);
  for (s32 i = 0; i < units; ++i) {
    const char pair[2] = {bytes[2 * i], bytes[2 * i + 1]};  // units in the machine's order
    std::memcpy(block + i, pair, 2);
  }
  adopt(block, units);
}

void Ucs2::formatArray(const PureString& pattern8, s32 count, const FormatParameter_Ucs2* parameters) {
  if (!pattern8.data()) {
    formatArray(PureUcs2(), count, parameters);
    return;
  }
  // Decoded into units: inline for short patterns, on the heap beyond.
  u16 inlineUnits[1025];
  const s32 length = pattern8.length() > 0 ? pattern8.length() : 0;
  // A decoded sequence takes at least one byte and yields one unit, so length units are enough.
  u16* units = length > 1025 ? new u16[static_cast<std::size_t>(length)] : inlineUnits;
  s32 n = 0;
  const char* const end = pattern8.data() + length;
  for (const char* p = pattern8.data(); p < end;) {
    const s32 c = Utf8Util::getAndAdvance(p, end);
    // Input that cannot be decoded or does not fit one unit becomes U+FFFD, where set() would
    // refuse the whole text.
    units[n++] = (c < 0 || c > 0xFFFF) ? u16(0xFFFD) : static_cast<u16>(c);
  }
  formatArray(PureUcs2(units, n), count, parameters);
  if (units != inlineUnits) delete[] units;
}

bool StaticUcs2::set(const PureUcs2& view) {
  const s32 n = view.length() < m_capacity ? view.length() : m_capacity;
  // memmove allows the view to overlap this buffer; units beyond the capacity are cut and reported
  // by returning false.
  if (n > 0) std::memmove(data(), view.data(), sizeof(u16) * static_cast<std::size_t>(n));
  m_length = n;
  return n == view.length();
}

}  // namespace Rv
