/*
 * Widens 8-bit text into 16-bit units in a buffer the handle then adopts; a null source with a
 * length gives zero units.
 */
#include "Engine/VTUcs2.h"

#include <cstring>

void VTUcs2::Set(const char* s, u32 n) {
  Clear();
  if (n == 0) return;
  u16* buffer = GetBuffer(n);
  for (u32 i = 0; i < n; ++i) {
    buffer[i] = s ? static_cast<u16>(static_cast<s16>(static_cast<s8>(s[i]))) : 0;
  }
  Adopt(buffer, static_cast<s32>(n));
}

void VTUcs2::Set(const char* s) {
  if (!s) {
    Clear();
    return;
  }
  Set(s, static_cast<u32>(std::strlen(s)));
}
