/*
 * Connects the string handles to the shared pool for getting and returning text, and measures
 * zero-terminated or UCS-2 input before storing it.
 */
#include "Engine/VTStr.h"

#include "Engine/VTStringPool.h"

#include "rv/Utf8Util.h"

#include <cstring>

char* VTPooledTextAlloc(u32 size, u32 terminator) { return VTStringPool::Get().Alloc(size, terminator); }

void VTPooledTextFree(char* p, u32 size, u32 terminator) { VTStringPool::Get().Free(p, size, terminator); }

VTStr VTStr::Ref(const char* s) { return s ? Ref(s, static_cast<int>(std::strlen(s))) : VTStr(); }

void VTStr::Set(const char* s) {
  if (!s) {
    Clear();
    return;
  }
  Set(s, static_cast<u32>(std::strlen(s)));
}

// Clear runs first, so null or empty input leaves the empty string; otherwise the UTF-8 size is
// measured before the buffer is requested.
void VTStr::Set(const Rv::PureUcs2& u) {
  Clear();
  if (!u.data() || u.length() <= 0) return;
  const s32 n = Rv::Utf8Util::encodedSize(u.data(), u.length());
  char* buffer = GetBuffer(static_cast<u32>(n));
  Rv::Utf8Util::encode(u.data(), u.length(), buffer, n);
  Adopt(buffer, n);
}
