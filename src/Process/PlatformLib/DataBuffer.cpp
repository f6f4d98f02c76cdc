/*
 * Keeps one block of bytes, owned or only viewed, and packs big-endian integers and
 * length-prefixed strings into it at positions the caller holds. Writes reserve their range first,
 * which may move the storage, and then raise the length. Reads are limited by Available to the
 * bytes within the length.
 */
#include "Process/PlatformLib/DataBuffer.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace PlatformLib {

DataBuffer::DataBuffer(int size) {
  if (size > 0) {
    m_Data = new char[static_cast<unsigned>(size)];
    m_Length = m_Capacity = size;
    m_Owned = true;
  }
}

DataBuffer::~DataBuffer() { Clear(); }

// Frees the old block according to m_Owned as it was, so callers must change that flag only after
// this call. The length is also left for them to set.
void DataBuffer::Replace(char* data, int capacity) {
  if (m_Owned) delete[] m_Data;
  m_Data = data;
  m_Capacity = capacity;
}

// A non-null pointer is owned even when n is 0 or less: the capacity is then 0, but the block is
// still freed later.
void DataBuffer::Set(char* data, int n) {
  Replace(data, data && n > 0 ? n : 0);
  m_Length = m_Capacity;
  m_Owned = data != nullptr;
}

void DataBuffer::SetView(char* data, int length, int capacity) {
  if (!data || capacity < 0) capacity = 0;
  Replace(data, capacity);
  m_Length = length < 0 ? 0 : (length > capacity ? capacity : length);
  m_Owned = false;
}

void DataBuffer::Clear() {
  Replace(nullptr, 0);
  m_Length = 0;
  m_Owned = false;
}

void DataBuffer::Resize(int n) {
  if (n <= 0) {
    Clear();
    return;
  }
  char* storage = new char[static_cast<unsigned>(n)];
  const int kept = m_Length < n ? m_Length : n;
  // The copy has to come before Replace, which may free the block being read.
  if (kept > 0) std::memcpy(storage, m_Data, static_cast<std::size_t>(kept));
  Replace(storage, n);
  m_Length = kept;
  m_Owned = true;
}

void DataBuffer::CheckSize(int needed) {
  if (m_Capacity >= needed) return;
  // Growing from 1 to hold 5 bytes gives 1, 2, 4, 8. Above INT_MAX / 2 another doubling would
  // overflow, so the capacity becomes exactly what is needed.
  int capacity = m_Capacity > 0 ? m_Capacity : 1;
  while (capacity < needed) capacity = capacity > INT_MAX / 2 ? needed : capacity * 2;
  char* storage = new char[static_cast<unsigned>(capacity)];
  // Only bytes within the length move to the new block; anything placed beyond it in the spare
  // capacity is lost.
  if (m_Length > 0) std::memcpy(storage, m_Data, static_cast<std::size_t>(m_Length));
  Replace(storage, capacity);
  m_Owned = true;
}

void DataBuffer::SetLength(int n) { m_Length = n < 0 ? 0 : (n > m_Capacity ? m_Capacity : n); }

bool DataBuffer::Reserve(int pos, int n) {
  // Comparing n with INT_MAX - pos keeps pos + n from overflowing in the test itself.
  if (pos < 0 || n < 0 || n > INT_MAX - pos) return false;
  CheckSize(pos + n);
  return true;
}

void DataBuffer::Write(int& pos, int n, const char* src) {
  if (n <= 0 || !src) return;
  // The source may lie in the storage that growing replaces.
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(src);
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_Data);
  // Addresses are compared as integers because C++ does not specify the order of pointers into
  // unrelated arrays. The offset is taken before Reserve, while the old base is still valid.
  const bool inside = m_Data && from >= base && from < base + static_cast<std::uintptr_t>(m_Capacity);
  const std::uintptr_t offset = from - base;
  if (!Reserve(pos, n)) return;
  if (inside) src = m_Data + offset;
  // Source and target may overlap when both lie in this buffer, which memcpy does not allow.
  std::memmove(m_Data + pos, src, static_cast<std::size_t>(n));
  pos += n;
  if (pos > m_Length) m_Length = pos;
}

void DataBuffer::WriteBigEndian(int& pos, unsigned long long v, int width) {
  if (!Reserve(pos, width)) return;
  for (int i = 0; i < width; ++i) {
    // The highest byte goes first: for 0x1234 and width 2 the shifts are 8 and 0, which store 12
    // 34.
    m_Data[pos + i] = static_cast<char>(static_cast<unsigned char>(v >> (8 * (width - 1 - i))));
  }
  pos += width;
  if (pos > m_Length) m_Length = pos;
}

void DataBuffer::WriteUInt8(int& pos, unsigned char v) { WriteBigEndian(pos, v, 1); }
void DataBuffer::WriteUInt16(int& pos, unsigned short v) { WriteBigEndian(pos, v, 2); }
void DataBuffer::WriteUInt32(int& pos, unsigned int v) { WriteBigEndian(pos, v, 4); }
void DataBuffer::WriteUInt64(int& pos, unsigned long long v) { WriteBigEndian(pos, v, 8); }

void DataBuffer::WriteRvString1L(int& pos, const Rv::PureString& s) {
  int length = s.isNull() || s.length() < 0 ? 0 : s.length();
  // If bytes 254 and 255 form one two-byte character, byte 255 is a continuation byte, so the
  // length backs up to 254 and the whole character is dropped.
  if (length > 255) {
    // Cut before the sequence that byte 255 belongs to, unless byte 255
    // starts one itself.
    length = 255;
    while (length > 0 && (static_cast<unsigned char>(s[length]) & 0xC0) == 0x80) --length;
  }
  // Checks the room for the length byte and the text together, so a length byte is not written
  // when its text cannot follow.
  if (pos < 0 || length + 1 > INT_MAX - pos) return;
  WriteUInt8(pos, static_cast<unsigned char>(length));
  Write(pos, length, s.data());
}

int DataBuffer::Available(int pos, int n) const {
  if (pos < 0 || pos >= m_Length || n <= 0) return 0;
  const int left = m_Length - pos;
  return n < left ? n : left;
}

int DataBuffer::Read(int& pos, int n, char* dst) const {
  const int count = Available(pos, n);
  if (count > 0) std::memcpy(dst, m_Data + pos, static_cast<std::size_t>(count));
  pos += count;
  return count;
}

unsigned long long DataBuffer::ReadBigEndian(int& pos, int width) const {
  const int count = Available(pos, width);
  unsigned long long v = 0;
  for (int i = 0; i < width; ++i) {
    // Missing bytes count as low-order zeros: with only 12 34 left, a 4-byte read yields
    // 0x12340000 and advances by 2.
    const unsigned char byte = i < count ? static_cast<unsigned char>(m_Data[pos + i]) : 0;
    v = (v << 8) | byte;
  }
  pos += count;
  return v;
}

signed char DataBuffer::ReadInt8(int& pos) const { return static_cast<signed char>(ReadBigEndian(pos, 1)); }
unsigned char DataBuffer::ReadUInt8(int& pos) const { return static_cast<unsigned char>(ReadBigEndian(pos, 1)); }
unsigned short DataBuffer::ReadUInt16(int& pos) const {
  return static_cast<unsigned short>(ReadBigEndian(pos, 2));
}
unsigned int DataBuffer::ReadUInt32(int& pos) const { return static_cast<unsigned int>(ReadBigEndian(pos, 4)); }
unsigned long long DataBuffer::ReadUInt64(int& pos) const { return ReadBigEndian(pos, 8); }

Rv::PureString DataBuffer::ReadRvString1L(int& pos) const {
  if (Available(pos, 1) == 0) return Rv::PureString();
  const int length = ReadUInt8(pos);
  // A length byte of 10 with 4 bytes left gives a view of 4 bytes.
  const int count = Available(pos, length);
  const Rv::PureString view(m_Data + pos, count);
  pos += count;
  return view;
}

}  // namespace PlatformLib
