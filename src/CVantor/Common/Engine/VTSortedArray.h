#pragma once
// VTSortedArray<T, Compare>: a growable array kept sorted by insertion.
// Insert places the new element by this bisection (lo = 0, hi = n - 1,
// mid = (lo + hi) / 2):
// - an element equal to the new one at mid: insert before mid;
// - a lower one: lo = mid + 1; when lo passes hi, insert at the first
//   position from mid on whose element is not lower (or at the end);
// - a higher one: hi = mid - 1; when hi passes lo, insert at lo.
// Equal elements therefore do not keep insertion order: A, B, C inserted
// with equal keys come out C, B, A, and a fourth, D, goes to position 1.
#include "Engine/VTDefaultCompare.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

template <class T, class Compare = VTDefaultCompare<T>>
class VTSortedArray {
 public:
  // Returns the position the element went to.
  s32 Insert(const T& value) {
    const s32 n = m_items.count();
    s32 at = 0;
    if (n > 0) {
      s32 lo = 0;
      s32 hi = n - 1;
      for (;;) {
        const s32 mid = (lo + hi) / 2;
        const s32 c = Compare::Compare(m_items[mid], value);
        if (c == 0) {
          at = mid;
          break;
        }
        if (c < 0) {
          lo = mid + 1;
          if (lo > hi) {
            at = mid;
            while (at < n && Compare::Compare(m_items[at], value) < 0) ++at;
            break;
          }
        } else {
          hi = mid - 1;
          if (hi < lo) {
            at = lo;
            break;
          }
        }
      }
    }
    m_items.addAt(at, value);
    return at;
  }

  // The position of an element equal to the value (bisection), or -1.
  s32 Find(const T& value) const {
    return m_items.lazyBinarySearch(value, 0, m_items.count() - 1, [](const T& a, const T& b) { return Compare::Compare(a, b); });
  }

  // Sorts again in place, after the elements' keys changed (an insertion
  // sort: equal elements keep their order; no allocation).
  void Sort() {
    for (s32 i = 1; i < m_items.count(); ++i) {
      T moving = m_items[i];
      s32 j = i;
      while (j > 0 && Compare::Compare(m_items[j - 1], moving) > 0) {
        m_items[j] = m_items[j - 1];
        --j;
      }
      m_items[j] = moving;
    }
  }

  void RemoveAt(s32 i) { m_items.removeAt(i); }
  void RemoveAll() { m_items.removeAll(); }
  void Reserve(s32 n) { m_items.reserve(n); }

  s32 GetCount() const { return m_items.count(); }
  const T& operator[](s32 i) const { return m_items[i]; }
  const Rv::DynamicArray<T>& GetItems() const { return m_items; }

 private:
  Rv::DynamicArray<T> m_items;
};
