#pragma once
// The growable array of the base library: items, count and capacity, owning
// its storage. Appends grow the capacity by the growth policy (1, then
// doubling); reserve and expand_tight set capacities exactly; nothing shrinks
// the storage except destruction, assignment and an explicit resizeTo.
#include "rv/ContainerFault.h"
#include "rv/ExponentialGrowth.h"
#include "rv/MemoryAllocator.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstddef>
#include <new>
#include <utility>

namespace Rv {

template <class T, class Growth = ExponentialGrowth<512>, class Allocator = DefaultMemoryAllocator>
class DynamicArray : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;
  using L = ObjectLifetimeManager<T>;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");

 public:
  // Empty: null storage, count 0, capacity 0.
  DynamicArray() = default;

  // Copies allocate exactly the source count; a source with null storage
  // gives null storage.
  DynamicArray(const DynamicArray& other) : Base() { copyFrom(other.items(), other.count()); }
  explicit DynamicArray(StaticArray<const T> other) : Base() { copyFrom(other.items(), other.count()); }

  DynamicArray(DynamicArray&& other) noexcept
      : Base(other.m_items, other.m_count), m_capacity(other.m_capacity) {
    other.m_items = nullptr;
    other.m_count = 0;
    other.m_capacity = 0;
  }

  ~DynamicArray() { release(); }

  // Replaces the contents by copies of the source elements in a block of
  // exactly the source count. The source may be (a part of) this array.
  DynamicArray& operator=(const DynamicArray& other) {
    assign(other.items(), other.count());
    return *this;
  }
  DynamicArray& operator=(StaticArray<const T> other) {
    assign(other.items(), other.count());
    return *this;
  }
  DynamicArray& operator=(DynamicArray&& other) noexcept {
    if (this != &other) {
      release();
      this->m_items = other.m_items;
      this->m_count = other.m_count;
      m_capacity = other.m_capacity;
      other.m_items = nullptr;
      other.m_count = 0;
      other.m_capacity = 0;
    }
    return *this;
  }

  s32 capacity() const { return m_capacity; }

  // Appends a default element (zero-filled for plain types).
  T& add() { return append(); }

  // Appends a copy. The value may be an element of this array.
  T& add(const T& value) { return append(value); }
  T& add(T&& value) { return append(std::move(value)); }

  // Appends and returns the new element's index.
  s32 addI(const T& value) {
    add(value);
    return this->m_count - 1;
  }

  // Inserts a copy at i, moving the elements from i on up by one.
  void addAt(s32 i, const T& value) {
    T copy(value);  // the value may be an element that is about to move
    if (this->m_count == m_capacity) grow();
    L::moveArray_overlap(this->m_items + i, this->m_items + i + 1, this->m_count - i);
    L::construct(this->m_items + i, std::move(copy));
    ++this->m_count;
  }

  // Appends a copy of each element of the view (which may be this array).
  void addArray(StaticArray<const T> values) {
    const T* source = values.items();
    const s32 n = values.count();
    if (n <= 0) return;
    const s32 needed = checkedSum(this->m_count, n);
    if (needed > m_capacity) {
      // The capacity that appending one by one would reach, in one step.
      // The new elements are copied before the old block goes away.
      const s32 newCapacity = Growth::growTo(m_capacity, needed);
      T* block = allocateBlock(newCapacity);
      L::constructArray(block + this->m_count, source, n);
      L::moveArray(this->m_items, block, this->m_count);
      replaceBlock(block, newCapacity);
    } else {
      L::constructArray(this->m_items + this->m_count, source, n);
    }
    this->m_count = needed;
  }

  // Returns the existing element equal to the value (linear search), or
  // appends a copy and returns that.
  T& asSet_add_nf(const T& value) {
    const s32 i = this->indexOf(value);
    if (i >= 0) return this->m_items[i];
    return add(value);
  }

  // Makes the capacity exactly n when it is below n.
  void reserve(s32 n) {
    if (m_capacity < n) resizeTo(n);
  }

  // Reallocates to exactly n elements and moves the existing elements over
  // (elements beyond n are destroyed).
  void resizeTo(s32 n) {
    const s32 kept = n < this->m_count ? n : this->m_count;
    L::destructArray(this->m_items + kept, this->m_count - kept);
    T* block = allocateBlock(n);
    L::moveArray(this->m_items, block, kept);
    replaceBlock(block, n);
    this->m_count = kept;
  }

  // One growth step: capacity 1 from empty storage, doubled otherwise.
  void grow() { resizeTo(Growth::grow(m_capacity)); }

  // Appends default elements up to n, or destroys the elements from n on.
  void resize(s32 n) {
    if (n < this->m_count) {
      L::destructArray(this->m_items + n, this->m_count - n);
      this->m_count = n;
    } else {
      expand(n);
    }
  }

  // Appends default elements until the count is n, growing by the normal rule.
  void expand(s32 n) {
    if (n <= this->m_count) return;
    if (n > m_capacity) resizeTo(Growth::growTo(m_capacity, n));
    L::constructDefaultArray(this->m_items + this->m_count, n - this->m_count);
    this->m_count = n;
  }

  // Makes the capacity exactly n when it is smaller, then appends default
  // elements up to n.
  void expand_tight(s32 n) {
    reserve(n);
    expand(n);
  }

 private:
  static T* allocateBlock(s32 n) {
    return static_cast<T*>(Allocator::allocate(sizeof(T) * static_cast<std::size_t>(n)));
  }

  static s32 checkedSum(s32 a, s32 b) {
    detail::containerCheck(b <= 0x7FFFFFFF - a);
    return a + b;
  }

  void replaceBlock(T* block, s32 capacity) {
    if (this->m_items) Allocator::free(this->m_items);
    this->m_items = block;
    m_capacity = capacity;
  }

  // Constructs the new element before the old block is given up, so that
  // an argument referring into this array stays valid.
  template <class... Args>
  T& append(Args&&... args) {
    const s32 n = this->m_count;
    T* slot;
    if (n == m_capacity) {
      const s32 newCapacity = Growth::grow(m_capacity);
      T* block = allocateBlock(newCapacity);
      slot = block + n;
      ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
      L::moveArray(this->m_items, block, n);
      replaceBlock(block, newCapacity);
    } else {
      slot = this->m_items + n;
      ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    }
    this->m_count = n + 1;
    return *slot;
  }

  void copyFrom(const T* source, s32 n) {
    if (!source) return;
    T* block = allocateBlock(n);
    L::constructArray(block, source, n);
    this->m_items = block;
    this->m_count = n;
    m_capacity = n;
  }

  void assign(const T* source, s32 n) {
    // Copy first, then let go of the old elements, so that a source inside
    // this array stays valid while it is read.
    T* block = nullptr;
    if (source) {
      block = allocateBlock(n);
      L::constructArray(block, source, n);
    }
    release();
    this->m_items = block;
    this->m_count = source ? n : 0;
    m_capacity = source ? n : 0;
  }

  void release() {
    L::destructArray(this->m_items, this->m_count);
    if (this->m_items) Allocator::free(this->m_items);
    this->m_items = nullptr;
    this->m_count = 0;
    m_capacity = 0;
  }

  s32 m_capacity = 0;
};

}  // namespace Rv
