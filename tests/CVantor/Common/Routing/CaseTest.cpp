// Case selectors: every input leaves on the output that the case number
// chose beforehand.
#include "Routing/Case.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A case class of another subsystem: the same template over a value type
// of its own, with eight outputs and the sizes 2 .. 32; its instantiation
// registers it as "CaseBOOL".
template <>
struct CaseOutputs<bool> {
  // Eight outputs mean eight numbered slots and eight signals; the CaseBOOL row of kTypes repeats
  // this number, so the two must change together.
  static constexpr s32 kCount = 8;
  // A sized class lists the sizes 2 to 32 even where, as here, it has fewer outputs than the
  // largest size.
  static constexpr bool kSized = true;
};
// The specialization above has to be declared before this instantiation, since the template takes
// its output count from it.
template class Case<bool>;

namespace routingtest {

// Keeps the address of the last text it received, and the 32 bits that a
// signal without a value delivered to "raw".
class RoutingTextProbe : public VTTarget {
  VT_TARGET(RoutingTextProbe, VTTarget)
  void Ontext(const VTUcs2* text) { received = text; }
  // Reads four bytes through the pointer whatever the signal carried, so the sender must point at
  // no less than 32 readable bits. The memcpy avoids reading a VTVoid as if it were a u32.
  void Onraw(const VTVoid* value) {
    u32 bits;
    std::memcpy(&bits, value, sizeof(bits));
    raw.push_back(bits);
  }
  // Borrowed, not owned: good only for comparing addresses while the sender's text is alive. Null
  // means that no text has arrived.
  const VTUcs2* received = nullptr;
  // Grows with each delivery and is not cleared between calls, so an expectation lists everything
  // received since the fixture was built.
  std::vector<u32> raw;
};
VT_REGISTER(RoutingTextProbe, "RoutingTextProbe") {
  r.Slot("text", &Self::Ontext);
  r.Slot("raw", &Self::Onraw);
}

}  // namespace routingtest

namespace {

struct TypeCase {
  const char* cls;
  const char* valueType;
  // Counts the numbered slots and the signals alike; it is the class's full number, not the size
  // that a suffix such as X4 selects.
  s32 outputs;
  bool sized;
};

const TypeCase kTypes[] = {
    {"CaseVOID", "void", 16, false},
    {"CaseINT", "Rv::s64", 32, true},
    {"CaseFLOAT", "float", 32, true},
    {"CaseSTRING", "VTUcs2", 32, true},
    {"CaseBOOL", "bool", 8, true},  // the test's own member
};

TEST(Case, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* base = VTTarget::FindDesc("Case");
  ASSERT_NE(base, nullptr);
  EXPECT_NE(base->factory, nullptr);
  EXPECT_TRUE(base->allowedSizes.isEmpty());
  ASSERT_EQ(base->properties.count(), 2);
  ASSERT_EQ(base->slots.count(), 1);
  EXPECT_TRUE(base->signals.isEmpty());
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(desc->ancestry.count(), 2);
    EXPECT_EQ(desc->ancestry[0], base);
    // The base's members first, at the base's indices.
    ASSERT_EQ(desc->properties.count(), 2);
    EXPECT_EQ(desc->properties[0].name, Rv::PureString("Case"));
    EXPECT_EQ(desc->properties[0].signature, Rv::PureString("int"));
    EXPECT_EQ(desc->properties[0].flags, kVTSaved);
    EXPECT_EQ(desc->properties[1].name, Rv::PureString("SkipHotseat"));
    EXPECT_EQ(desc->properties[1].signature, Rv::PureString("bool"));
    EXPECT_EQ(desc->properties[1].flags, kVTSaved);
    // The shared slots "case" and "input" come first, so the numbered slot for k sits at index 2 +
    // k: "case1" at 2, and "case32" at 33.
    ASSERT_EQ(desc->slots.count(), 2 + c.outputs);
    EXPECT_EQ(desc->slots[0].name, Rv::PureString("case"));
    EXPECT_EQ(desc->slots[0].valueType, Rv::PureString("Rv::s64"));
    EXPECT_EQ(desc->slots[1].name, Rv::PureString("input"));
    EXPECT_EQ(desc->slots[1].valueType, Rv::PureString(c.valueType));
    ASSERT_EQ(desc->signals.count(), c.outputs);
    for (s32 k = 0; k < c.outputs; ++k) {
      const VTSlotDesc& slot = desc->slots[2 + k];
      // Names count from one and group indices from zero: k = 7 is "case8" and "Signal8", both
      // with group index 7.
      EXPECT_EQ(slot.name, Rv::PureString(("case" + std::to_string(k + 1)).c_str()));
      EXPECT_EQ(slot.groupName, Rv::PureString("case"));
      EXPECT_EQ(slot.groupIndex, k);
      // Numbered slots take no value in any of the classes; only "input" and the signals follow
      // the class's value type.
      EXPECT_EQ(slot.valueType, Rv::PureString("void"));
      const VTSignalDesc& signal = desc->signals[k];
      EXPECT_EQ(signal.name, Rv::PureString(("Signal" + std::to_string(k + 1)).c_str()));
      EXPECT_EQ(signal.groupName, Rv::PureString("Signal"));
      EXPECT_EQ(signal.groupIndex, k);
      EXPECT_EQ(signal.valueType, Rv::PureString(c.valueType));
    }
    if (c.sized) {
      ASSERT_EQ(desc->allowedSizes.count(), 6);
      const s32 sizes[] = {2, 4, 8, 16, 24, 32};
      for (s32 i = 0; i < 6; ++i) EXPECT_EQ(desc->allowedSizes[i], sizes[i]);
    } else {
      EXPECT_TRUE(desc->allowedSizes.isEmpty());
    }
  }
}

// One step of a routing table: a call on a slot ("input" with a value of
// the class's type), and what the watched outputs then record.
struct Step {
  // Only a label for the failure trace; the call itself is in send. For an engine reset it names
  // no slot at all.
  std::string slot;
  std::function<void(rvtest::LogicFixture&)> send;
  // The whole record expected after this step, in order; an empty list means that no watched
  // output may fire.
  std::vector<std::string> recorded;
};

// The value counts from zero, and choosing a case must itself fire nothing, hence the empty
// record.
Step selectCase(s64 value) {
  return {"case", [value](rvtest::LogicFixture& t) { t.call<s64>("c", "case", value); }, {}};
}
// The number counts from one, unlike selectCase: selectSlot(3) and selectCase(2) both lead to
// "Signal3", provided that the size admits 2.
Step selectSlot(int number) {
  const std::string slot = "case" + std::to_string(number);
  // The lambda holds its own copy of the name, because the step runs long after this function has
  // returned.
  return {slot, [slot](rvtest::LogicFixture& t) { t.call("c", slot); }, {}};
}
Step inputInt(s64 value, std::vector<std::string> recorded) {
  return {"input", [value](rvtest::LogicFixture& t) { t.call<s64>("c", "input", value); }, std::move(recorded)};
}
Step inputFloat(f32 value, std::vector<std::string> recorded) {
  return {"input", [value](rvtest::LogicFixture& t) { t.call<f32>("c", "input", value); }, std::move(recorded)};
}
Step inputVoid(std::vector<std::string> recorded) {
  return {"input", [](rvtest::LogicFixture& t) { t.call("c", "input"); }, std::move(recorded)};
}
Step resetEngine(std::vector<std::string> recorded = {}) {
  return {"reset", [](rvtest::LogicFixture& t) { t.engine().Reset(); }, std::move(recorded)};
}

TEST(Case, RoutesByTheSelectedCase) {
  struct Table {
    const char* what;
    const char* cls;
    std::vector<std::string> properties;
    std::vector<Step> steps;
  };
  // On "case", a value outside 0 .. size - 1 leaves the selection alone. In the first table the
  // size is 2, so after 1 the values 2 and -1 change nothing, and 8 still leaves on "Signal2";
  // 2^32 would select "Signal1" if it were cut to 32 bits. Numbered slots and the "Case" property
  // are not held to the size: "case7" works at size 4, while a property of 40 silences the inputs
  // until a valid selection. A reset goes to the first output, not back to the configured 5.
  const Table tables[] = {
      {"CaseINT without a suffix has size 2",
       "CaseINT",
       {},
       {inputInt(5, {"c.Signal1(5)"}), selectCase(1), inputInt(6, {"c.Signal2(6)"}), selectCase(2),
        inputInt(7, {"c.Signal2(7)"}), selectCase(-1), selectCase(s64(1) << 32), selectCase(-(s64(1) << 32)),
        inputInt(8, {"c.Signal2(8)"}), selectCase(0), inputInt(9, {"c.Signal1(9)"})}},
      {"CaseVOID without a suffix ignores every value on \"case\"",
       "CaseVOID",
       {},
       {selectCase(3), selectCase(0), inputVoid({"c.Signal1"}), selectSlot(3), inputVoid({"c.Signal3"}),
        selectCase(0), inputVoid({"c.Signal3"}), selectSlot(16), inputVoid({"c.Signal16"})}},
      {"a numbered slot selects past the size",
       "CaseFLOATX4",
       {},
       {selectSlot(7), inputFloat(2.5f, {"c.Signal7(2.500)"}), inputFloat(-1.0f, {"c.Signal7(-1.000)"}),
        selectCase(3), inputFloat(0.0f, {"c.Signal4(0.000)"}), selectCase(4), inputFloat(1.0f, {"c.Signal4(1.000)"}),
        selectSlot(32), inputFloat(3.0f, {"c.Signal32(3.000)"})}},
      {"\"Case\" 40 names no output", "CaseINT", {"c.Case = 40"}, {inputInt(1, {}), selectSlot(2), inputInt(2, {"c.Signal2(2)"})}},
      {"\"Case\" -1 names no output",
       "CaseVOIDX8",
       {"c.Case = -1"},
       {inputVoid({}), selectCase(5), inputVoid({"c.Signal6"})}},
      {"\"Case\" 16 is past CaseVOID's outputs", "CaseVOIDX32", {"c.Case = 16"}, {inputVoid({}), selectCase(15), inputVoid({"c.Signal16"})}},
      {"the largest size", "CaseINTX32", {}, {selectCase(31), inputInt(3, {"c.Signal32(3)"}), selectCase(32), inputInt(4, {"c.Signal32(4)"})}},
      {"an engine reset selects the first output",
       "CaseINTX8",
       {"c.Case = 5"},
       {inputInt(1, {"c.Signal6(1)"}), resetEngine(), inputInt(2, {"c.Signal1(2)"}), selectSlot(30), resetEngine(),
        inputInt(3, {"c.Signal1(3)"})}},
  };
  // Together with "Signal32" these are the outputs that the tables expect; a new step that expects
  // another one needs it added here, or its signal goes unrecorded.
  const std::vector<std::string> watched = {"Signal1", "Signal2", "Signal3", "Signal4", "Signal6",
                                            "Signal7", "Signal16"};
  for (const Table& table : tables) {
    SCOPED_TRACE(table.what);
    std::vector<std::string> lines = {"c = obj(0, \"C\")"};
    lines.insert(lines.end(), table.properties.begin(), table.properties.end());
    // A new fixture for each table, so that no selection carries over from the one before.
    rvtest::LogicFixture t({table.cls}, lines);
    ASSERT_TRUE(t.ok());
    std::vector<std::string> signals = watched;
    // CaseVOID stops at 16 signals, so "Signal32" is watched only where it exists. The count
    // ignores the size: CaseFLOATX4 has 32 and is expected to fire the last one.
    if (t.obj("c")->GetSignalCount() == 32) signals.push_back("Signal32");
    t.watch("c", signals);
    for (std::size_t i = 0; i < table.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "step " << i << " " << table.steps[i].slot);
      table.steps[i].send(t);
      // Taking the record after each step ties a stray signal to the step that raised it.
      EXPECT_EQ(t.take(), table.steps[i].recorded);
    }
  }

  // The test's own member: eight outputs, whose inputs carry a bool.
  rvtest::LogicFixture t({"CaseBOOL"}, {"c = obj(0, \"C\")"});
  ASSERT_TRUE(t.ok());
  // Without a suffix the size is 2, although the class has eight outputs.
  EXPECT_EQ(t.obj("c")->GetVariantSize(), 2);
  t.watch("c");
  // "case8" reaches past the size of 2, whereas the 1 sent to "case" below is within it and
  // selects "Signal2".
  t.call("c", "case8");
  t.call("c", "input", true);
  t.call<s64>("c", "case", 1);
  t.call("c", "input", false);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"c.Signal8(true)", "c.Signal2(false)"}));
}

// The selected output gets the very text that arrived, not a copy.
TEST(Case, StringInputIsPassedOnAsItIs) {
  rvtest::LogicFixture t({"CaseSTRINGX4", "RoutingTextProbe"},
                         {"c = obj(0, \"C\")", "p = obj(1, \"P\")", "c.connect(\"Signal3\", p, \"text\")"});
  ASSERT_TRUE(t.ok());
  auto* probe = t.as<routingtest::RoutingTextProbe>("p");
  std::vector<u16> units;
  // The largest product is 299 * 37 = 11063, below 0x3000, so the units are all different and run
  // from 0x20 to 0x2B57, with no zero among them.
  for (u32 i = 0; i < 300; ++i) units.push_back(static_cast<u16>(0x20 + i * 37 % 0x3000));
  VTUcs2 text;
  text.Set(units.data(), static_cast<u32>(units.size()));
  t.call("c", "input", text);
  // Nothing is selected yet, so the text left on "Signal1", which is not connected; only "Signal3"
  // leads to the probe.
  EXPECT_EQ(probe->received, nullptr);
  t.call("c", "case3");
  t.call("c", "input", text);
  // Compares addresses, so an equal text held in another object would fail.
  EXPECT_EQ(probe->received, &text);
}

// Outputs without a value deliver a 32-bit zero, whatever arrived: a void
// input accepts every signal, here a number.
TEST(Case, VoidOutputsCarryZero) {
  // The replicator hands one number to four routers of different kinds, and each has one void
  // output wired to the probe's "raw".
  rvtest::LogicFixture t(
      {"ReplicatorINT", "CaseVOIDX2", "SwitchVOIDX1", "ConstDiverterVOIDX1", "ConstSwitchINTX1", "RoutingTextProbe"},
      {"r = obj(0, \"R\")", "c = obj(1, \"C\")", "s = obj(2, \"S\")", "d = obj(3, \"D\")", "k = obj(4, \"K\")",
       "p = obj(5, \"P\")", "s.limit_1 = 0", "d.limit_1 = -1", "k.limit_1 = 0",
       "r.connect(\"Signal1\", c, \"input\")", "r.connect(\"Signal2\", s, \"input\")",
       "r.connect(\"Signal3\", d, \"input\")", "r.connect(\"Signal4\", k, \"input\")",
       "c.connect(\"Signal1\", p, \"raw\")", "s.connect(\"Signal1\", p, \"raw\")",
       "d.connect(\"Else\", p, \"raw\")", "k.connect(\"Signal1\", p, \"raw\")"});
  ASSERT_TRUE(t.ok());
  t.call<s64>("r", "input", -1);  // all bits set; d and k raise what is not connected
  EXPECT_EQ(t.as<routingtest::RoutingTextProbe>("p")->raw, (std::vector<u32>{0, 0}));
  // Both 32-bit halves are 0x7FFFFFFF, so a value that leaked through would show as nonzero
  // whichever half was read. This time all four routers reach the probe, adding four zeros to the
  // two already there.
  t.call<s64>("r", "input", 0x7FFFFFFF7FFFFFFFLL);
  EXPECT_EQ(t.as<routingtest::RoutingTextProbe>("p")->raw, (std::vector<u32>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
