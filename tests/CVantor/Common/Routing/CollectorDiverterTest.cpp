// Collector: many numbered inputs into one number; DiverterX: one number to
// one of many outputs, or "Else".
#include "Routing/Collector.h"
#include "Routing/DiverterX.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Collector, MembersAreZeroFilled) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* desc = VTTarget::FindDesc("Collector");
  ASSERT_NE(desc, nullptr);
  ASSERT_EQ(desc->slots.count(), 128);
  // Numbers are padded to two digits, not three: 0 gives "Select_00", 10 gives "Select_10" and 127
  // gives "Select_127".
  EXPECT_EQ(desc->slots[0].name, Rv::PureString("Select_00"));
  EXPECT_EQ(desc->slots[9].name, Rv::PureString("Select_09"));
  EXPECT_EQ(desc->slots[10].name, Rv::PureString("Select_10"));
  EXPECT_EQ(desc->slots[127].name, Rv::PureString("Select_127"));
  for (s32 i = 0; i < desc->slots.count(); ++i) {
    EXPECT_EQ(desc->slots[i].groupName, Rv::PureString("Select_"));
    // A slot's position equals its number, with no other slot ahead of the group.
    EXPECT_EQ(desc->slots[i].groupIndex, i);
    EXPECT_EQ(desc->slots[i].valueType, Rv::PureString("void"));
  }
  // The padded spelling is the only one: a lookup without the leading zero finds nothing and
  // returns -1.
  EXPECT_EQ(desc->FindSlot("Select_7"), -1);
  EXPECT_EQ(desc->FindSlot("Select_0"), -1);
  ASSERT_EQ(desc->signals.count(), 1);
  EXPECT_EQ(desc->signals[0].name, Rv::PureString("Output"));
  EXPECT_EQ(desc->signals[0].valueType, Rv::PureString("Rv::s64"));
}

// The size suffix does not limit the inputs: CollectorX16 still answers "Select_100" with 100.
TEST(Collector, EverySlotEmitsItsNumberWhateverTheSize) {
  struct Case {
    const char* cls;
    const char* slot;
    const char* output;
  };
  const Case cases[] = {
      {"Collector", "Select_00", "c.Output(0)"},      {"Collector", "Select_07", "c.Output(7)"},
      {"Collector", "Select_127", "c.Output(127)"},   {"CollectorX16", "Select_100", "c.Output(100)"},
      {"CollectorX128", "Select_64", "c.Output(64)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.slot);
    rvtest::LogicFixture t({c.cls}, {"c = obj(0, \"C\")"});
    ASSERT_TRUE(t.ok());
    t.watch("c");
    t.call("c", c.slot);
    EXPECT_EQ(t.take(), (std::vector<std::string>{c.output}));
  }
}

TEST(DiverterX, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* desc = VTTarget::FindDesc("DiverterX");
  ASSERT_NE(desc, nullptr);
  ASSERT_EQ(desc->slots.count(), 1);
  EXPECT_EQ(desc->slots[0].name, Rv::PureString("select"));
  EXPECT_EQ(desc->slots[0].valueType, Rv::PureString("Rv::s64"));
  // 256 numbered outputs and then "Else" at index 256, which belongs to no group and so has group
  // index -1.
  ASSERT_EQ(desc->signals.count(), 257);
  EXPECT_EQ(desc->signals[0].name, Rv::PureString("Value_0"));
  EXPECT_EQ(desc->signals[255].name, Rv::PureString("Value_255"));
  EXPECT_EQ(desc->signals[255].groupName, Rv::PureString("Value_"));
  EXPECT_EQ(desc->signals[255].groupIndex, 255);
  EXPECT_EQ(desc->signals[256].name, Rv::PureString("Else"));
  EXPECT_EQ(desc->signals[256].groupIndex, -1);
  for (s32 i = 0; i < desc->signals.count(); ++i) EXPECT_EQ(desc->signals[i].valueType, Rv::PureString("void"));
}

// A value from 0 to size - 1 fires the output of that number, and anything else fires "Else".
TEST(DiverterX, RoutesByValueAndSize) {
  struct Case {
    const char* cls;
    s64 value;
    const char* fired;
  };
  // Without a suffix the size is 2, so 1 fires "Value_1" and 2 fires "Else". A size of 300 gains
  // nothing over 256, as there is no output for 256. 2^32 and the smallest s64 have 32 zero low
  // bits, so cutting them to 32 bits would wrongly fire "Value_0". The smallest s64 is written as
  // a subtraction because its magnitude does not fit a signed literal.
  const Case cases[] = {
      {"DiverterX", 0, "d.Value_0"},          {"DiverterX", 1, "d.Value_1"},
      {"DiverterX", 2, "d.Else"},             {"DiverterX", -1, "d.Else"},
      {"DiverterX10", 9, "d.Value_9"},        {"DiverterX10", 10, "d.Else"},
      {"DiverterXX10", -1, "d.Else"},         {"DiverterX10", s64(1) << 32, "d.Else"},
      {"DiverterX256", 255, "d.Value_255"},   {"DiverterX256", 256, "d.Else"},
      {"DiverterX256", s64(1) << 32, "d.Else"}, {"DiverterX300", 255, "d.Value_255"},
      {"DiverterX300", 256, "d.Else"},        {"DiverterX256", -9223372036854775807LL - 1, "d.Else"},
  };
  // The outputs a wrong answer would most likely fire.
  const std::vector<std::string> watched = {"Value_0", "Value_1", "Value_2", "Value_9", "Value_10",
                                            "Value_254", "Value_255", "Else"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " " << c.value);
    rvtest::LogicFixture t({c.cls}, {"d = obj(0, \"D\")"});
    ASSERT_TRUE(t.ok());
    // A list is passed because the 257 signals are more than the 256 slots of one recorder.
    t.watch("d", watched);
    t.call<s64>("d", "select", c.value);
    // Exactly one entry is expected, so firing "Else" in addition to a numbered output fails too.
    EXPECT_EQ(t.take(), (std::vector<std::string>{c.fired}));
  }
}

}  // namespace
