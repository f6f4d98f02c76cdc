#pragma once
// Views over elements that another object owns.
//
// Rv::StaticArrayBase is the common base of every contiguous array of the
// base library (items and count) and carries the operations that do not
// allocate: element access, removal, comparison, reading from a stream, the
// in-place quicksort and the binary searches. Rv::StaticArray is the view
// that is passed around by value.
//
// Orders and comparisons are supplied by the caller:
// - an order `order(a, b)` used by quickSort answers whether a goes strictly
//   before b, either as a bool (a less-than) or as a three-way int (a
//   negative result means before);
// - a comparison `compare(element, key)` used by the searches is three-way:
//   negative when the element orders before the key, 0 when they are equal,
//   positive when the element orders after it.
#include "rv/ObjectLifetimeManager.h"
#include "rv/Types.h"

#include <bit>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace Rv {

namespace detail {

template <class Order, class A, class B>
inline bool isBefore(Order& order, const A& a, const B& b) {
  using Result = std::remove_cvref_t<decltype(order(a, b))>;
  if constexpr (std::is_same_v<Result, bool>) {
    return order(a, b);
  } else {
    return order(a, b) < 0;
  }
}

struct LessThanOrder {
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a < b;
  }
};

}  // namespace detail

template <class T>
class StaticArrayBase {
 public:
  using ElementType = T;

  // Element access; no bound checks.
  T& operator[](s32 i) { return m_items[i]; }
  const T& operator[](s32 i) const { return m_items[i]; }

  s32 count() const { return m_count; }
  bool isEmpty() const { return m_count == 0; }
  T* items() { return m_items; }
  const T* items() const { return m_items; }
  T& last() { return m_items[m_count - 1]; }
  const T& last() const { return m_items[m_count - 1]; }

  T* begin() { return m_items; }
  T* end() { return m_items + m_count; }
  const T* begin() const { return m_items; }
  const T* end() const { return m_items + m_count; }

  // Index of the first element equal to the value, or -1.
  template <class U>
  s32 indexOf(const U& value) const {
    for (s32 i = 0; i < m_count; ++i) {
      if (m_items[i] == value) return i;
    }
    return -1;
  }

  // Destroys element i and shifts the elements behind it down (order kept).
  void removeAt(s32 i) { removeArrayAt(i, 1); }

  // Destroys n elements from i on and shifts the rest down.
  void removeArrayAt(s32 i, s32 n) {
    using L = ObjectLifetimeManager<T>;
    L::destructArray(m_items + i, n);
    L::moveArray_overlap(m_items + i + n, m_items + i, m_count - i - n);
    m_count -= n;
  }

  // Destroys the last element.
  void remove() {
    --m_count;
    ObjectLifetimeManager<T>::destructArray(m_items + m_count, 1);
  }

  // Destroys element i and moves the last element into its slot (order not
  // kept). Returns the new count.
  s32 xremove(s32 i) {
    using L = ObjectLifetimeManager<T>;
    const s32 lastIndex = m_count - 1;
    L::destructArray(m_items + i, 1);
    if (i != lastIndex) L::moveArray(m_items + lastIndex, m_items + i, 1);
    m_count = lastIndex;
    return m_count;
  }

  // Destroys all elements; the storage is kept.
  void removeAll() {
    ObjectLifetimeManager<T>::destructArray(m_items, m_count);
    m_count = 0;
  }

  // For arrays of pointers: deletes every non-null pointee and clears the
  // pointer. The count is unchanged.
  void deleteAll() {
    static_assert(std::is_pointer_v<T>, "deleteAll needs an array of pointers");
    for (s32 i = 0; i < m_count; ++i) {
      delete m_items[i];
      m_items[i] = nullptr;
    }
  }

  // Equal counts and element-wise equality.
  template <class U>
    requires requires(const T& a, const U& b) { a == b; }
  bool operator==(const StaticArrayBase<U>& other) const {
    if (m_count != other.count()) return false;
    for (s32 i = 0; i < m_count; ++i) {
      if (!(m_items[i] == other[i])) return false;
    }
    return true;
  }

  // Reads count elements in their little-endian file form. Numbers are read
  // with the stream's exact read `fread_(void*, s32)` (a short read goes to
  // the stream's error handler); other element types read themselves with
  // their own `read_le(stream)`.
  template <class Stream>
  void read_le(Stream& stream) {
    using E = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<E, bool>) {
      for (s32 i = 0; i < m_count; ++i) {
        u8 byte = 0;
        stream.fread_(&byte, 1);
        m_items[i] = byte != 0;
      }
    } else if constexpr (std::is_arithmetic_v<E>) {
      // Whole runs go straight into the elements; each call stays well
      // below the s32 byte limit of the stream.
      constexpr s32 kRun = static_cast<s32>((1 << 28) / sizeof(E));
      for (s32 done = 0; done < m_count;) {
        const s32 n = m_count - done < kRun ? m_count - done : kRun;
        stream.fread_(static_cast<void*>(m_items + done), static_cast<s32>(static_cast<std::size_t>(n) * sizeof(E)));
        done += n;
      }
      if constexpr (std::endian::native == std::endian::big && sizeof(E) > 1) {
        for (s32 i = 0; i < m_count; ++i) {
          unsigned char* bytes = reinterpret_cast<unsigned char*>(m_items + i);
          for (std::size_t a = 0, b = sizeof(E) - 1; a < b; ++a, --b) std::swap(bytes[a], bytes[b]);
        }
      }
    } else {
      for (s32 i = 0; i < m_count; ++i) m_items[i].read_le(stream);
    }
  }

  // Sorts the inclusive range first..last in place by the caller's order
  // (not stable). Ranges of more than 7 elements are partitioned around a
  // median-of-three pivot; ranges of 2 to 7 are finished by selection.
  template <class Order>
  void quickSort(s32 first, s32 last, Order order) {
    while (last - first + 1 > 7) {
      const s32 q1 = static_cast<s32>((static_cast<s64>(last) + 3 * static_cast<s64>(first) + 1) / 4);
      const s32 q3 = static_cast<s32>((3 * static_cast<s64>(last) + first + 3) / 4);
      const s32 mid = static_cast<s32>((static_cast<s64>(last) + first + 1) / 2);

      medianTo(first, q1, q3, order);
      medianTo(last, q1, q3, order);

      // mid <= first <= last; the element at first is the pivot.
      if (before(order, last, mid)) swapItems(mid, last);
      if (before(order, last, first)) swapItems(first, last);
      if (before(order, first, mid)) swapItems(mid, first);

      // The element from mid is not greater than the pivot and stops the
      // downward scan; the one at last is not less and stops the upward scan.
      swapItems(mid, first + 1);

      const T& pivot = m_items[first];
      s32 up = first + 1;
      s32 down = last;
      for (;;) {
        do {
          ++up;
        } while (detail::isBefore(order, m_items[up], pivot));
        do {
          --down;
        } while (detail::isBefore(order, pivot, m_items[down]));
        if (up >= down) break;
        swapItems(up, down);
      }
      swapItems(first, down);

      // The two parts are independent; sorting the smaller one recursively
      // and looping on the larger one keeps the stack shallow.
      if (down - first < last - down) {
        quickSort(first, down - 1, order);
        first = down + 1;
      } else {
        quickSort(down + 1, last, order);
        last = down - 1;
      }
    }

    // Selection: for each position the smallest remaining element (the first
    // one met among equals) is swapped into it.
    for (s32 p = first; p < last; ++p) {
      s32 q = p;
      for (s32 r = p + 1; r <= last; ++r) {
        if (before(order, r, q)) q = r;
      }
      if (q != p) swapItems(p, q);
    }
  }

  // The same with the elements' own less-than.
  void quickSort(s32 first, s32 last) { quickSort(first, last, detail::LessThanOrder()); }

  // Bisection over the inclusive range lo..hi: the index of the first equal
  // element met, or -1.
  template <class K, class Compare>
  s32 lazyBinarySearch(const K& key, s32 lo, s32 hi, Compare compare) const {
    while (lo <= hi) {
      const s32 mid = midpoint(lo, hi);
      const auto c = compare(m_items[mid], key);
      if (c == 0) return mid;
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }

  // The same with the elements' own equality and less-than (used over arrays
  // of strings).
  template <class K>
  s32 lazyBinarySearch_nf(const K& key, s32 lo, s32 hi) const {
    while (lo <= hi) {
      const s32 mid = midpoint(lo, hi);
      if (m_items[mid] == key) return mid;
      if (m_items[mid] < key) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }

  // The lowest index over the whole array whose element equals the key, or
  // -1 when there is none.
  template <class K, class Compare>
  s32 binarySearchFirst(const K& key, Compare compare) const {
    s32 lo = 0;
    s32 hi = m_count - 1;
    while (lo <= hi) {
      if (lo == hi) return compare(m_items[lo], key) == 0 ? lo : -1;
      const s32 mid = midpoint(lo, hi);
      const auto c = compare(m_items[mid], key);
      if (c < 0) {
        lo = mid + 1;
      } else if (c == 0) {
        hi = mid;
      } else {
        hi = mid - 1;
      }
    }
    return -1;
  }

  // Bisection over lo..hi: the index of an equal element when the bisection
  // meets one, otherwise the position of the first element greater than the
  // key (hi + 1 when there is none): the insertion point.
  template <class K, class Compare>
  s32 binarySearch_nearestGreaterOrEqual(const K& key, s32 lo, s32 hi, Compare compare) const {
    while (lo <= hi) {
      const s32 mid = midpoint(lo, hi);
      const auto c = compare(m_items[mid], key);
      if (c == 0) return mid;
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return lo;
  }

 protected:
  StaticArrayBase() = default;
  StaticArrayBase(T* items, s32 count) : m_items(items), m_count(count) {}
  StaticArrayBase(const StaticArrayBase&) = default;
  StaticArrayBase& operator=(const StaticArrayBase&) = default;
  ~StaticArrayBase() = default;

  T* m_items = nullptr;
  s32 m_count = 0;

 private:
  // (lo + hi) / 2 for non-negative bounds, without overflow.
  static s32 midpoint(s32 lo, s32 hi) { return static_cast<s32>((static_cast<s64>(lo) + hi) / 2); }

  template <class Order>
  bool before(Order& order, s32 a, s32 b) const {
    return detail::isBefore(order, m_items[a], m_items[b]);
  }

  void swapItems(s32 a, s32 b) {
    if (a == b) return;
    using std::swap;
    swap(m_items[a], m_items[b]);
  }

  // Puts the median of the elements at a, b and c at a, swapping with b or c
  // only when the element at a is strictly below or strictly above both.
  template <class Order>
  void medianTo(s32 a, s32 b, s32 c, Order& order) {
    const bool bBeforeA = before(order, b, a);
    const bool cBeforeA = before(order, c, a);
    if (bBeforeA && cBeforeA) {
      swapItems(a, before(order, b, c) ? c : b);  // the larger of b and c
    } else if (!bBeforeA && !cBeforeA && before(order, a, b) && before(order, a, c)) {
      swapItems(a, before(order, c, b) ? c : b);  // the smaller of b and c
    }
  }
};

// A non-owning view (items, count) over the elements of any array.
template <class T>
class StaticArray : public StaticArrayBase<T> {
  using Base = StaticArrayBase<T>;

 public:
  StaticArray() = default;
  StaticArray(T* items, s32 count) : Base(items, count) {}
  template <std::size_t N>
  StaticArray(T (&items)[N]) : Base(items, static_cast<s32>(N)) {}

  // A view of another array's elements (a view of const elements from a
  // const array).
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  StaticArray(StaticArrayBase<U>& other) : Base(other.items(), other.count()) {}
  template <class U, std::enable_if_t<std::is_convertible_v<const U*, T*>, int> = 0>
  StaticArray(const StaticArrayBase<U>& other) : Base(other.items(), other.count()) {}

  StaticArray(const StaticArray&) = default;
  StaticArray& operator=(const StaticArray&) = default;

  // Repoints the view.
  void set(T* items, s32 count) {
    this->m_items = items;
    this->m_count = count;
  }
};

}  // namespace Rv
