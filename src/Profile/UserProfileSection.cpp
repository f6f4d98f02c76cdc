/*
 * Writes section headers and, on loading, checks a body's version and size before its fields are
 * read.
 */
#include "Profile/UserProfileSection.h"

void UserProfileSection::WriteHeader(DataBufferIOHandler& h) {
  h.se_write<u16>(m_Id);
  h.se_write<u32>(static_cast<u32>(GetDataSize()));
  if (m_Versioned) h.se_write<u16>(m_Version);
}

u32 UserProfileSection::ReadBodyEnd(DataBufferIOHandler& h) {
  const u32 size = h.se_read<u32>();
  const u32 start = h.GetPosition();
  // Added in 64 bits so that a huge stored size cannot wrap; the result is capped at the handler's
  // size.
  const u64 end = u64(start) + size;
  return end < h.GetSize() ? static_cast<u32>(end) : h.GetSize();
}

bool UserProfileSection::BeginLoad(DataBufferIOHandler& h, u16 version, u32 size) {
  m_BodyEnd = ReadBodyEnd(h);
  const u32 bodySize = m_BodyEnd - h.GetPosition();
  const u16 stored = h.se_read<u16>();
  // bodySize was taken before the version was read, so it includes those two bytes, as GetDataSize
  // does.
  if (h.GetPosition() <= m_BodyEnd && stored == version && bodySize == size) return true;
  h.SetPosition(m_BodyEnd);
  return false;
}
