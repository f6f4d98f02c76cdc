#pragma once
// Switches: an input leaves on the output of the highest-numbered set
// limit that the switch's own number, "Value", has reached; when none is
// reached it is dropped.
//
//   SwitchBase ("SwitchBase")  property "Value" (float, 0.0, saved);
//                              slots "setValue" (float), "intSetValue"
//                              (Rv::s64, stored as the nearest float);
//                              neither raises anything
//   Switch<V>  "SwitchVOID", "SwitchInt", "SwitchFloat", "SwitchString":
//              the base's members, then properties "limit_1" ..
//              "limit_32" (float, -3.4028235e38, not saved; group
//              "limit_", accessors given the number 1 .. 32), slot "input"
//              (V), signals "Signal1" .. "Signal32" (V, signal index =
//              group index)
//   aliases    "SwitchINT", "SwitchFLOAT", "SwitchSTRING": SwitchInt,
//              SwitchFloat and SwitchString under a second name (Alias.h)
//
// SelectOutput, with n the variant size (the number of limits in use from
// "limit_1"; none of the classes lists sizes, so 0 without a suffix, and a
// size above 32 is cut to 32): for i from n - 1 down to 0, a limit below
// -1.7014117e38 or NaN is unset and skipped; the first with Value >= limit
// is the output, and the typed switch raises "Signal<i+1>" with the input.
// A NaN Value reaches none.
//
// Value is taken as the initial value at Initialize and restored by Reset;
// the limits and the initial value are not saved.
//
// The selection objects of the timing subsystem read the limits with
// GetLimit(0 .. variant size - 1), not through signals: the bare base
// answers -3.4028235e38 (no limit set) for every index, a typed switch its
// limit "limit_<index+1>" (and the same unset value for an index past 31).
#include "Routing/Alias.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <type_traits>

class SwitchBase : public VTTarget {
  VT_TARGET(SwitchBase, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD_RESET(f32, Value)

  static constexpr s32 kLimits = 32;
  // The default of every limit, the most negative finite float.
  static constexpr f32 kNoLimit = VTFloatPVP::kInvalid;
  // Limits below this one (half of kNoLimit) count as unset.
  static constexpr f32 kUnsetBelow = VTFloatPVP::kNoneBelow;

  virtual f32 GetLimit(u32) { return kNoLimit; }

  void Initialize() override { TakeResetSnapshot(); }
  void Reset() override { RestoreResetSnapshot(); }

  void OnsetValue(const f32& value) { m_Value = value; }
  void OnintSetValue(const s64& value) { m_Value = static_cast<f32>(value); }

  // The selection above: the output an input takes, or -1 when it is
  // dropped.
  s32 SelectOutput();

  f32 GetInitialValue() const { return ResetSnapshotOfValue(); }
};

template <class V>
class Switch : public SwitchBase {
  VT_TARGET(Switch, SwitchBase)
  VT_SIGNALS(V, Signal)

  static constexpr bool kCarriesValue = !std::is_same_v<V, VTVoid>;

  // Limit `number` (1 .. 32).
  f32* Getlimit_(u32 number) { return &m_limit[Position(number)]; }
  void Setlimit_(u32 number, const f32& value) { m_limit[Position(number)] = value; }

  // The input leaves as it came.
  void Oninput(const V& value) {
    const s32 output = SelectOutput();
    if (output < 0) return;
    if constexpr (kCarriesValue) {
      Raise(Signal[output], value);
    } else {
      Raise(Signal[output]);
    }
  }

  f32 GetLimit(u32 index) override { return index < static_cast<u32>(kLimits) ? m_limit[index] : kNoLimit; }

 private:
  static u32 Position(u32 number) {
    if (number < 1 || number > static_cast<u32>(kLimits)) Rv::unreachable("a switch limit numbered outside 1 .. 32");
    return number - 1;
  }

  f32 m_limit[kLimits] = {};
};

// The registered names of the typed switches (this family spells its
// words Int, Float, String).
template <class V>
struct SwitchName;
template <>
struct SwitchName<VTVoid> {
  static constexpr const char* kName = "SwitchVOID";
};
template <>
struct SwitchName<s64> {
  static constexpr const char* kName = "SwitchInt";
};
template <>
struct SwitchName<f32> {
  static constexpr const char* kName = "SwitchFloat";
};
template <>
struct SwitchName<VTUcs2> {
  static constexpr const char* kName = "SwitchString";
};

using SwitchVOID = Switch<VTVoid>;
using SwitchInt = Switch<s64>;
using SwitchFloat = Switch<f32>;
using SwitchString = Switch<VTUcs2>;

VT_ALIAS(SwitchINT, SwitchInt);
VT_ALIAS(SwitchFLOAT, SwitchFloat);
VT_ALIAS(SwitchSTRING, SwitchString);

// References to switches of any type (signature "SwitchBase"), for the
// objects that read their limits.
VT_OBJECT_PVP(VTObjectPVPSwitchBase, SwitchBase, "SwitchBase");
