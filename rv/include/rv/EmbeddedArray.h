#pragma once
// Arrays with inline storage, which keep short-lived text and small sets off
// the heap.
//
// Rv::EmbeddedArray: N elements, all constructed with the array and destroyed
// with it (the removing operations of the base are therefore not offered).
// Rv::EmbeddedFenceArray: N inline slots and a count; elements exist only in
// the slots below the count. Appends do not check the capacity (callers stay
// within N; debug builds stop on overflow).
#include "rv/ContainerFault.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

#include <cstddef>
#include <utility>

namespace Rv {

template <class T, std::size_t N>
class EmbeddedArray : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;
  static_assert(N > 0 && N <= 0x7FFFFFFF, "capacity out of range");

 public:
  static constexpr s32 kCapacity = static_cast<s32>(N);

  EmbeddedArray() : Base(m_storage.elements, kCapacity) {}
  EmbeddedArray(const EmbeddedArray& other) : Base(m_storage.elements, kCapacity), m_storage(other.m_storage) {}
  EmbeddedArray& operator=(const EmbeddedArray& other) {
    m_storage = other.m_storage;
    return *this;
  }

  static constexpr s32 capacity() { return kCapacity; }

  void removeAt(s32) = delete;
  void removeArrayAt(s32, s32) = delete;
  void remove() = delete;
  s32 xremove(s32) = delete;
  void removeAll() = delete;

 private:
  struct Storage {
    T elements[N];
  };
  Storage m_storage{};
};

template <class T, std::size_t N>
class EmbeddedFenceArray : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;
  using L = ObjectLifetimeManager<T>;
  static_assert(N > 0 && N <= 0x7FFFFFFF, "capacity out of range");

 public:
  static constexpr s32 kCapacity = static_cast<s32>(N);

  EmbeddedFenceArray() : Base(m_slots, 0) {}
  EmbeddedFenceArray(const EmbeddedFenceArray& other) : Base(m_slots, 0) { addArray(other.items(), other.count()); }
  EmbeddedFenceArray& operator=(const EmbeddedFenceArray& other) {
    if (this != &other) {
      this->removeAll();
      addArray(other.items(), other.count());
    }
    return *this;
  }
  ~EmbeddedFenceArray() { L::destructArray(m_slots, this->m_count); }

  static constexpr s32 capacity() { return kCapacity; }
  bool isFull() const { return this->m_count == kCapacity; }

  // Constructs a copy at slot count.
  T& add(const T& value) {
    detail::containerDebugCheck(this->m_count < kCapacity);
    T* slot = m_slots + this->m_count;
    L::construct(slot, value);
    ++this->m_count;
    return *slot;
  }
  T& add() {
    detail::containerDebugCheck(this->m_count < kCapacity);
    T* slot = m_slots + this->m_count;
    L::constructDefault(slot);
    ++this->m_count;
    return *slot;
  }

  // Copies n elements behind the existing ones.
  void addArray(const T* values, s32 n) {
    detail::containerDebugCheck(n >= 0 && n <= kCapacity - this->m_count);
    L::constructArray(m_slots + this->m_count, values, n);
    this->m_count += n;
  }

 private:
  // Slots are raw until an element is constructed in them.
  union {
    T m_slots[N];
  };
};

}  // namespace Rv
