#pragma once
// In-memory output streams.
//
// Rv::ArrayOutputStream<A> writes into an array of kind A:
// - Rv::CompoundArray: the formatter's growable text buffer (1024 inline
//   bytes, then a dynamic array); nothing is ever cut.
// - Rv::StaticArrayBase<char> or <u16>: a caller's buffer, written from the
//   start up to the view's count; for u16 each write's byte count is halved
//   (an odd trailing byte is dropped) and the position counts units.
// - Rv::EmbeddedFenceArray<char, N>: appends up to N bytes.
// Rv::FixedArrayOutputStream appends to an Rv::FenceArray up to its
// capacity. Rv::ByteArrayOutputStream collects every byte in an array of
// its own (a state kept in memory). The fixed-size streams drop what does not fit and tell so
// through overflowed().
#include "rv/CompoundArray.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedArray.h"
#include "rv/FenceArray.h"
#include "rv/OutputStream.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstddef>
#include <cstring>

namespace Rv {

template <class A>
class ArrayOutputStream;

template <class Head, class Tail>
class ArrayOutputStream<CompoundArray<Head, Tail>> : public OutputStream {
 public:
  explicit ArrayOutputStream(CompoundArray<Head, Tail>& array) : m_array(array) {}

  void writeSafe(const void* data, s32 count) override {
    if (count > 0) m_array.addArray(static_cast<const char*>(data), count);
  }
  s32 position() override { return m_array.position(); }

  CompoundArray<Head, Tail>& array() { return m_array; }

 private:
  CompoundArray<Head, Tail>& m_array;
};

template <>
class ArrayOutputStream<StaticArrayBase<char>> : public OutputStream {
 public:
  explicit ArrayOutputStream(StaticArrayBase<char>& array) : m_items(array.items()), m_capacity(array.count()) {}
  ArrayOutputStream(char* buffer, s32 capacity) : m_items(buffer), m_capacity(capacity) {}

  void writeSafe(const void* data, s32 count) override;
  s32 position() override { return m_position; }
  bool overflowed() const { return m_overflowed; }

 private:
  char* m_items;
  s32 m_capacity;
  s32 m_position = 0;
  bool m_overflowed = false;
};

template <>
class ArrayOutputStream<StaticArrayBase<u16>> : public OutputStream {
 public:
  explicit ArrayOutputStream(StaticArrayBase<u16>& array) : m_items(array.items()), m_capacity(array.count()) {}
  ArrayOutputStream(u16* buffer, s32 capacity) : m_items(buffer), m_capacity(capacity) {}

  void writeSafe(const void* data, s32 count) override;
  // In units.
  s32 position() override { return m_position; }
  bool overflowed() const { return m_overflowed; }

 private:
  u16* m_items;
  s32 m_capacity;
  s32 m_position = 0;
  bool m_overflowed = false;
};

template <std::size_t N>
class ArrayOutputStream<EmbeddedFenceArray<char, N>> : public OutputStream {
 public:
  explicit ArrayOutputStream(EmbeddedFenceArray<char, N>& array) : m_array(array) {}

  void writeSafe(const void* data, s32 count) override {
    if (count <= 0) return;
    const s32 room = m_array.capacity() - m_array.count();
    const s32 n = count < room ? count : room;
    if (n > 0) m_array.addArray(static_cast<const char*>(data), n);
    if (n < count) m_overflowed = true;
  }
  s32 position() override { return m_array.count(); }
  bool overflowed() const { return m_overflowed; }

 private:
  EmbeddedFenceArray<char, N>& m_array;
  bool m_overflowed = false;
};

class FixedArrayOutputStream : public OutputStream {
 public:
  explicit FixedArrayOutputStream(FenceArray<char>& array) : m_array(array) {}

  void writeSafe(const void* data, s32 count) override;
  s32 position() override { return m_array.count(); }
  bool overflowed() const { return m_overflowed; }

 private:
  FenceArray<char>& m_array;
  bool m_overflowed = false;
};

class ByteArrayOutputStream : public OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override {
    if (count > 0) m_bytes.addArray(StaticArray<const u8>(static_cast<const u8*>(data), count));
  }
  s32 position() override { return m_bytes.count(); }
  const DynamicArray<u8>& bytes() const { return m_bytes; }
  // Empties the stream, keeping its storage.
  void clear() { m_bytes.removeAll(); }

 private:
  DynamicArray<u8> m_bytes;
};

}  // namespace Rv
