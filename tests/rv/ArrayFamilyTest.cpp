/*
 * Exercises the array family: views, exact-size arrays, fixed-capacity arrays, paged arrays,
 * inline arrays and a buffer with an inline head and a growing tail. Two things are checked
 * throughout: where the elements live, by comparing addresses, and how long they live, by counting
 * constructed and living objects. The counters are shared static state, so each test that uses
 * them opens a CountedScope first.
 */
#include "rv/Array.h"
#include "rv/CompoundArray.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedArray.h"
#include "rv/FenceArray.h"
#include "rv/PageArray.h"
#include "rv/StaticArray.h"

#include "support/LifetimeCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::Counted;
using rvtest::CountedScope;

TEST(StaticArray, ViewsShareTheElements) {
  Rv::DynamicArray<int> owner;
  for (int i = 0; i < 5; ++i) owner.add(i * 10);
  Rv::StaticArray<int> view(owner);
  EXPECT_EQ(view.items(), owner.items());
  EXPECT_EQ(view.count(), 5);
  // The write goes through to the owner, since the view refers to the same storage.
  view[2] = 99;
  EXPECT_EQ(owner[2], 99);

  const Rv::DynamicArray<int>& constOwner = owner;
  Rv::StaticArray<const int> constView(constOwner);
  EXPECT_EQ(constView[2], 99);
  Rv::StaticArray<const int> fromView(view);
  EXPECT_EQ(fromView.count(), 5);

  int raw[3] = {1, 2, 3};
  Rv::StaticArray<int> rawView(raw);
  EXPECT_EQ(rawView.count(), 3);
  EXPECT_EQ(rawView.indexOf(3), 2);
  EXPECT_EQ(rawView.indexOf(4), -1);
  int sum = 0;
  for (int v : rawView) sum += v;
  EXPECT_EQ(sum, 6);
}

TEST(Array, AllocateReplacesOrRebuilds) {
  Rv::Array<u8> bytes;
  // A zero count gives a null block, not an empty allocation.
  bytes.allocate(0);
  EXPECT_EQ(bytes.data(), nullptr);
  bytes.allocate(4);
  EXPECT_EQ(bytes.count(), 4);
  for (u8 b : bytes) EXPECT_EQ(b, 0);
  bytes[0] = 7;
  const u8* block = bytes.data();
  bytes.allocate(4);  // same count: the block stays
  EXPECT_EQ(bytes.data(), block);

  const u8 source[3] = {1, 2, 3};
  bytes.copyFrom(source, 3);
  EXPECT_EQ(bytes.count(), 3);
  EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.end()), (std::vector<u8>{1, 2, 3}));
  block = bytes.data();
  const u8 other[3] = {4, 5, 6};
  bytes.copyFrom(other, 3);  // same count: copied in place
  EXPECT_EQ(bytes.data(), block);
  EXPECT_EQ(bytes[2], 6);

  Rv::Array<u8> copy(bytes);
  EXPECT_NE(copy.data(), bytes.data());
  EXPECT_TRUE(copy == bytes);
  Rv::Array<u8> none;
  copy = none;
  EXPECT_EQ(copy.data(), nullptr);
  EXPECT_EQ(copy.count(), 0);
}

TEST(Array, ClassElementsAreRebuiltInPlace) {
  CountedScope scope;
  Rv::Array<Counted> a;
  a.allocate(3);
  EXPECT_EQ(Counted::constructed, 3);
  const Counted* block = a.data();
  // The same count keeps the block but not the objects: three are destroyed and three built again,
  // so the construction count reaches 6 while 3 stay alive.
  a.allocate(3);
  EXPECT_EQ(a.data(), block);
  EXPECT_EQ(Counted::constructed, 6);
  EXPECT_EQ(Counted::alive(), 3);
  a.allocate(5);
  EXPECT_EQ(Counted::alive(), 5);
  Rv::Array<Counted> b(a);
  EXPECT_EQ(Counted::alive(), 10);
  // Freeing the copy leaves the five elements of the source alive, so the two share nothing.
  b.free();
  EXPECT_EQ(Counted::alive(), 5);
}

TEST(FenceArray, FixedCapacity) {
  CountedScope scope;
  Rv::FenceArray<Counted> a;
  a.allocate(4);
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_EQ(a.count(), 0);
  a.add(Counted(1));
  const Counted more[2] = {Counted(2), Counted(3)};
  a.addArray(more, 2);
  // One element, two more and this default one fill the capacity of 4 exactly.
  a.add();
  EXPECT_TRUE(a.isFull());
  EXPECT_EQ(a[2].value(), 3);
  a.allocate(2);  // frees the previous block and its elements
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.capacity(), 2);
  EXPECT_EQ(Counted::alive(), 2);  // the two in `more`
}

TEST(PageArray, ElementsNeverMove) {
  CountedScope scope;
  Rv::PageArray<Counted> pages;
  std::vector<const Counted*> addresses;
  // The first 64 elements fill one page. The 65th opens a second page instead of moving the
  // others, so the saved addresses stay valid.
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(pages.addI(), i);
    pages[i] = Counted(i);
    addresses.push_back(&pages[i]);
  }
  EXPECT_EQ(pages.pageCount(), 1);
  Counted& sixtyFifth = pages.add(Counted(64));
  EXPECT_EQ(pages.count(), 65);
  EXPECT_EQ(pages.pageCount(), 2);
  EXPECT_EQ(&pages[64], &sixtyFifth);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(&pages[i], addresses[i]) << i;
    EXPECT_EQ(pages[i].value(), i);
  }
  // Adds 135 elements to reach 200, which needs four pages of 64, the last one partly filled.
  for (int i = 65; i < 200; ++i) pages.add();
  EXPECT_EQ(pages.pageCount(), 4);
  EXPECT_EQ(&pages[5], addresses[5]);
  EXPECT_EQ(Counted::alive(), 200);
  pages.destroy();
  EXPECT_EQ(Counted::alive(), 0);
  EXPECT_EQ(pages.count(), 0);
  EXPECT_EQ(pages.pageCount(), 0);
  pages.add();  // usable again after destroy
  EXPECT_EQ(pages.count(), 1);
}

TEST(EmbeddedArray, AllElementsLiveWithTheArray) {
  CountedScope scope;
  {
    Rv::EmbeddedArray<Counted, 3> a;
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(Counted::alive(), 3);
    a[1] = Counted(5);
    // Elements sit inside the object, so a copy has its own three and changes to one don't reach
    // the other.
    Rv::EmbeddedArray<Counted, 3> b(a);
    EXPECT_EQ(b[1].value(), 5);
    EXPECT_NE(b.items(), a.items());
    b[1] = Counted(6);
    a = b;
    EXPECT_EQ(a[1].value(), 6);
    EXPECT_EQ(static_cast<const void*>(a.items()), static_cast<const void*>(&a[0]));
  }
  Rv::EmbeddedArray<int, 4> zero;
  for (int v : zero) EXPECT_EQ(v, 0);
}

TEST(EmbeddedFenceArray, ElementsExistBelowTheCount) {
  CountedScope scope;
  {
    Rv::EmbeddedFenceArray<Counted, 8> a;
    // Unlike EmbeddedArray, the inline storage starts without living elements; add constructs them
    // as the count grows.
    EXPECT_EQ(Counted::alive(), 0);
    a.add(Counted(1));
    const Counted more[2] = {Counted(2), Counted(3)};
    a.addArray(more, 2);
    EXPECT_EQ(a.count(), 3);
    // Three in the array and the two in `more`.
    EXPECT_EQ(Counted::alive(), 5);
    Rv::EmbeddedFenceArray<Counted, 8> copy(a);
    EXPECT_EQ(copy[2].value(), 3);
    // Later elements move down one place, so the order is kept.
    copy.removeAt(0);
    EXPECT_EQ(copy[0].value(), 2);
    // Assigning two elements over three must also end the life of the surplus one; the zero count
    // after the block would expose a leak.
    a = copy;
    EXPECT_EQ(a.count(), 2);
  }
  EXPECT_EQ(Counted::alive(), 0);
}

TEST(CompoundArray, SpillsBeyondTheInlineHead) {
  std::string first(1000, 'a');
  std::string second(100, 'b');
  Rv::CompoundArray<> buffer;
  buffer.addArray(first.data(), 1000);
  EXPECT_EQ(buffer.head().count(), 1000);
  EXPECT_EQ(buffer.tail().count(), 0);
  // The head has 24 places left of its 1024, so 24 bytes go there and the other 76 go to the tail.
  buffer.addArray(second.data(), 100);
  EXPECT_EQ(buffer.head().count(), 1024);
  EXPECT_EQ(buffer.tail().count(), 76);
  EXPECT_EQ(buffer.position(), 1100);
  EXPECT_EQ(buffer.tail().capacity(), 128);  // as if appended one at a time

  buffer.add('c');
  std::string all(static_cast<size_t>(buffer.position()), '\0');
  buffer.copyTo(all.data());
  EXPECT_EQ(all, first + second + "c");
  // Index 1023 is the last byte of the head and 1024 the first of the tail; indexing hides the
  // boundary.
  EXPECT_EQ(buffer[1023], 'b');
  EXPECT_EQ(buffer[1024], 'b');

  buffer.removeAll();
  EXPECT_EQ(buffer.position(), 0);
}

}  // namespace
