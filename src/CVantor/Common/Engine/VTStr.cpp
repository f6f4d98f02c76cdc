#include "Engine/VTStr.h"

#include "Engine/VTStringPool.h"

#include "rv/Utf8Util.h"

#include <cstring>
#include <utility>

char VTStr::m_Empty[1] = {0};

namespace {

// A pool cell for n bytes and the terminator, which is written.
char* allocateText(u32 n) {
  char* buffer = VTStringPool::Get().Alloc(n, 1);
  buffer[n] = 0;
  return buffer;
}

}  // namespace

VTStr::VTStr(VTStr&& other) noexcept : Rv::PureString(other.m_data, other.m_length), m_notOwned(other.m_notOwned) {
  other.m_data = m_Empty;
  other.m_length = 0;
  other.m_notOwned = true;
}

VTStr& VTStr::operator=(VTStr&& other) noexcept {
  if (this != &other) {
    Clear();
    m_data = other.m_data;
    m_length = other.m_length;
    m_notOwned = other.m_notOwned;
    other.m_data = m_Empty;
    other.m_length = 0;
    other.m_notOwned = true;
  }
  return *this;
}

VTStr VTStr::Ref(const char* s) { return s ? VTStr(s, static_cast<u32>(std::strlen(s))) : VTStr(); }

VTStr VTStr::Ref(const char* s, int n) { return (s && n > 0) ? VTStr(s, static_cast<u32>(n)) : (s ? VTStr(s, 0) : VTStr()); }

char* VTStr::GetBuffer(u32 n) {
  if (n == 0) {
    m_notOwned = true;
    return m_Empty;
  }
  m_notOwned = false;
  return allocateText(n);
}

void VTStr::Set(const char* s, u32 n) {
  // The new text is complete before the old one goes back to the pool, so
  // that a source inside this handle's own text stays readable.
  char* buffer = n == 0 ? m_Empty : allocateText(n);
  if (n > 0) {
    if (s) {
      std::memcpy(buffer, s, n);
    } else {
      std::memset(buffer, 0, n);
    }
  }
  Clear();
  m_data = buffer;
  m_length = static_cast<s32>(n);
  m_notOwned = n == 0;
}

void VTStr::Set(const char* s) {
  if (!s) {
    Clear();
    return;
  }
  Set(s, static_cast<u32>(std::strlen(s)));
}

void VTStr::Set(const Rv::PureUcs2& u) {
  Clear();
  if (!u.data() || u.length() <= 0) return;
  const s32 n = Rv::Utf8Util::encodedSize(u.data(), u.length());
  char* buffer = GetBuffer(static_cast<u32>(n));
  Rv::Utf8Util::encode(u.data(), u.length(), buffer, n);
  m_data = buffer;
  m_length = n;
}

void VTStr::Set(const VTStr& o) {
  if (&o == this) return;
  if (o.m_notOwned) {
    // Sharing: the other handle's text is not its own either.
    Clear();
    m_data = o.m_data;
    m_length = o.m_length;
    m_notOwned = true;
    return;
  }
  Set(o.m_data, o.GetLength());
}

void VTStr::Clear() {
  if (!m_notOwned) VTStringPool::Get().Free(const_cast<char*>(m_data), GetLength(), 1);
  m_data = m_Empty;
  m_length = 0;
  m_notOwned = true;
}
