// State switches and state diverters: every input leaves on exactly one
// output, chosen by another object's state of the moment against the
// object's limits, or on "Else".
#include "Routing/RoutingLog.h"
#include "Routing/StateSwitch.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"

#include "TypedValues.h"

#include "Values/Number.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace routingtest {

// A state switch and a state diverter of another subsystem: derived from
// the bases, registered from their descriptors, with an input and outputs
// of their own value type (bool).
class RoutingTestStateSwitch : public StateSwitchBase {
  VT_TARGET(RoutingTestStateSwitch, StateSwitchBase)
  VT_SIGNAL(bool, Else)
  VT_SIGNALS(bool, Signal)
  void Oninput(const bool& value) { StateRouting::Pass(*this, Else, Signal, Route(), value); }
};
VT_REGISTER(RoutingTestStateSwitch, "RoutingTestStateSwitch") {
  r.Slot("input", &Self::Oninput);
  // "Else" is registered ahead of the numbered outputs so that it gets signal index 0 and Signal1
  // gets index 1. The Members test checks this order for every class, so swapping the two lines
  // would break it.
  VT_SIG(Else);
  // The last argument starts the names at 1 while the index into Signal still starts at 0: index 0
  // is Signal1 and index 15 is Signal16.
  r.Signals(Self::Signal, "Signal#", 16, 1);
}

class RoutingTestStateDiverter : public StateDiverterBase {
  VT_TARGET(RoutingTestStateDiverter, StateDiverterBase)
  VT_SIGNAL(bool, Else)
  VT_SIGNALS(bool, Signal)
  void Oninput(const bool& value) { StateRouting::Pass(*this, Else, Signal, Route(), value); }
};
VT_REGISTER(RoutingTestStateDiverter, "RoutingTestStateDiverter") {
  r.Slot("input", &Self::Oninput);
  VT_SIG(Else);
  // There is one output for each of the diverter's 32 limits, with names again starting at 1, so
  // index 31 is Signal32.
  r.Signals(Self::Signal, "Signal#", 32, 1);
}

}  // namespace routingtest

namespace {

using routingtest::str;

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// One row of a routing table. The suffix sets the size of the class, the limits are skeleton lines
// for the object "s", and the output is a bare signal name to which expectRoutes adds the object
// and the value.
struct Route {
  const char* what;
  const char* suffix;
  std::vector<std::string> limits;
  f32 state;
  const char* output;
};

// Runs each route through each class: the holder (a FloatNumber) gets the
// state, then two inputs go in.
void expectRoutes(const std::vector<std::string>& classes, const Route* routes, size_t count) {
  for (const std::string& cls : classes) {
    for (size_t r = 0; r < count; ++r) {
      const Route& c = routes[r];
      SCOPED_TRACE(testing::Message() << cls << c.suffix << ": " << c.what);
      std::vector<std::string> lines = {"h = obj(1, \"H\")", "s = obj(0, \"S\")", "s.StateHolder = h"};
      lines.insert(lines.end(), c.limits.begin(), c.limits.end());
      // Each pair of class and row gets a fixture of its own, so no limit or state carries over
      // from one row to the next.
      rvtest::LogicFixture t({cls + c.suffix, "FloatNumber"}, lines);
      ASSERT_TRUE(t.ok());
      // The state goes in through the setter and not through a skeleton line, so that rows can use
      // values such as NaN and infinity.
      t.as<FloatNumber>("h")->SetNumber(c.state);
      t.watch("s");
      std::vector<std::string> expected;
      // The value type is picked by a case-sensitive search in the class name. "INT" and the "Int"
      // aliases match none of the searches and end in the last branch, so a class with a new value
      // type needs its own branch or it would be sent an s64.
      if (cls.find("VOID") != std::string::npos) {
        t.call("s", "input");
        expected = {"s." + std::string(c.output)};
      } else if (cls.find("FLOAT") != std::string::npos) {
        t.call<f32>("s", "input", -0.25f);
        expected = {"s." + std::string(c.output) + "(-0.250)"};
      } else if (cls.find("STRING") != std::string::npos) {
        t.call("s", "input", routingtest::text("ab"));
        expected = {"s." + std::string(c.output) + "(\"ab\")"};
      } else if (cls.find("RoutingTest") != std::string::npos) {
        t.call("s", "input", true);
        expected = {"s." + std::string(c.output) + "(true)"};
      } else {
        // The value does not fit into 32 bits, so an integer cut short on its way through would
        // show up in the recorded text.
        t.call<s64>("s", "input", -7000000000LL);
        expected = {"s." + std::string(c.output) + "(-7000000000)"};
      }
      EXPECT_EQ(t.take(), expected);
    }
  }
}

const std::vector<std::string> kSwitches = {"StateSwitchVOID", "StateSwitchINT", "StateSwitchFLOAT",
                                            "StateSwitchSTRING", "StateSwitchInt", "RoutingTestStateSwitch"};
const std::vector<std::string> kDiverters = {"StateDiverterVOID", "StateDiverterINT", "StateDiverterFLOAT",
                                             "StateDiverterSTRING", "StateDiverterInt", "RoutingTestStateDiverter"};

TEST(StateSwitch, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  // These are the bits of -FLT_MAX, the lowest finite float, which stands for a limit that is not
  // set.
  const f32 kNoLimit = std::bit_cast<f32>(0xFF7FFFFFu);
  struct Family {
    const char* base;
    s32 limits;
    std::vector<std::string> classes;
  };
  const Family families[] = {{"StateSwitchBase", 16, kSwitches}, {"StateDiverterBase", 32, kDiverters}};
  for (const Family& f : families) {
    SCOPED_TRACE(f.base);
    const VTTargetDesc* base = VTTarget::FindDesc(Rv::PureString(f.base));
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->factory, nullptr);
    EXPECT_TRUE(base->allowedSizes.isEmpty());
    EXPECT_EQ(base->maxVariantSize, f.limits);
    EXPECT_TRUE(base->slots.isEmpty());
    EXPECT_TRUE(base->signals.isEmpty());
    ASSERT_EQ(base->properties.count(), 1 + f.limits);
    EXPECT_EQ(str(base->properties[0].name), "StateHolder");
    EXPECT_EQ(str(base->properties[0].signature), "StateHolder");
    EXPECT_EQ(str(base->properties[0].provider->GetDefinition(0)), "ObjectSelector(StateHolder,True)");
    // The holder and the limits are marked as not saved, unlike the properties of a state case.
    // NothingIsSavedOrReset checks what follows from this at run time.
    EXPECT_EQ(base->properties[0].flags, kVTNotSaved);
    for (s32 i = 0; i < f.limits; ++i) {
      const VTPropertyDesc& p = base->properties[1 + i];
      EXPECT_EQ(str(p.name), "limit_" + std::to_string(i + 1));
      EXPECT_EQ(str(p.groupName), "limit_");
      EXPECT_EQ(p.groupIndex, i);
      EXPECT_EQ(str(p.signature), "float");
      EXPECT_EQ(p.flags, kVTNotSaved);
      EXPECT_EQ(p.versionFrom, 0u);
      EXPECT_EQ(p.versionTo, 0xFFFFFFFFu);
      // The accessors count from 1 like the names, while the group index counts from 0: limit_1
      // has group index 0 and member index 1.
      EXPECT_EQ(p.setter.memberIndex, i + 1);
      // The bits are compared, so the default has to be exactly this value and not just a number
      // close to it.
      EXPECT_EQ(std::bit_cast<u32>(*static_cast<const f32*>(p.provider->GetDefaultValue())),
                std::bit_cast<u32>(kNoLimit));
    }
    for (const std::string& cls : f.classes) {
      SCOPED_TRACE(cls);
      const VTTargetDesc* desc = VTTarget::FindDesc(Rv::PureString(cls.c_str()));
      ASSERT_NE(desc, nullptr);
      // Only the alias names end in a lowercase "t"; the typed names end in capitals and the test
      // classes in "h" and "r". A new class name ending in "t" would be taken for an alias and
      // expected to have three ancestors.
      const bool alias = cls.back() == 't';  // ...Int
      ASSERT_EQ(desc->ancestry.count(), alias ? 3 : 2);
      EXPECT_EQ(desc->ancestry[0], base);
      EXPECT_NE(desc->factory, nullptr);
      ASSERT_EQ(desc->properties.count(), 1 + f.limits);
      // Compares each name with the base's entry at the same index, so a derived class may neither
      // add properties nor reorder them.
      for (s32 i = 0; i <= f.limits; ++i) EXPECT_EQ(desc->properties[i].name, base->properties[i].name);
      ASSERT_EQ(desc->slots.count(), 1);
      EXPECT_EQ(str(desc->slots[0].name), "input");
      const std::string type = str(desc->slots[0].valueType);
      ASSERT_EQ(desc->signals.count(), 1 + f.limits);
      EXPECT_EQ(str(desc->signals[0].name), "Else");
      EXPECT_EQ(str(desc->signals[0].valueType), type);
      for (s32 i = 0; i < f.limits; ++i) {
        const VTSignalDesc& s = desc->signals[1 + i];
        EXPECT_EQ(str(s.name), "Signal" + std::to_string(i + 1));
        EXPECT_EQ(s.groupIndex, i);
        EXPECT_EQ(str(s.valueType), type);
      }
    }
  }
  const char* const types[][2] = {{"StateSwitchVOID", "void"},       {"StateSwitchINT", "Rv::s64"},
                                  {"StateSwitchFLOAT", "float"},     {"StateSwitchSTRING", "VTUcs2"},
                                  {"StateSwitchInt", "Rv::s64"},     {"StateDiverterVOID", "void"},
                                  {"StateDiverterINT", "Rv::s64"},   {"StateDiverterFLOAT", "float"},
                                  {"StateDiverterSTRING", "VTUcs2"}, {"StateDiverterInt", "Rv::s64"}};
  for (const auto& t : types) {
    EXPECT_EQ(str(VTTarget::FindDesc(Rv::PureString(t[0]))->slots[0].valueType), t[1]) << t[0];
  }
  // The aliases are their parents under a second name.
  EXPECT_EQ(VTTarget::FindDesc("StateSwitchInt")->ancestry[1], VTTarget::FindDesc("StateSwitchINT"));
  EXPECT_EQ(VTTarget::FindDesc("StateDiverterInt")->ancestry[1], VTTarget::FindDesc("StateDiverterINT"));
  EXPECT_EQ(StateSwitchINT::SignalElseIndex(), 0u);
  EXPECT_EQ(StateSwitchINT::SignalSignalsIndex(), 1u);
  EXPECT_EQ(StateDiverterVOID::SignalElseIndex(), 0u);
  EXPECT_EQ(StateDiverterVOID::SignalSignalsIndex(), 1u);
}

TEST(StateSwitch, SelectsTheHighestReachedLimit) {
  const std::vector<std::string> rising = {"s.limit_1 = 0", "s.limit_2 = 10", "s.limit_3 = 20"};
  // A limit is reached when the state is equal to it or above it, and the reached limit with the
  // highest number wins, whatever its value. State 15 reaches the limits 0 and 10 and gives
  // Signal2; with limit_1 = 10 and limit_2 = 0 it reaches both and gives Signal2 again. A limit
  // left at the default is skipped, or else 1e30 would reach all sixteen. A limit of -3e38 is
  // slightly above that default and so counts as set.
  const Route routes[] = {
      {"between two limits", "X3", rising, 15.0f, "Signal2"},
      {"at a limit", "X3", rising, 20.0f, "Signal3"},
      {"at the first limit", "X3", rising, 0.0f, "Signal1"},
      {"below every limit", "X3", rising, -1.0f, "Else"},
      {"a NaN state", "X3", rising, kNaN, "Else"},
      {"an infinite state", "X3", rising, INFINITY, "Signal3"},
      {"the state decides, not the limit", "X3", {"s.limit_1 = 10", "s.limit_2 = 0"}, 15.0f, "Signal2"},
      {"equal limits: the higher number", "X3", {"s.limit_1 = 5", "s.limit_3 = 5"}, 5.0f, "Signal3"},
      {"every limit at the default", "X16", {}, 1.0e30f, "Else"},
      {"-3e38 is set", "X1", {"s.limit_1 = -3e38"}, -2.9e38f, "Signal1"},
      {"-3e38 is set: a finite state", "X1", {"s.limit_1 = -3e38"}, 0.0f, "Signal1"},
      {"-2e38 is set too", "X3", {"s.limit_1 = 0", "s.limit_2 = -2e38"}, -1.0f, "Signal2"},
      {"size 2 ignores limit_3", "X2", rising, 25.0f, "Signal2"},
      {"no suffix: size 0", "", rising, 25.0f, "Else"},
      {"the last limit", "X16", {"s.limit_16 = 1", "s.limit_15 = 0"}, 1.0f, "Signal16"},
      {"a size above 16 uses 16 limits", "X40", {"s.limit_16 = 1", "s.limit_1 = 0"}, 2.0f, "Signal16"},
  };
  expectRoutes(kSwitches, routes, std::size(routes));
}

TEST(StateDiverter, SelectsTheHighestEqualLimit) {
  const std::vector<std::string> limits = {"s.limit_1 = 1", "s.limit_2 = 2", "s.limit_3 = 2"};
  // A diverter wants an exact match: 1.5 between the limits 1 and 2 takes "Else". Limits 2 and 3
  // are both 2, so state 2 gives Signal3, or Signal2 when size 2 leaves the third one out.
  // Negative limits are skipped even when the state is equal, which also keeps the default of
  // -FLT_MAX from matching. Negative zero is not below zero, so it still matches.
  const Route routes[] = {
      {"equal limits: the higher number", "X3", limits, 2.0f, "Signal3"},
      {"the first limit", "X3", limits, 1.0f, "Signal1"},
      {"above every limit", "X3", limits, 3.0f, "Else"},
      {"between two limits", "X3", limits, 1.5f, "Else"},
      {"a NaN state", "X3", limits, kNaN, "Else"},
      {"a negative limit never matches", "X1", {"s.limit_1 = -1"}, -1.0f, "Else"},
      {"the default never matches", "X1", {}, -FLT_MAX, "Else"},
      {"0 matches 0", "X1", {"s.limit_1 = 0"}, 0.0f, "Signal1"},
      {"0 matches -0", "X1", {"s.limit_1 = 0"}, -0.0f, "Signal1"},
      {"-0 matches 0", "X1", {"s.limit_1 = -0"}, 0.0f, "Signal1"},
      {"size 2 ignores limit_3", "X2", limits, 2.0f, "Signal2"},
      {"no suffix: size 0", "", limits, 1.0f, "Else"},
      {"the last limit", "X32", {"s.limit_32 = 4", "s.limit_1 = 4"}, 4.0f, "Signal32"},
      {"a size above 32 uses 32 limits", "X40", {"s.limit_32 = 4", "s.limit_1 = 4"}, 4.0f, "Signal32"},
  };
  expectRoutes(kDiverters, routes, std::size(routes));
}

// Limits the skeleton cannot write: NaN is skipped by both kinds, and only
// the exact default is unset in a switch.
TEST(StateSwitch, UnusualLimits) {
  rvtest::LogicFixture t({"StateSwitchINTX3", "StateDiverterINTX3", "FloatNumber"},
                         {"h = obj(2, \"H\")", "s = obj(0, \"S\")", "d = obj(1, \"D\")", "s.StateHolder = h",
                          "d.StateHolder = h"});
  ASSERT_TRUE(t.ok());
  auto* s = t.as<StateSwitchINT>("s");
  auto* d = t.as<StateDiverterINT>("d");
  // This is the next float above the default, so it counts as a set limit and state 5 reaches it.
  s->Setlimit_(1, std::nextafter(-FLT_MAX, 0.0f));
  s->Setlimit_(3, kNaN);
  d->Setlimit_(1, 5.0f);
  // The NaN sits on the highest number in both objects, where it would win over limit_1 if it were
  // not skipped.
  d->Setlimit_(3, kNaN);
  t.as<FloatNumber>("h")->SetNumber(5.0f);
  t.watch("s");
  t.watch("d");
  t.call<s64>("s", "input", 1);
  t.call<s64>("d", "input", 2);
  // One float step lower the limit is the default again. The same state 5 now reaches nothing and
  // the input takes "Else".
  s->Setlimit_(1, -FLT_MAX);
  t.call<s64>("s", "input", 3);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"s.Signal1(1)", "d.Signal1(2)", "s.Else(3)"}));
}

// The state is read at each input.
TEST(StateSwitch, ReadsTheStateAtEachInput) {
  rvtest::LogicFixture t({"StateSwitchINTX3", "FloatNumber", "IntNumber"},
                         {"h = obj(1, \"H\")", "i = obj(2, \"I\")", "s = obj(0, \"S\")", "s.StateHolder = h",
                          "h.Number = 5", "s.limit_1 = 0", "s.limit_2 = 10", "s.limit_3 = 20"});
  ASSERT_TRUE(t.ok());
  t.watch("s");
  t.call<s64>("s", "input", 1);
  // The state moves from 5 to 15 and passes limit_2 = 10, so the second input changes from Signal1
  // to Signal2.
  t.call<f32>("h", "set", 15.0f);
  t.call<s64>("s", "input", 2);
  // An integer holder's state is its number as a float.
  t.as<StateSwitchBase>("s")->SetStateHolder(t.as<StateHolder>("i"));
  // The number is 2^32. As a float it is above all three limits and gives Signal3; its low 32
  // bits, which a state case would use, are 0 and would give Signal1.
  t.call<s64>("i", "set", 4294967296LL);
  t.call<s64>("s", "input", 3);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"s.Signal1(1)", "s.Signal2(2)", "s.Signal3(3)"}));
}

// The bases' selection names the output and raises nothing itself: the
// typed class raises it with the input's value.
TEST(StateSwitch, SelectionRaisesNothingItself) {
  rvtest::LogicFixture t({"StateSwitchSTRINGX1", "StateDiverterFLOATX1", "StateSwitchINT", "FloatNumber"},
                         {"h = obj(3, \"H\")", "s = obj(0, \"S\")", "d = obj(1, \"D\")", "e = obj(2, \"E\")",
                          "s.StateHolder = h", "d.StateHolder = h", "e.StateHolder = h", "s.limit_1 = 0",
                          "d.limit_1 = 0", "h.Number = 0"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"s", "d", "e"}) t.watch(id);
  // Route counts from 0, so 0 stands for Signal1 and not for "no output".
  EXPECT_EQ(t.as<StateSwitchBase>("s")->Route(), 0);
  EXPECT_EQ(t.as<StateDiverterBase>("d")->Route(), 0);
  // This switch has no size suffix, so its size is 0 and no limit can be reached.
  EXPECT_EQ(t.as<StateSwitchBase>("e")->Route(), StateRouting::kToElse);
  t.as<StateSwitchBase>("s")->SetStateHolder(nullptr);
  // The argument decides what a missing holder yields: false gives kNowhere, while the call
  // without an argument gives kToElse, the result that sends the input to "Else".
  EXPECT_EQ(t.as<StateSwitchBase>("s")->Route(false), StateRouting::kNowhere);
  EXPECT_EQ(t.as<StateSwitchBase>("s")->Route(), StateRouting::kToElse);
  // All objects were watched from the start, so a signal raised by any of the Route calls would be
  // found here.
  EXPECT_TRUE(t.take().empty());
}

// Without a holder ("None", an unknown id, never set, or an object that is
// not a state holder) every input takes "Else" with its value, and each
// object says so once.
TEST(StateSwitch, InputsWithoutAHolderTakeElse) {
  // The capture is in place before the objects exist, so the count at the end covers the setup as
  // well as the inputs.
  rvtest::LogCapture log(log_routing);
  rvtest::LogicFixture t({"StateSwitchINTX2", "StateDiverterINTX2", "ReplicatorINT", "StateSwitchVOIDX1"},
                         {"x = obj(2, \"X\")", "a = obj(0, \"A\")", "a.StateHolder = None", "b = obj(0, \"B\")",
                          "c = obj(1, \"C\")", "c.StateHolder = nosuchobject", "d = obj(1, \"D\")",
                          "d.StateHolder = x", "v = obj(3, \"V\")", "v.StateHolder = x", "a.limit_1 = -3e38",
                          "b.limit_1 = -3e38", "c.limit_1 = 0", "d.limit_1 = 0", "v.limit_1 = -3e38"});
  // The limits are chosen so that a made-up state would show. Almost any state reaches the -3e38
  // of the switches, and state 0 would match the 0 of the diverters, so "Else" can only come from
  // the missing holder.
  ASSERT_TRUE(t.ok());
  std::vector<std::string> expected;
  for (const char* id : {"a", "b", "c", "d", "v"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(routingtest::propertyText(t.obj(id), "StateHolder"), "None");
    t.watch(id);
    t.call<s64>(id, "input", 3);
    t.call<s64>(id, "input", 4);
    const std::string s = id;
    // The void switch accepts an input sent with a number but passes no value on, so its two
    // entries are the same.
    if (s == "v") {
      expected.insert(expected.end(), {"v.Else", "v.Else"});
    } else {
      expected.insert(expected.end(), {s + ".Else(3)", s + ".Else(4)"});
    }
  }
  EXPECT_EQ(t.take(), expected);
  // Each object was given two inputs but may log only once, which makes five messages and not ten.
  EXPECT_EQ(log.messages.size(), 5u);
  for (const std::string& m : log.messages) EXPECT_NE(m.find("no state holder"), std::string::npos) << m;
}

// Nothing of either kind is saved: a loaded state leaves the holder and the
// limits as they are, and so does an engine reset.
TEST(StateSwitch, NothingIsSavedOrReset) {
  rvtest::LogicFixture t({"StateSwitchFLOATX4", "StateDiverterSTRINGX4", "FloatNumber"},
                         {"h = obj(2, \"H\")", "g = obj(2, \"G\")", "s = obj(0, \"S\")", "d = obj(1, \"D\")",
                          "s.StateHolder = h", "d.StateHolder = h", "s.limit_2 = 4", "d.limit_4 = 7"});
  ASSERT_TRUE(t.ok());
  auto* s = t.as<StateSwitchFLOAT>("s");
  auto* d = t.as<StateDiverterSTRING>("d");
  // Saved while the skeleton's values are still in place. If the holder or the limits were part of
  // it, the load below would bring back "h", 4 and 7.
  const std::vector<u8> saved = t.save();
  s->SetStateHolder(t.as<StateHolder>("g"));
  d->SetStateHolder(nullptr);
  s->Setlimit_(2, 9.0f);
  d->Setlimit_(4, -1.0f);
  d->Setlimit_(1, 3.0f);
  // Reset and load both run before the checks, so the changed values have to survive the two of
  // them in a row.
  t.engine().Reset();
  ASSERT_TRUE(t.load(saved));
  EXPECT_EQ(*s->GetStateHolder(), t.as<StateHolder>("g"));
  EXPECT_EQ(*d->GetStateHolder(), nullptr);
  EXPECT_EQ(*s->Getlimit_(2), 9.0f);
  EXPECT_EQ(*d->Getlimit_(4), -1.0f);
  EXPECT_EQ(*d->Getlimit_(1), 3.0f);
  // limit_1 of the switch was never set, so it must still have the exact bits of the default after
  // the reset and the load.
  EXPECT_EQ(std::bit_cast<u32>(*s->Getlimit_(1)), 0xFF7FFFFFu);
}

}  // namespace
