#pragma once
// An element type that counts its constructions and destructions and checks
// that it is only ever destroyed once, at the address it was built at (a
// class element copied as raw bytes or destroyed twice fails the check).
#include <gtest/gtest.h>

namespace rvtest {

class Counted {
 public:
  static inline int constructed = 0;
  static inline int destroyed = 0;
  static inline int faults = 0;

  static void resetCounts() { constructed = destroyed = faults = 0; }
  static int alive() { return constructed - destroyed; }

  Counted() : Counted(0) {}
  Counted(int value) : m_value(value), m_self(this), m_magic(kAlive) { ++constructed; }
  Counted(const Counted& other) : m_value(other.value()), m_self(this), m_magic(kAlive) { ++constructed; }
  Counted& operator=(const Counted& other) {
    check();
    m_value = other.value();
    return *this;
  }
  ~Counted() {
    check();
    m_magic = kDead;
    ++destroyed;
  }

  int value() const {
    check();
    return m_value;
  }
  bool operator==(const Counted& other) const { return value() == other.value(); }
  bool operator<(const Counted& other) const { return value() < other.value(); }

 private:
  static constexpr unsigned kAlive = 0xA11CEu;
  static constexpr unsigned kDead = 0xDEADu;
  void check() const {
    if (m_self != this || m_magic != kAlive) ++faults;
  }

  int m_value;
  const Counted* m_self;
  unsigned m_magic;
};

// Resets the counters on entry and expects a balanced, fault-free run when
// the scope ends.
class CountedScope {
 public:
  CountedScope() { Counted::resetCounts(); }
  ~CountedScope() {
    EXPECT_EQ(Counted::alive(), 0);
    EXPECT_EQ(Counted::faults, 0);
  }
};

}  // namespace rvtest
