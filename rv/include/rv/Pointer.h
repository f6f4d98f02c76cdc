#pragma once
// Byte cursors over a block that another object owns: Rv::Pointer writes and
// reads, Rv::ConstPointer only reads. Reading or writing a value moves the
// cursor past it. Values are copied byte for byte (no alignment needed), in
// the machine's own order: the blocks live in memory only.
//
// A cursor knows the end of its block; passing it is a programming error
// and stops the program.
#include "rv/ContainerFault.h"
#include "rv/Types.h"

#include <cstring>
#include <type_traits>

namespace Rv {

class Pointer {
 public:
  Pointer() = default;
  Pointer(void* begin, s32 size) : m_p(static_cast<u8*>(begin)), m_end(static_cast<u8*>(begin) + size) {}

  template <class T>
  void write(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    need(sizeof(T));
    std::memcpy(m_p, &value, sizeof(T));
    m_p += sizeof(T);
  }
  template <class T>
  T read() {
    T value = peek<T>();
    m_p += sizeof(T);
    return value;
  }
  // The value at the cursor, without moving.
  template <class T>
  T peek() const {
    static_assert(std::is_trivially_copyable_v<T>);
    need(sizeof(T));
    T value;
    std::memcpy(&value, m_p, sizeof(T));
    return value;
  }
  void skip(s32 n) {
    need(static_cast<std::size_t>(n < 0 ? 0 : n));
    m_p += n;
  }

  u8* get() const { return m_p; }
  s32 remaining() const { return static_cast<s32>(m_end - m_p); }

 private:
  void need(std::size_t n) const { detail::containerCheck(n <= static_cast<std::size_t>(m_end - m_p)); }

  u8* m_p = nullptr;
  u8* m_end = nullptr;
};

class ConstPointer {
 public:
  ConstPointer() = default;
  ConstPointer(const void* begin, s32 size)
      : m_p(static_cast<const u8*>(begin)), m_end(static_cast<const u8*>(begin) + size) {}

  template <class T>
  T read() {
    T value = peek<T>();
    m_p += sizeof(T);
    return value;
  }
  template <class T>
  T peek() const {
    static_assert(std::is_trivially_copyable_v<T>);
    need(sizeof(T));
    T value;
    std::memcpy(&value, m_p, sizeof(T));
    return value;
  }
  void skip(s32 n) {
    need(static_cast<std::size_t>(n < 0 ? 0 : n));
    m_p += n;
  }

  const u8* get() const { return m_p; }
  s32 remaining() const { return static_cast<s32>(m_end - m_p); }

 private:
  void need(std::size_t n) const { detail::containerCheck(n <= static_cast<std::size_t>(m_end - m_p)); }

  const u8* m_p = nullptr;
  const u8* m_end = nullptr;
};

}  // namespace Rv
