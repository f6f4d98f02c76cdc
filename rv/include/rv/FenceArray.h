/*
 * Hands out the slots of one raw block in order, constructing an element only when it is added. A
 * new array has capacity 0, so allocate() comes before the first add. Appending never moves
 * elements, so references returned by add() survive later appends.
 */
#pragma once
// Storage allocated once for a fixed capacity (items, count, capacity); it
// never grows. Callers stay within the capacity (checked in debug builds).
#include "rv/ContainerFault.h"
#include "rv/MemoryAllocator.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstddef>
#include <new>
#include <utility>

namespace Rv {

template <class T, class Allocator = DefaultMemoryAllocator>
class FenceArray : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;
  using L = ObjectLifetimeManager<T>;
  // The allocator is passed only a byte count, so a stricter alignment could not be requested.
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");

 public:
  FenceArray() = default;
  FenceArray(const FenceArray&) = delete;
  FenceArray& operator=(const FenceArray&) = delete;
  FenceArray(FenceArray&& other) noexcept : Base(other.m_items, other.m_count), m_capacity(other.m_capacity) {
    // Emptying the source leaves the block with one owner; the source's destructor then has
    // nothing to release.
    other.m_items = nullptr;
    other.m_count = 0;
    other.m_capacity = 0;
  }
  FenceArray& operator=(FenceArray&& other) noexcept {
    if (this != &other) {
      free();
      this->m_items = other.m_items;
      this->m_count = other.m_count;
      m_capacity = other.m_capacity;
      other.m_items = nullptr;
      other.m_count = 0;
      other.m_capacity = 0;
    }
    return *this;
  }
  ~FenceArray() { free(); }

  // Frees any previous block and allocates n slots; count 0.
  void allocate(s32 n) {
    free();
    this->m_items = static_cast<T*>(Allocator::allocate(sizeof(T) * static_cast<std::size_t>(n)));
    m_capacity = n;
  }

  s32 capacity() const { return m_capacity; }
  // Also true before allocate() and after free(), when both numbers are 0.
  bool isFull() const { return this->m_count == m_capacity; }

  T& add() {
    detail::containerDebugCheck(this->m_count < m_capacity);
    T* slot = this->m_items + this->m_count;
    L::constructDefault(slot);
    // Counted only once constructed, so free() destroys no slot without an element.
    ++this->m_count;
    return *slot;
  }
  T& add(const T& value) {
    detail::containerDebugCheck(this->m_count < m_capacity);
    T* slot = this->m_items + this->m_count;
    L::construct(slot, value);
    ++this->m_count;
    return *slot;
  }
  void addArray(const T* values, s32 n) {
    // Compares with the room left: at capacity 8 and count 6, n = 3 fails against 2.
    detail::containerDebugCheck(n <= m_capacity - this->m_count);
    L::constructArray(this->m_items + this->m_count, values, n);
    this->m_count += n;
  }

  // Destroys the elements and frees the slots.
  void free() {
    // Elements are destroyed while their memory still exists; the resets below make a repeated
    // call harmless.
    L::destructArray(this->m_items, this->m_count);
    if (this->m_items) Allocator::free(this->m_items);
    this->m_items = nullptr;
    this->m_count = 0;
    m_capacity = 0;
  }

 private:
  s32 m_capacity = 0;
};

}  // namespace Rv
