// Switches: an input leaves on the output of the highest-numbered set limit
// that "Value" reaches, or is dropped; constant switches and diverters
// compare the input itself with their limits and fall back on "Else".
#include "Routing/ConstSwitch.h"
#include "Routing/Switch.h"
#include "support/LogicFixture.h"

#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Copies exactly length() characters, so descriptor names can be compared with std::string values
// built at run time, such as "limit_" + std::to_string(i + 1).
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// NaN compares false with every number, so as a value or an input it reaches no limit.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// One row per typed switch class. The tests over all the types share these rows and add their own
// size suffix to the class name.
struct TypeCase {
  const char* cls;
  const char* valueType;
  // Calls the "input" slot of the object with the id "s", so a fixture used with these rows must
  // define that id.
  std::function<void(rvtest::LogicFixture&)> send;
  // The argument as the fixture records it after the signal's name, brackets included. It is empty
  // for the void switch, whose record is the bare name.
  std::string recorded;
};

// Each input value is there to be passed through unchanged, not to choose an output. -7000000000
// doesn't fit in 32 bits, so a narrowed integer would show up in the record, and the empty string
// must still be recorded as an argument.
std::vector<TypeCase> switchTypes() {
  return {
      {"SwitchVOID", "void", [](rvtest::LogicFixture& t) { t.call("s", "input"); }, ""},
      {"SwitchInt", "Rv::s64", [](rvtest::LogicFixture& t) { t.call<s64>("s", "input", -7000000000LL); },
       "(-7000000000)"},
      {"SwitchFloat", "float", [](rvtest::LogicFixture& t) { t.call<f32>("s", "input", 0.25f); }, "(0.250)"},
      {"SwitchString", "VTUcs2",
       [](rvtest::LogicFixture& t) {
         VTUcs2 value;
         value.Set("band");
         t.call("s", "input", value);
       },
       "(\"band\")"},
      {"SwitchINT", "Rv::s64", [](rvtest::LogicFixture& t) { t.call<s64>("s", "input", 3); }, "(3)"},
      {"SwitchFLOAT", "float", [](rvtest::LogicFixture& t) { t.call<f32>("s", "input", -1.5f); }, "(-1.500)"},
      {"SwitchSTRING", "VTUcs2", [](rvtest::LogicFixture& t) { t.call("s", "input", VTUcs2()); }, "(\"\")"},
  };
}

TEST(Switch, Members) {
  // No fixture is built in this test, so the types are initialised here before any descriptor is
  // looked up.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* base = VTTarget::FindDesc("SwitchBase");
  ASSERT_NE(base, nullptr);
  EXPECT_NE(base->factory, nullptr);
  // The counts are asserted rather than expected, because the lines below index into the lists and
  // must not run on a shorter one.
  ASSERT_EQ(base->properties.count(), 1);
  EXPECT_EQ(base->properties[0].name, Rv::PureString("Value"));
  EXPECT_EQ(base->properties[0].signature, Rv::PureString("float"));
  EXPECT_EQ(base->properties[0].flags, kVTSaved);
  ASSERT_EQ(base->slots.count(), 2);
  EXPECT_EQ(base->slots[0].name, Rv::PureString("setValue"));
  EXPECT_EQ(base->slots[0].valueType, Rv::PureString("float"));
  EXPECT_EQ(base->slots[1].name, Rv::PureString("intSetValue"));
  EXPECT_EQ(base->slots[1].valueType, Rv::PureString("Rv::s64"));
  // The base can only select an output. The signals belong to the typed classes, as their value
  // type differs from class to class.
  EXPECT_TRUE(base->signals.isEmpty());
  for (const TypeCase& c : switchTypes()) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    // Ancestry lists the root first, so entry 0 is the base for the aliases too, although they
    // have one more ancestor than their parents.
    EXPECT_EQ(desc->ancestry[0], base);
    EXPECT_TRUE(desc->allowedSizes.isEmpty());
    // The inherited "Value" comes first and the 32 limits follow, so limit_N is property N here,
    // while its groupIndex is N - 1.
    ASSERT_EQ(desc->properties.count(), 33);
    EXPECT_EQ(desc->properties[0].name, Rv::PureString("Value"));
    for (s32 i = 0; i < 32; ++i) {
      const VTPropertyDesc& p = desc->properties[1 + i];
      EXPECT_EQ(text(p.name), "limit_" + std::to_string(i + 1));
      EXPECT_EQ(p.groupName, Rv::PureString("limit_"));
      EXPECT_EQ(p.groupIndex, i);
      EXPECT_EQ(p.signature, Rv::PureString("float"));
      // The limits of these switches are not saved, unlike "Value" and unlike the limits of the
      // constant switches below.
      EXPECT_EQ(p.flags, kVTNotSaved);
      EXPECT_EQ(p.setter.memberIndex, i + 1);  // the accessors get the number
      const VTSignalDesc& s = desc->signals[i];
      EXPECT_EQ(text(s.name), "Signal" + std::to_string(i + 1));
      EXPECT_EQ(s.groupIndex, i);
      EXPECT_EQ(s.valueType, Rv::PureString(c.valueType));
    }
    // Inherited slots keep their places: setValue is 0, intSetValue is 1, and the typed "input" is
    // added as 2.
    ASSERT_EQ(desc->slots.count(), 3);
    EXPECT_EQ(desc->slots[2].name, Rv::PureString("input"));
    EXPECT_EQ(desc->slots[2].valueType, Rv::PureString(c.valueType));
    ASSERT_EQ(desc->signals.count(), 32);
  }
}

// An alias is its parent under a second name: the same members in the same
// order with the same defaults, flags, versions and sizes.
TEST(Switch, AliasesCopyTheirParents) {
  VTTypeInitializer::Get().InitializeTypes();
  const char* const pairs[][2] = {{"SwitchINT", "SwitchInt"}, {"SwitchFLOAT", "SwitchFloat"}, {"SwitchSTRING", "SwitchString"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    const VTTargetDesc* alias = VTTarget::FindDesc(pair[0]);
    const VTTargetDesc* parent = VTTarget::FindDesc(pair[1]);
    ASSERT_NE(alias, nullptr);
    ASSERT_NE(parent, nullptr);
    // The alias must have a descriptor of its own; a lookup that led both names to the parent's
    // would pass the member comparisons below without testing anything.
    EXPECT_NE(alias, parent);
    EXPECT_EQ(text(alias->name), pair[0]);
    EXPECT_NE(alias->factory, nullptr);
    EXPECT_NE(alias->factory, parent->factory);
    EXPECT_EQ(alias->versionFrom, parent->versionFrom);
    EXPECT_EQ(alias->versionTo, parent->versionTo);
    EXPECT_EQ(alias->maxVariantSize, parent->maxVariantSize);
    EXPECT_EQ(alias->allowedSizes.count(), parent->allowedSizes.count());
    // The alias repeats its parent's ancestry from the root and adds one entry at the end, so the
    // loop compares only the shared leading part.
    ASSERT_EQ(alias->ancestry.count(), parent->ancestry.count() + 1);
    for (s32 i = 0; i < parent->ancestry.count(); ++i) EXPECT_EQ(alias->ancestry[i], parent->ancestry[i]);
    ASSERT_EQ(alias->properties.count(), parent->properties.count());
    for (s32 i = 0; i < parent->properties.count(); ++i) {
      const VTPropertyDesc& a = alias->properties[i];
      const VTPropertyDesc& p = parent->properties[i];
      EXPECT_EQ(a.name, p.name);
      EXPECT_EQ(a.groupName, p.groupName);
      EXPECT_EQ(a.groupIndex, p.groupIndex);
      EXPECT_EQ(a.signature, p.signature);
      EXPECT_EQ(a.flags, p.flags);
      EXPECT_EQ(a.versionFrom, p.versionFrom);
      EXPECT_EQ(a.versionTo, p.versionTo);
      // An equal provider and setter index mean that a property reached through the alias is still
      // the parent's member, not a second one declared by the alias.
      EXPECT_EQ(a.provider, p.provider);
      EXPECT_EQ(a.setter.memberIndex, p.setter.memberIndex);
    }
    ASSERT_EQ(alias->slots.count(), parent->slots.count());
    for (s32 i = 0; i < parent->slots.count(); ++i) {
      EXPECT_EQ(alias->slots[i].name, parent->slots[i].name);
      EXPECT_EQ(alias->slots[i].valueType, parent->slots[i].valueType);
    }
    ASSERT_EQ(alias->signals.count(), parent->signals.count());
    for (s32 i = 0; i < parent->signals.count(); ++i) {
      EXPECT_EQ(alias->signals[i].name, parent->signals[i].name);
      EXPECT_EQ(alias->signals[i].valueType, parent->signals[i].valueType);
    }
  }
}

// Runs each of the 15 cases on each of the 7 types, with a new fixture every time, so no "Value"
// or limit carries over. The expected signal is the same for every type, since selection depends
// on "Value" and the limits and not on the input.
TEST(Switch, SelectsTheHighestReachedLimit) {
  struct Case {
    const char* what;
    // Appended to the class name, so "SwitchInt" and "X3" give "SwitchIntX3". The size bounds how
    // many limits are scanned: without a suffix none are, and above 32 only the 32 that exist.
    std::string size;  // the class name's suffix
    std::vector<std::string> limits;
    f32 value;
    const char* fired;  // null: nothing
  };
  // With 15 as the value, limit_3 = 20 is not reached but limit_2 = 10 is, so Signal2 fires. The
  // comparison includes the limit itself: 20 fires Signal3.
  const std::vector<std::string> rising = {"s.limit_1 = 0", "s.limit_2 = 10", "s.limit_3 = 20"};
  // Limits need not rise with their numbers. With limit_1 = 10 and limit_2 = 0, a value of 15
  // reaches both and the higher number wins, even though limit_1 is the closer one. An unset limit
  // has to be skipped rather than compared: 1e30 lies above the unset marker, yet no output fires.
  const Case cases[] = {
      {"between two limits", "X3", rising, 15.0f, "Signal2"},
      {"at a limit", "X3", rising, 20.0f, "Signal3"},
      {"at the first limit", "X3", rising, 0.0f, "Signal1"},
      {"below every limit", "X3", rising, -5.0f, nullptr},
      {"a NaN value", "X3", rising, kNaN, nullptr},
      {"an infinite value", "X3", rising, INFINITY, "Signal3"},
      {"the number decides, not the limit", "X3", {"s.limit_1 = 10", "s.limit_2 = 0"}, 15.0f, "Signal2"},
      {"equal limits: the higher number", "X3", {"s.limit_1 = 5", "s.limit_3 = 5"}, 5.0f, "Signal3"},
      {"-2e38 is unset", "X3", {"s.limit_1 = 0", "s.limit_2 = -2e38"}, -3.0e38f, nullptr},
      {"-1e38 is set", "X3", {"s.limit_1 = 0", "s.limit_2 = -1e38"}, -5.0f, "Signal2"},
      {"size 2 ignores limit_3", "X2", rising, 25.0f, "Signal2"},
      {"no suffix: size 0", "", rising, 25.0f, nullptr},
      {"every limit unset", "X32", {}, 1.0e30f, nullptr},
      {"the last limit", "X32", {"s.limit_32 = 1", "s.limit_31 = 0"}, 1.0f, "Signal32"},
      {"a size above 32 uses 32 limits", "X40", {"s.limit_32 = 1", "s.limit_1 = 0"}, 2.0f, "Signal32"},
  };
  for (const TypeCase& type : switchTypes()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << type.cls << c.size << ": " << c.what);
      std::vector<std::string> lines = {"s = obj(0, \"S\")"};
      lines.insert(lines.end(), c.limits.begin(), c.limits.end());
      rvtest::LogicFixture t({std::string(type.cls) + c.size}, lines);
      ASSERT_TRUE(t.ok());
      // "Value" is set before the watch starts and the input is sent after it, so the record holds
      // only what the input raised.
      t.call<f32>("s", "setValue", c.value);
      t.watch("s");
      type.send(t);
      const std::vector<std::string> none;
      // The expected entry is put together from the id, the signal and the argument, for example
      // "s.Signal2(0.250)" for SwitchFloat. A dropped input must leave the record empty.
      EXPECT_EQ(t.take(), c.fired ? std::vector<std::string>{"s." + std::string(c.fired) + type.recorded} : none);
    }
  }
}

TEST(Switch, ValueSlotsStoreAndRaiseNothing) {
  // limit_1 = 0 is reached by the starting value 4.5 and by several values stored below, so a slot
  // that raised on its own would have an output to raise on.
  rvtest::LogicFixture t({"SwitchIntX2"}, {"s = obj(0, \"S\")", "s.limit_1 = 0", "s.Value = 4.5"});
  ASSERT_TRUE(t.ok());
  auto* s = t.as<SwitchInt>("s");
  t.watch("s");
  struct Case {
    s64 value;
    f32 stored;
  };
  // A float has 24 significant bits, so above 2^24 = 16777216 only even integers can be held.
  // 16777217 lies midway between 16777216 and 16777218 and goes to the former, whose significand
  // is even; 16777219 goes up to 16777220 for the same reason. 2^40 and -2^63 are powers of two
  // and convert exactly.
  const Case cases[] = {
      {16777217, 16777216.0f},        // to the nearest float (ties to even)
      {16777219, 16777220.0f},
      {-16777217, -16777216.0f},
      {s64(1) << 40, 1099511627776.0f},
      {-9223372036854775807LL - 1, -9223372036854775808.0f},
  };
  for (const Case& c : cases) {
    t.call<s64>("s", "intSetValue", c.value);
    EXPECT_EQ(*s->GetValue(), c.stored) << c.value;
  }
  // The float slot stores fractions and negative values as they are, with no rounding and no
  // clamping at zero.
  t.call<f32>("s", "setValue", -0.5f);
  EXPECT_EQ(*s->GetValue(), -0.5f);
  EXPECT_TRUE(t.take().empty());
  // Only an input raises.
  t.call<f32>("s", "setValue", 1.0f);
  // The stored 1.0 picks the output and the 9 is only carried along, which gives "s.Signal1(9)".
  t.call<s64>("s", "input", 9);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"s.Signal1(9)"}));
}

// Both value slots overwrite the current value only. Reset brings back the initial one: 7.5 where
// the skeleton sets it, and 0 for the base object, where it doesn't.
TEST(Switch, ValueIsResetToTheSkeletonsValue) {
  rvtest::LogicFixture t({"SwitchFloatX2", "SwitchBase"}, {"s = obj(0, \"S\")", "b = obj(1, \"B\")", "s.Value = 7.5"});
  ASSERT_TRUE(t.ok());
  auto* s = t.as<SwitchFloat>("s");
  auto* b = t.as<SwitchBase>("b");
  // The skeleton's value is kept apart from the current one, so the slot calls below cannot change
  // what Reset restores.
  EXPECT_EQ(s->GetInitialValue(), 7.5f);
  t.call<f32>("s", "setValue", 2.0f);
  t.call<s64>("b", "intSetValue", 3);
  t.engine().Reset();
  EXPECT_EQ(*s->GetValue(), 7.5f);
  EXPECT_EQ(*b->GetValue(), 0.0f);
}

// What the timing subsystem reads: limit number index + 1, nothing set in a
// bare base, and no read past the 32 limits.
TEST(Switch, GetLimit) {
  // The first argument of obj is an index into this class list, so both lists must stay in step.
  // The sizes differ on purpose (4, none, 32): GetLimit must return all 32 limits whatever the
  // variant size, which matters only to the selection.
  rvtest::LogicFixture t({"SwitchVOIDX4", "SwitchInt", "SwitchFloatX32", "SwitchString", "SwitchINT", "SwitchFLOAT",
                          "SwitchSTRING", "SwitchBaseX8"},
                         {"v = obj(0, \"V\")", "i = obj(1, \"I\")", "f = obj(2, \"F\")", "s = obj(3, \"S\")",
                          "ia = obj(4, \"IA\")", "fa = obj(5, \"FA\")", "sa = obj(6, \"SA\")", "b = obj(7, \"B\")"});
  ASSERT_TRUE(t.ok());
  // Spelled as bits to pin the exact marker for an unset limit; the next line shows that it is the
  // lowest finite float.
  const f32 kNoLimit = std::bit_cast<f32>(0xFF7FFFFFu);
  EXPECT_EQ(kNoLimit, -FLT_MAX);
  // "b" is left out because a bare base has no limit properties to set; it is checked on its own
  // at the end.
  for (const char* id : {"v", "i", "f", "s", "ia", "fa", "sa"}) {
    SCOPED_TRACE(id);
    VTTarget* object = t.obj(id);
    // The cast is unchecked and relies on each id in this list naming a typed switch, which
    // derives from SwitchBase.
    auto* sw = static_cast<SwitchBase*>(object);
    for (u32 i = 0; i < 32; ++i) EXPECT_EQ(sw->GetLimit(i), kNoLimit);
    for (u32 i = 0; i < 32; ++i) {
      const std::string name = "limit_" + std::to_string(i + 1);
      // The limit is set by name through the property's generic setter, so this also covers the
      // path from the accessor's number, 1 to 32, to GetLimit's index, 0 to 31.
      const s32 p = object->FindProperty(Rv::PureString(name.c_str()));
      ASSERT_GE(p, 0);
      // Gives 32 different values from -4.0 to 42.5, all exact in a float, so an index that is off
      // by one is caught and == can be used.
      const f32 value = static_cast<f32>(i) * 1.5f - 4.0f;
      object->GetProperty(static_cast<u32>(p)).setter._Call(object, &value);
    }
    for (u32 i = 0; i < 32; ++i) EXPECT_EQ(sw->GetLimit(i), static_cast<f32>(i) * 1.5f - 4.0f) << i;
    // 32 is the first index past the end and 0xFFFFFFFF the largest u32. Both must give the
    // marker, just as an unset limit does.
    EXPECT_EQ(sw->GetLimit(32), kNoLimit);
    EXPECT_EQ(sw->GetLimit(0xFFFFFFFFu), kNoLimit);
  }
  auto* base = t.as<SwitchBase>("b");
  for (u32 i : {0u, 7u, 31u, 100u}) EXPECT_EQ(base->GetLimit(i), kNoLimit);
  EXPECT_EQ(base->GetVariantSize(), 8);
  t.call<f32>("b", "setValue", 1.0f);
  // The size is 8, so there are limits to scan, but the base reports each of them as unset. -1
  // stands for no output, even though 1.0 is above the marker.
  EXPECT_EQ(base->SelectOutput(), -1);  // no limit set, nothing read past
}

// The base's selection names the output and raises nothing itself: the
// typed class raises it with the input's value.
TEST(Switch, SelectionRaisesNothingItself) {
  // "Value" is not set, so it is 0 and just reaches limit_1 = 0 in all four objects.
  rvtest::LogicFixture t({"SwitchStringX1", "SwitchINTX1", "SwitchFloatX1", "SwitchVOIDX1"},
                         {"s = obj(0, \"S\")", "i = obj(1, \"I\")", "f = obj(2, \"F\")", "v = obj(3, \"V\")",
                          "s.limit_1 = 0", "i.limit_1 = 0", "f.limit_1 = 0", "v.limit_1 = 0"});
  ASSERT_TRUE(t.ok());
  for (const char* id : {"s", "i", "f", "v"}) {
    t.watch(id, {"Signal1"});
    // SelectOutput returns a zero-based index, so 0 stands for Signal1.
    EXPECT_EQ(t.as<SwitchBase>(id)->SelectOutput(), 0) << id;
  }
  EXPECT_TRUE(t.take().empty());
  // Below the only limit, the selection changes from 0 to -1; it is worked out from the current
  // "Value" on each call.
  t.call<f32>("f", "setValue", -1.0f);
  EXPECT_EQ(t.as<SwitchBase>("f")->SelectOutput(), -1);
}

// --- Constant switches and constant diverters.

TEST(ConstSwitch, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  // One row per class. The limits and the input hold the same type, but the property signature
  // spells it "s64" and the slot "Rv::s64", so they need separate columns.
  struct Case {
    const char* cls;
    const char* limitType;
    const char* inputType;
    const char* elseType;
    u32 classFrom;
    // The limits' versionTo. In both switches it is 8, although the class itself goes on to the
    // largest u32; in the diverters the limits go as far as the class.
    u32 limitsTo;
  };
  const Case cases[] = {
      {"ConstSwitchINT", "s64", "Rv::s64", "Rv::s64", 0, 8},
      {"ConstSwitchFLOAT", "float", "float", "float", 8, 8},
      {"ConstDiverterVOID", "s64", "Rv::s64", "void", 0, 0xFFFFFFFF},
      {"ConstDiverterINT", "s64", "Rv::s64", "Rv::s64", 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const VTTargetDesc* desc = VTTarget::FindDesc(c.cls);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->ancestry.count(), 1);
    EXPECT_EQ(desc->versionFrom, c.classFrom);
    EXPECT_EQ(desc->versionTo, 0xFFFFFFFFu);
    EXPECT_TRUE(desc->allowedSizes.isEmpty());
    // There is no "Value" here, as the input itself is compared, so the limits start at property 0
    // instead of 1.
    ASSERT_EQ(desc->properties.count(), 32);
    for (s32 i = 0; i < 32; ++i) {
      const VTPropertyDesc& p = desc->properties[i];
      EXPECT_EQ(text(p.name), "limit_" + std::to_string(i + 1));
      EXPECT_EQ(p.groupName, Rv::PureString("limit_"));
      EXPECT_EQ(p.groupIndex, i);
      EXPECT_EQ(p.signature, Rv::PureString(c.limitType));
      EXPECT_EQ(p.flags, kVTSaved);
      EXPECT_EQ(p.versionFrom, 0u);
      EXPECT_EQ(p.versionTo, c.limitsTo);
      EXPECT_EQ(p.setter.memberIndex, i + 1);
    }
    ASSERT_EQ(desc->slots.count(), 1);
    EXPECT_EQ(desc->slots[0].name, Rv::PureString("input"));
    EXPECT_EQ(desc->slots[0].valueType, Rv::PureString(c.inputType));
    // "Else" comes first, which makes SignalN signal N, while its groupIndex stays N - 1.
    ASSERT_EQ(desc->signals.count(), 33);
    EXPECT_EQ(desc->signals[0].name, Rv::PureString("Else"));
    EXPECT_EQ(desc->signals[0].valueType, Rv::PureString(c.elseType));
    for (s32 i = 0; i < 32; ++i) {
      const VTSignalDesc& s = desc->signals[1 + i];
      EXPECT_EQ(text(s.name), "Signal" + std::to_string(i + 1));
      EXPECT_EQ(s.groupIndex, i);
      // The numbered outputs carry no value. The input's value can leave only through "Else", and
      // in ConstDiverterVOID not even there.
      EXPECT_EQ(s.valueType, Rv::PureString("void"));
    }
  }
}

// A switch takes the highest-numbered limit that the input reaches, a diverter the
// highest-numbered one that it equals. Either way an input raises exactly one signal, with "Else"
// for those that match nothing.
TEST(ConstSwitch, RoutesByItsLimits) {
  struct Case {
    const char* what;
    const char* cls;
    std::vector<std::string> limits;
    std::function<void(rvtest::LogicFixture&)> send;
    // The whole recorded entry, with the id and any argument, because only "Else" can have one.
    const char* fired;
  };
  // The inner lambda captures v by value, as it is called long after the outer one has returned.
  const auto integer = [](s64 v) { return [v](rvtest::LogicFixture& t) { t.call<s64>("c", "input", v); }; };
  const auto real = [](f32 v) { return [v](rvtest::LogicFixture& t) { t.call<f32>("c", "input", v); }; };
  const std::vector<std::string> bands = {"c.limit_1 = 0", "c.limit_2 = 10", "c.limit_3 = 100"};
  // The lowest s64, which also marks an unset integer limit. It is written as a subtraction
  // because 9223372036854775808 doesn't fit in a signed 64-bit literal.
  const s64 kMin = -9223372036854775807LL - 1;
  // With the bands 0, 10 and 100, an input of 10 reaches the first two and fires Signal2.
  // 4294967299 is 2^32 + 3, so a comparison of the low 32 bits alone would wrongly match an input
  // of 3. An input equal to the unset marker must still go to "Else", in the diverter for kMin and
  // in the float switch for -FLT_MAX.
  const Case cases[] = {
      {"a band", "ConstSwitchINTX3", bands, integer(5), "c.Signal1"},
      {"a band's bound", "ConstSwitchINTX3", bands, integer(10), "c.Signal2"},
      {"above every limit", "ConstSwitchINTX3", bands, integer(250), "c.Signal3"},
      {"below every limit", "ConstSwitchINTX3", bands, integer(-1), "c.Else(-1)"},
      {"the 64-bit range", "ConstSwitchINTX3", bands, integer(kMin), "c.Else(-9223372036854775808)"},
      {"limit_2 unset", "ConstSwitchINTX3", {"c.limit_1 = 0", "c.limit_3 = 100"}, integer(50), "c.Signal1"},
      {"size 2 ignores limit_3", "ConstSwitchINTX2", bands, integer(250), "c.Signal2"},
      {"no suffix: \"Else\"", "ConstSwitchINT", bands, integer(250), "c.Else(250)"},
      {"X40 scans 32 limits", "ConstSwitchINTX40", {"c.limit_32 = 7", "c.limit_1 = 0"}, integer(8), "c.Signal32"},
      {"the highest of two equal limits", "ConstDiverterVOIDX4", {"c.limit_1 = 7", "c.limit_4 = 7"}, integer(7),
       "c.Signal4"},
      {"no equal limit, no value", "ConstDiverterVOIDX4", {"c.limit_1 = 7", "c.limit_4 = 7"}, integer(8), "c.Else"},
      {"a diverter's match", "ConstDiverterINTX2", {"c.limit_1 = 3"}, integer(3), "c.Signal1"},
      {"a diverter's miss", "ConstDiverterINTX2", {"c.limit_1 = 3"}, integer(4), "c.Else(4)"},
      {"all 64 bits compared", "ConstDiverterINTX2", {"c.limit_2 = 4294967299"}, integer(3), "c.Else(3)"},
      {"the marker never matches", "ConstDiverterINTX2", {}, integer(kMin), "c.Else(-9223372036854775808)"},
      {"no suffix: \"Else\"", "ConstDiverterINT", {"c.limit_1 = 3"}, integer(3), "c.Else(3)"},
      {"X40 scans 32 limits", "ConstDiverterVOIDX40", {"c.limit_32 = 7", "c.limit_1 = 7"}, integer(7), "c.Signal32"},
      {"at the limit", "ConstSwitchFLOATX2", {"c.limit_1 = 0.5"}, real(0.5f), "c.Signal1"},
      {"below the limit", "ConstSwitchFLOATX2", {"c.limit_1 = 0.5"}, real(0.49f), "c.Else(0.490)"},
      {"a NaN input", "ConstSwitchFLOATX2", {"c.limit_1 = 0.5"}, real(kNaN), "c.Else(nan)"},
      {"an infinite input", "ConstSwitchFLOATX2", {"c.limit_1 = 0.5"}, real(INFINITY), "c.Signal1"},
      {"the lowest float is unset", "ConstSwitchFLOATX2", {}, real(-FLT_MAX), "c.Else(-340282346638528859811704183484516925440.000)"},
      {"no suffix: \"Else\"", "ConstSwitchFLOAT", {"c.limit_1 = 0.5"}, real(1.0f), "c.Else(1.000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << ": " << c.what);
    std::vector<std::string> lines = {"c = obj(0, \"C\")"};
    lines.insert(lines.end(), c.limits.begin(), c.limits.end());
    rvtest::LogicFixture t({c.cls}, lines);
    ASSERT_TRUE(t.ok());
    t.watch("c");
    c.send(t);
    // Comparing the whole list also proves that "Else" is not raised along with a numbered output.
    EXPECT_EQ(t.take(), (std::vector<std::string>{c.fired}));
  }
}

// Limits that the skeleton cannot write: the marker set by hand, NaN and
// infinities in the float switch.
TEST(ConstSwitch, UnsetLimits) {
  rvtest::LogicFixture t({"ConstSwitchFLOATX4", "ConstSwitchINTX2"}, {"f = obj(0, \"F\")", "i = obj(1, \"I\")"});
  ASSERT_TRUE(t.ok());
  // Getlimit_ gives a pointer to the stored limit, so the three writes below put their values
  // straight into the object. Its argument is the limit's number, starting at 1, unlike the index
  // of GetLimit.
  auto* f = t.as<ConstSwitchFLOAT>("f");
  *f->Getlimit_(1) = -INFINITY;
  *f->Getlimit_(2) = kNaN;
  *f->Getlimit_(3) = -FLT_MAX;
  // The float next to the marker on the side of zero is the lowest value that still counts as a
  // set limit.
  f->Setlimit_(4, std::nextafter(-FLT_MAX, 0.0f));
  auto* i = t.as<ConstSwitchINT>("i");
  i->Setlimit_(1, -9223372036854775807LL);
  // This is the marker, so limit_2 stays unset. If it were compared, it would be reached by both
  // inputs below and, having the higher number, would take them from limit_1.
  i->Setlimit_(2, -9223372036854775807LL - 1);
  t.watch("f");
  t.watch("i");
  // -FLT_MAX would reach limits 1 and 3 if -infinity and the marker counted as set. It lies just
  // below limit_4, so "Else" is the right output; the 0 sent next reaches limit_4.
  t.call<f32>("f", "input", -FLT_MAX);
  t.call<f32>("f", "input", 0.0f);
  t.call<s64>("i", "input", -9223372036854775807LL);
  t.call<s64>("i", "input", 0);
  // Both objects write to one record in the order of the calls. The integer inputs both fire
  // Signal1, the first by being equal to the lowest limit that can be set.
  EXPECT_EQ(t.take(), (std::vector<std::string>{"f.Else(-340282346638528859811704183484516925440.000)", "f.Signal4",
                                                "i.Signal1", "i.Signal1"}));
}

}  // namespace
