#pragma once
// Game-mode rule lists: up to 32 numbered rules, each a game mode and a
// test of its state. An input runs the rules in order: a rule whose owner
// is set and whose test holds raises its signal (Signal<k>) with the input
// value; a rule of an odd mode ends the list there, an even one goes on. If
// no rule matched, "Else" is raised. A list of size 0 raises "Else" for
// every input; a rule without an owner is skipped, and one whose mode is
// not in the list (a skeleton label the list does not know gives the
// invalid value) never matches.
//
// "GameModeMultiSwitch<T><n>" has n rules (at most 32: larger sizes in a
// class name are cut down to 32), T = VOID, BOOL, INT, FLOAT or STRING: the
// family GameModeMultiSwitch<V> over the value type (VTVoid for VOID), on
// the registered base "GameModeMultiSwitchBase".
#include "Engine/VTEnumPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

// The rule modes; the labels are the skeleton's names for them.
//   0 RUN_next            IsRunning                   go on
//   1 RUN_stop            IsRunning                   stop
//   2 NOT_run_next        not IsRunning               go on
//   3 NOT_run_stop        not IsRunning               stop
//   4 PAUSED_next         IsPausedAndActivated        go on
//   5 PAUSED_stop         IsPausedAndActivated        stop
//   6 NOT_PAUSED_next     not IsPausedAndActivated    go on
//   7 NOT_PAUSED_stop     not IsPausedAndActivated    stop
//   8 ACTIVAED_next       IsActivated                 go on
//   9 ACTIVAED_stop       IsActivated                 stop
//  10 NOT_ACTIVATED_next  not IsActivated             go on
//  11 NOT_ACTIVATED_stop  not IsActivated             stop
class GameModeMultiSwitchModeList {
 public:
  using ValueType = int;
  static constexpr u32 N = 12;
  static VTStr GetLabel(unsigned int i);
  static int GetValue(unsigned int i) { return static_cast<int>(i); }
  // The test of the mode on the owner; false for a mode outside 0 to 11.
  static bool GetControlRun(s32 mode, VTResourceOwnerBase* owner);
};
using GameModeMultiSwitchModePVP = VTEnumPVP<GameModeMultiSwitchModeList, int>;

// "GameModeMultiSwitchBase": the rules, resourceOwner_<k> and mode_<k> for
// k = 1 to 32 (positions 0 to 31 of the fields).
class GameModeMultiSwitchBase : public VTTarget {
  VT_TARGET(GameModeMultiSwitchBase, VTTarget)
  static constexpr s32 kMaxRules = 32;

  VT_FIELDS(VTResourceOwnerBase*, resourceOwner_, kMaxRules)
  VT_FIELDS(int, mode_, kMaxRules, 0)

  // What RunRules hands its caller besides a rule's index.
  static constexpr s32 kElse = -1;

  // Runs the rules for one input: fire(i) for each rule i that matches, as
  // it matches (the chain behind it runs before the next rule is tested),
  // fire(kElse) when none did.
  template <class Fire>
  void RunRules(Fire&& fire) {
    const s32 n = GetVariantSize() < kMaxRules ? GetVariantSize() : kMaxRules;
    bool matched = false;
    for (s32 i = 0; i < n; ++i) {
      VTResourceOwnerBase* owner = m_resourceOwner_[i];
      const s32 mode = m_mode_[i];
      if (!owner || !GameModeMultiSwitchModeList::GetControlRun(mode, owner)) continue;
      fire(i);
      if (mode % 2 == 1) return;
      matched = true;
    }
    if (!matched) fire(kElse);
  }
};

// The variant of value type V: slot "input", signals Signal1 .. Signal32
// and "Else".
template <class V>
class GameModeMultiSwitch : public GameModeMultiSwitchBase {
  VT_TARGET(GameModeMultiSwitch, GameModeMultiSwitchBase)
  VT_SIGNALS(V, Signal)
  VT_SIGNAL(V, Else)

  void Oninput(const V* value) {
    RunRules([&](s32 rule) {
      const VTSignal<V> signal = rule == kElse ? Else : Signal[rule];
      if constexpr (std::is_same_v<V, VTVoid>) {
        Raise(signal);
      } else {
        Raise(signal, *value);
      }
    });
  }
};

using GameModeMultiSwitchVOID = GameModeMultiSwitch<VTVoid>;
using GameModeMultiSwitchBOOL = GameModeMultiSwitch<bool>;
using GameModeMultiSwitchINT = GameModeMultiSwitch<s64>;
using GameModeMultiSwitchFLOAT = GameModeMultiSwitch<f32>;
using GameModeMultiSwitchSTRING = GameModeMultiSwitch<VTUcs2>;
