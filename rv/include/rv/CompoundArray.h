#pragma once
// An inline head array followed by a dynamic tail that takes what does not
// fit: the growable text buffer of the formatter (1024 inline bytes, then a
// Rv::DynamicArray).
#include "rv/DynamicArray.h"
#include "rv/EmbeddedArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstring>

namespace Rv {

template <class Head = EmbeddedFenceArray<char, 1024>, class Tail = DynamicArray<char>>
class CompoundArray {
 public:
  using ElementType = typename Head::ElementType;

  // Copies as many elements as fit into the head and appends the rest to
  // the tail.
  void addArray(const ElementType* values, s32 n) {
    const s32 room = Head::capacity() - m_head.count();
    const s32 inHead = n < room ? n : room;
    if (inHead > 0) m_head.addArray(values, inHead);
    if (n > inHead) m_tail.addArray(StaticArray<const ElementType>(values + inHead, n - inHead));
  }

  void add(const ElementType& value) {
    if (m_head.count() < Head::capacity()) {
      m_head.add(value);
    } else {
      m_tail.add(value);
    }
  }

  // The number of elements held: head plus tail.
  s32 position() const { return m_head.count() + m_tail.count(); }

  ElementType& operator[](s32 i) { return i < m_head.count() ? m_head[i] : m_tail[i - m_head.count()]; }
  const ElementType& operator[](s32 i) const { return i < m_head.count() ? m_head[i] : m_tail[i - m_head.count()]; }

  // Copies all position() elements, head first, to the destination.
  void copyTo(ElementType* destination) const {
    for (s32 i = 0; i < m_head.count(); ++i) destination[i] = m_head[i];
    for (s32 i = 0; i < m_tail.count(); ++i) destination[m_head.count() + i] = m_tail[i];
  }

  void removeAll() {
    m_head.removeAll();
    m_tail.removeAll();
  }

  const Head& head() const { return m_head; }
  const Tail& tail() const { return m_tail; }

 private:
  Head m_head;
  Tail m_tail;
};

}  // namespace Rv
