/*
 * Writes bytes or 16-bit units into arrays of limited capacity: what fits is copied, the rest is
 * dropped and m_overflowed is set. The wrapper class stores nothing itself; it widens bytes to
 * 16-bit units and passes them to its target stream.
 */
#include "rv/ArrayOutputStream.h"
#include "rv/Ucs2OutputStream.h"

namespace Rv {

void ArrayOutputStream<StaticArrayBase<char>>::writeSafe(const void* data, s32 count) {
  if (count <= 0) return;
  const s32 room = m_capacity - m_position;
  // With capacity 10 and position 8, a count of 5 copies 2 bytes and marks the overflow. A full
  // array gives n = 0.
  const s32 n = count < room ? count : (room > 0 ? room : 0);
  if (n > 0) std::memcpy(m_items + m_position, data, static_cast<std::size_t>(n));
  m_position += n;
  if (n < count) m_overflowed = true;
}

void ArrayOutputStream<StaticArrayBase<u16>>::writeSafe(const void* data, s32 count) {
  // count is in bytes while position and capacity count 16-bit units, so 6 bytes are 3 units.
  const s32 units = count / 2;
  if (units <= 0) return;
  const s32 room = m_capacity - m_position;
  const s32 n = units < room ? units : (room > 0 ? room : 0);
  if (n > 0) std::memcpy(m_items + m_position, data, 2 * static_cast<std::size_t>(n));
  m_position += n;
  if (n < units) m_overflowed = true;
}

void FixedArrayOutputStream::writeSafe(const void* data, s32 count) {
  if (count <= 0) return;
  const s32 room = m_array.capacity() - m_array.count();
  const s32 n = count < room ? count : room;
  if (n > 0) m_array.addArray(static_cast<const char*>(data), n);
  if (n < count) m_overflowed = true;
}

void CharToUcs2_OutputStream_OutputStreamWrapper::writeSafe(const void* data, s32 count) {
  const char* p = static_cast<const char*>(data);
  u16 chunk[256];
  while (count > 0) {
    const s32 n = count < 256 ? count : 256;
    for (s32 i = 0; i < n; ++i) chunk[i] = widenByte(p[i]);
    // The target takes its count in bytes, two for each widened character.
    m_target.writeSafe(chunk, 2 * n);
    p += n;
    count -= n;
  }
}

}  // namespace Rv
