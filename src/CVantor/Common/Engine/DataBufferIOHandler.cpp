#include "Engine/DataBufferIOHandler.h"

#include <cstring>

DataBufferIOHandler::DataBufferIOHandler(const RCOReference<DataBuffer>& buffer)
    : m_buffer(buffer),
      m_size(buffer ? buffer->GetSize() : 0),
      m_data(buffer ? buffer->GetData() : nullptr) {}

DataBufferIOHandler::DataBufferIOHandler(unsigned char* data, int length)
    : m_size(data && length > 0 ? static_cast<u32>(length) : 0), m_data(data) {}

void DataBufferIOHandler::Write_float(f32 value) {
  u32 bits;
  std::memcpy(&bits, &value, 4);
  const u32 mode = m_mode;
  m_mode = 0;
  se_write<u32>(bits);
  m_mode = mode;
}

f32 DataBufferIOHandler::Read_float() {
  const u32 mode = m_mode;
  m_mode = 0;
  const u32 bits = se_read<u32>();
  m_mode = mode;
  f32 value;
  std::memcpy(&value, &bits, 4);
  return value;
}

u32 DataBufferIOHandler::WriteBytes(const void* source, u32 n) {
  if (!Fits(n)) {
    m_overflowed = true;
    return 0;
  }
  if (n > 0) std::memcpy(m_data + m_position, source, n);
  m_position += n;
  return n;
}

u32 DataBufferIOHandler::ReadBytes(void* destination, u32 n) {
  const u32 available = Left() < n ? Left() : n;
  if (available < n) m_readPastEnd = true;
  u8* out = static_cast<u8*>(destination);
  if (available > 0) std::memcpy(out, m_data + m_position, available);
  if (available < n) std::memset(out + available, 0, n - available);
  m_position += available;
  return available;
}

// Strings: a text of up to 255 bytes (units) keeps the form saves have
// always held, its u8 length and its body. A longer one is stored whole in
// the long form: the length byte 255, a marker that no text of the short
// form starts with (byte 0xFF, which UTF-8 never holds; unit 0xFFFF, a
// noncharacter), the u32 length (little-endian, never swapped), then the
// body; a text of exactly 255 that starts with the marker takes it too.
// A long length that passes the end of the block reads what is left.
namespace {

constexpr u32 kShortLimit = 255;
constexpr u32 kLongHead = 7;  // the length byte, up to two marker bytes, the u32

// The long form's head; its size.
u32 LongHead(u32 length, u32 markerBytes, u8 (&head)[kLongHead]) {
  head[0] = static_cast<u8>(kShortLimit);
  for (u32 i = 0; i < markerBytes; ++i) head[1 + i] = 0xFF;
  for (u32 i = 0; i < 4; ++i) head[1 + markerBytes + i] = static_cast<u8>(length >> (8 * i));
  return 1 + markerBytes + 4;
}

// The stored length of a string of either form; the position behind it.
u32 ReadTextLength(DataBufferIOHandler& in, const u8* data, u32 markerBytes) {
  const u32 length = in.Read_u8();
  if (length != kShortLimit || in.Left() < markerBytes + 4) return length;
  for (u32 i = 0; i < markerBytes; ++i) {
    if (data[in.GetPosition() + i] != 0xFF) return length;
  }
  in.SetPosition(in.GetPosition() + markerBytes);
  u32 longLength = 0;
  for (u32 i = 0; i < 4; ++i) longLength |= static_cast<u32>(in.Read_u8()) << (8 * i);
  return longLength;
}

}  // namespace

void DataBufferIOHandler::Write_str(const Rv::PureString& s) {
  const u32 length = s.length() > 0 ? static_cast<u32>(s.length()) : 0;
  if (length < kShortLimit || (length == kShortLimit && static_cast<u8>(s[0]) != 0xFF)) {
    se_write<u8>(static_cast<u8>(length));
  } else {
    // The whole head or nothing, so that a reader never meets half of it.
    u8 head[kLongHead];
    if (WriteBytes(head, LongHead(length, 1, head)) == 0) return;
  }
  if (length > 0) WriteBytes(s.data(), length);
}

Rv::String DataBufferIOHandler::Read_str() {
  Rv::String result;
  if (Left() == 0) {
    m_readPastEnd = true;
    result.allocate(0);
    return result;
  }
  u32 length = ReadTextLength(*this, m_data, 1);
  // A stored length beyond the block takes what is left (and asks for no
  // more memory than the block holds).
  if (length > kShortLimit && length > Left()) {
    m_readPastEnd = true;
    length = Left();
  }
  result.allocate(static_cast<s32>(length));
  if (length > 0) ReadBytes(result.writableData(), length);
  return result;
}

void DataBufferIOHandler::Write_ucs2(const Rv::PureUcs2& s) {
  const u32 count = s.length() > 0 ? static_cast<u32>(s.length()) : 0;
  if (count < kShortLimit || (count == kShortLimit && s[0] != 0xFFFF)) {
    se_write<u8>(static_cast<u8>(count));
  } else {
    u8 head[kLongHead];
    if (WriteBytes(head, LongHead(count, 2, head)) == 0) return;
  }
  if (count == 0) return;
  if (!Fits(2 * count)) {
    m_overflowed = true;
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    const u16 unit = s[static_cast<s32>(i)];
    m_data[m_position + 2 * i] = static_cast<u8>(unit);
    m_data[m_position + 2 * i + 1] = static_cast<u8>(unit >> 8);
  }
  m_position += 2 * count;
}

Rv::Ucs2 DataBufferIOHandler::Read_ucs2() {
  Rv::Ucs2 result;
  if (Left() == 0) {
    m_readPastEnd = true;
    result.allocate(0);
    return result;
  }
  u32 count = ReadTextLength(*this, m_data, 2);
  if (count > kShortLimit && count > Left() / 2) {
    m_readPastEnd = true;
    count = Left() / 2;
  }
  result.allocate(static_cast<s32>(count));
  if (count == 0) return result;
  u16* units = result.writableData();
  for (u32 i = 0; i < count; ++i) {
    u8 bytes[2];
    ReadBytes(bytes, 2);
    units[i] = static_cast<u16>(bytes[0] | (bytes[1] << 8));
  }
  return result;
}

RCOReference<DataBuffer> DataBufferIOHandler::Read(int n) {
  const u32 size = n > 0 ? static_cast<u32>(n) : 0;
  RCOReference<DataBuffer> buffer = DataBuffer::Create(size);
  ReadBytes(buffer->GetData(), size);
  return buffer;
}
