/*
 * Checks that the count kept inside the object matches its number of owners and that the last
 * owner to let go destroys it. Destruction is observed through a static counter shared by the
 * tests, so a test zeroes it before comparing totals.
 */
#include "rv/SharedPointer.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Tracked : Rv::ReferenceCounted {
  static inline int destroyed = 0;
  int value = 0;
  ~Tracked() override { ++destroyed; }
};
struct Derived : Tracked {};

using Ptr = Rv::SharedPointer<Tracked>;

TEST(SharedPointer, CountsAndDestroysExactlyOnce) {
  Tracked::destroyed = 0;
  Tracked* object = new Tracked;
  {
    Ptr a(object);
    EXPECT_EQ(object->referenceCount(), 1);
    {
      Ptr b(a);
      Ptr c;
      c = b;
      EXPECT_EQ(object->referenceCount(), 3);
      // The move hands over c's reference, so the count stays 3 (a, b, moved) and c ends up empty.
      Ptr moved(std::move(c));
      EXPECT_EQ(object->referenceCount(), 3);
      EXPECT_FALSE(c);
    }
    EXPECT_EQ(object->referenceCount(), 1);
    EXPECT_EQ(Tracked::destroyed, 0);
  }
  EXPECT_EQ(Tracked::destroyed, 1);
}

TEST(SharedPointer, SelfAssignmentKeepsThePointee) {
  Tracked::destroyed = 0;
  Ptr a(new Tracked);
  a->value = 7;
  Ptr& alias = a;
  a = alias;
  EXPECT_EQ(Tracked::destroyed, 0);
  EXPECT_EQ(a->referenceCount(), 1);
  EXPECT_EQ(a->value, 7);
  // The count is 1 here, so releasing the old pointee before taking the new reference would
  // destroy the very object being assigned.
  a = a.get();  // from its own raw pointer
  EXPECT_EQ(Tracked::destroyed, 0);
  EXPECT_EQ(a->referenceCount(), 1);
  a = std::move(alias);
  EXPECT_EQ(Tracked::destroyed, 0);
  EXPECT_EQ(a->referenceCount(), 1);
}

TEST(SharedPointer, ReassignmentReleasesTheOldPointee) {
  Tracked::destroyed = 0;
  Ptr a(new Tracked);
  Ptr b(new Derived);  // destroyed through the virtual destructor
  a = b;
  EXPECT_EQ(Tracked::destroyed, 1);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a->referenceCount(), 2);
  a = nullptr;
  // b is the sole owner by now, so this takes the count from 1 to 0 and destroyed from 1 to 2.
  b.reset();
  EXPECT_EQ(Tracked::destroyed, 2);
}

TEST(SharedPointer, NullIsNeverCounted) {
  Ptr a;
  Ptr b(a);
  a = b;
  a.reset(nullptr);
  EXPECT_FALSE(a);
  EXPECT_EQ(a.get(), nullptr);
  Rv::SharedPointer<Derived> derived(new Derived);
  Ptr base(derived);
  EXPECT_EQ(base->referenceCount(), 2);
}

}  // namespace
