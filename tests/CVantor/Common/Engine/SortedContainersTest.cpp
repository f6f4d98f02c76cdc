/*
 * Pins down the order rules of the engine's sorted containers. VTDefaultCompare sets the order,
 * VTMap and VTMultiMap put off sorting until a lookup or an explicit sort needs it, and
 * VTSortedArray places each entry on insertion. Positions and iterators are therefore tested
 * across later additions, since a sort can move what they point at.
 */
#include "Engine/VTDefaultCompare.h"
#include "Engine/VTMap.h"
#include "Engine/VTMultiMap.h"
#include "Engine/VTSortedArray.h"
#include "Engine/VTStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

template <class Map>
std::vector<int> valuesOf(Map& map, const typename Map::KeyType& key) {
  std::vector<int> values;
  VTMultiMapIterator<Map> it(map, key);
  int value = 0;
  while (it.GetNext(value)) values.push_back(value);
  return values;
}

}  // namespace

TEST(VTDefaultCompare, StringsAndNumbers) {
  using C = VTDefaultCompare<VTStr>;
  EXPECT_LT(C::Compare(VTStr::Ref("TaskBase"), VTStr::Ref("Timer")), 0);
  EXPECT_LT(C::Compare(VTStr::Ref("Timer"), VTStr::Ref("TimerBase")), 0);  // a proper prefix first
  EXPECT_LT(C::Compare(VTStr::Ref("Z"), VTStr::Ref("a")), 0);
  EXPECT_LT(C::Compare(VTStr::Ref("\xE9"), VTStr::Ref("a")), 0);  // bytes are signed
  EXPECT_EQ(C::Compare(VTStr::Ref("same"), VTStr::Ref("same")), 0);
  EXPECT_LT(C::Compare(VTStr(), VTStr::Ref("a")), 0);
  EXPECT_LT(VTDefaultCompare<s32>::Compare(-3, 2), 0);
  // Subtracting and reading the result as signed would give -3 here, the wrong order.
  EXPECT_GT(VTDefaultCompare<u32>::Compare(0xFFFFFFFFu, 2), 0);
  int a[2];
  EXPECT_LT(VTDefaultCompare<int*>::Compare(&a[0], &a[1]), 0);
}

TEST(VTMap, SortsLazilyAndFinds) {
  VTMap<VTStr, int> map;
  EXPECT_EQ(map.Find(VTStr::Ref("x")), -1);
  const char* names[] = {"Timer", "Flag", "TaskBase", "Ball", "TimerBase", "Flag"};
  for (int i = 0; i < 6; ++i) map.Add(VTStr::Ref(names[i]), i);
  EXPECT_TRUE(map.IsDirty());
  // Added in order until something needs the sort.
  EXPECT_EQ(text(map.GetKey(0)), "Timer");

  // Find sorts first, so the position it returns refers to the sorted order and holds only until a
  // later add is sorted in: Apron below takes position 0 and pushes Timer from 4 to 5.
  const s32 timer = map.Find(VTStr::Ref("Timer"));
  EXPECT_FALSE(map.IsDirty());
  std::vector<std::string> keys;
  for (s32 i = 0; i < map.GetCount(); ++i) keys.push_back(text(map.GetKey(i)));
  EXPECT_EQ(keys, (std::vector<std::string>{"Ball", "Flag", "Flag", "TaskBase", "Timer", "TimerBase"}));
  EXPECT_EQ(timer, 4);
  EXPECT_EQ(map.GetValue(timer), 0);
  const s32 flag = map.Find(VTStr::Ref("Flag"));
  // Either entry with an equal key may be found, so callers cannot count on getting the first one
  // added.
  EXPECT_TRUE(flag == 1 || flag == 2);
  EXPECT_EQ(map.Find(VTStr::Ref("Time")), -1);
  EXPECT_EQ(map.FindValue(VTStr::Ref("Ball"), -1), 3);
  EXPECT_EQ(map.FindValue(VTStr::Ref("None"), -1), -1);

  map.Add(VTStr::Ref("Apron"), 9);
  EXPECT_EQ(map.Find(VTStr::Ref("Apron")), 0);
}

TEST(VTMap, AddsBetweenLookupsStaySorted) {
  // Lookups between adds: a few new entries are inserted into the sorted
  // part, many are sorted with the rest; either way every key is found.
  VTMap<s32, s32> map;
  u32 x = 12345;
  std::vector<s32> keys;
  for (s32 round = 0; round < 40; ++round) {
    const s32 adds = round % 5 == 0 ? 40 : 1 + round % 3;
    for (s32 k = 0; k < adds; ++k) {
      x = x * 1664525u + 1013904223u;
      // The shift leaves 12 bits, so keys run from 0 to 4095 and may repeat. A repeat does no
      // harm, since equal keys hold the same value, key * 2, and -7 is sure to be missing.
      const s32 key = static_cast<s32>(x >> 20);
      map.Add(key, key * 2);
      keys.push_back(key);
    }
    for (const s32 key : keys) ASSERT_EQ(map.FindValue(key, -1), key * 2) << key;
    EXPECT_FALSE(map.IsDirty());
    for (s32 i = 1; i < map.GetCount(); ++i) ASSERT_LE(map.GetKey(i - 1), map.GetKey(i));
  }
  EXPECT_EQ(map.FindValue(-7, -1), -1);
  map.RemoveAll();
  map.Add(5, 1);
  EXPECT_EQ(map.FindValue(5, -1), 1);
}

TEST(VTMultiMap, ValuesOfAKeyInInsertionOrder) {
  VTMultiMap<int, int> map;
  const int keys[] = {5, 3, 5, 1, 5, 3};
  for (int i = 0; i < 6; ++i) map.AddEntry(keys[i], 100 + i);
  EXPECT_EQ(valuesOf(map, 5), (std::vector<int>{100, 102, 104}));
  EXPECT_EQ(valuesOf(map, 3), (std::vector<int>{101, 105}));
  EXPECT_EQ(valuesOf(map, 4), std::vector<int>{});
  EXPECT_EQ(map.GetSingleton(1), 103);
  EXPECT_EQ(map.GetSingleton(7), 0);
  s32 others = -1;
  // others receives the number of further values under the key: 5 has three, so 100 is returned
  // and others is 2.
  EXPECT_EQ(map.GetSingleton(5, true, &others), 100);
  EXPECT_EQ(others, 2);

  // Entries sorted in ahead of the iterator do not repeat values.
  VTMultiMapIterator<VTMultiMap<int, int>> it(map, 5);
  int value = 0;
  ASSERT_TRUE(it.GetNext(value));
  EXPECT_EQ(value, 100);
  map.AddEntry(0, 200);
  map.AddEntry(0, 201);
  map.AddEntry(5, 202);
  // The 5s started at index 3 before this sort and start at index 5 after it. An iterator that
  // kept its bare index, 4, would now stand on a 3, so it has to find its place in the run again.
  map.SortEntries();  // moves every key-5 entry up by two
  std::vector<int> rest;
  while (it.GetNext(value)) rest.push_back(value);
  EXPECT_EQ(rest, (std::vector<int>{102, 104, 202}));

  // Without a new sort the iterator goes on where it stands.
  VTMultiMapIterator<VTMultiMap<int, int>> second(map, 3);
  ASSERT_TRUE(second.GetNext(value));
  map.AddEntry(3, 300);  // appended, not sorted in yet
  ASSERT_TRUE(second.GetNext(value));
  EXPECT_EQ(value, 105);
  map.SortEntries();
  // 300 lands right behind 105, because equal keys keep the order in which they were added.
  ASSERT_TRUE(second.GetNext(value));
  EXPECT_EQ(value, 300);
  EXPECT_FALSE(second.GetNext(value));
}

TEST(VTSortedArray, InsertionRule) {
  struct Entry {
    int priority;
    char name;
  };
  struct ByPriority {
    static s32 Compare(const Entry& a, const Entry& b) { return VTDefaultCompare<int>::Compare(a.priority, b.priority); }
  };
  auto order = [](const VTSortedArray<Entry, ByPriority>& list) {
    std::string names;
    for (s32 i = 0; i < list.GetCount(); ++i) names += list[i].name;
    return names;
  };

  // Equal priorities: A, B, C run C, B, A, and D goes to position 1.
  VTSortedArray<Entry, ByPriority> equal;
  // These positions are where a binary search first meets an equal entry. With one or two entries
  // in place that is 0, with three it is the middle, 1, so equal priorities do not keep their
  // order of insertion.
  EXPECT_EQ(equal.Insert({0, 'A'}), 0);
  EXPECT_EQ(equal.Insert({0, 'B'}), 0);
  EXPECT_EQ(equal.Insert({0, 'C'}), 0);
  EXPECT_EQ(order(equal), "CBA");
  EXPECT_EQ(equal.Insert({0, 'D'}), 1);
  EXPECT_EQ(order(equal), "CDBA");

  // Mixed priorities stay sorted.
  VTSortedArray<Entry, ByPriority> mixed;
  const Entry entries[] = {{5, 'e'}, {1, 'a'}, {9, 'i'}, {3, 'c'}, {7, 'g'}, {10, 'j'}, {0, '0'}, {4, 'd'}};
  for (const Entry& e : entries) mixed.Insert(e);
  EXPECT_EQ(order(mixed), "0acdegij");
  // Only the priority is compared, so any name will do in the search key; 7 stands at position 5.
  EXPECT_EQ(mixed.Find({7, '?'}), 5);
  EXPECT_EQ(mixed.Find({8, '?'}), -1);
  mixed.RemoveAt(0);
  EXPECT_EQ(order(mixed), "acdegij");
}
