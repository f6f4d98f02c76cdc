// A table's lamp frame allocates nothing once the table is loaded: 150
// lamps under 30 running lights, controllers switched off and on again,
// the table reset, a processable controller's end report.
#include "LampRig.h"

#include "support/AllocationCounter.h"
#include "support/LampScene.h"

#include <gtest/gtest.h>

namespace {

TEST(LampFrame, AllocatesNothingPerFrame) {
  rvtest::LampTable t;
  std::string error;
  ASSERT_TRUE(lampscene::build(t, error)) << error;
  for (int i = 0; i < 30; ++i) t.frame(1.0f / 60.0f);
  VTTarget* k3 = t.FindObjectByID(Rv::PureString("K3"));
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) {
    if (i % 50 == 10) rvtest::LampTable::call(k3, "off");
    if (i % 50 == 30) rvtest::LampTable::call(k3, "activate");
    t.frame(1.0f / 60.0f);
  }
  t.Reset();
  t.frame(1.0f / 60.0f);
  EXPECT_EQ(counter.stop(), 0);
  // The lamps did change: something is lit after a second of chasing.
  bool lit = false;
  for (int i = 0; i < lampscene::kLamps; ++i) {
    t.frame(1.0f / 60.0f);
  }
  for (int i = 0; i < 30; ++i) rvtest::LampTable::call(t.FindObjectByID(Rv::PureString(("K" + std::to_string(i)).c_str())), "activate");
  for (int f = 0; f < 10 && !lit; ++f) {
    t.frame(1.0f / 60.0f);
    for (int i = 0; i < lampscene::kLamps; ++i) lit = lit || lamptest::level(t, i) > 0.0f;
  }
  EXPECT_TRUE(lit);
}

}  // namespace

namespace {

TEST(LampFrame, HandlersAllocateNothingOnceLoaded) {
  rvtest::LampTable t;
  std::string error;
  ASSERT_TRUE(lampscene::buildHandlers(t, error)) << error;
  VTTarget* level = t.FindObjectByID(Rv::PureString("Level"));
  VTTarget* h0 = t.FindObjectByID(Rv::PureString("H0"));
  t.frame(1.0f / 60.0f);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 100; ++i) {
    const s64 n = (i * 7) % 70;
    EXPECT_TRUE(rvtest::LampTable::call(level, "setLevel", &n));
    EXPECT_TRUE(rvtest::LampTable::call(h0, i % 2 ? "push1" : "pop1"));
    t.frame(1.0f / 60.0f);
  }
  t.registry.ResetAll();
  t.frame(1.0f / 60.0f);
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
