/*
 * Checks that elements with real constructors and destructors are created and destroyed in balance
 * as arrays grow, shift, copy and sort. Counted tracks how many objects are alive, which each case
 * compares with the array's count and then with zero once the array is gone. The lower-level moves
 * are tested directly on raw slots and on plain integers, and reference-counted pointers show that
 * a shared object survives the same shuffling.
 */
#include "rv/DynamicArray.h"
#include "rv/ObjectLifetimeManager.h"
#include "rv/SharedPointer.h"

#include "support/LifetimeCounter.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

using rvtest::Counted;
using rvtest::CountedScope;
using Array = Rv::DynamicArray<Counted>;

std::vector<int> values(const Array& a) {
  std::vector<int> out;
  for (const Counted& c : a) out.push_back(c.value());
  return out;
}

// Each temporary dies at the end of its append, leaving n live elements. make(4) fills a capacity
// of 4 exactly, so the first element added in a case forces the storage to grow.
Array make(int n) {
  Array a;
  for (int i = 0; i < n; ++i) a.add(Counted(i));
  return a;
}

TEST(ElementLifetime, BalancedThroughEveryArrayOperation) {
  struct Case {
    const char* name;
    void (*op)(Array&);
    std::vector<int> after;
  };
  // For quickSort, (i * 7) % 5 yields 0, 2, 4, 1, 3 repeatedly, so the 16 elements contain many
  // duplicates. Its second argument is the last index, not the count.
  const Case cases[] = {
      {"grow by appends", [](Array& a) { for (int i = 4; i < 9; ++i) a.add(Counted(i)); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"default appends", [](Array& a) { a.add(); a.expand(7); }, {0, 1, 2, 3, 0, 0, 0}},
      {"removeAt", [](Array& a) { a.removeAt(1); }, {0, 2, 3}},
      {"removeArrayAt", [](Array& a) { a.removeArrayAt(0, 3); }, {3}},
      {"xremove", [](Array& a) { a.xremove(0); }, {3, 1, 2}},
      {"remove", [](Array& a) { a.remove(); }, {0, 1, 2}},
      {"removeAll", [](Array& a) { a.removeAll(); }, {}},
      {"resize down", [](Array& a) { a.resize(1); }, {0}},
      {"resizeTo", [](Array& a) { a.resizeTo(2); }, {0, 1}},
      {"addAt while growing", [](Array& a) { a.addAt(1, Counted(9)); }, {0, 9, 1, 2, 3}},
      {"addAt own element", [](Array& a) { a.addAt(0, a[2]); }, {2, 0, 1, 2, 3}},
      {"add own element while growing", [](Array& a) { a.add(a[1]); }, {0, 1, 2, 3, 1}},
      {"addArray of itself", [](Array& a) { a.addArray(a); }, {0, 1, 2, 3, 0, 1, 2, 3}},
      {"assignment", [](Array& a) { Array other = make(2); a = other; }, {0, 1}},
      {"assignment from own part", [](Array& a) { a = Rv::StaticArray<const Counted>(a.items() + 2, 2); }, {2, 3}},
      {"assignment of empty", [](Array& a) { a = Array(); }, {}},
      {"copy", [](Array& a) { Array copy(a); copy.add(Counted(5)); a = copy; }, {0, 1, 2, 3, 5}},
      {"move", [](Array& a) { Array moved(std::move(a)); a = std::move(moved); }, {0, 1, 2, 3}},
      {"quickSort", [](Array& a) { for (int i = 0; i < 12; ++i) a.add(Counted((i * 7) % 5)); a.quickSort(0, a.count() - 1); },
       {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    // Declared outside the inner block so that it outlives the array, whose destructor is part of
    // what is checked.
    CountedScope scope;
    {
      Array a = make(4);
      c.op(a);
      EXPECT_EQ(values(a), c.after) << c.name;
      // Temporaries and local arrays of the operation are gone by now. A missed destructor would
      // make this number too high, a doubled one too low.
      EXPECT_EQ(Counted::alive(), a.count()) << c.name;
    }
    EXPECT_EQ(Counted::alive(), 0) << c.name;
    EXPECT_EQ(Counted::faults, 0) << c.name;
  }
}

// Raw slots: 0..count-1 constructed from the values, the rest unconstructed.
struct Slots {
  // Eight slots are just enough: moving five elements to slot 3 ends at slot 7. The bytes have no
  // destructor for the elements, so whoever constructs in them must destroy them.
  alignas(Counted) unsigned char bytes[sizeof(Counted) * 8];
  // The pointer is formed from the byte array, not from the placement new that made the object,
  // hence the launder.
  Counted* at(int i) { return std::launder(reinterpret_cast<Counted*>(bytes)) + i; }
};

TEST(ElementLifetime, MoveArrayOverlapInBothDirections) {
  using L = Rv::ObjectLifetimeManager<Counted>;
  struct Case {
    const char* name;
    int src, dst, n;
    std::vector<int> after;  // slots dst..dst+n-1
  };
  // The direction of the move decides the order. Going up from slot 0 to 1, the last element must
  // move first, or slot 1 would be overwritten before it was read; going down, the first must move
  // first.
  const Case cases[] = {
      {"down by one", 1, 0, 5, {1, 2, 3, 4, 5}},
      {"down by three", 3, 0, 4, {3, 4, 5, 6}},
      {"up by one", 0, 1, 5, {0, 1, 2, 3, 4}},
      {"up by two", 1, 3, 5, {1, 2, 3, 4, 5}},
      {"same place", 2, 2, 3, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    CountedScope scope;
    Slots slots;
    // Each value is its source slot number, so the expected list shows where each element came
    // from.
    for (int i = 0; i < c.n; ++i) ::new (slots.at(c.src + i)) Counted(c.src + i);
    L::moveArray_overlap(slots.at(c.src), slots.at(c.dst), c.n);
    std::vector<int> got;
    for (int i = 0; i < c.n; ++i) got.push_back(slots.at(c.dst + i)->value());
    EXPECT_EQ(got, c.after) << c.name;
    // Source slots outside the destination must have been destroyed by the move, or more than n
    // objects would be alive.
    EXPECT_EQ(Counted::alive(), c.n) << c.name;
    L::destructArray(slots.at(c.dst), c.n);
  }
}

TEST(ElementLifetime, PlainMoveOverlapIsMemmove) {
  using L = Rv::ObjectLifetimeManager<int>;
  static_assert(L::kPlain == 1);
  static_assert(Rv::ObjectLifetimeManager<Counted>::kPlain == 0);
  int up[6] = {0, 1, 2, 3, 4, 5};
  // A plain forward copy would spread the 0 through the whole array, because each write would
  // replace the next value to be read.
  L::moveArray_overlap(up, up + 1, 5);
  EXPECT_EQ(std::vector<int>(up + 1, up + 6), (std::vector<int>{0, 1, 2, 3, 4}));
  int down[6] = {0, 1, 2, 3, 4, 5};
  L::moveArray_overlap(down + 2, down, 4);
  EXPECT_EQ(std::vector<int>(down, down + 4), (std::vector<int>{2, 3, 4, 5}));
}

// A reference-counted element never drops to zero while an array moves it.
struct Shared : Rv::ReferenceCounted {
  static inline int deleted = 0;
  ~Shared() override { ++deleted; }
};

TEST(ElementLifetime, SharedElementsSurviveMoves) {
  Shared::deleted = 0;
  // This raw pointer holds no reference, so the count below comes from the array's elements alone.
  Shared* object = new Shared;
  {
    Rv::DynamicArray<Rv::SharedPointer<Shared>> a;
    a.add(Rv::SharedPointer<Shared>(object));
    for (int i = 0; i < 9; ++i) a.add(a[0]);  // grows three times
    a.addAt(0, a[3]);
    a.removeAt(0);
    a.xremove(0);
    // Ten elements, one inserted, then two removed leaves nine, and each holds one reference.
    EXPECT_EQ(object->referenceCount(), 9);
    EXPECT_EQ(Shared::deleted, 0);
  }
  EXPECT_EQ(Shared::deleted, 1);
}

}  // namespace
