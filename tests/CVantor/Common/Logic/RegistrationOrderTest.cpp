// The logic objects reach the engine's type table in their fixed orders:
// the selection, arithmetic and deferred-call classes each once in theirs,
// and the table timer and the stopwatch at the head of the value objects'
// order, which lives in the value objects' library below this one,
// whatever order the source files initialize in.
#include "CVantor/Common/Values/ValueObjectsOrder.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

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
  VTTypeInitializer& types = VTTypeInitializer::Get();
  // Named by their order, they stand together in it.
  std::vector<std::string> listed;
  s32 last = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const VTStr& name = types.GetRegistration(i)()->name;
    const std::string s(name.data(), static_cast<size_t>(name.length()));
    for (const std::string& c : order) {
      if (s != c) continue;
      if (last >= 0) EXPECT_EQ(i, last + 1) << s << " stands apart from the classes before it";
      last = i;
      listed.push_back(s);
    }
  }
  EXPECT_EQ(listed, order);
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
