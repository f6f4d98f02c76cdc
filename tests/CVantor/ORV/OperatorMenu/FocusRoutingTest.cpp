// Focus values travel through the operator menu's routing objects: fanned
// out in output order, selected by a case, turned into a plain signal or
// stopped.
#include "CVantor/ORV/OperatorMenu/FocusValues.h"

#include "OperatorMenu/Focus.h"
#include "OperatorMenu/FocusRouting.h"

#include "Engine/VTConnector.h"
#include "Engine/VTTypeRegistry.h"

#include "support/LogicFixture.h"
#include "support/RegistryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using rvtest::LogicFixture;

// The tests build small object graphs from a type list and script lines, send a focus value into a
// slot and compare the recorder's log. The number in obj(n, name) is an index into that type list.
// Signals have to be watched before the call that raises them, and take() empties the log for the
// next step. SetUp registers the focus printer first, and "text" is built with it, so each
// expected entry is a signal name followed by the whole value, including its reserved 7. The
// members depend on their order: focus needs node, and text needs focus. The last test works on
// the type registry alone.
class FocusRouting : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::logFocusValues(); }

  int node = 0;
  const Focus focus = rvtest::focusOf(&node, 7);
  const std::string text = "(" + rvtest::focusText(&focus) + ")";
};

TEST_F(FocusRouting, AReplicatorFansOutInOutputOrderAndChainsDepthFirst) {
  LogicFixture t({"ReplicatorFocus"}, {"r = obj(0, \"R\")"});
  ASSERT_TRUE(t.ok());
  // The outputs are watched out of order on purpose, so the sorted log below can only come from
  // the order in which the replicator fires.
  t.watch("r", {"Signal2", "Signal1", "Signal32"});
  t.call("r", "input", focus);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"r.Signal1" + text, "r.Signal2" + text, "r.Signal32" + text}));

  // Everything behind output 3 arrives before output 4.
  LogicFixture chain({"ReplicatorFocus"}, {"a = obj(0, \"A\")", "b = obj(0, \"B\")",
                                           "a.connect(\"Signal3\", b, \"input\")"});
  ASSERT_TRUE(chain.ok());
  // Output 3 leads to "b" and is not watched on "a", so its place in the log is marked by b's
  // signals, between a.Signal2 and a.Signal4.
  chain.watch("a", {"Signal4", "Signal2"});
  chain.watch("b", {"Signal32", "Signal1"});
  chain.call("a", "input", focus);
  EXPECT_EQ(chain.take(),
            (std::vector<std::string>{"a.Signal2" + text, "b.Signal1" + text, "b.Signal32" + text, "a.Signal4" + text}));
}

TEST_F(FocusRouting, ACaseSelectsOneOfItsEightOutputs) {
  struct Step {
    const char* slot;
    s64 value;  // for "case"; the numbered case slots take none
  };
  // One run on a new object: the steps select a case, a single focus value goes in, and "fired"
  // names the signals it must leave through, without the value text.
  struct Row {
    const char* type;
    std::vector<Step> steps;
    std::vector<std::string> fired;
  };
  // The "case" slot counts from 0 and the numbered slots from 1, so case 3 leads to Signal4 but
  // case3 to Signal3. At size 4 the values 4 and -1 are out of range and leave the earlier 2 in
  // force. Sizes 16 and 32 accept 10 and 8, for which the eight outputs have no match.
  const std::vector<Row> rows = {
      {"CaseFOCUS4", {}, {"c.Signal1"}},
      {"CaseFOCUS4", {{"case3", 0}}, {"c.Signal3"}},
      {"CaseFOCUS4", {{"case", 3}}, {"c.Signal4"}},
      {"CaseFOCUS4", {{"case", 2}, {"case", 4}}, {"c.Signal3"}},
      {"CaseFOCUS4", {{"case", 2}, {"case", -1}}, {"c.Signal3"}},
      {"CaseFOCUS4", {{"case", 0}}, {"c.Signal1"}},
      // The numbered slots check no range, and eight outputs are there at
      // every size.
      {"CaseFOCUS2", {{"case5", 0}}, {"c.Signal5"}},
      {"CaseFOCUS2", {{"case8", 0}}, {"c.Signal8"}},
      // A case without an output raises nothing.
      {"CaseFOCUS16", {{"case", 10}}, {}},
      {"CaseFOCUS32", {{"case", 8}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " after " + std::to_string(row.steps.size()) + " steps");
    LogicFixture t({row.type}, {"c = obj(0, \"C\")"});
    ASSERT_TRUE(t.ok());
    // Without a list of names the whole object is watched, so a signal from a wrong output would
    // show up in the log too.
    t.watch("c");
    for (const Step& step : row.steps) {
      if (std::string(step.slot) == "case") {
        t.call<s64>("c", "case", step.value);
      } else {
        t.call("c", step.slot);
      }
    }
    t.call("c", "input", focus);
    std::vector<std::string> expected;
    for (const std::string& s : row.fired) expected.push_back(s + text);
    EXPECT_EQ(t.take(), expected);
  }
}

TEST_F(FocusRouting, ACasesSizeComesFromItsNameAndItsCaseIsResetAndSaved) {
  LogicFixture sized({"CaseFOCUS16", "CaseFOCUS"}, {"c = obj(0, \"C\")", "d = obj(1, \"D\")"});
  ASSERT_TRUE(sized.ok());
  EXPECT_EQ(sized.obj("c")->GetVariantSize(), 16);
  // A name without a number gives size 2.
  EXPECT_EQ(sized.obj("d")->GetVariantSize(), 2);
  EXPECT_TRUE(VTTarget::IsInstanceOf(sized.obj("c")->GetDesc(), Rv::PureString("Case")));

  const std::vector<std::string> types = {"CaseFOCUS8"};
  const std::vector<std::string> lines = {"c = obj(0, \"C\")"};
  LogicFixture a(types, lines);
  ASSERT_TRUE(a.ok());
  a.call("c", "case6");
  // Saved before the reset, so the bytes hold the chosen case while "a" itself goes back to 0.
  // case6 is stored as 5, counted from 0.
  const std::vector<u8> saved = a.save();
  a.engine().Reset();
  EXPECT_EQ(*a.as<CaseFOCUS>("c")->GetCase(), 0);
  LogicFixture b(types, lines);
  // The bytes are loaded into a second fixture built from the same types and lines, so the 5 can
  // only come from the saved state.
  ASSERT_TRUE(b.load(saved));
  EXPECT_EQ(*b.as<CaseFOCUS>("c")->GetCase(), 5);
  b.watch("c");
  // The restored case must also steer: stored 5 leads to Signal6.
  b.call("c", "input", focus);
  EXPECT_EQ(b.take(), (std::vector<std::string>{"c.Signal6" + text}));
}

TEST_F(FocusRouting, ASkeletonWiresFocusObjectsByName) {
  LogicFixture t({"ReplicatorFocus", "CaseFOCUS8", "Cast_Focus_VOID", "GUIDebugGate", "VersionCheckerNG_Focus"},
                 {"r = obj(0, \"R\")", "c = obj(1, \"C\")", "v = obj(2, \"V\")", "g = obj(3, \"G\")",
                  "p = obj(4, \"P\")", "r.connect(\"Signal1\", c, \"input\")", "r.connect(\"Signal2\", v, \"cast\")",
                  "r.connect(\"Signal3\", g, \"focus\")", "r.connect(\"Signal4\", p, \"getPlatform\")",
                  "g.connect(\"send\", c, \"input\")"});
  ASSERT_TRUE(t.ok());
  VTTarget* r = t.obj("r");
  // Connection indices count from 0, so 0 to 3 are Signal1 to Signal4. An output that was not
  // wired refers to the shared null connector, which is how a name that failed to match would
  // show.
  for (u32 s = 0; s < 4; ++s) EXPECT_NE(&r->GetConnection(s), &VTConnector::GetNullConnector()) << s;
  EXPECT_NE(&t.obj("g")->GetConnection(0), &VTConnector::GetNullConnector());
  t.watch("c");
  t.watch("v");
  t.call("r", "input", focus);
  // The second value shows that neither the cast nor the gate changes after its first. The gate's
  // "send" leads to c's input, so a value let through would add another c.Signal1 to the log.
  t.call("r", "input", focus);
  // The cast fires once per value, the gate never passes one on.
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal1" + text, "v.signal", "c.Signal1" + text, "v.signal"}));
  // Watched directly this time, so the test does not depend on the wire from the gate to "c".
  t.watch("g");
  t.call("g", "focus", focus);
  EXPECT_TRUE(t.take().empty());
}

TEST(FocusRegistration, TheMenuClassesStandInTheirOrder) {
  // The menu's classes, in the menu's order.
  const std::vector<std::string> order = {"CaseFOCUS",        "VersionCheckerNG_Focus", "Cast_Focus_VOID",
                                          "GUIDebugGate",     "GUIParent",              "GUIElement",
                                          "OperatorMenu",     "GUIEntry",               "GUIMessage",
                                          "GUIQuestion",      "GUIMenu",                "GUIItemFolder",
                                          // the test modes
                                          "GUISoundTester", "GUIDotmatrixAnimTester", "GUIFlasherTester",
                                          "GUILightTester",
                                          "GUIFolderElement",
                                          "Booking",          "BookingINT",             "BookingString",
                                          "BookingTIME",      "BookingAverage",         "BookingPercent",
                                          "BookingInterface_INT", "BookingInterface_String",
                                          "BookingInterface_Time", "Setting",          "FreeSetting",
                                          "SettingsHandler",  "PreSetter",              "ReplicatorFocus"};
  // The descriptors are looked up by name below, so the types are initialised first.
  VTTypeInitializer::Get().InitializeTypes();
  rvtest::expectRegisteredTogether(order);
  // Members and their value types.
  struct Member {
    // One slot and one signal to find per class. Where members are numbered, the highest number is
    // used, such as Signal32 or case8, so a list registered too short would fail.
    const char* type;
    const char* slot;
    const char* slotType;
    const char* signal;
    const char* signalType;
  };
  for (const Member& m : {Member{"ReplicatorFocus", "input", "Focus", "Signal32", "Focus"},
                          Member{"CaseFOCUS", "case8", "void", "Signal8", "Focus"},
                          Member{"Cast_Focus_VOID", "cast", "Focus", "signal", "void"},
                          Member{"GUIDebugGate", "focus", "Focus", "send", "Focus"}}) {
    SCOPED_TRACE(m.type);
    const VTTargetDesc* d = VTTarget::FindDesc(m.type);
    ASSERT_NE(d, nullptr);
    bool slot = false, signal = false;
    for (s32 i = 0; i < d->slots.count(); ++i) {
      // Name and value type have to match in the same entry; a right name with another type does
      // not count.
      slot = slot || (d->slots[i].name == Rv::PureString(m.slot) && d->slots[i].valueType == Rv::PureString(m.slotType));
    }
    for (s32 i = 0; i < d->signals.count(); ++i) {
      signal = signal ||
               (d->signals[i].name == Rv::PureString(m.signal) && d->signals[i].valueType == Rv::PureString(m.signalType));
    }
    EXPECT_TRUE(slot);
    EXPECT_TRUE(signal);
  }
  EXPECT_EQ(VTTarget::FindDesc("ReplicatorFocus")->signals.count(), 32);
  EXPECT_EQ(VTTarget::FindDesc("CaseFOCUS")->signals.count(), 8);
  EXPECT_EQ(VTTarget::FindDesc("CaseFOCUS")->slots.count(), 10);  // "case", "input", "case1" .. "case8"
  // The routing objects take their values from the menu's nodes.
  EXPECT_NE(VTTarget::FindDesc("GUIParent"), nullptr);
}

}  // namespace
