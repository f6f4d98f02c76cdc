#pragma once
// Constant switches and constant diverters: an input is compared with up to
// 32 limits fixed by the skeleton, from the highest number down; the first
// match raises its own numbered output (void), and an input that matches
// none leaves on "Else".
//
//   class                compares        limits and input  "Else" carries
//   "ConstSwitchINT"     input >= limit  Rv::s64           the input
//   "ConstSwitchFLOAT"   input >= limit  float             the input
//   "ConstDiverterVOID"  input == limit  Rv::s64           nothing
//   "ConstDiverterINT"   input == limit  Rv::s64           the input
//
// Members, in this order: properties "limit_1" .. "limit_32" (group
// "limit_", accessors given the number 1 .. 32, saved), slot "input",
// signal "Else" (index 0), signals "Signal1" .. "Signal32" (void, index
// 1 + group index). The four are one template, ConstRouter<Rule>, with no
// common base.
//
// A limit at its default is unset and never matches: -2^63 in the integer
// classes; in ConstSwitchFLOAT every limit not above -3.4028235e38, and
// NaN. The variant size n (no sizes listed: 0 without a suffix; a size
// above 32 is cut to 32) is the number of limits in use: j runs from n down
// to 1, so the highest-numbered matching limit wins, and an object of size
// 0 sends everything to "Else". A NaN input matches nothing.
//
// Save versions: the switches' limits are saved in versions 0 .. 8 only
// (so not at a table's current version), ConstSwitchFLOAT exists from
// version 8; the diverters' limits are saved in every version. No slot
// changes a limit and Reset leaves them.
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"
#include "rv/Unreachable.h"

#include <type_traits>

enum class ConstMatch { kAtLeast, kEqual };

// What tells the four classes apart.
struct ConstSwitchINTRule {
  static constexpr const char* kName = "ConstSwitchINT";
  static constexpr ConstMatch kMatch = ConstMatch::kAtLeast;
  using Limit = s64;
  using Carried = s64;
  static constexpr u32 kFirstVersion = 0;
  static constexpr u32 kLimitsSavedTo = 8;
};

struct ConstSwitchFLOATRule {
  static constexpr const char* kName = "ConstSwitchFLOAT";
  static constexpr ConstMatch kMatch = ConstMatch::kAtLeast;
  using Limit = f32;
  using Carried = f32;
  static constexpr u32 kFirstVersion = 8;
  static constexpr u32 kLimitsSavedTo = 8;
};

struct ConstDiverterVOIDRule {
  static constexpr const char* kName = "ConstDiverterVOID";
  static constexpr ConstMatch kMatch = ConstMatch::kEqual;
  using Limit = s64;
  using Carried = VTVoid;
  static constexpr u32 kFirstVersion = 0;
  static constexpr u32 kLimitsSavedTo = 0xFFFFFFFF;
};

struct ConstDiverterINTRule {
  static constexpr const char* kName = "ConstDiverterINT";
  static constexpr ConstMatch kMatch = ConstMatch::kEqual;
  using Limit = s64;
  using Carried = s64;
  static constexpr u32 kFirstVersion = 0;
  static constexpr u32 kLimitsSavedTo = 0xFFFFFFFF;
};

template <class Rule>
class ConstRouter : public VTTarget {
  VT_TARGET(ConstRouter, VTTarget)
  using Limit = typename Rule::Limit;
  using Carried = typename Rule::Carried;
  VT_SIGNAL(Carried, Else)
  VT_SIGNALS(VTVoid, Signal)

  static constexpr s32 kLimits = 32;
  // The default of every limit, which leaves it unset.
  static constexpr Limit kNoLimit = std::is_same_v<Limit, f32> ? static_cast<Limit>(VTFloatPVP::kInvalid)
                                                               : static_cast<Limit>(VTInt64PVP::kInvalid);

  // Limit `number` (1 .. 32).
  Limit* Getlimit_(u32 number) { return &m_limit[Position(number)]; }
  void Setlimit_(u32 number, const Limit& value) { m_limit[Position(number)] = value; }

  static bool IsSet(Limit limit) {
    if constexpr (std::is_same_v<Limit, f32>) {
      return limit > kNoLimit;  // false for NaN too
    } else {
      return limit != kNoLimit;
    }
  }

  static bool Matches(Limit input, Limit limit) {
    if constexpr (Rule::kMatch == ConstMatch::kAtLeast) {
      return input >= limit;
    } else {
      return input == limit;
    }
  }

  void Oninput(const Limit& input) {
    for (s32 j = static_cast<s32>(GetVariantSize()); j >= 1; --j) {
      const Limit limit = m_limit[j - 1];
      if (IsSet(limit) && Matches(input, limit)) {
        Raise(Signal[j - 1]);
        return;
      }
    }
    if constexpr (std::is_same_v<Carried, VTVoid>) {
      Raise(Else);
    } else {
      Raise(Else, input);
    }
  }

 private:
  static u32 Position(u32 number) {
    if (number < 1 || number > static_cast<u32>(kLimits)) Rv::unreachable("a limit numbered outside 1 .. 32");
    return number - 1;
  }

  Limit m_limit[kLimits] = {};
};

using ConstSwitchINT = ConstRouter<ConstSwitchINTRule>;
using ConstSwitchFLOAT = ConstRouter<ConstSwitchFLOATRule>;
using ConstDiverterVOID = ConstRouter<ConstDiverterVOIDRule>;
using ConstDiverterINT = ConstRouter<ConstDiverterINTRule>;
