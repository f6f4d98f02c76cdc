#pragma once
// Platform and edition switches: one engine and one class set serve several
// platforms and editions, and a table's rules branch on the one the game
// runs as through these objects. Each selects its outputs once, at
// Initialize; from then on every input goes to the selected output alone.
//
//   VersionCheckerBase ("VersionCheckerBase")  no members; the selected
//       signal: the index of the first signal named after the running
//       platform and edition (TableServices::GetPlatformName: "phone_std"
//       on a phone, "tablet_std" on a tablet), -1 when none is (always so for
//       the base, which has no signals, and in an engine that is no table)
//   VersionChecker<V>  "VersionCheckerNG" (VOID), "VersionCheckerNG_BOOL",
//       "_INT", "_FLOAT", "_STRING" (and the operator menu's "_Focus"):
//       slot "getPlatform" (V), then the 28 platform signals (V) of
//       VersionCheckerPlatforms in their order for VOID, with "osx_qb2"
//       moved to the front for the valued members
//   VersionChceker_OnlyForBrovask  slots "getPlatform", "getVersion"; 15
//       signals without value; the platform output is "Platform_Iphone" on
//       a phone and "platform_IPad" on a tablet, the version output always
//       "version_tobrik"
//
// "getPlatform" raises the selected signal once per call with the very
// value that arrived (the receiving slot reads the caller's value, not a
// copy; VOID: a 32-bit zero); a selection of -1 or an unconnected output
// does nothing. The selections are no properties: reset, save and load
// leave them alone, and nothing of these classes is in a saved state.
//
// The platform switch of another value type (the operator menu's focus) is
// this template: its source file specializes VersionCheckerName for the
// type and instantiates VersionChecker<T>, which registers it.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

class VersionCheckerBase : public VTTarget {
  VT_TARGET(VersionCheckerBase, VTTarget)

  // Selects the output named after the running platform and edition.
  void Initialize() override;
  // Raises signal index with the value at value; the base raises nothing.
  virtual void TriggerSignal(s32 index, const void* value);

  s32 GetSelectedSignal() const { return m_selectedSignal; }

 protected:
  s32 m_selectedSignal = -1;
};

// The 28 platform outputs, each a platform word and an edition code, in the
// order of VersionCheckerNG; the valued switches register entry
// kValuedFirst first and the others in this order.
struct VersionCheckerPlatforms {
  static constexpr s32 kCount = 28;
  static constexpr const char* kNames[kCount] = {
      "x360_orv2", "win8_orv2", "gwfl_orv2", "ps3_qb",    "ps3_kv",    "ctr_qb",     "ctr_kv",
      "phone_std", "iphone_kv", "tablet_std",   "ipad_kv",   "tegra_qb",  "tegra_kv",   "tegra3_qb",
      "vita_qb2",  "ps3_qb2",   "osx_qb2",   "wiiu_qb2",  "ctr_dj",    "vita_dj",    "ps3_dj",
      "tegra_dj",  "osx_dj",    "wiiu_dj",   "iphone_dj", "ipad_dj",   "steam_orv2", "wp7_orv2"};
  static constexpr s32 kValuedFirst = 16;  // "osx_qb2"

  // The name of signal i (0 .. kCount - 1) of a switch with or without a
  // value.
  static constexpr const char* Name(bool valued, s32 i) {
    if (!valued) return kNames[i];
    if (i == 0) return kNames[kValuedFirst];
    return kNames[i <= kValuedFirst ? i - 1 : i];
  }
};

// The registered names of the platform switches.
template <class V>
struct VersionCheckerName;
template <>
struct VersionCheckerName<VTVoid> {
  static constexpr const char* kName = "VersionCheckerNG";
};
template <>
struct VersionCheckerName<bool> {
  static constexpr const char* kName = "VersionCheckerNG_BOOL";
};
template <>
struct VersionCheckerName<s64> {
  static constexpr const char* kName = "VersionCheckerNG_INT";
};
template <>
struct VersionCheckerName<f32> {
  static constexpr const char* kName = "VersionCheckerNG_FLOAT";
};
template <>
struct VersionCheckerName<VTUcs2> {
  static constexpr const char* kName = "VersionCheckerNG_STRING";
};

template <class V>
class VersionChecker : public VersionCheckerBase {
  VT_TARGET(VersionChecker, VersionCheckerBase)

  static constexpr bool kValued = !std::is_same_v<V, VTVoid>;
  static constexpr s32 kPlatforms = VersionCheckerPlatforms::kCount;

  // "getPlatform" of VersionCheckerNG: its argument is not read.
  void SlotHandlergetPlatform() { TriggerSignal(m_selectedSignal, nullptr); }
  // "getPlatform" of the valued switches.
  void OngetPlatform(const V& value) { TriggerSignal(m_selectedSignal, &value); }

  // The platform output at that position (none: nothing), typed; a valued
  // output given no value carries V's zero value.
  void TriggerSignal(s32 index, const void* value) override {
    for (const VTSignal<V>& output : platform) {
      if (static_cast<s32>(output.index) != index) continue;
      if constexpr (kValued) {
        static const V kZero{};
        Raise(output, value ? *static_cast<const V*>(value) : kZero);
      } else {
        Raise(output);
      }
      return;
    }
  }

 protected:
  static inline VTSignal<V> platform[kPlatforms];
};

VT_REGISTER_TEMPLATE(VersionChecker, VersionCheckerName<V>::kName) {
  if constexpr (Self::kValued) {
    r.Slot("getPlatform", &Self::OngetPlatform);
  } else {
    r.Slot("getPlatform", &Self::SlotHandlergetPlatform);
  }
  for (s32 i = 0; i < Self::kPlatforms; ++i) {
    r.Signal(Self::platform[i], VersionCheckerPlatforms::Name(Self::kValued, i));
  }
}

using VersionCheckerNG = VersionChecker<VTVoid>;
using VersionCheckerNG_BOOL = VersionChecker<bool>;
using VersionCheckerNG_INT = VersionChecker<s64>;
using VersionCheckerNG_FLOAT = VersionChecker<f32>;
using VersionCheckerNG_STRING = VersionChecker<VTUcs2>;

// The single-table edition switch: it reads the device kind directly, not
// the platform name.
class VersionChceker_OnlyForBrovask : public VTTarget {
  VT_TARGET(VersionChceker_OnlyForBrovask, VTTarget)
  VT_SIGNAL(VTVoid, platform_OSX)
  VT_SIGNAL(VTVoid, platform_XBOX360)
  VT_SIGNAL(VTVoid, platform_PS3)
  VT_SIGNAL(VTVoid, platform_PSP2)
  VT_SIGNAL(VTVoid, platform_3DS)
  VT_SIGNAL(VTVoid, platform_Tegra)
  VT_SIGNAL(VTVoid, platform_IPad)
  VT_SIGNAL(VTVoid, Platform_Iphone)
  VT_SIGNAL(VTVoid, platform_Win)
  VT_SIGNAL(VTVoid, platform_Win8)
  VT_SIGNAL(VTVoid, platform_Steam)
  VT_SIGNAL(VTVoid, platform_WiiU)
  VT_SIGNAL(VTVoid, version_qb)
  VT_SIGNAL(VTVoid, version_orv2)
  VT_SIGNAL(VTVoid, version_tobrik)

  // The platform output by the device kind (none in an engine that is no
  // table), the version output "version_tobrik".
  void Initialize() override;

  void SlotHandlergetPlatform();
  void SlotHandlergetVersion();

  s32 GetPlatformSignal() const { return static_cast<s32>(m_platform.index); }
  s32 GetVersionSignal() const { return static_cast<s32>(m_version.index); }

 private:
  // The outputs chosen at initialization (none: a handle that raises
  // nothing, position -1).
  VTSignal<VTVoid> m_platform;
  VTSignal<VTVoid> m_version;
};
