#pragma once
// VTUcs2: the engine's UCS-2 string handle, the value type of text
// properties and of text signals. Ownership works as for VTStr (see
// VTStr.h): owned text lives in a VTStringPool cell of (length + 1) x 2
// bytes ending in a zero unit; not-owned text is shared on copy. The text
// pointer is never null: an empty handle points at m_Empty. A VTUcs2 is a
// Rv::PureUcs2 view of its text and prints (%n) as UCS-2.
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class VTUcs2 : public Rv::PureUcs2 {
 public:
  // The static empty text: a single zero unit.
  static u16 m_Empty[1];

  VTUcs2() : Rv::PureUcs2(m_Empty, 0) {}
  VTUcs2(const VTUcs2& other) : VTUcs2() { Set(other); }
  VTUcs2(VTUcs2&& other) noexcept;
  ~VTUcs2() { Clear(); }

  VTUcs2& operator=(const VTUcs2& other) {
    Set(other);
    return *this;
  }
  VTUcs2& operator=(VTUcs2&& other) noexcept;

  // Not-owned handles over the given units; a null source gives the empty
  // string.
  static VTUcs2 Ref(const u16* s, int n);
  static VTUcs2 Ref(const Rv::PureUcs2& p) { return Ref(p.data(), p.length()); }

  // A writable buffer for n units (pool Alloc(2n, 2), a zero unit at n);
  // n = 0 gives the static empty text. Not stored in the handle.
  u16* GetBuffer(u32 n);

  // Owned copies of units; the source may be (a part of) this handle's own
  // text. Set(nullptr, n) gives n zero units.
  void Set(const u16* s, u32 n);
  void Set(const Rv::PureUcs2& u) { Set(u.data(), static_cast<u32>(u.length())); }
  // Each byte becomes one code unit, the byte taken as a signed 8-bit value
  // (0x41 gives 0x0041, 0xE9 gives 0xFFE9). No UTF-8 decoding.
  void Set(const char* s, u32 n);
  // The same over strlen(s) bytes; a null s gives the empty string.
  void Set(const char* s);
  // Shares a not-owned text; duplicates an owned one.
  void Set(const VTUcs2& o);

  void Clear();

  const u16* GetText() const { return m_data; }
  u32 GetLength() const { return static_cast<u32>(m_length); }
  bool IsNotOwned() const { return m_notOwned; }

 private:
  VTUcs2(const u16* text, u32 length) : Rv::PureUcs2(text, static_cast<s32>(length)) {}

  bool m_notOwned = true;
};
