#include "Engine/VTUcs2.h"

#include "Engine/VTStringPool.h"

#include <cstring>

u16 VTUcs2::m_Empty[1] = {0};

namespace {

// A pool cell for n units and the terminating zero unit, which is written.
u16* allocateUnits(u32 n) {
  u16* buffer = reinterpret_cast<u16*>(VTStringPool::Get().Alloc(2 * n, 2));
  buffer[n] = 0;
  return buffer;
}

}  // namespace

VTUcs2::VTUcs2(VTUcs2&& other) noexcept : Rv::PureUcs2(other.m_data, other.m_length), m_notOwned(other.m_notOwned) {
  other.m_data = m_Empty;
  other.m_length = 0;
  other.m_notOwned = true;
}

VTUcs2& VTUcs2::operator=(VTUcs2&& other) noexcept {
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

VTUcs2 VTUcs2::Ref(const u16* s, int n) {
  if (!s) return VTUcs2();
  return VTUcs2(s, n > 0 ? static_cast<u32>(n) : 0);
}

u16* VTUcs2::GetBuffer(u32 n) {
  if (n == 0) {
    m_notOwned = true;
    return m_Empty;
  }
  m_notOwned = false;
  return allocateUnits(n);
}

void VTUcs2::Set(const u16* s, u32 n) {
  // The new text is complete before the old one goes back to the pool, so
  // that a source inside this handle's own text stays readable.
  u16* buffer = n == 0 ? m_Empty : allocateUnits(n);
  if (n > 0) {
    if (s) {
      std::memcpy(buffer, s, 2 * static_cast<std::size_t>(n));
    } else {
      std::memset(buffer, 0, 2 * static_cast<std::size_t>(n));
    }
  }
  Clear();
  m_data = buffer;
  m_length = static_cast<s32>(n);
  m_notOwned = n == 0;
}

void VTUcs2::Set(const char* s, u32 n) {
  Clear();
  if (n == 0) return;
  u16* buffer = GetBuffer(n);
  for (u32 i = 0; i < n; ++i) {
    buffer[i] = s ? static_cast<u16>(static_cast<s16>(static_cast<s8>(s[i]))) : 0;
  }
  m_data = buffer;
  m_length = static_cast<s32>(n);
}

void VTUcs2::Set(const char* s) {
  if (!s) {
    Clear();
    return;
  }
  Set(s, static_cast<u32>(std::strlen(s)));
}

void VTUcs2::Set(const VTUcs2& o) {
  if (&o == this) return;
  if (o.m_notOwned) {
    Clear();
    m_data = o.m_data;
    m_length = o.m_length;
    m_notOwned = true;
    return;
  }
  Set(o.m_data, o.GetLength());
}

void VTUcs2::Clear() {
  if (!m_notOwned) VTStringPool::Get().Free(reinterpret_cast<char*>(const_cast<u16*>(m_data)), 2 * GetLength(), 2);
  m_data = m_Empty;
  m_length = 0;
  m_notOwned = true;
}
