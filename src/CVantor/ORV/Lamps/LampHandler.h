#pragma once
// LampHandler ("LampHandler", and "LampHandlerX1", "X2", "X4", "X8", the
// same class under other names): table rules switch a list of lamps lamp
// by lamp. Each lamp gets a private host controller at the handler's
// priority and one of four states, -1 released, 0 off, 1 on, 2 blinking;
// states 0, 1 and 2 run OffFx, OnFx and BlinkFx on it (a missing program
// leaves the lamp dark under the handler), -1 hands it to the controllers
// below. A slot call that changes a lamp (to 0, 1 or 2) plays the change
// effect: ChangeFx over the whole list at priority 13, by a "LightController"
// the handler adds as "<name> -- change".
//
//   saved  "originalProcessEnabled", "processEnabled", "StoredStates"
//          ([int], the states at a save), "Stack" ([int], the pushed
//          states)
//   set    "PauserOwner" (a game mode), "lamps", "OnFx", "OffFx",
//          "BlinkFx", "ChangeFx", "autoOff" true, "priority" 7,
//          "ignoreWhenOwnerPaused"
//   slots  "enableProcess", "disableProcess", "pop1", "push1", "setLevel"
//          (n), "on", "onlyOn", "off", "blink", "release" (a lamp number),
//          "allOff", "allOn", "allBlink", "changeFx", "releaseAllController"
//
// The owner rule: with ignoreWhenOwnerPaused and a pauser owner, slot
// calls, push, pop and the change effect do nothing unless the owner runs.
// While the owner is paused a state change is written into the stack
// instead (the owner's continuing pops it). "push1" / "pop1" keep one
// level; a pop forces every lamp (its program restarts) and plays no
// change effect. "releaseAllController" at engine data version 3 or more
// also releases the stack.
//
// Safe forms: states other than -1 .. 2 (from "StoredStates" or "Stack" in
// skeleton or saved data) are ignored; a pop reads at most as many stack
// entries as there are; a handler without "lamps" has no lamps.
#include "Lamps/LampFx.h"
#include "Lamps/LampList.h"
#include "Lamps/LightController.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Table {
class SimpleLightController;
}

class LampHandler : public VTTarget, public VTResourceInterfaceBase, public VTResource {
  VT_TARGET(LampHandler, VTTarget)
  static constexpr u8 kPostLoadOrder = 42;
  static constexpr s32 kChangePriority = 13;

  VT_PROCESSABLE_FIELDS
  VT_FIELD(Rv::DynamicArray<s32>, StoredStates)
  VT_FIELD(Rv::DynamicArray<s32>, Stack)
  VT_FIELD(VTResourceOwnerBase*, PauserOwner, nullptr)
  VT_FIELD(LampListBase*, lamps, nullptr)
  VT_FIELD(LampFx*, OnFx, nullptr)
  VT_FIELD(LampFx*, OffFx, nullptr)
  VT_FIELD(LampFx*, BlinkFx, nullptr)
  VT_FIELD(LampFx*, ChangeFx, nullptr)
  VT_FIELD(bool, autoOff, true)
  VT_FIELD(s64, priority, 7)
  VT_FIELD(bool, ignoreWhenOwnerPaused, false)

  ~LampHandler() override;

  void PreInitialize() override;
  void Initialize() override;
  void PreSave() override;
  bool PostLoad() override;
  void PostPostLoad() override;
  void Reset() override;

  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }
  bool IsExclusive() override { return false; }
  void Pause(bool) override;
  void Continue() override;
  void Deallocate(VTResource* resource) override;

  // Changes one lamp; true when it took state 0, 1 or 2 (a change effect is
  // due).
  bool SetState(s32 lamp, s32 state, bool force);
  void ReleaseAllController();

  // --- Slots.
  void Onpop1();
  void Onpush1();
  void OnsetLevel(const s64& count);
  void Onon(const s64& lamp) { Switch(lamp, 1); }
  void OnonlyOn(const s64& lamp);
  void Onoff(const s64& lamp) { Switch(lamp, 0); }
  void Onblink(const s64& lamp) { Switch(lamp, 2); }
  void Onrelease(const s64& lamp) { Switch(lamp, -1); }
  void OnallOff() { OnsetLevel(0); }
  void OnallOn() { OnsetLevel(LampCount()); }
  void OnallBlink();
  void OnchangeFx() { ChangeEffect(); }
  void OnreleaseAllController();

  s32 LampCount() const { return m_states.count(); }
  s32 GetLampState(s32 lamp) const { return lamp >= 0 && lamp < m_states.count() ? m_states[lamp] : -1; }
  Table::SimpleLightController* GetLampController(s32 lamp) const {
    return lamp >= 0 && lamp < m_lampControllers.count() ? m_lampControllers[lamp] : nullptr;
  }
  VTLightController* GetChangeController() const { return m_changeController; }
  // The keep flag the state programs are applied with.
  bool Keep() const { return !m_autoOff || m_priority < 9; }

 private:
  // The owner rule: false when the call must be dropped.
  bool OwnerAllows();
  void Switch(s64 lamp, s32 state);
  void ChangeEffect();
  void ApplyStates(const Rv::DynamicArray<s32>& states);

  VTLightController* m_changeController = nullptr;
  LampFx* m_stateFx[3] = {nullptr, nullptr, nullptr};
  Rv::DynamicArray<Table::SimpleLightController*> m_lampControllers;
  Rv::DynamicArray<s32> m_states;
};

class LampHandlerX1 : public LampHandler {
  VT_TARGET(LampHandlerX1, LampHandler)
};
class LampHandlerX2 : public LampHandler {
  VT_TARGET(LampHandlerX2, LampHandler)
};
class LampHandlerX4 : public LampHandler {
  VT_TARGET(LampHandlerX4, LampHandler)
};
class LampHandlerX8 : public LampHandler {
  VT_TARGET(LampHandlerX8, LampHandler)
};
