// State arrays: the item under another object's current state.
#include "Routing/StateArray.h"
#include "support/HostStubs.h"
#include "support/LogicFixture.h"

#include "Values/Number.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using rvtest::LogicFixture;
using Log = std::vector<std::string>;

// Builds the string from pointer and length, so the comparisons below don't rely on a terminating
// zero in the engine string.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

TEST(StateArray, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* base = VTTarget::FindDesc("StateArrayBase");
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->properties.count(), 1);
  EXPECT_EQ(text(base->properties[0].name), "StateHolder");
  EXPECT_EQ(text(base->properties[0].signature), "StateHolder");
  EXPECT_TRUE(base->properties[0].IsSaved());
  ASSERT_EQ(base->slots.count(), 1);
  EXPECT_EQ(text(base->slots[0].name), "get");
  ASSERT_EQ(base->signals.count(), 2);
  EXPECT_EQ(text(base->signals[0].name), "noItem");
  EXPECT_EQ(text(base->signals[1].name), "outOfRange");
  const struct {
    const char* cls;
    const char* property;
    const char* value;
  } types[] = {{"StateArrayINT", "s64", "Rv::s64"},
               {"StateArrayFLOAT", "float", "float"},
               {"StateArraySTRING", "VTUcs2", "VTUcs2"}};
  for (const auto& c : types) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->ancestry[0], base);
    // The inherited StateHolder sits at index 0 and Item0 to Item31 follow, which makes 33
    // properties and puts Item31 at index 32.
    ASSERT_EQ(desc->properties.count(), 33);
    EXPECT_EQ(text(desc->properties[32].name), "Item31");
    EXPECT_EQ(text(desc->properties[32].signature), c.property);
    EXPECT_EQ(desc->properties[32].versionFrom, 0u);
    EXPECT_TRUE(desc->properties[32].IsSaved());
    ASSERT_EQ(desc->slots.count(), 1);
    // The two signals of the base keep indexes 0 and 1, so the typed "item" signal comes at index
    // 2.
    ASSERT_EQ(desc->signals.count(), 3);
    EXPECT_EQ(text(desc->signals[2].name), "item");
    EXPECT_EQ(text(desc->signals[2].valueType), c.value);
  }
}

// Sets the holder's number and asks the array.
void getAt(LogicFixture& t, s64 state, const char* array = "a") {
  t.as<IntNumber>("n")->SetNumber(state);
  t.call(array, "get");
}

TEST(StateArray, IntBoundedByTheSize) {
  LogicFixture t({"StateArrayINTX4", "IntNumber", "StateArrayINT", "StateArrayINTX40"},
                 {"n = obj(1, \"N\")", "a = obj(0, \"A\")", "a.StateHolder = n", "a.Item0 = 10", "a.Item2 = 30",
                  "a.Item3 = 40", "a.Item4 = 50", "z = obj(2, \"Z\")", "z.StateHolder = n", "z.Item0 = 1",
                  "w = obj(3, \"W\")", "w.StateHolder = n", "w.Item31 = 31"});
  ASSERT_TRUE(t.ok());
  t.watch("a");
  t.watch("z");
  t.watch("w");
  // With size 4 the valid states are 0 to 3. State 1 is in range but Item1 was never set, so it
  // gives "noItem". State 4 gives "outOfRange" even though Item4 holds 50, because the size is
  // checked and not whether an item exists.
  for (s64 s : {0, 2, 1, 3, 4, -1}) getAt(t, s);
  EXPECT_EQ(t.take(), (Log{"a.item(10)", "a.item(30)", "a.noItem", "a.item(40)", "a.outOfRange", "a.outOfRange"}));
  // The state is the low 32 bits of the number.
  getAt(t, (s64{1} << 32) + 2);
  // The number 4294967298 has 2 in its low 32 bits, so Item2 with its 30 is raised and not
  // "outOfRange".
  EXPECT_EQ(t.take(), (Log{"a.item(30)"}));
  // Without a suffix: size 0, nothing is in range.
  for (s64 s : {0, 1}) getAt(t, s, "z");
  EXPECT_EQ(t.take(), (Log{"z.outOfRange", "z.outOfRange"}));
  // Sizes past the 32 items are cut to 32.
  EXPECT_EQ(t.obj("w")->GetVariantSize(), 32);
  // State 39 is below the 40 of the suffix, so it would count as in range if the size were not cut
  // to 32.
  for (s64 s : {31, 32, 39}) getAt(t, s, "w");
  EXPECT_EQ(t.take(), (Log{"w.item(31)", "w.outOfRange", "w.outOfRange"}));
  EXPECT_EQ(t.as<IntNumber>("n")->GetNumber()[0], 39);  // get never changes the holder
}

TEST(StateArray, FloatAndStringTakeAll32States) {
  rvtest::TestHostInterface host;
  // The host is declared before the guard and the fixture, so it is destroyed after both of them.
  host.englishTexts = {{"KEY", "Hello"}};
  host.localizedTexts = {{"KEY", "Hallo"}};
  rvtest::ScopedHostInterface installed(&host);
  LogicFixture t({"StateArrayFLOAT", "IntNumber", "StateArraySTRING"},
                 {"n = obj(1, \"N\")", "a = obj(0, \"A\")", "a.StateHolder = n", "a.Item5 = 2.5",
                  "a.Item6 = -2e38", "s = obj(2, \"S\")", "s.StateHolder = n", "s.Item3 = \"KEY\""});
  ASSERT_TRUE(t.ok());
  t.as<StateArrayFLOAT>("a")->SetItem(7, std::numeric_limits<f32>::quiet_NaN());
  t.watch("a");
  t.watch("s");
  // The class has no size suffix here, yet state 31 is still in range, unlike the integer array
  // above. Item6 was set to -2e38 and Item7 to NaN, and both are reported as "noItem", just like
  // the untouched Item31.
  for (s64 s : {5, 31, 6, 7, 32, -1}) getAt(t, s);
  EXPECT_EQ(t.take(), (Log{"a.item(2.500)", "a.noItem", "a.noItem", "a.noItem", "a.outOfRange", "a.outOfRange"}));
  for (s64 s : {3, 4, 32}) getAt(t, s, "s");
  // The text is looked up when the item is raised: the same stored "KEY" gives "Hallo" before this
  // switch and "Hello" after it.
  host.localizationEnabled = false;
  getAt(t, 3, "s");
  EXPECT_EQ(t.take(), (Log{"s.item(\"Hallo\")", "s.noItem", "s.outOfRange", "s.item(\"Hello\")"}));
}

TEST(StateArray, WithoutAHolderOutOfRange) {
  LogicFixture t({"StateArrayINTX4", "StateArrayFLOAT", "StateArraySTRING", "StateArrayBase"},
                 {"a = obj(0, \"A\")", "a.Item0 = 1", "f = obj(1, \"F\")", "f.Item0 = 1.0", "s = obj(2, \"S\")",
                  "s.Item0 = \"x\"", "b = obj(3, \"B\")"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"a", "f", "s", "b"}) {
    t.watch(id);
    t.call(id, "get");
  }
  // The untyped base "b" accepts "get" but raises nothing, so only three entries are expected. The
  // typed arrays raise "outOfRange" although their Item0 is set.
  EXPECT_EQ(t.take(), (Log{"a.outOfRange", "f.outOfRange", "s.outOfRange"}));
}

TEST(StateArray, SavedItemsBelowTheSize) {
  const std::vector<std::string> types = {"StateArrayINTX4", "IntNumber"};
  const std::vector<std::string> lines = {"n = obj(1, \"N\")", "a = obj(0, \"A\")", "a.StateHolder = n"};
  LogicFixture first(types, lines);
  ASSERT_TRUE(first.ok());
  StateArrayINT* a = first.as<StateArrayINT>("a");
  a->SetItem(1, 11);
  // Item 8 lies past size 4. The setter takes it, but it is not carried over by the save.
  a->SetItem(8, 88);
  LogicFixture second(types, lines);
  ASSERT_TRUE(second.load(first.save()));
  StateArrayINT* b = second.as<StateArrayINT>("a");
  EXPECT_EQ(*b->GetItem(1), 11);
  // The smallest s64 is what an integer item holds while it is unset.
  EXPECT_EQ(*b->GetItem(8), std::numeric_limits<s64>::min());
  // The holder must be the second fixture's own object, although the state was saved by the first.
  EXPECT_EQ(*b->GetStateHolder(), second.obj("n"));
  b->Reset();
  EXPECT_EQ(*b->GetItem(1), 11);
}

}  // namespace
