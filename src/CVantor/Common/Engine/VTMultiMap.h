#pragma once
// VTMultiMap<K, V, SortCompare, SearchCompare>: a map with repeated keys.
// Entries are (insertion number, key, value), the insertion number being
// the entry count when the entry was added; they are sorted lazily by key,
// ties by insertion number, so that the values of one key come out in
// insertion order.
//
// VTMultiMapIterator walks the values of one key:
//
//   VTMultiMapIterator<Map> it(map, key);
//   V value;
//   while (it.GetNext(value)) ...
//
// Construction sorts the map and finds the key's first entry. Entries added
// while iterating neither repeat nor hide values: when the map has been
// sorted again since the last step (entries sorted in ahead move the key's
// entries up), the iterator finds its place again by key and insertion
// number. The search order must agree with the sort order (entries equal
// by the search order stand together, in insertion order).
#include "Engine/VTDefaultCompare.h"
#include "Engine/VTStr.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

template <class K, class V>
struct VTMultiMapEntry {
  s32 insertion;
  K key;
  V value;
};

template <class K, class V, class SortCompare = VTDefaultCompare<K>, class SearchCompare = SortCompare>
class VTMultiMap {
 public:
  using Entry = VTMultiMapEntry<K, V>;
  using KeyType = K;
  using ValueType = V;
  using Search = SearchCompare;

  VTMultiMap() = default;
  virtual ~VTMultiMap() = default;

  // Texts of keys and values, for diagnostics.
  virtual VTStr KeyToString(const K&) { return VTStr(); }
  virtual VTStr ValueToString(const V&) { return VTStr(); }

  void Reserve(s32 n) { m_entries.reserve(n); }

  void AddEntry(const K& key, const V& value) {
    m_entries.add(Entry{m_entries.count(), key, value});
    m_dirty = true;
  }

  void SortEntries() {
    if (!m_dirty) return;
    ++m_sortCount;
    if (m_entries.count() > 1) {
      m_entries.quickSort(0, m_entries.count() - 1, [](const Entry& a, const Entry& b) {
        const s32 c = SortCompare::Compare(a.key, b.key);
        if (c != 0) return c;
        return a.insertion < b.insertion ? -1 : (a.insertion > b.insertion ? 1 : 0);
      });
    }
    m_dirty = false;
  }

  // The index of the first entry with the key after sorting, or -1.
  s32 FindFirst(const K& key) {
    SortEntries();
    return m_entries.binarySearchFirst(key, [](const Entry& e, const K& k) { return SearchCompare::Compare(e.key, k); });
  }

  // The first value of the key, or V() when there is none. With
  // listOthers, the other values of the key are counted in othersFound
  // (a diagnostic of callers that expect one value).
  V GetSingleton(const K& key, bool listOthers = false, s32* othersFound = nullptr) {
    const s32 i = FindFirst(key);
    if (i < 0) return V();
    if (listOthers && othersFound) {
      s32 others = 0;
      for (s32 j = i + 1; j < m_entries.count() && SearchCompare::Compare(m_entries[j].key, key) == 0; ++j) ++others;
      *othersFound = others;
    }
    return m_entries[i].value;
  }

  s32 GetCount() const { return m_entries.count(); }
  const Entry& operator[](s32 i) const { return m_entries[i]; }
  bool IsDirty() const { return m_dirty; }
  // Counts the sorts that changed the order.
  s32 GetSortCount() const { return m_sortCount; }
  void RemoveAll() {
    m_entries.removeAll();
    m_dirty = false;
    ++m_sortCount;
  }

 private:
  Rv::DynamicArray<Entry> m_entries;
  bool m_dirty = false;
  s32 m_sortCount = 0;
};

template <class Map>
class VTMultiMapIterator {
 public:
  using K = typename Map::KeyType;
  using V = typename Map::ValueType;

  VTMultiMapIterator(Map& map, const K& key) : m_map(&map), m_key(key) {
    m_position = map.FindFirst(key);
    m_sortCount = map.GetSortCount();
    if (m_position < 0) {
      m_position = map.GetCount();
      m_next = 0;
    } else {
      m_next = map[m_position].insertion;
    }
  }

  // The next value of the key, in insertion order; false at the first entry
  // with another key or at the end.
  bool GetNext(V& value) {
    Map& map = *m_map;
    if (map.GetSortCount() != m_sortCount) {
      // Sorted again: the key's first entry, then past what was read.
      m_position = map.FindFirst(m_key);
      m_sortCount = map.GetSortCount();
      if (m_position < 0) m_position = map.GetCount();
      while (m_position < map.GetCount() && Map::Search::Compare(map[m_position].key, m_key) == 0 &&
             map[m_position].insertion < m_next) {
        ++m_position;
      }
    }
    const s32 count = map.GetCount();
    if (m_position >= count || Map::Search::Compare(map[m_position].key, m_key) != 0) return false;
    value = map[m_position].value;
    m_next = map[m_position].insertion + 1;
    ++m_position;
    return true;
  }

 private:
  Map* m_map;
  K m_key;
  s32 m_position;
  // The insertion number behind the last value read.
  s32 m_next;
  s32 m_sortCount;
};
