#pragma once
// DataBufferIOHandler: a cursor that reads and writes numbers and short
// strings in a byte block (a DataBuffer, or memory the caller owns). It
// never grows the block:
// - a number that does not fit whole in what is left is not written, and
//   reads as 0; the position stays;
// - a string's u8 length is written while one byte is left, its body only
//   when it fits whole; a short read takes what is left, zero-fills the rest
//   of the returned string and leaves the position at the end.
// Every dropped write is recorded (HasOverflowed), so that a save can
// report that it did not fit; every read past the end too (HasReadPastEnd).
// A reader that meets data which cannot be right (a kind code, class name or
// back-reference that names nothing) marks the handler (MarkMalformed), so
// that the load it belongs to can refuse the buffer.
//
// Stored forms (the saved formats of engine state, value providers and
// settings storage rely on them):
// - 16, 32 and 64-bit integers: little-endian (byte-order mode 2 swaps
//   them, for big-endian consumers; nothing in the game sets it);
// - a byte (u8, bool, kind code): one byte;
// - a float: its four raw bytes, little-endian, never swapped;
// - an 8-bit string: u8 length, then the bytes; a UCS-2 string: u8 unit
//   count, then the units little-endian. A longer text is stored whole in
//   the long form: 255, a marker byte 0xFF (unit 0xFFFF), the u32 length,
//   the body (DataBufferIOHandler.cpp); nothing is cut.
#include "Engine/DataBuffer.h"
#include "Engine/RCOReference.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/Ucs2.h"

#include <type_traits>

class DataBufferIOHandler {
 public:
  static constexpr u32 kSwapped = 2;

  explicit DataBufferIOHandler(const RCOReference<DataBuffer>& buffer);
  // Memory the caller owns and keeps alive while the handler is used.
  DataBufferIOHandler(unsigned char* data, int length);

  // Typed numbers (u16, s16, s32, u32, s64, u64; also u8 and s8).
  template <class T>
  void se_write(T value) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "integers only");
    if (!Fits(sizeof(T))) {
      m_overflowed = true;
      return;
    }
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (u32 i = 0; i < sizeof(T); ++i) {
      const u32 at = m_mode == kSwapped ? static_cast<u32>(sizeof(T)) - 1 - i : i;
      m_data[m_position + at] = static_cast<u8>(bits >> (8 * i));
    }
    m_position += sizeof(T);
  }

  template <class T>
  T se_read() {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "integers only");
    if (!Fits(sizeof(T))) {
      m_readPastEnd = true;
      return 0;
    }
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    for (u32 i = 0; i < sizeof(T); ++i) {
      const u32 at = m_mode == kSwapped ? static_cast<u32>(sizeof(T)) - 1 - i : i;
      bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(m_data[m_position + at]) << (8 * i)));
    }
    m_position += sizeof(T);
    return static_cast<T>(bits);
  }

  // One byte, and a bool as one byte (any non-zero byte reads as true).
  void Write_u8(u8 value) { se_write<u8>(value); }
  u8 Read_u8() { return se_read<u8>(); }
  void Write_bool(bool value) { se_write<u8>(value ? 1 : 0); }
  bool Read_bool() { return se_read<u8>() != 0; }
  // The float's raw bytes, little-endian, never swapped; 0.0 when fewer
  // than 4 bytes are left.
  void Write_float(f32 value);
  f32 Read_float();

  void Write_str(const Rv::PureString& s);
  Rv::String Read_str();
  void Write_ucs2(const Rv::PureUcs2& s);
  Rv::Ucs2 Read_ucs2();

  // Raw bytes: written only when they fit whole; read takes what is left
  // (and zero-fills the rest); both return the count moved.
  u32 WriteBytes(const void* source, u32 n);
  u32 ReadBytes(void* destination, u32 n);

  // A new buffer of n bytes cut out of the stream: min(n, left) bytes
  // copied from the position (the rest zero), the position advanced by
  // that count.
  RCOReference<DataBuffer> Read(int n);

  // A length-prefixed byte run: the length as an L (little-endian, never
  // swapped) when it fits, then the bytes when they fit whole.
  template <class L>
  void Write_ldata(const unsigned char* source, unsigned int length) {
    static_assert(std::is_integral_v<L> && std::is_unsigned_v<L>, "unsigned length type");
    if (!Fits(sizeof(L))) {
      m_overflowed = true;
      return;
    }
    const u32 mode = m_mode;
    m_mode = 0;
    se_write<L>(static_cast<L>(length));
    m_mode = mode;
    if (length > 0) WriteBytes(source, length);
  }

  // Reads an L length (count 0 and nothing moved when it does not fit),
  // then copies min(length, left, capacity) bytes into destination and sets
  // count to that. Bytes of the stored run beyond the capacity are skipped,
  // so the position ends behind the run (or at the end of the block).
  template <class L>
  void Read_ldata_ToBuffer(unsigned char* destination, unsigned int capacity, unsigned int& count) {
    static_assert(std::is_integral_v<L> && std::is_unsigned_v<L>, "unsigned length type");
    count = 0;
    if (!Fits(sizeof(L))) {
      m_readPastEnd = true;
      return;
    }
    const u32 mode = m_mode;
    m_mode = 0;
    const u32 length = static_cast<u32>(se_read<L>());
    m_mode = mode;
    const u32 available = Left() < length ? Left() : length;
    if (available < length) m_readPastEnd = true;
    count = available < capacity ? available : capacity;
    for (u32 i = 0; i < count; ++i) destination[i] = m_data[m_position + i];
    m_position += available;
  }
  // The form for u8 lengths; destination holds at least 255 bytes.
  template <class L>
  void Read_ldata_ToBuffer(unsigned char* destination, unsigned int& count) {
    static_assert(sizeof(L) == 1, "give the destination's capacity for lengths above 255");
    Read_ldata_ToBuffer<L>(destination, 255, count);
  }

  u32 GetPosition() const { return m_position; }
  // Clamped to the size.
  void SetPosition(u32 position) { m_position = position < m_size ? position : m_size; }
  u32 GetSize() const { return m_size; }
  u32 Left() const { return m_size - m_position; }
  u8* GetData() const { return m_data; }
  const RCOReference<DataBuffer>& GetBuffer() const { return m_buffer; }
  u32 GetByteOrderMode() const { return m_mode; }
  void SetByteOrderMode(u32 mode) { m_mode = mode; }

  // Something did not fit and was dropped.
  bool HasOverflowed() const { return m_overflowed; }
  // A read found fewer bytes than it asked for.
  bool HasReadPastEnd() const { return m_readPastEnd; }
  // The data read is inconsistent; set by readers, never by the handler.
  void MarkMalformed() { m_malformed = true; }
  bool IsMalformed() const { return m_malformed; }
  // A read went past the end or met inconsistent data.
  bool HasReadError() const { return m_readPastEnd || m_malformed; }
  void ClearFlags() { m_overflowed = m_readPastEnd = m_malformed = false; }

 private:
  bool Fits(u32 n) const { return n <= m_size - m_position; }

  RCOReference<DataBuffer> m_buffer;
  u32 m_size;
  u8* m_data;
  u32 m_position = 0;
  u32 m_mode = 0;
  bool m_overflowed = false;
  bool m_readPastEnd = false;
  bool m_malformed = false;
};
