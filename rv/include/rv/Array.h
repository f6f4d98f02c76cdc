#pragma once
// An owned heap array whose length is set as a whole (data and count, no
// spare capacity).
#include "rv/MemoryAllocator.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace Rv {

template <class T, class Allocator = DefaultMemoryAllocator>
class Array : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;
  using L = ObjectLifetimeManager<T>;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");

 public:
  Array() = default;
  Array(const Array& other) : Base() { assign(other); }
  Array(Array&& other) noexcept : Base(other.m_items, other.m_count) {
    other.m_items = nullptr;
    other.m_count = 0;
  }
  ~Array() { free(); }

  // Copies the source; a source with null data frees and leaves null data.
  Array& operator=(const Array& other) {
    assign(other);
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      free();
      this->m_items = other.m_items;
      this->m_count = other.m_count;
      other.m_items = nullptr;
      other.m_count = 0;
    }
    return *this;
  }

  T* data() { return this->m_items; }
  const T* data() const { return this->m_items; }

  // Sets the length to n default elements. Class types: when n equals the
  // count every element is destroyed and constructed again in place;
  // otherwise the block is replaced. Plain types: the block is replaced
  // (zero-filled) only when n differs, and the contents are not kept.
  void allocate(s32 n) {
    if (n == this->m_count) {
      if constexpr (L::kPlain == 0) {
        L::destructArray(this->m_items, n);
        L::constructDefaultArray(this->m_items, n);
      }
      return;
    }
    free();
    this->m_items = allocateBlock(n);
    L::constructDefaultArray(this->m_items, n);
    this->m_count = n;
  }

  // Copies n elements into the existing block when its count is n, otherwise
  // into a new block of exactly n. A null source frees and leaves null data.
  void copyFrom(const T* source, s32 n) {
    if (!source) {
      free();
      return;
    }
    if (n == this->m_count && this->m_items) {
      if (source == this->m_items) return;
      if constexpr (L::kPlain == 1) {
        std::memmove(static_cast<void*>(this->m_items), static_cast<const void*>(source),
                     sizeof(T) * static_cast<std::size_t>(n));
      } else {
        for (s32 i = 0; i < n; ++i) this->m_items[i] = source[i];
      }
      return;
    }
    T* block = allocateBlock(n);
    L::constructArray(block, source, n);
    free();
    this->m_items = block;
    this->m_count = n;
  }

  // Destroys all elements and frees the block.
  void free() {
    L::destructArray(this->m_items, this->m_count);
    if (this->m_items) Allocator::free(this->m_items);
    this->m_items = nullptr;
    this->m_count = 0;
  }

 private:
  static T* allocateBlock(s32 n) {
    return static_cast<T*>(Allocator::allocate(sizeof(T) * static_cast<std::size_t>(n)));
  }

  void assign(const Array& other) { copyFrom(other.m_items, other.m_count); }
};

}  // namespace Rv
