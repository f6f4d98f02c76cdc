/*
 * Checks that a delegate bound to an object, with the method given as a template argument, calls
 * that method on that object. Receiver keeps counts, totals and the last text, so a test sees both
 * that a call arrived and what it carried. Without an object a call must return quietly, giving 0
 * where a result is due.
 */
#include "rv/Delegate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Receiver {
 public:
  void ping() { ++pings; }
  void take(std::string text) {
    text += "!";  // a copy: the caller's string is unchanged
    last = text;
  }
  void sum2(int a, int b) { total += a + b; }
  int twice(int a) { return 2 * a; }
  int sum3(int a, int b, int c) const { return a + b + c; }
  int answer() const { return 42; }

  int pings = 0;
  int total = 0;
  std::string last;
};

TEST(Delegate, CallsTheBoundMethod) {
  Receiver r;
  auto ping = Rv::DelegateBaseVoid0::create<Receiver, &Receiver::ping>(&r);
  ping();
  ping();
  EXPECT_EQ(r.pings, 2);

  auto sum2 = Rv::DelegateBaseVoid2<int, int>::create<Receiver, &Receiver::sum2>(&r);
  sum2(3, 4);
  EXPECT_EQ(r.total, 7);

  Rv::DelegateBase1<int, int> twice = Rv::DelegateBase1<int, int>::create<Receiver, &Receiver::twice>(&r);
  EXPECT_EQ(twice(21), 42);
  const Receiver& cr = r;
  // sum3 is const, so a pointer to a const Receiver is enough to bind it.
  auto sum3 = Rv::DelegateBase3<int, int, int, int>::create<Receiver, &Receiver::sum3>(&cr);
  EXPECT_EQ(sum3(1, 2, 3), 6);
  auto answer = Rv::DelegateBase0<int>::create<Receiver, &Receiver::answer>(&r);
  EXPECT_EQ(answer(), 42);

  // The function-type spelling names the same class.
  Rv::Delegate<void(int, int)> same = sum2;
  EXPECT_TRUE(same == sum2);
  // The total stood at 7, so 1 + 1 brings it to 9 if the copy still points at the same Receiver.
  same(1, 1);
  EXPECT_EQ(r.total, 9);
}

TEST(Delegate, OneArgumentIsPassedAsACopy) {
  Receiver r;
  auto take = Rv::DelegateBaseVoid1<std::string>::create<Receiver, &Receiver::take>(&r);
  std::string text = "hello";
  take(text);
  EXPECT_EQ(r.last, "hello!");
  EXPECT_EQ(text, "hello");
}

TEST(Delegate, NullObjectDoesNothing) {
  auto empty = Rv::DelegateBaseVoid0::createEmpty<Receiver, &Receiver::ping>();
  EXPECT_FALSE(empty.isBound());
  // The thunk is set even without an object, so a non-null thunk does not mean that the delegate
  // is bound.
  EXPECT_NE(empty.thunk(), nullptr);
  empty();  // must not reach the method

  auto emptyResult = Rv::DelegateBase1<int, int>::createEmpty<Receiver, &Receiver::twice>();
  EXPECT_EQ(emptyResult(5), 0);

  Rv::DelegateBaseVoid2<int, int> unset;
  unset(1, 2);
  auto nullObject = Rv::DelegateBaseVoid0::create<Receiver, &Receiver::ping>(static_cast<Receiver*>(nullptr));
  nullObject();
  EXPECT_FALSE(nullObject.isBound());
}

}  // namespace
