#pragma once
// A platform switch in a table double, all 28 of its outputs wired to a
// probe that records which output fired and the address of the value it
// delivered. Shared by the runtime's tests and the operator menu's (whose
// focus switch is the same template); each test program includes it from
// one source file, which registers the probe.
#include "Runtime/VersionChecker.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

// "PlatformProbe": slots "in0" .. "in27" that take any value.
class PlatformProbe : public VTTarget {
  VT_TARGET(PlatformProbe, VTTarget)
  struct Hit {
    s32 slot;
    const void* value;
  };
  void OnSignal(u16 slot, const VTVoid* value) { hits.push_back({slot, value}); }
  std::vector<Hit> hits;
};

VT_REGISTER(PlatformProbe, "PlatformProbe") { r.Slots("in", VersionCheckerPlatforms::kCount, &Self::OnSignal); }

// The switch "SW" of that class and the probe "P" in a table of that
// device kind, initialized; signal i of the switch goes to slot "in<i>".
struct PlatformSwitchRig {
  PlatformSwitchRig(const std::string& className, s32 applePlatform) {
    table.applePlatform = applePlatform;
    ok = table.parse(makeSkeleton({className, "PlatformProbe"}, "sw = obj(0, \"SW\")\np = obj(1, \"P\")\n"));
    if (!ok) return;
    table.initialize();
    sw = table.object<VersionCheckerBase>("SW");
    probe = table.object<PlatformProbe>("P");
    for (s32 i = 0; i < sw->GetSignalCount(); ++i) {
      ok = ok && VTTarget::Connect(sw, sw->GetSignal(u32(i)), probe, probe->GetSlot(u32(i)), 0);
    }
  }

  TestTable table;
  VersionCheckerBase* sw = nullptr;
  PlatformProbe* probe = nullptr;
  bool ok = false;
};

}  // namespace rvtest

namespace rvtest {

// The outputs in the order that every table's skeletons rely on: the
// first column as VersionCheckerNG registers them, the second as the
// valued switches do.
inline const std::vector<std::string>& voidPlatformOrder() {
  static const std::vector<std::string> order = {
      "x360_orv2", "win8_orv2", "gwfl_orv2", "ps3_qb",   "ps3_kv",   "ctr_qb",    "ctr_kv",    "phone_std",
      "iphone_kv", "tablet_std",   "ipad_kv",   "tegra_qb", "tegra_kv", "tegra3_qb", "vita_qb2",  "ps3_qb2",
      "osx_qb2",   "wiiu_qb2",  "ctr_dj",    "vita_dj",  "ps3_dj",   "tegra_dj",  "osx_dj",    "wiiu_dj",
      "iphone_dj", "ipad_dj",   "steam_orv2", "wp7_orv2"};
  return order;
}
inline const std::vector<std::string>& valuedPlatformOrder() {
  static const std::vector<std::string> order = {
      "osx_qb2",  "x360_orv2", "win8_orv2", "gwfl_orv2", "ps3_qb",   "ps3_kv",   "ctr_qb",     "ctr_kv",
      "phone_std", "iphone_kv", "tablet_std",  "ipad_kv",   "tegra_qb", "tegra_kv", "tegra3_qb",  "vita_qb2",
      "ps3_qb2",  "wiiu_qb2",  "ctr_dj",    "vita_dj",   "ps3_dj",   "tegra_dj", "osx_dj",     "wiiu_dj",
      "iphone_dj", "ipad_dj",  "steam_orv2", "wp7_orv2"};
  return order;
}

inline std::string signalName(VTTarget* object, s32 i) { return toString(object->GetSignal(u32(i)).name); }

// On a phone and on a tablet, the switch of that class passes *value (null:
// the VOID switch) to "phone_std" or "tablet_std" alone, at the index its
// order gives, delivering the caller's very value (VOID: a 32-bit zero);
// each call emits again.
inline void expectPlatformOutputs(const std::string& className, const void* value) {
  const bool valued = value != nullptr;
  struct Device {
    s32 applePlatform;
    const char* output;
    s32 voidIndex;
    s32 valuedIndex;
  };
  for (const Device& d : {Device{1, "phone_std", 7, 8}, Device{0, "tablet_std", 9, 10}}) {
    SCOPED_TRACE(className + " on " + d.output);
    PlatformSwitchRig rig(className, d.applePlatform);
    ASSERT_TRUE(rig.ok);
    ASSERT_EQ(rig.sw->GetSignalCount(), 28);
    const s32 index = valued ? d.valuedIndex : d.voidIndex;
    EXPECT_EQ(rig.sw->GetSelectedSignal(), index);
    EXPECT_EQ(signalName(rig.sw, index), d.output);
    static const u32 kZero = 0;
    for (size_t call = 1; call <= 2; ++call) {
      TestTable::call(rig.sw, "getPlatform", valued ? value : &kZero);
      ASSERT_EQ(rig.probe->hits.size(), call);
      const PlatformProbe::Hit& hit = rig.probe->hits.back();
      EXPECT_EQ(hit.slot, index);
      if (valued) {
        EXPECT_EQ(hit.value, value);
      } else {
        ASSERT_NE(hit.value, nullptr);
        EXPECT_EQ(*static_cast<const u32*>(hit.value), 0u);
      }
    }
  }
}

}  // namespace rvtest

#include "Engine/VTTypeRegistry.h"

namespace rvtest {

// The registrations of the type initializer that bear these names, in
// table order, and whether they stand together.
inline std::vector<std::string> registeredInTableOrder(const std::vector<std::string>& names, bool* together) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  std::vector<std::string> found;
  s32 last = -1;
  *together = true;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    const std::string name = toString(types.GetRegistration(i)()->name);
    for (const std::string& n : names) {
      if (n != name) continue;
      if (last >= 0 && i != last + 1) *together = false;
      last = i;
      found.push_back(name);
    }
  }
  return found;
}

}  // namespace rvtest
