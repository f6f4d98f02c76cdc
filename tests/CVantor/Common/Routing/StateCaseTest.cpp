// State case selectors: every input leaves on the output numbered after
// another object's state of the moment, or on "outOfRange" when range
// checking is on and the state has no output.
#include "Routing/RoutingLog.h"
#include "Routing/StateCase.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include "TypedValues.h"

#include "Values/Number.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace routingtest {

// A state case of another subsystem: derived from the base, registered from
// its descriptor, with an input and eight outputs of its own value type.
class RoutingTestStateCase : public StateCaseBase {
  VT_TARGET(RoutingTestStateCase, StateCaseBase)
  VT_SIGNALS(bool, Signal)

  void Oninput(const bool& value) {
    // SelectOutput does the whole selection in the base, including raising "outOfRange". A
    // negative result means that no numbered output may be raised, so the input ends here and is
    // not counted.
    const s32 output = SelectOutput();
    if (output < 0) return;
    ++calls;
    Raise(Signal[output], value);
  }
  // The index is the position in the full signal list of the class. It is 1 because the base's
  // "outOfRange" takes position 0.
  static u32 SignalSignalsIndex() { return Signal.first; }

  // Counts only the inputs that reached a numbered output, which lets a test tell them from those
  // that SelectOutput turned away.
  s32 calls = 0;
};
VT_REGISTER(RoutingTestStateCase, "RoutingTestStateCase") {
  r.Slot("input", &Self::Oninput);
  // Creates eight outputs numbered from 0, Signal0 to Signal7, so the number in a name equals the
  // index into Signal.
  r.Signals(Self::Signal, "Signal#", 8, 0);
}

}  // namespace routingtest

namespace {

using routingtest::str;

// The four variants of the family, with the test class as a fifth.
std::vector<routingtest::Variant> stateCaseVariants() {
  std::vector<routingtest::Variant> out;
  for (routingtest::Variant& v : routingtest::variants()) {
    // Drops the BOOL entry and copies the others. The word of each remaining entry is appended to
    // "StateCase" to form a class name, so a word without such a class must be filtered out here.
    if (std::string(v.word) != "BOOL") out.push_back(v);
  }
  return out;
}

// A state case has more signals than the recorder has slots: watch
// "outOfRange", the first 16 outputs and the last.
void watchCase(rvtest::LogicFixture& t, const std::string& id) {
  // Outputs 16 to 254 are not watched. A test that uses this helper has to aim at states below 16
  // or at the last output, or else a raised signal goes unrecorded.
  std::vector<std::string> signals = {"outOfRange"};
  for (s32 k = 0; k < 16; ++k) signals.push_back("Signal" + std::to_string(k));
  signals.push_back("Signal255");
  t.watch(id, signals);
}

TEST(StateCase, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* base = VTTarget::FindDesc("StateCaseBase");
  ASSERT_NE(base, nullptr);
  EXPECT_NE(base->factory, nullptr);
  EXPECT_TRUE(base->allowedSizes.isEmpty());
  // The limit caps the size and does not reject larger suffixes: X300 is accepted further down and
  // works as 256.
  EXPECT_EQ(base->maxVariantSize, 256);
  const char* const properties[][2] = {
      {"StateHolder", "StateHolder"}, {"RangeCheck", "bool"}, {"onlyWarningInRangeCheck", "bool"}};
  ASSERT_EQ(base->properties.count(), 3);
  for (s32 i = 0; i < 3; ++i) {
    const VTPropertyDesc& p = base->properties[i];
    EXPECT_EQ(str(p.name), properties[i][0]);
    EXPECT_EQ(str(p.signature), properties[i][1]);
    // A group index of -1 belongs to a property outside any numbered group. The numbered outputs
    // checked below carry their own number there.
    EXPECT_EQ(p.groupIndex, -1);
    EXPECT_EQ(p.flags, kVTSaved);
    EXPECT_EQ(p.versionFrom, 0u);
    EXPECT_EQ(p.versionTo, 0xFFFFFFFFu);
  }
  EXPECT_EQ(str(base->properties[0].provider->GetDefinition(0)), "ObjectSelector(StateHolder,True)");
  EXPECT_TRUE(base->slots.isEmpty());
  ASSERT_EQ(base->signals.count(), 1);
  EXPECT_EQ(str(base->signals[0].name), "outOfRange");
  EXPECT_EQ(str(base->signals[0].valueType), "void");

  struct Typed {
    const char* cls;
    const char* valueType;
    s32 outputs;
  };
  const Typed typed[] = {{"StateCaseVOID", "void", 256},
                         {"StateCaseINT", "Rv::s64", 256},
                         {"StateCaseFLOAT", "float", 256},
                         {"StateCaseSTRING", "VTUcs2", 256},
                         {"RoutingTestStateCase", "bool", 8}};
  for (const Typed& c : typed) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(desc->ancestry.count(), 2);
    EXPECT_EQ(desc->ancestry[0], base);
    EXPECT_TRUE(desc->allowedSizes.isEmpty());
    ASSERT_EQ(desc->properties.count(), 3);
    for (s32 i = 0; i < 3; ++i) EXPECT_EQ(str(desc->properties[i].name), properties[i][0]);
    ASSERT_EQ(desc->slots.count(), 1);
    EXPECT_EQ(str(desc->slots[0].name), "input");
    EXPECT_EQ(str(desc->slots[0].valueType), c.valueType);
    // "outOfRange" comes first, so output k is found at index 1 + k. That makes 257 signals for
    // the typed classes and 9 for the test class.
    ASSERT_EQ(desc->signals.count(), 1 + c.outputs);
    EXPECT_EQ(str(desc->signals[0].name), "outOfRange");
    for (s32 k = 0; k < c.outputs; ++k) {
      const VTSignalDesc& s = desc->signals[1 + k];
      EXPECT_EQ(str(s.name), "Signal" + std::to_string(k));
      EXPECT_EQ(str(s.groupName), "Signal");
      EXPECT_EQ(s.groupIndex, k);
      EXPECT_EQ(str(s.valueType), c.valueType);
    }
  }
  EXPECT_EQ(StateCaseINT::SignalSignalsIndex(), 1u);
  EXPECT_EQ(StateCaseVOID::SignalSignalsIndex(), 1u);
  EXPECT_EQ(routingtest::RoutingTestStateCase::SignalSignalsIndex(), 1u);
}

TEST(StateCase, RoutesByTheHoldersState) {
  struct Case {
    const char* what;
    const char* suffix;
    std::vector<std::string> settings;
    s64 number;           // the holder's number
    const char* output;   // null: nothing at all
  };
  const std::vector<std::string> check = {"c.RangeCheck = true"};
  const std::vector<std::string> warn = {"c.onlyWarningInRangeCheck = true"};
  // Without range checking a state outside the size folds to the nearest end: with X4, state 7
  // goes to Signal3 and -2 to Signal0. A missing suffix acts as size 1, so every state folds to
  // Signal0, and with checking on only state 0 passes. The state is the low 32 bits read as
  // signed: 4294967297 becomes 1, and 4294967295 becomes -1, which is below the range.
  const Case cases[] = {
      {"state 0", "X4", {}, 0, "Signal0"},
      {"state 1", "X4", {}, 1, "Signal1"},
      {"state 2", "X4", {}, 2, "Signal2"},
      {"state 3", "X4", {}, 3, "Signal3"},
      {"above: the last output", "X4", {}, 7, "Signal3"},
      {"below: the first output", "X4", {}, -2, "Signal0"},
      {"checked, in range", "X4", check, 3, "Signal3"},
      {"checked, above", "X4", check, 7, "outOfRange"},
      {"checked, below", "X4", check, -2, "outOfRange"},
      {"checked, 2^31 - 1", "X4", check, 2147483647, "outOfRange"},
      {"only a warning: folds", "X4", warn, 7, "Signal3"},
      {"only a warning: folds below", "X4", warn, -2, "Signal0"},
      {"no suffix: state 0", "", {}, 0, "Signal0"},
      {"no suffix: state 5", "", {}, 5, "Signal0"},
      {"no suffix: state -5", "", {}, -5, "Signal0"},
      {"no suffix, checked: state 0", "", check, 0, "Signal0"},
      {"no suffix, checked: state 1", "", check, 1, "outOfRange"},
      {"the low 32 bits of the number", "X2", {}, 4294967297LL, "Signal1"},
      {"the low 32 bits: negative", "X4", check, 4294967295LL, "outOfRange"},
      {"size 256: the last output", "X256", {}, 1000, "Signal255"},
      {"size 300 is cut to 256", "X300", check, 255, "Signal255"},
      {"size 300 is cut to 256: 256 is out", "X300", check, 256, "outOfRange"},
  };
  for (const routingtest::Variant& v : stateCaseVariants()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "StateCase" << v.word << c.suffix << ": " << c.what);
      std::vector<std::string> lines = {"h = obj(1, \"H\")", "c = obj(0, \"C\")", "c.StateHolder = h",
                                        "h.Number = " + std::to_string(c.number)};
      lines.insert(lines.end(), c.settings.begin(), c.settings.end());
      rvtest::LogicFixture t({std::string("StateCase") + v.word + c.suffix, "IntNumber"}, lines);
      ASSERT_TRUE(t.ok());
      watchCase(t, "c");
      // Two inputs with different values under one state must leave on the same output, each with
      // its own value.
      v.send(t, "c", "input", 0);
      v.send(t, "c", "input", 1);
      const std::string out = c.output;
      if (out == "outOfRange") {
        // "outOfRange" is a void signal, so the input's value is lost and both entries look the
        // same for every variant.
        EXPECT_EQ(t.take(), (std::vector<std::string>{"c.outOfRange", "c.outOfRange"}));
      } else {
        EXPECT_EQ(t.take(), (std::vector<std::string>{"c." + out + v.recorded[0], "c." + out + v.recorded[1]}));
      }
    }
  }
}

// With range checking an unconnected "outOfRange" leaves the input without
// any output; the numbered outputs stay silent.
TEST(StateCase, OutOfRangeUnconnectedRaisesNothing) {
  rvtest::LogicFixture t({"StateCaseINTX4", "IntNumber"},
                         {"h = obj(1, \"H\")", "c = obj(0, \"C\")", "c.StateHolder = h", "c.RangeCheck = true"});
  ASSERT_TRUE(t.ok());
  std::vector<std::string> outputs;
  for (s32 k = 0; k < 256; ++k) outputs.push_back("Signal" + std::to_string(k));
  t.watch("c", outputs);
  // All four states are outside 0 to 3. State 4 is the nearest one above the range and would fold
  // to Signal3 if checking were off.
  for (s64 state : {7, -2, 4, 1000}) {
    t.call<s64>("h", "set", state);
    t.call<s64>("c", "input", 9);
  }
  EXPECT_TRUE(t.take().empty());
  // An input in range must still come through. It shows that the silence before was due to the
  // states and not to a recorder that hears nothing.
  t.call<s64>("h", "set", 2);
  t.call<s64>("c", "input", 9);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal2(9)"}));
}

// The state is read at each input: a change between two inputs moves the
// second; a float holder's state is its rounded number.
TEST(StateCase, ReadsTheStateAtEachInput) {
  rvtest::LogicFixture t({"StateCaseSTRINGX8", "IntNumber", "FloatNumber"},
                         {"h = obj(1, \"H\")", "f = obj(2, \"F\")", "c = obj(0, \"C\")", "c.StateHolder = h",
                          "h.Number = 2"});
  ASSERT_TRUE(t.ok());
  watchCase(t, "c");
  t.call("c", "input", routingtest::text("x"));
  t.call<s64>("h", "set", 5);
  t.call("c", "input", routingtest::text("y"));
  // The holder is replaced while the fixture runs. The old holder still has state 5, so Signal4
  // for the next input can only come from the new one.
  t.as<StateCaseBase>("c")->SetStateHolder(t.as<StateHolder>("f"));
  // The state is rounded and not truncated: 3.5 gives 4, where cutting off the fraction would give
  // 3.
  t.call<f32>("f", "set", 3.5f);
  t.call("c", "input", routingtest::text("z"));
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal2(\"x\")", "c.Signal5(\"y\")", "c.Signal4(\"z\")"}));
}

// A derived class routes through the base's SelectOutput exactly as the
// typed classes do, with "outOfRange" at the base's index.
TEST(StateCase, DerivedClassesRouteThroughTheBase) {
  rvtest::LogicFixture t({"RoutingTestStateCaseX8", "IntNumber"},
                         {"h = obj(1, \"H\")", "c = obj(0, \"C\")", "c.StateHolder = h", "c.RangeCheck = true"});
  ASSERT_TRUE(t.ok());
  auto* c = t.as<routingtest::RoutingTestStateCase>("c");
  EXPECT_EQ(c->FindSignal(Rv::PureString("outOfRange")), 0);
  EXPECT_EQ(c->FindSignal(Rv::PureString("Signal0")), 1);
  EXPECT_EQ(c->FindProperty(Rv::PureString("onlyWarningInRangeCheck")), 2);
  t.watch("c");
  // With size 8, states 0 and 7 are the two ends of the range, and 8 and -1 are the first ones
  // outside. Only state 7 sends true, so the recorded values also show which input took which
  // output.
  for (s64 state : {0, 7, 8, -1}) {
    t.call<s64>("h", "set", state);
    t.call("c", "input", state == 7);
  }
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal0(false)", "c.Signal7(true)", "c.outOfRange",
                                                "c.outOfRange"}));
  // Four inputs went in, but the two that were out of range returned before the counter.
  EXPECT_EQ(c->calls, 2);
  // The holder is still at -1 from the loop. With checking off, that state now folds to Signal0.
  c->SetRangeCheck(false);
  t.call("c", "input", true);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal0(true)"}));
}

// Without a holder ("None", an unknown id, never set, or an object that is
// not a state holder) an input goes nowhere, and each object says so once.
TEST(StateCase, InputsWithoutAHolderAreDropped) {
  // The capture starts before the fixture is built, so messages logged while the objects are set
  // up would be counted too.
  rvtest::LogCapture log(log_routing);
  rvtest::LogicFixture t({"StateCaseINTX4", "ReplicatorINT", "StateCaseVOID"},
                         {"x = obj(1, \"X\")", "none = obj(0, \"None1\")", "none.StateHolder = None",
                          "unset = obj(0, \"Unset\")", "unknown = obj(0, \"Unknown\")",
                          "unknown.StateHolder = nosuchobject", "other = obj(0, \"Other\")",
                          "other.StateHolder = x", "v = obj(2, \"V\")", "v.StateHolder = x"});
  // A holder that is unknown or of the wrong kind does not make the setup fail; the property is
  // simply left empty.
  ASSERT_TRUE(t.ok());
  for (const char* id : {"none", "unset", "unknown", "other", "v"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(*t.as<StateCaseBase>(id)->GetStateHolder(), nullptr);
    EXPECT_EQ(routingtest::propertyText(t.obj(id), "StateHolder"), "None");
    // Range checking is turned on to show that a missing holder is not treated as an out-of-range
    // state: "outOfRange" must stay silent as well.
    t.as<StateCaseBase>(id)->SetRangeCheck(true);
    watchCase(t, id);
    t.call<s64>(id, "input", 3);
    t.call<s64>(id, "input", 4);
  }
  EXPECT_TRUE(t.take().empty());
  // Five objects took two inputs each, so one message per object gives 5; a message per input
  // would give 10.
  EXPECT_EQ(log.messages.size(), 5u);
  for (const std::string& m : log.messages) EXPECT_NE(m.find("no state holder"), std::string::npos) << m;
}

// The three properties are saved and come back with a loaded state; an
// engine reset leaves them as they are.
TEST(StateCase, PropertiesAreSavedAndSurviveReset) {
  rvtest::LogicFixture t({"StateCaseFLOATX4", "IntNumber"},
                         {"h = obj(1, \"H\")", "g = obj(1, \"G\")", "c = obj(0, \"C\")", "c.StateHolder = h",
                          "c.RangeCheck = true", "c.onlyWarningInRangeCheck = true", "h.Number = 9"});
  ASSERT_TRUE(t.ok());
  auto* c = t.as<StateCaseBase>("c");
  // The saved state holds holder "h", both flags on and the number 9. Everything is then changed,
  // so the checks after the load can't pass on leftover values.
  const std::vector<u8> saved = t.save();
  c->SetStateHolder(t.as<StateHolder>("g"));
  c->SetRangeCheck(false);
  c->SetonlyWarningInRangeCheck(false);
  // The reset runs after the setters and before the load. The three checks that follow would fail
  // if it brought back either the skeleton's values or the defaults.
  t.engine().Reset();
  EXPECT_EQ(*c->GetStateHolder(), t.as<StateHolder>("g"));
  EXPECT_FALSE(*c->GetRangeCheck());
  EXPECT_FALSE(*c->GetonlyWarningInRangeCheck());
  ASSERT_TRUE(t.load(saved));
  EXPECT_EQ(*c->GetStateHolder(), t.as<StateHolder>("h"));
  EXPECT_TRUE(*c->GetRangeCheck());
  EXPECT_TRUE(*c->GetonlyWarningInRangeCheck());
  watchCase(t, "c");
  // The number 9 is past size 4 and both flags are on. "outOfRange" is raised, so
  // onlyWarningInRangeCheck does not weaken RangeCheck when both are set.
  t.call<f32>("c", "input", 1.0f);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.outOfRange"}));
  // An empty holder is saved as none.
  c->SetStateHolder(nullptr);
  const std::vector<u8> empty = t.save();
  // A real holder is put back before loading, so the null found afterwards must come from the
  // saved state.
  c->SetStateHolder(t.as<StateHolder>("g"));
  ASSERT_TRUE(t.load(empty));
  EXPECT_EQ(*c->GetStateHolder(), nullptr);
}

}  // namespace
