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

void DataBufferIOHandler::Write_str(const Rv::PureString& s) {
  u32 length = s.length() > 0 ? static_cast<u32>(s.length()) : 0;
  if (length > 255) {
    // Cut before the sequence that byte 255 belongs to, unless byte 255
    // starts a sequence itself.
    length = 255;
    while (length > 0 && (static_cast<u8>(s[static_cast<s32>(length)]) & 0xC0) == 0x80) --length;
    m_cutString = true;
  }
  se_write<u8>(static_cast<u8>(length));
  if (length > 0) WriteBytes(s.data(), length);
}

Rv::String DataBufferIOHandler::Read_str() {
  const u32 length = Left() > 0 ? se_read<u8>() : (m_readPastEnd = true, 0u);
  Rv::String result;
  result.allocate(static_cast<s32>(length));
  if (length > 0) ReadBytes(result.writableData(), length);
  return result;
}

void DataBufferIOHandler::Write_ucs2(const Rv::PureUcs2& s) {
  u32 count = s.length() > 0 ? static_cast<u32>(s.length()) : 0;
  if (count > 255) {
    count = 255;
    m_cutString = true;
  }
  se_write<u8>(static_cast<u8>(count));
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
  const u32 count = Left() > 0 ? se_read<u8>() : (m_readPastEnd = true, 0u);
  Rv::Ucs2 result;
  result.allocate(static_cast<s32>(count));
  if (count == 0) return result;
  u8 bytes[510];
  ReadBytes(bytes, 2 * count);
  u16* units = result.writableData();
  for (u32 i = 0; i < count; ++i) units[i] = static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return result;
}

RCOReference<DataBuffer> DataBufferIOHandler::Read(int n) {
  const u32 size = n > 0 ? static_cast<u32>(n) : 0;
  RCOReference<DataBuffer> buffer = DataBuffer::Create(size);
  ReadBytes(buffer->GetData(), size);
  return buffer;
}
