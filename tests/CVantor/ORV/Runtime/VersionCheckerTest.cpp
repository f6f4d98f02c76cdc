// The platform and edition switches: each selects the output named after
// the device's platform and edition once, at initialization, and passes
// every input to it alone.
#include "CVantor/ORV/Runtime/PlatformSwitchRig.h"

#include "Runtime/VersionChecker.h"

#include "Engine/VTHash.h"
#include "Engine/VTTypeRegistry.h"
#include "Engine/VTUcs2.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rvtest::TestTable;
using rvtest::toString;

// Checks that a platform switch fires the one output that fits the device, hands the input on
// unchanged, and is described and registered in the order the tables rely on. The behaviour tests
// build a small table from a script, set applePlatform before initialize(), where the output is
// selected, then call a slot and look at what a probe, a recorder or a number variable received.
// The descriptor tests work on the class descriptions, which belong to the type registry and not
// to one table, so a test that alters one has to restore it.
std::vector<std::string> signalNames(const VTTargetDesc* desc) {
  std::vector<std::string> names;
  for (s32 i = 0; i < desc->signals.count(); ++i) names.push_back(toString(desc->signals[i].name));
  return names;
}

// Reads the property named Number through the reflection interface as a raw s64, so it fits only
// variables that store that type. A missing property gives -1, which no count starting at 0 and
// going up can produce, so a wrong class shows up as a failed comparison.
s64 number(VTTarget* variable) {
  const s32 i = variable->FindProperty(Rv::PureString("Number"));
  return i < 0 ? -1 : *static_cast<const s64*>(variable->GetPropertyPointer(u32(i)));
}

// Each input goes in by address, with nullptr for the switch that carries no value. The values are
// edge cases: a negative zero, an empty string and a long one.
TEST(PlatformSwitch, PassesTheVeryValueToTheDevicesOutputAlone) {
  rvtest::expectPlatformOutputs("VersionCheckerNG", nullptr);
  const bool yes = true;
  rvtest::expectPlatformOutputs("VersionCheckerNG_BOOL", &yes);
  const s64 answer = 42;
  rvtest::expectPlatformOutputs("VersionCheckerNG_INT", &answer);
  // Negative zero compares equal to 0.0f, so only its sign bit can tell whether the value was
  // altered on the way; the end of the test reads that bit.
  const f32 negativeZero = -0.0f;
  rvtest::expectPlatformOutputs("VersionCheckerNG_FLOAT", &negativeZero);
  VTUcs2 empty;
  rvtest::expectPlatformOutputs("VersionCheckerNG_STRING", &empty);
  const std::vector<u16> units(300, u16('x'));
  VTUcs2 longText;
  longText.Set(units.data(), u32(units.size()));
  rvtest::expectPlatformOutputs("VersionCheckerNG_STRING", &longText);
  // What arrived is what left: the receiving end reads the caller's value.
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(longText.length(), 300);
}

TEST(PlatformSwitch, SignalsStandInTheTablesOrder) {
  const char* valued[] = {"VersionCheckerNG_BOOL", "VersionCheckerNG_INT", "VersionCheckerNG_FLOAT",
                          "VersionCheckerNG_STRING"};
  const char* types[] = {"bool", "Rv::s64", "float", "VTUcs2"};
  // No table is built in this test, so the types have to be initialized here before a descriptor
  // is looked up by name.
  VTTypeInitializer::Get().InitializeTypes();
  const VTTargetDesc* plain = VTTarget::FindDesc("VersionCheckerNG");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(signalNames(plain), rvtest::voidPlatformOrder());
  ASSERT_EQ(plain->slots.count(), 1);
  EXPECT_EQ(toString(plain->slots[0].name), "getPlatform");
  EXPECT_EQ(toString(plain->slots[0].valueType), "void");
  // The four valued switches share one output order, and differ only in the type carried by their
  // slot and by every signal; types[k] belongs to valued[k].
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(valued[k]);
    const VTTargetDesc* desc = VTTarget::FindDesc(valued[k]);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(signalNames(desc), rvtest::valuedPlatformOrder());
    ASSERT_EQ(desc->slots.count(), 1);
    EXPECT_EQ(toString(desc->slots[0].name), "getPlatform");
    EXPECT_EQ(toString(desc->slots[0].valueType), types[k]);
    for (s32 i = 0; i < desc->signals.count(); ++i) EXPECT_EQ(toString(desc->signals[i].valueType), types[k]);
    EXPECT_EQ(toString(desc->ancestry[0]->name), "VersionCheckerBase");
    EXPECT_EQ(desc->properties.count(), 0);
  }
  // The engine's class-set hash follows the order of the outputs.
  VTEngine engine(64);
  // This is the registry's own descriptor and not a copy, so the swap below changes the class for
  // everything that reads it afterwards.
  VTTargetDesc* desc = VTTarget::FindDesc("VersionCheckerNG_INT");
  // Asks the engine for the hash anew on each call, so before, swapped and the last call each
  // reflect the descriptor as it stands at that moment.
  const auto hash = [&]() {
    u8 out[VTHash::kBytes];
    engine.GetEngineHash().GetBytes(out);
    return std::vector<u8>(out, out + VTHash::kBytes);
  };
  const std::vector<u8> before = hash();
  std::swap(desc->signals[0].name, desc->signals[1].name);
  const std::vector<u8> swapped = hash();
  // The order is put back before anything is asserted, so a failed expectation cannot leave the
  // registry altered for later tests. The last check then shows that the hash depends on the order
  // alone: the same order gives the same bytes again.
  std::swap(desc->signals[0].name, desc->signals[1].name);
  EXPECT_NE(swapped, before);
  EXPECT_EQ(hash(), before);
}

TEST(PlatformSwitch, TheBaseHasNoMembersAndSelectsNothing) {
  rvtest::PlatformSwitchRig rig("VersionCheckerBase", 1);
  ASSERT_TRUE(rig.ok);
  ASSERT_NE(rig.sw, nullptr);
  EXPECT_EQ(rig.sw->GetSignalCount(), 0);
  EXPECT_EQ(rig.sw->GetDesc()->slots.count(), 0);
  EXPECT_EQ(rig.sw->GetDesc()->properties.count(), 0);
  EXPECT_EQ(rig.sw->GetSelectedSignal(), -1);
  const s64 value = 1;
  // With no signals at all, every index is out of range: -1, which is also the value of an empty
  // selection, the first index 0, and 7. None of them may reach the probe.
  for (s32 index : {-1, 0, 7}) rig.sw->TriggerSignal(index, &value);
  EXPECT_TRUE(rig.probe->hits.empty());
}

// The selected output unconnected: nothing happens; reset, save and load
// keep the selection (nothing of the switch is saved).
TEST(PlatformSwitch, AnUnconnectedSelectionDoesNothingAndSurvivesResetSaveAndLoad) {
  TestTable t;
  // The value 1 makes the device a phone, while the script connects only the tablet output. The
  // selected output therefore has no receiver, and the probe must stay empty.
  t.applePlatform = 1;
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"VersionCheckerNG_INT", "PlatformProbe"},
                                           "sw = obj(0, \"SW\")\np = obj(1, \"P\")\n"
                                           "sw.connect(\"tablet_std\", p, \"in0\")\n")));
  t.initialize();
  auto* sw = t.object<VersionCheckerBase>("SW");
  auto* probe = t.object<rvtest::PlatformProbe>("P");
  const s64 value = 5;
  TestTable::call(sw, "getPlatform", &value);
  EXPECT_TRUE(probe->hits.empty());
  const std::string state = t.saveEngine();
  t.Reset();
  ASSERT_TRUE(t.loadEngine(state));
  // 8 is the zero-based position of phone_std among the valued switch's outputs. It must be the
  // same after the reset and load as initialization left it, without a second initialize().
  EXPECT_EQ(sw->GetSelectedSignal(), 8);
  // The connection sends the phone's output to the probe now.
  ASSERT_TRUE(VTTarget::Connect(sw, Rv::PureString("phone_std"), probe, Rv::PureString("in1"), 0));
  TestTable::call(sw, "getPlatform", &value);
  ASSERT_EQ(probe->hits.size(), 1u);
  // Probe slots count from 0, so in1 arrives as slot 1. The single hit also shows that the tablet
  // connection to in0 stayed silent.
  EXPECT_EQ(probe->hits[0].slot, 1);
}

// --- The single-table edition switch.

TEST(SingleTableSwitch, FiresThePhoneOrTabletOutputAndAlwaysTheVersion) {
  struct Device {
    s32 applePlatform;
    const char* platform;
  };
  // The two expected names differ in their capitals, Platform_Iphone against platform_IPad,
  // because that is how the class spells them. Signal names are matched case by case, so neither
  // may be tidied up here alone.
  for (const Device& d : {Device{1, "Platform_Iphone"}, Device{0, "platform_IPad"}}) {
    SCOPED_TRACE(d.platform);
    TestTable t;
    t.applePlatform = d.applePlatform;
    // Names with other capitals are no signals of the class: the reader
    // skips those connections.
    ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"VersionChceker_OnlyForBrovask", "PlatformProbe"},
                                             "sw = obj(0, \"SW\")\np = obj(1, \"P\")\n"
                                             "sw.connect(\"platform_Iphone\", p, \"in0\")\n"
                                             "sw.connect(\"Platform_IPad\", p, \"in1\")\n")));
    t.initialize();
    VTTarget* sw = t.object<VTTarget>("SW");
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->FindSignal(Rv::PureString("platform_Iphone")), -1);
    EXPECT_EQ(sw->FindSignal(Rv::PureString("Platform_IPad")), -1);
    rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(t);
    ASSERT_TRUE(recorder->Watch(sw, "sw"));
    // Calling both slots twice shows that the selection is not used up by firing. getVersion gives
    // the same output on both devices, so the expected log is the platform, the version, and the
    // same pair again.
    for (int call = 0; call < 2; ++call) {
      TestTable::call(sw, "getPlatform");
      TestTable::call(sw, "getVersion");
    }
    const std::string platform = std::string("sw.") + d.platform;
    EXPECT_EQ(recorder->Take(),
              (std::vector<std::string>{platform, "sw.version_tobrik", platform, "sw.version_tobrik"}));
  }
  const VTTargetDesc* desc = VTTarget::FindDesc("VersionChceker_OnlyForBrovask");
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(signalNames(desc),
            (std::vector<std::string>{"platform_OSX", "platform_XBOX360", "platform_PS3", "platform_PSP2",
                                      "platform_3DS", "platform_Tegra", "platform_IPad", "Platform_Iphone",
                                      "platform_Win", "platform_Win8", "platform_Steam", "platform_WiiU",
                                      "version_qb", "version_orv2", "version_tobrik"}));
  ASSERT_EQ(desc->slots.count(), 2);
  EXPECT_EQ(toString(desc->slots[0].name), "getPlatform");
  EXPECT_EQ(toString(desc->slots[1].name), "getVersion");
}

// A table that wires both device outputs of a switch to number variables:
// only the device's own variable counts.
TEST(PlatformSwitch, ATableBranchesOnTheDevice) {
  // With apple = 1 the switch fires phone_std, inc1 raises Phone from 0 to 1 and Tablet stays 0;
  // with apple = 0 the results change places. Checking both variables catches a switch that fires
  // both outputs as well as one that fires the wrong one.
  for (s32 apple : {1, 0}) {
    SCOPED_TRACE(apple);
    TestTable t;
    t.applePlatform = apple;
    ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"VersionCheckerNG", "IntNumber"},
                                             "sw = obj(0, \"SW\")\nphone = obj(1, \"Phone\")\n"
                                             "tablet = obj(1, \"Tablet\")\n"
                                             "phone.Number = 0\ntablet.Number = 0\n"
                                             "sw.connect(\"phone_std\", phone, \"inc1\")\n"
                                             "sw.connect(\"tablet_std\", tablet, \"inc1\")\n")));
    t.initialize();
    TestTable::call(t.object<VTTarget>("SW"), "getPlatform");
    const s64 phone = number(t.object<VTTarget>("Phone"));
    const s64 tablet = number(t.object<VTTarget>("Tablet"));
    EXPECT_EQ(phone, apple ? 1 : 0);
    EXPECT_EQ(tablet, apple ? 0 : 1);
  }
}

}  // namespace

namespace {

TEST(PlatformSwitch, RegisterTogetherInTheirOrder) {
  // The first number in each obj() call is a position in the skeleton's class list, but this order
  // is a different one: that in which the classes enter the registry. The helper returns the names
  // as it found them and reports through the flag whether they stand next to each other, so the
  // two expectations can fail separately.
  const std::vector<std::string> order = {"VersionCheckerBase",     "VersionCheckerNG",
                                          "VersionCheckerNG_BOOL",  "VersionCheckerNG_INT",
                                          "VersionCheckerNG_FLOAT", "VersionCheckerNG_STRING",
                                          "VersionChceker_OnlyForBrovask"};
  bool together = false;
  EXPECT_EQ(rvtest::registeredInTableOrder(order, &together), order);
  EXPECT_TRUE(together);
}

}  // namespace
