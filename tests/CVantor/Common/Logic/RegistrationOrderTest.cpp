// The logic objects reach the engine's type table in their fixed orders:
// the selection, arithmetic and deferred-call classes each once in theirs,
// and the table timer and the stopwatch at the head of the value objects'
// order, which lives in the value objects' library below this one,
// whatever order the source files initialize in.
#include "CVantor/Common/Values/ValueObjectsOrder.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"
#include "support/RegistryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RegistrationOrder, TheSelectionDelayerArithmeticAndDeferredCallClasses) {
  const std::vector<std::string> order = {
      "CircularRandomSwitchBase", "CircularRandomSwitchVOID", "CircularRandomSwitchINT", "BooleanFieldBase",
      "SemiAutomaticCircularSwitchControllOverABooleanField",
      "BooleanField",             "BooleanFieldPassiveInterface",
      "SetupArrayFromSwitchForPravix", "WeightedChoice",
      "DelayerBase",       "DelayerVOID",
      "DelayerINT",               "DelayerFLOAT",             "BaseMathINT",              "BaseMathFLOAT",
      "ConstMathINT",             "ConstMathFLOAT",           "MathINT",                  "MathFLOAT",
      "DelayedCallBase",          "DelayedCallVOID",          "DelayedCallINT",           "DelayedCallFLOAT"};
  // Named by their order, they stand together in it.
  rvtest::expectRegisteredTogether(order);
  // The typed members derive from their family's base.
  for (const char* member : {"CircularRandomSwitchINT", "DelayedCallFLOAT"}) {
    const VTTargetDesc* desc = VTTarget::FindDesc(member);
    ASSERT_NE(desc, nullptr) << member;
    EXPECT_EQ(desc->ancestry.count(), 2) << member;
  }
}

TEST(LogicRegistration, TimerAndStopperHeadTheValueObjectsOrder) {
  VTTypeInitializer::Get().InitializeTypes();
  const std::vector<std::string> found = rvtest::valueObjectsInTable();
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], "Timer");
  EXPECT_EQ(found[1], "Stopper");
  EXPECT_EQ(found, rvtest::valueObjectsInOrder(found));
}

}  // namespace
