#pragma once
// Light controllers: a priority and a lamp program over a set of lamps,
// driven through a host controller (Table::SimpleLightController) that the
// lamp registry owns. Each host lamp shows the active host controller of
// the highest priority whose slot for it is active (ties: the first that
// registered with the lamp); a released lamp falls back to the controllers
// below, in the end to the registry's dark All controller at priority 1.
//
//   VTLightControllerBase  "LightControllerBase"  (also a StateHolder and a
//       resource) "ControllerState" (s64, saved, flags 3), "prg" (LampFx),
//       "autoOff" true, "priority" (s64) 7; slots "activate", "off".
//       Keep rule: a program is applied with keep = !(autoOff && priority
//       >= 9). State: 1 while the host controller is active.
//   SingleLightController  "SingleLightController"  + "lamp" (Light): the
//       host controller of the lamp for the priority, shared with every
//       other one of that lamp and priority (GetController)
//   VTLightController      "LightController"        + "lamplist"
//       (LampListBase): shared per list and priority
//   ProcessableLightControllerForBetterFXs  (queue 0) + "originalProcess
//       Enabled" (flags 3), "processEnabled" (saved); slots "enableProcess",
//       "disableProcess"; signal "fxFinished" once, when its program has
//       released every lamp
//
// Saved games: PreSave records ControllerState 3 (another controller
// programmed the shared host controller last), 0 (inactive or holding no
// lamp), 2 (autoOff at 9 or more, or running), 1 (finished, holding);
// PostLoad: 0 off (a host controller that is on but holds no lamp is left
// as the host restored it), 1 the program's TurnOn (the lamps the host
// restored held again), 2 the program started anew, 3 off when it is now
// the last to have programmed it; after 0, 1 or 2 it is the last to have
// programmed its host controller again, as when it was saved. The host
// controllers' slots travel in the host's state.
//
// A controller without a program, lamp or list does nothing.
//
// Every light controller is a LightControllerServices object (the display's
// events start it through that interface: Onactivate).
#include "Lamps/LampFx.h"
#include "Lamps/LampList.h"
#include "Lamps/VTLight.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTStr.h"
#include "Lamps/LightControllerServices.h"
#include "Values/StateHolder.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class AllLightController;
class VTEngine;
namespace Table {
class Light;
class SimpleLightController;
}  // namespace Table

class VTLightControllerBase : public StateHolder, public VTResource, public LightControllerServices {
  VT_TARGET(VTLightControllerBase, StateHolder)
  VT_FIELD(s64, ControllerState, 0)
  VT_FIELD(LampFx*, prg, nullptr)
  VT_FIELD(bool, autoOff, true)
  VT_FIELD(s64, priority, 7)

  void Initialize() override { m_controller = nullptr; }
  void PreSave() override;
  bool PostLoad() override;
  void Reset() override { Onoff(); }

  s32 GetState() override;
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  void Onactivate() override;
  virtual void Onoff();
  VTTarget* GetVTTarget() override { return this; }

  // The keep flag its programs are applied with.
  bool Keep() const { return !(m_autoOff && m_priority >= 9); }
  Table::SimpleLightController* GetController() const { return m_controller; }

 protected:
  // The table's lamp registry; null outside a table.
  AllLightController* Registry() const;

  Table::SimpleLightController* m_controller = nullptr;
};

VT_OBJECT_PVP(VTObjectPVPVTLightControllerBase, VTLightControllerBase, "LightControllerBase");

class SingleLightController : public VTLightControllerBase {
  VT_TARGET(SingleLightController, VTLightControllerBase)
  VT_FIELD(VTLight*, lamp, nullptr)

  void Initialize() override;

  // The host controller of the lamp for the priority: with an empty name
  // the one the lamp already has for it, if any; otherwise a new one,
  // entered in the lamp's table, the registry and the host's processing,
  // inactive. Null when the engine is no table or the lamp has no host
  // lamp.
  static Table::SimpleLightController* GetController(VTEngine* table, VTLight* lamp, s32 priority,
                                                     const VTStr& name);
};

class VTLightController : public VTLightControllerBase {
  VT_TARGET(VTLightController, VTLightControllerBase)
  VT_FIELD(LampListBase*, lamplist, nullptr)

  void Initialize() override;

 protected:
  Rv::DynamicArray<Table::Light*> m_hostLamps;
};

class ProcessableLightControllerForBetterFXs : public VTLightController,
                                                public VTProcessable<kVTProcessLightControllers> {
  VT_TARGET(ProcessableLightControllerForBetterFXs, VTLightController)
  VT_PROCESSABLE_FIELDS
  VT_SIGNAL(VTVoid, fxFinished)

  ~ProcessableLightControllerForBetterFXs() override;

  void Initialize() override;
  // Off, then processing back to its configured state (a skeleton's
  // "processEnabled" processes it from the start).
  void Reset() override;
  void Onactivate() override;
  void Onoff() override;

  VTEngine* GetEngine() const override { return m_engine; }
  void Process(f32 dt) override;

};
