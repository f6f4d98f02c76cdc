#pragma once
// VTPooledText<Self, Unit, View>: what the engine's string handles (VTStr,
// 8-bit units; VTUcs2, 16-bit units) share, written once over the code
// unit. See VTStr.h for the ownership rules: owned text is a cell of the
// process-wide VTStringPool, (length + 1) units ending in a zero unit;
// not-owned text is shared on copy; the text pointer is never null (an
// empty handle points at m_Empty).
#include "rv/Types.h"

#include <cstring>

// VTStringPool::Get().Alloc / Free (VTStr.cpp), kept out of this header,
// which the pool's own headers include.
char* VTPooledTextAlloc(u32 size, u32 terminator);
void VTPooledTextFree(char* p, u32 size, u32 terminator);

template <class Self, class Unit, class View>
class VTPooledText : public View {
 public:
  // The static empty text: a single zero unit.
  static inline Unit m_Empty[1] = {0};

  VTPooledText() : View(m_Empty, 0) {}
  VTPooledText(const VTPooledText& other) : VTPooledText() { Set(other.self()); }
  VTPooledText(VTPooledText&& other) noexcept : View(other.m_data, other.m_length), m_notOwned(other.m_notOwned) {
    other.m_data = m_Empty;
    other.m_length = 0;
    other.m_notOwned = true;
  }
  ~VTPooledText() { Clear(); }

  VTPooledText& operator=(const VTPooledText& other) {
    Set(other.self());
    return *this;
  }
  VTPooledText& operator=(VTPooledText&& other) noexcept {
    if (this != &other) {
      Clear();
      this->m_data = other.m_data;
      this->m_length = other.m_length;
      m_notOwned = other.m_notOwned;
      other.m_data = m_Empty;
      other.m_length = 0;
      other.m_notOwned = true;
    }
    return *this;
  }

  // A not-owned handle over the given units (no copy); a null source gives
  // the empty string, a count below 1 an empty text at s.
  static Self Ref(const Unit* s, int n) {
    Self handle;
    if (s) {
      handle.m_data = s;
      handle.m_length = n > 0 ? n : 0;
    }
    return handle;
  }
  static Self Ref(const View& p) { return Ref(p.data(), p.length()); }

  // A writable buffer for n units: n = 0 gives the static empty text and
  // marks the handle not-owned; otherwise a pool cell of n + 1 units with a
  // zero unit at n, and the handle is marked owned. The buffer is not
  // stored in the handle; the caller does that.
  Unit* GetBuffer(u32 n) {
    if (n == 0) {
      m_notOwned = true;
      return m_Empty;
    }
    m_notOwned = false;
    return Allocate(n);
  }

  // Owned copies; the source may be (a part of) this handle's own text.
  // Set(nullptr, n) gives n zero units.
  void Set(const Unit* s, u32 n) {
    // The new text is complete before the old one goes back to the pool, so
    // that a source inside this handle's own text stays readable.
    Unit* buffer = n == 0 ? m_Empty : Allocate(n);
    if (n > 0) {
      if (s) {
        std::memcpy(buffer, s, sizeof(Unit) * static_cast<std::size_t>(n));
      } else {
        std::memset(buffer, 0, sizeof(Unit) * static_cast<std::size_t>(n));
      }
    }
    Clear();
    this->m_data = buffer;
    this->m_length = static_cast<s32>(n);
    m_notOwned = n == 0;
  }
  void Set(const View& p) { Set(p.data(), static_cast<u32>(p.length())); }
  // Shares a not-owned text; duplicates an owned one.
  void Set(const Self& o) {
    if (&o == this) return;
    if (o.m_notOwned) {
      // Sharing: the other handle's text is not its own either.
      Clear();
      this->m_data = o.m_data;
      this->m_length = o.m_length;
      m_notOwned = true;
      return;
    }
    Set(o.m_data, o.GetLength());
  }

  // Returns owned text to the pool; the handle becomes empty.
  void Clear() {
    if (!m_notOwned) {
      VTPooledTextFree(reinterpret_cast<char*>(const_cast<Unit*>(this->m_data)), sizeof(Unit) * GetLength(),
                       sizeof(Unit));
    }
    this->m_data = m_Empty;
    this->m_length = 0;
    m_notOwned = true;
  }

  const Unit* GetText() const { return this->m_data; }
  u32 GetLength() const { return static_cast<u32>(this->m_length); }
  bool IsNotOwned() const { return m_notOwned; }

 protected:
  // Owns the text just stored by the caller (after GetBuffer).
  void Adopt(Unit* buffer, s32 n) {
    this->m_data = buffer;
    this->m_length = n;
  }

 private:
  // A pool cell for n units and the terminating zero unit, which is written.
  static Unit* Allocate(u32 n) {
    Unit* buffer = reinterpret_cast<Unit*>(VTPooledTextAlloc(sizeof(Unit) * n, sizeof(Unit)));
    buffer[n] = 0;
    return buffer;
  }
  const Self& self() const { return static_cast<const Self&>(*this); }

  bool m_notOwned = true;
};
