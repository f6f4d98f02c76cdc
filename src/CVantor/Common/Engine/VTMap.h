#pragma once
// VTMap<K, V, Compare>: a map in a growable array of (key, value) entries,
// sorted lazily. Add appends (no duplicate check) and marks the map
// unsorted; Find sorts by key when needed, then bisects and returns an
// entry index or -1. With duplicate keys any one of them may be found.
//
// Sorting: when at most kInsertionLimit entries were added since the last
// sort, each is inserted into the sorted part (behind equal keys), so that
// adds and lookups may alternate without sorting everything each time (a
// text skeleton that sets an object's properties right after creating it);
// otherwise the whole array is quick-sorted.
#include "Engine/VTDefaultCompare.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

template <class K, class V>
struct VTMapEntry {
  K key;
  V value;
};

template <class K, class V, class Compare = VTDefaultCompare<K>>
class VTMap {
 public:
  using Entry = VTMapEntry<K, V>;

  void Reserve(s32 n) { m_entries.reserve(n); }

  void Add(const K& key, const V& value) {
    m_entries.add(Entry{key, value});
    m_dirty = true;
  }

  s32 Find(const K& key) {
    Sort();
    return m_entries.lazyBinarySearch(key, 0, m_entries.count() - 1,
                                      [](const Entry& e, const K& k) { return Compare::Compare(e.key, k); });
  }

  // The value of an entry with the key, or the given fallback.
  V FindValue(const K& key, const V& fallback = V()) {
    const s32 i = Find(key);
    return i >= 0 ? m_entries[i].value : fallback;
  }

  static constexpr s32 kInsertionLimit = 16;

  void Sort() {
    if (!m_dirty) return;
    const s32 n = m_entries.count();
    if (m_sortedCount > 0 && n - m_sortedCount <= kInsertionLimit) {
      for (s32 k = m_sortedCount; k < n; ++k) InsertSorted(k);
    } else if (n > 1) {
      m_entries.quickSort(0, n - 1, [](const Entry& a, const Entry& b) { return Compare::Compare(a.key, b.key); });
    }
    m_sortedCount = n;
    m_dirty = false;
  }

  bool IsDirty() const { return m_dirty; }
  s32 GetCount() const { return m_entries.count(); }
  Entry& operator[](s32 i) { return m_entries[i]; }
  const Entry& operator[](s32 i) const { return m_entries[i]; }
  const K& GetKey(s32 i) const { return m_entries[i].key; }
  V& GetValue(s32 i) { return m_entries[i].value; }

  // Removes the entry at index i (the others keep their order).
  void RemoveAt(s32 i) {
    m_entries.removeAt(i);
    if (i < m_sortedCount) --m_sortedCount;
  }

  // Empties the map; the storage is kept.
  void RemoveAll() {
    m_entries.removeAll();
    m_sortedCount = 0;
    m_dirty = false;
  }
  // Empties the map and releases the storage.
  void Release() {
    m_entries = Rv::DynamicArray<Entry>();
    m_sortedCount = 0;
    m_dirty = false;
  }

 private:
  // Entry k into the sorted entries before it, behind those of equal key.
  void InsertSorted(s32 k) {
    Entry entry = static_cast<Entry&&>(m_entries[k]);
    s32 lo = 0;
    s32 hi = k;
    while (lo < hi) {
      const s32 mid = lo + (hi - lo) / 2;
      if (Compare::Compare(m_entries[mid].key, entry.key) <= 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (s32 j = k; j > lo; --j) m_entries[j] = static_cast<Entry&&>(m_entries[j - 1]);
    m_entries[lo] = static_cast<Entry&&>(entry);
  }

  Rv::DynamicArray<Entry> m_entries;
  // Entries [0, m_sortedCount) are in order.
  s32 m_sortedCount = 0;
  bool m_dirty = false;
};
