#include "rv/MemoryInputStream.h"

namespace Rv {

s32 MemoryInputStream::lread(void*, s32, SysError& error) {
  // Nothing lies behind the window.
  error.set(SysError::EndOfData, 0);
  return 0;
}

bool MemoryInputStream::lseekSet(s64, SysError& error) {
  // Positions inside the block are served by the window; anything else is
  // outside it.
  error.set(SysError::EndOfData, 0);
  return false;
}

void MemoryInputStream::lsetWholeArea() {
  m_areaStart = 0;
  m_areaEnd = m_sourcePosition;
}

}  // namespace Rv
