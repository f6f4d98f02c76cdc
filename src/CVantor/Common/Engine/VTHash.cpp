/*
 * Feeds bytes to a running SHA-256 and works out the digest words only when something reads them.
 * Add marks the cached words stale; GetValue, which GetBytes, Write and Compare go through,
 * refreshes them first. Read replaces the cached words with stored ones and bars further feeding.
 */
#include "Engine/VTHash.h"

#include "Engine/DataBufferIOHandler.h"

void VTHash::Add(const char* bytes, int n) {
  if (m_readOnly) return;
  if (bytes && n > 0) m_sha.add(bytes, n);
  // The value is brought up to date when it is read, not on every Add.
  m_stale = true;
}

void VTHash::AddU16(u32 value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
  Add(bytes, 2);
}

void VTHash::Refresh() const {
  if (!m_stale) return;
  m_sha.getValue(m_value);
  m_stale = false;
}

const u32* VTHash::GetValue() const {
  Refresh();
  return m_value;
}

void VTHash::Read(DataBufferIOHandler& in) {
  m_readOnly = true;
  // Drops a pending refresh, which would otherwise overwrite the words read below with the digest
  // of earlier Adds.
  m_stale = false;
  u8 bytes[kBytes];
  in.ReadBytes(bytes, kBytes);
  // Lowest byte first: the bytes 01 02 03 04 give the word 0x04030201.
  for (s32 w = 0; w < kWords; ++w) {
    m_value[w] = static_cast<u32>(bytes[4 * w]) | (static_cast<u32>(bytes[4 * w + 1]) << 8) |
                 (static_cast<u32>(bytes[4 * w + 2]) << 16) | (static_cast<u32>(bytes[4 * w + 3]) << 24);
  }
}

void VTHash::GetBytes(u8 out[kBytes]) const {
  const u32* value = GetValue();
  for (s32 w = 0; w < kWords; ++w) {
    for (s32 b = 0; b < 4; ++b) out[4 * w + b] = static_cast<u8>(value[w] >> (8 * b));
  }
}

void VTHash::Write(DataBufferIOHandler& out) const {
  u8 bytes[kBytes];
  GetBytes(bytes);
  out.WriteBytes(bytes, kBytes);
}

s32 VTHash::Compare(const VTHash& a, const VTHash& b) {
  const u32* x = a.GetValue();
  const u32* y = b.GetValue();
  for (s32 w = 0; w < kWords; ++w) {
    if (x[w] != y[w]) return x[w] > y[w] ? 1 : -1;
  }
  return 0;
}
