// The table timer and the stopwatch register at the head of the value
// objects' order, which lives in the value objects' library below this
// one, whatever order the two source files initialize in.
#include "CVantor/Common/Values/ValueObjectsOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LogicRegistration, TimerAndStopperHeadTheValueObjectsOrder) {
  VTTypeInitializer::Get().InitializeTypes();
  const std::vector<std::string> found = rvtest::valueObjectsInTable();
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], "Timer");
  EXPECT_EQ(found[1], "Stopper");
  EXPECT_EQ(found, rvtest::valueObjectsInOrder(found));
}

}  // namespace
