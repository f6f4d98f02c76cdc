/*
 * Pins down how the growing array handles capacity, element order and ownership of its storage.
 * Arrays are filled by single appends, so their starting capacity follows from the doubling rule,
 * and several tests depend on that to know whether the next operation reallocates. Results are
 * copied into a vector for comparison, while capacity and the storage pointer are checked
 * directly, since equal contents alone would not show an extra allocation.
 */
#include "rv/DynamicArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using IntArray = Rv::DynamicArray<int>;

// Single appends give a power-of-two capacity: three values leave room for 4, five leave room for
// 8.
IntArray make(std::initializer_list<int> values) {
  IntArray a;
  for (int v : values) a.add(v);
  return a;
}

std::vector<int> contents(const Rv::StaticArrayBase<int>& a) { return std::vector<int>(a.begin(), a.end()); }

TEST(DynamicArray, EmptyHasNullStorage) {
  IntArray a;
  EXPECT_EQ(a.items(), nullptr);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 0);
}

TEST(DynamicArray, AppendsDoubleTheCapacityFromOne) {
  // expected[i] is the capacity after i + 1 appends. The fifth append finds 4 of 4 slots used and
  // doubles to 8; the ninth doubles 8 to 16.
  const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  IntArray a;
  for (int i = 0; i < 9; ++i) {
    a.add(i);
    EXPECT_EQ(a.capacity(), expected[i]) << "after append " << i + 1;
  }
  EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

  // Every way of appending follows the same rule.
  IntArray b;
  b.add();
  EXPECT_EQ(b.capacity(), 1);
  // addI returns the index of the new element, which is 1 because one element was there already.
  EXPECT_EQ(b.addI(7), 1);
  EXPECT_EQ(b.capacity(), 2);
  b.addArray(a);  // 11 elements by single appends: 16
  EXPECT_EQ(b.count(), 11);
  EXPECT_EQ(b.capacity(), 16);
  // expand takes the wanted count, not the number to add. 17 does not fit in 16, so the capacity
  // doubles to 32.
  b.expand(17);
  EXPECT_EQ(b.capacity(), 32);
}

TEST(DynamicArray, ReserveSetsExactCapacityAndNeverShrinks) {
  IntArray a;
  a.reserve(5);
  EXPECT_EQ(a.capacity(), 5);
  a.reserve(3);
  EXPECT_EQ(a.capacity(), 5);
  // Growth doubles whatever capacity there is: the sixth append finds 5 of 5 used and goes to 10,
  // not to the next power of two.
  for (int i = 0; i < 6; ++i) a.add(i);
  EXPECT_EQ(a.capacity(), 10);

  IntArray b = make({1, 2, 3});  // capacity 4
  // Doubling from 4 would give 8; expand_tight allocates exactly 7 and zeroes the four new
  // elements.
  b.expand_tight(7);
  EXPECT_EQ(b.capacity(), 7);
  EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3, 0, 0, 0, 0}));
  b.resize(2);
  EXPECT_EQ(b.capacity(), 7);
  EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
  // resize kept the capacity at 7 when it shortened the array. resizeTo also cuts the storage to
  // the count, even though the count is already 2.
  b.resizeTo(2);
  EXPECT_EQ(b.capacity(), 2);
  EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
}

TEST(DynamicArray, InsertAndRemove) {
  struct Case {
    const char* name;
    std::vector<int> before;
    void (*op)(IntArray&);
    std::vector<int> after;
  };
  // Four values fill a capacity of 4, so adding a[0] or inserting a[3] reallocates while the
  // argument still refers to the old storage; its value must be saved before that storage goes.
  // xremove fills the gap with the last element, turning {1, 2, 3} into {3, 2}, and returns 2, the
  // count that remains, whereas removeAt keeps the order.
  const Case cases[] = {
      {"addAt(0)", {1, 2}, [](IntArray& a) { a.addAt(0, 9); }, {9, 1, 2}},
      {"addAt(1)", {1, 2}, [](IntArray& a) { a.addAt(1, 9); }, {1, 9, 2}},
      {"addAt(count)", {1, 2}, [](IntArray& a) { a.addAt(2, 9); }, {1, 2, 9}},
      {"addAt(0) of own element", {1, 2, 3, 4}, [](IntArray& a) { a.addAt(0, a[3]); }, {4, 1, 2, 3, 4}},
      {"xremove(0)", {1, 2, 3}, [](IntArray& a) { EXPECT_EQ(a.xremove(0), 2); }, {3, 2}},
      {"xremove(last)", {1, 2, 3}, [](IntArray& a) { EXPECT_EQ(a.xremove(2), 2); }, {1, 2}},
      {"removeAt(0)", {1, 2, 3}, [](IntArray& a) { a.removeAt(0); }, {2, 3}},
      {"removeAt(last)", {1, 2, 3}, [](IntArray& a) { a.removeAt(2); }, {1, 2}},
      {"removeArrayAt(1, 2)", {1, 2, 3, 4}, [](IntArray& a) { a.removeArrayAt(1, 2); }, {1, 4}},
      {"remove()", {1, 2, 3}, [](IntArray& a) { a.remove(); }, {1, 2}},
      {"removeAll()", {1, 2, 3}, [](IntArray& a) { a.removeAll(); }, {}},
      {"add of own element while growing", {1, 2, 3, 4}, [](IntArray& a) { a.add(a[0]); }, {1, 2, 3, 4, 1}},
      {"addArray of itself while growing", {1, 2, 3}, [](IntArray& a) { a.addArray(a); }, {1, 2, 3, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    IntArray a;
    for (int v : c.before) a.add(v);
    c.op(a);
    EXPECT_EQ(contents(a), c.after) << c.name;
  }
}

TEST(DynamicArray, RemoveAllKeepsStorage) {
  IntArray a = make({1, 2, 3});
  const int* storage = a.items();
  a.removeAll();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_EQ(a.items(), storage);
}

TEST(DynamicArray, AsSetAddReturnsExistingElement) {
  IntArray a = make({4, 5, 6});
  // 5 is already at index 1, so the result must refer to that element and nothing is appended.
  int& existing = a.asSet_add_nf(5);
  EXPECT_EQ(&existing, &a[1]);
  EXPECT_EQ(a.count(), 3);
  int& added = a.asSet_add_nf(7);
  EXPECT_EQ(a.count(), 4);
  EXPECT_EQ(&added, &a[3]);
  EXPECT_EQ(added, 7);
}

TEST(DynamicArray, CopiesAllocateExactlyTheSourceCount) {
  IntArray source = make({1, 2, 3, 4, 5});  // capacity 8
  IntArray copy(source);
  EXPECT_EQ(copy.capacity(), 5);
  EXPECT_TRUE(copy == source);
  EXPECT_NE(copy.items(), source.items());

  // The old storage holds a single element, so assignment has to allocate, and it takes 5 slots
  // rather than the source's 8.
  IntArray assigned = make({9});
  assigned = source;
  EXPECT_EQ(assigned.capacity(), 5);
  EXPECT_EQ(contents(assigned), contents(source));

  // From a view of part of another array, and from a part of itself.
  assigned = Rv::StaticArray<const int>(source.items() + 1, 2);
  EXPECT_EQ(contents(assigned), (std::vector<int>{2, 3}));
  // The view points into the array that is being replaced. {2, 3} from index 1 for one element is
  // {3}, which must be read before the old storage is overwritten or freed.
  assigned = Rv::StaticArray<const int>(assigned.items() + 1, 1);
  EXPECT_EQ(contents(assigned), (std::vector<int>{3}));

  IntArray& same = assigned;
  assigned = same;  // self-assignment keeps the contents
  EXPECT_EQ(contents(assigned), (std::vector<int>{3}));
}

TEST(DynamicArray, CopyOfNullStorageIsNull) {
  IntArray empty;
  IntArray copy(empty);
  EXPECT_EQ(copy.items(), nullptr);
  EXPECT_EQ(copy.capacity(), 0);

  IntArray assigned = make({1, 2});
  // Assigning from null storage also gives up the old storage, so the capacity drops to 0 and the
  // next append starts again from 1.
  assigned = empty;
  EXPECT_EQ(assigned.items(), nullptr);
  EXPECT_EQ(assigned.count(), 0);
  EXPECT_EQ(assigned.capacity(), 0);
  assigned.add(1);
  EXPECT_EQ(assigned.capacity(), 1);

  // An empty array whose storage exists copies as empty storage, and grows
  // from it by the normal rule.
  IntArray reserved;
  reserved.reserve(3);
  IntArray copyOfReserved(reserved);
  EXPECT_NE(copyOfReserved.items(), nullptr);
  // The copy takes its capacity from the source's count, 0, not from the 3 reserved slots.
  // Non-null storage can therefore have no room at all, and growth must handle that state as well
  // as null.
  EXPECT_EQ(copyOfReserved.capacity(), 0);
  copyOfReserved.add(1);
  copyOfReserved.add(2);
  EXPECT_EQ(copyOfReserved.capacity(), 2);
}

TEST(DynamicArray, DefaultElementsAreZero) {
  struct Plain {
    int a;
    float b;
    void* c;
  };
  Rv::DynamicArray<Plain> a;
  for (int i = 0; i < 3; ++i) {
    Plain& p = a.add();
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.b, 0.0f);
    EXPECT_EQ(p.c, nullptr);
    // Leaves non-zero values in the slot, so that the later expand fails the check if it trusts
    // old memory to be zero.
    p = Plain{7, 7.0f, &p};
  }
  a.removeAll();
  a.expand(3);  // reuses the dirty storage
  for (const Plain& p : a) EXPECT_EQ(p.a, 0);
}

TEST(DynamicArray, DefaultElementsOfPlainTypesWithInitialisersGetThem) {
  struct Initialised {
    int a = -1;
    float b = 2.5f;
  };
  struct Constructed {
    Constructed() : a(7) {}
    int a;
  };
  Rv::DynamicArray<Initialised> i;
  // Dirties the first slot. Filling with zeros would then give 0 instead of -1 and 2.5, so expand
  // and resize must run the type's own initialisation.
  i.add() = Initialised{5, 5.0f};
  i.removeAll();
  i.expand(2);
  i.resize(3);
  for (const Initialised& e : i) {
    EXPECT_EQ(e.a, -1);
    EXPECT_EQ(e.b, 2.5f);
  }
  Rv::DynamicArray<Constructed> c;
  c.expand_tight(2);
  for (const Constructed& e : c) EXPECT_EQ(e.a, 7);
}

TEST(DynamicArray, DeleteAllDeletesPointees) {
  // Static because the methods of a local class cannot use the function's automatic variables.
  static int deleted = 0;
  struct Node {
    virtual ~Node() { ++deleted; }
  };
  struct Leaf : Node {};
  Rv::DynamicArray<Node*> nodes;
  nodes.add(new Node);
  nodes.add(nullptr);
  // Deleted through a Node pointer, so the virtual destructor is needed. The null entry adds
  // nothing to the counter, which makes two deletions for three entries.
  nodes.add(new Leaf);
  nodes.deleteAll();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(nodes.count(), 3);
}

TEST(DynamicArray, EqualityIsCountAndElements) {
  EXPECT_TRUE(make({1, 2}) == make({1, 2}));
  EXPECT_FALSE(make({1, 2}) == make({1, 3}));
  // Equal leading elements are not enough: the counts must match too.
  EXPECT_FALSE(make({1, 2}) == make({1, 2, 3}));
  EXPECT_TRUE(IntArray() == make({}));
}

TEST(DynamicArray, MoveLeavesSourceEmpty) {
  IntArray a = make({1, 2, 3});
  const int* storage = a.items();
  IntArray b(std::move(a));
  // The same pointer shows that the storage was handed over, not copied. The source is left with
  // null storage and no capacity, so the two arrays never own one block, and it can be assigned to
  // again.
  EXPECT_EQ(b.items(), storage);
  EXPECT_EQ(a.items(), nullptr);
  EXPECT_EQ(a.capacity(), 0);
  a = std::move(b);
  EXPECT_EQ(a.items(), storage);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
}

}  // namespace
