/*
 * Cuts lines out of a byte stream in two stages. Fill loads up to 4096 bytes into a chunk, and
 * ReadLine copies them one by one into the line buffer, so a line may span several chunks.
 */
#include "Engine/VTTextInputStream.h"

bool VTTextInputStream::Fill() {
  if (m_ended) return false;
  const s32 got = m_stream.read(m_chunk, static_cast<s32>(sizeof m_chunk));
  if (got <= 0) {
    m_ended = true;
    if (m_stream.lastError().isError() && m_stream.lastError().code() != Rv::SysError::EndOfData) m_failed = true;
    return false;
  }
  m_chunkPosition = 0;
  m_chunkEnd = got;
  return true;
}

bool VTTextInputStream::ReadLine(Rv::PureString& line) {
  line = Rv::PureString(m_line, 0);
  if (m_overflowed || m_failed) return false;
  s32 length = 0;
  for (;;) {
    if (m_chunkPosition >= m_chunkEnd && !Fill()) {
      if (m_failed) return false;
      // A last line without '\n' counts when something of it was stored.
      line = Rv::PureString(m_line, length);
      return length > 0;
    }
    const char c = m_chunk[m_chunkPosition++];
    if (c == '\n') {
      line = Rv::PureString(m_line, length);
      return true;
    }
    if (c == '\r') continue;
    // The test comes before the store, so a line of exactly 10240 kept bytes still fits; one more
    // byte other than '\r' or '\n' trips it.
    if (length >= kLineCapacity) {
      m_overflowed = true;
      line = Rv::PureString(m_line, 0);
      return false;
    }
    m_line[length++] = c;
  }
}
