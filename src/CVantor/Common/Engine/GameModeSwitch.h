#pragma once
// Game-mode switches: logic nodes that pass the value arriving at their slot
// "input" on through the signal that matches the state of a game mode
// (VTResourceOwner.h), unchanged ("void" variants raise with no value).
//
//   GameModeSwitch<T>      "running" while the owner IsRunning, otherwise
//                          "notRunning"
//   GameModeSwitchNG_<T>   "paused" while it is activated and paused (also a
//                          delayed start), "running" while activated and
//                          not paused, otherwise "notRunning"
//
// for T = VOID, INT (Rv::s64), FLOAT (float), STRING (VTUcs2), each kind one
// class template over the value type (VTVoid for VOID) registered as a
// family: GameModeSwitchINT is GameModeSwitch<s64>, GameModeSwitchNG_INT
// GameModeSwitchNG<s64>. A switch without an owner answers "notRunning".
// With a FakeResourceOwner the two-way switch always answers "running", the
// three-way one "notRunning" (it is never activated). Rule lists are in
// GameModeMultiSwitch.h.
//
// Two-way switches of other subsystems' value types (the display's records
// and drawing interfaces) are GameModeSwitch<T> itself: its registration
// is in this header for them, and their source file instantiates
// GameModeSwitch<T>, which registers it.
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

// What the switches of value type V share: the owner and the forwarding.
template <class V>
class GameModeSwitchInput : public VTTarget {
 public:
  // Saved, except in the VOID switches.
  VT_FIELD(VTResourceOwnerBase*, resource_owner)

 protected:
  // The input's value on through the signal, its address unchanged (a
  // VOID switch raises no value and reads none).
  void Pass(const VTSignal<V>& signal, const V* value) {
    if constexpr (std::is_same_v<V, VTVoid>) {
      Raise(signal);
    } else {
      Raise(signal, *value);
    }
  }
};

// The two-way switches, "GameModeSwitchVOID" ... "GameModeSwitchSTRING".
template <class V>
class GameModeSwitch : public GameModeSwitchInput<V> {
  VT_TARGET(GameModeSwitch, VTTarget)
  VT_SIGNAL(V, running)
  VT_SIGNAL(V, notRunning)

  void Oninput(const V* value) {
    VTResourceOwnerBase* owner = this->m_resource_owner;
    this->Pass(owner && owner->IsRunning() ? running : notRunning, value);
  }
};

namespace GameModeSwitchDetail {

// The owner is saved in the typed switches only.
template <class V>
inline constexpr s32 kOwnerFlags = std::is_same_v<V, VTVoid> ? kVTNotSaved : kVTSaved;

}  // namespace GameModeSwitchDetail

VT_REGISTER_FAMILY_TEMPLATE(GameModeSwitch, "GameModeSwitch") {
  VT_PROP(resource_owner, GameModeSwitchDetail::kOwnerFlags<V>);
  r.Slot("input", &Self::Oninput);
  VT_SIG(running);
  VT_SIG(notRunning);
}

// The three-way switches, "GameModeSwitchNG_VOID" ... "GameModeSwitchNG_STRING".
template <class V>
class GameModeSwitchNG : public GameModeSwitchInput<V> {
  VT_TARGET(GameModeSwitchNG, VTTarget)
  VT_SIGNAL(V, running)
  VT_SIGNAL(V, paused)
  VT_SIGNAL(V, notRunning)

  void Oninput(const V* value) {
    VTResourceOwnerBase* owner = this->m_resource_owner;
    if (!owner || !owner->IsActivated()) {
      this->Pass(notRunning, value);
    } else {
      this->Pass(owner->IsPaused() ? paused : running, value);
    }
  }
};

using GameModeSwitchVOID = GameModeSwitch<VTVoid>;
using GameModeSwitchINT = GameModeSwitch<s64>;
using GameModeSwitchFLOAT = GameModeSwitch<f32>;
using GameModeSwitchSTRING = GameModeSwitch<VTUcs2>;
using GameModeSwitchNG_VOID = GameModeSwitchNG<VTVoid>;
using GameModeSwitchNG_INT = GameModeSwitchNG<s64>;
using GameModeSwitchNG_FLOAT = GameModeSwitchNG<f32>;
using GameModeSwitchNG_STRING = GameModeSwitchNG<VTUcs2>;
