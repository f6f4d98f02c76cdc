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
// for T = VOID, INT (Rv::s64), FLOAT (float), STRING (VTUcs2). A switch
// without an owner answers "notRunning". With a FakeResourceOwner the
// two-way switch always answers "running", the three-way one "notRunning"
// (it is never activated). Rule lists are in GameModeMultiSwitch.h.
#include "VTRegistration.h"
#include "VTResourceOwner.h"
#include "VTTarget.h"
#include "VTUcs2.h"
#include "VTVoid.h"

#include "rv/Types.h"

#include <type_traits>

// The members of the switches of value type V (VTVoid for VOID). The
// handler forwards the value's address without reading it.
template <class V>
class GameModeSwitchTarget : public VTTarget {
 public:
  VTResourceOwnerBase** Getresource_owner() { return &m_owner; }
  void Setresource_owner(VTResourceOwnerBase* const& value) { m_owner = value; }

 protected:
  void Raise(u32 signal, const V* value) {
    if constexpr (std::is_same_v<V, VTVoid>) {
      const VTVoid none;
      RaiseSignal(signal, &none);
    } else {
      RaiseSignal(signal, value);
    }
  }

  VTResourceOwnerBase* m_owner = nullptr;
};

template <class V>
class GameModeSwitchOf : public GameModeSwitchTarget<V> {
 public:
  enum : u32 { kSignalRunning = 0, kSignalNotRunning = 1 };
  void Oninput(const V* value) {
    VTResourceOwnerBase* owner = this->m_owner;
    this->Raise(owner && owner->IsRunning() ? kSignalRunning : kSignalNotRunning, value);
  }
};

template <class V>
class GameModeSwitchNGOf : public GameModeSwitchTarget<V> {
 public:
  enum : u32 { kSignalRunning = 0, kSignalPaused = 1, kSignalNotRunning = 2 };
  void Oninput(const V* value) {
    VTResourceOwnerBase* owner = this->m_owner;
    if (!owner || !owner->IsActivated()) {
      this->Raise(kSignalNotRunning, value);
    } else {
      this->Raise(owner->IsPaused() ? kSignalPaused : kSignalRunning, value);
    }
  }
};

class GameModeSwitchVOID : public GameModeSwitchOf<VTVoid> {
  VT_TARGET(GameModeSwitchVOID, VTTarget)
};
class GameModeSwitchINT : public GameModeSwitchOf<s64> {
  VT_TARGET(GameModeSwitchINT, VTTarget)
};
class GameModeSwitchFLOAT : public GameModeSwitchOf<f32> {
  VT_TARGET(GameModeSwitchFLOAT, VTTarget)
};
class GameModeSwitchSTRING : public GameModeSwitchOf<VTUcs2> {
  VT_TARGET(GameModeSwitchSTRING, VTTarget)
};

class GameModeSwitchNG_VOID : public GameModeSwitchNGOf<VTVoid> {
  VT_TARGET(GameModeSwitchNG_VOID, VTTarget)
};
class GameModeSwitchNG_INT : public GameModeSwitchNGOf<s64> {
  VT_TARGET(GameModeSwitchNG_INT, VTTarget)
};
class GameModeSwitchNG_FLOAT : public GameModeSwitchNGOf<f32> {
  VT_TARGET(GameModeSwitchNG_FLOAT, VTTarget)
};
class GameModeSwitchNG_STRING : public GameModeSwitchNGOf<VTUcs2> {
  VT_TARGET(GameModeSwitchNG_STRING, VTTarget)
};
