#pragma once
// VTStr: the engine's 8-bit string handle, used for every class, object,
// property, slot and signal name and for text values.
//
// A handle either owns its text (a cell of the process-wide VTStringPool,
// length + 1 bytes, zero-terminated, returned to the pool by Clear) or
// refers to text that is not its own (notOwned: the static empty text, text
// taken with Ref, text carved from a VTBlockAllocator, or text shared from
// another not-owned handle). Copying a not-owned handle shares the text;
// copying an owned one duplicates it:
//
//   VTStr a = VTStr::Ref("Timer");   // refers to the literal
//   VTStr b = a;                     // shares it, no allocation
//   VTStr c; c.Set("Timer");         // owns a pool cell
//   VTStr d = c;                     // owns a second cell
//
// The text pointer is never null: an empty handle points at m_Empty.
// A VTStr is a Rv::PureString view of its text, so it compares, parses and
// prints (%n) like one.
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class VTStr : public Rv::PureString {
 public:
  // The static empty text: a single zero byte.
  static char m_Empty[1];

  VTStr() : Rv::PureString(m_Empty, 0) {}
  VTStr(const VTStr& other) : VTStr() { Set(other); }
  VTStr(VTStr&& other) noexcept;
  ~VTStr() { Clear(); }

  VTStr& operator=(const VTStr& other) {
    Set(other);
    return *this;
  }
  VTStr& operator=(VTStr&& other) noexcept;

  // A not-owned handle over the given bytes (no copy); a null source gives
  // the empty string. Ref(s) takes strlen(s) as the length.
  static VTStr Ref(const char* s);
  static VTStr Ref(const char* s, int n);
  static VTStr Ref(const Rv::PureString& p) { return Ref(p.data(), p.length()); }

  // A writable buffer for n bytes: n = 0 gives the static empty text and
  // marks the handle not-owned; otherwise a pool cell of n + 1 bytes with a
  // zero byte at n, and the handle is marked owned. The buffer is not
  // stored in the handle; the caller does that.
  char* GetBuffer(u32 n);

  // Owned copies; the source may be (a part of) this handle's own text.
  // Set(nullptr, n) gives n zero bytes; Set(nullptr) the empty string.
  void Set(const char* s, u32 n);
  void Set(const char* s);
  void Set(const Rv::PureString& p) { Set(p.data(), static_cast<u32>(p.length())); }
  // The UTF-8 form of UCS-2 text.
  void Set(const Rv::PureUcs2& u);
  // Shares a not-owned text; duplicates an owned one.
  void Set(const VTStr& o);

  // Returns owned text to the pool; the handle becomes empty.
  void Clear();

  const char* GetText() const { return m_data; }
  u32 GetLength() const { return static_cast<u32>(m_length); }
  bool IsNotOwned() const { return m_notOwned; }

 private:
  VTStr(const char* text, u32 length) : Rv::PureString(text, static_cast<s32>(length)) {}

  bool m_notOwned = true;
};
