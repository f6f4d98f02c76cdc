#pragma once
// VTMap<K, V, Compare>: a map in a growable array of (key, value) entries,
// sorted lazily. Add appends (no duplicate check) and marks the map
// unsorted; Find sorts by key (quick sort) when needed, then bisects and
// returns an entry index or -1. With duplicate keys any one of them may be
// found.
#include "VTDefaultCompare.h"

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

  void Sort() {
    if (!m_dirty) return;
    if (m_entries.count() > 1) {
      m_entries.quickSort(0, m_entries.count() - 1,
                          [](const Entry& a, const Entry& b) { return Compare::Compare(a.key, b.key); });
    }
    m_dirty = false;
  }

  bool IsDirty() const { return m_dirty; }
  s32 GetCount() const { return m_entries.count(); }
  Entry& operator[](s32 i) { return m_entries[i]; }
  const Entry& operator[](s32 i) const { return m_entries[i]; }
  const K& GetKey(s32 i) const { return m_entries[i].key; }
  V& GetValue(s32 i) { return m_entries[i].value; }

  // Empties the map; the storage is kept.
  void RemoveAll() {
    m_entries.removeAll();
    m_dirty = false;
  }
  // Empties the map and releases the storage.
  void Release() {
    m_entries = Rv::DynamicArray<Entry>();
    m_dirty = false;
  }

 private:
  Rv::DynamicArray<Entry> m_entries;
  bool m_dirty = false;
};
