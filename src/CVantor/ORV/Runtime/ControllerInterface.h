#pragma once
// The controller objects through which a table's logic hears the player's
// flippers, launch (plunger) and view button.
//
// VTControllerInterfaceBase ("VTControllerInterfaceBase") holds the
// per-frame state and the signals; a processing subclass runs CIBProcess
// once per frame, which reads the table's controller wrapper (VTController):
//
//   tilted         a "tiltable" object says nothing and keeps its state
//   view           "viewButtonJustPressed"
//   left, right    pressed above the "pressureLimit" number (equal counts
//                  as released): "leftPressed" every frame, just pressed,
//                  just released, "leftPressureChanged" with every change
//   launch         the button's edges, and the plunger position: the pull
//                  p = clamp((value - 0.2) x 1.25, 0, 1) moves "LastPos" a
//                  sixth of the way each frame; for nine frames after the
//                  pull last rose it only rises; after that a pull of 0
//                  reports "launchPressureChanged(0)" and "launchDetected"
//                  together
//
// The flipper part may run on its own ahead of the frame's physics step
// (CIBProcessFlippers, from the table's frame), so that a press reaches
// the flipper in the frame it was read; the frame's CIBProcess then leaves
// out the flipper part of that snapshot.
//
// Which groups an object handles is fixed once at PostInitialize from its
// connections (a side needs "pressureLimit" and a connection other than
// its "...Pressed"); an object without connections for a group does no
// work for it. CIBDisableProcess releases whatever is held ("autoRelease").
// In a hot-seat save the state is written only while "skipHotseat" is set.
//
// VTControllerInterface ("VTControllerInterface") is processed in the
// controller queue (run only while the operator menu is closed), switched
// by its "enableProcess" / "disableProcess" slots; entering processing
// always passes through Reset, leaving it runs CIBDisableProcess.
//
// OwnedControllerInterface ("OwnedControllerInterface") belongs to a game
// mode ("Owner") and is processed in the resource-interface queue (which
// runs with the operator menu open as well). "set" / "setOn" / "setOff"
// act at once while the owner runs and are otherwise remembered in
// "LastProcessEnabled"; the owner's pause remembers whether the object was
// processing and stops it, its continue applies what was remembered.
// "enableProcess" does not ask the owner. An object without an owner is
// reported when the table is set up and acts as if its owner never runs.
#include "Engine/VTEngine.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTProcessable.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"
#include "Values/Number.h"
#include "Values/NumberReference.h"

#include "rv/Log.h"
#include "rv/Types.h"

#include <initializer_list>

class VTController;

// The controller objects' log (set-up errors).
extern Rv::Log log_controls;

// The side of the on-screen plunger.
class LauncherModeList {
 public:
  using ValueType = s64;
  static constexpr u32 N = 3;
  static VTStr GetLabel(unsigned int i);
  static s64 GetValue(unsigned int i) { return static_cast<s64>(i); }
};
using LauncherModePVP = VTEnumPVP<LauncherModeList, s64>;

class VTControllerInterfaceBase : public VTTarget {
  VT_TARGET(VTControllerInterfaceBase, VTTarget)
  VT_FIELD(bool, Left, false)
  VT_FIELD(bool, Right, false)
  VT_FIELD(bool, Launch, false)
  VT_FIELD(bool, LastLeft, false)
  VT_FIELD(bool, LastRight, false)
  VT_FIELD(bool, LastLaunch, false)
  VT_FIELD(f32, LastLeftPressureValue, 0.0f)
  VT_FIELD(f32, LastRightPressureValue, 0.0f)
  VT_FIELD(f32, LastLaunchPressureValue, 0.0f)
  VT_FIELD(f32, LastPos, 0.0f)
  VT_FIELD(f32, LastLastPos, 0.0f)
  VT_FIELD(s64, LastCounter, 10)
  VT_FIELD(bool, autoRelease, true)
  VT_FIELD(bool, tiltable, true)
  VT_FIELD(FloatNumber*, pressureLimit, nullptr)
  VT_FIELD(bool, skipHotseat, true)
  VT_FIELD(s64, LauncherMode, 0)
  VT_SIGNAL(VTVoid, viewButtonJustPressed)
  VT_SIGNAL(VTVoid, launchPressed)
  VT_SIGNAL(VTVoid, launchJustPressed)
  VT_SIGNAL(VTVoid, launchJustReleased)
  VT_SIGNAL(f32, launchPressureChanged)
  VT_SIGNAL(VTVoid, launchDetected)
  VT_SIGNAL(VTVoid, rightPressed)
  VT_SIGNAL(bool, rightStatus)
  VT_SIGNAL(VTVoid, rightJustPressed)
  VT_SIGNAL(VTVoid, rightJustReleased)
  VT_SIGNAL(VTVoid, leftPressed)
  VT_SIGNAL(bool, leftStatus)
  VT_SIGNAL(VTVoid, leftJustPressed)
  VT_SIGNAL(VTVoid, leftJustReleased)
  VT_SIGNAL(f32, leftPressureChanged)
  VT_SIGNAL(f32, rightPressureChanged)

  static constexpr s64 kLauncherNone = 0;
  static constexpr s64 kLauncherLeft = 1;
  static constexpr s64 kHoldFrames = 9;

  // The processing state; false for the base.
  virtual bool IsEnabled() const { return false; }
  bool IsLaunchMode() const { return m_launchActive; }
  bool IsLauncher() const { return m_LauncherMode != kLauncherNone; }

  void PostInitialize() override;
  bool PostLoad() override { return true; }
  using VTTarget::IsPropertySerializable;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;

  // One frame's work of a processing subclass (dt is not used).
  void CIBProcess(f32 dt);
  // The flipper part of this frame's work alone (the tilt rule included),
  // ahead of CIBProcess, which then skips it for the same input snapshot.
  void CIBProcessFlippers();
  // Processing was switched off: releases what is held (autoRelease), and
  // clears the buttons.
  void CIBDisableProcess();

  // The groups fixed at PostInitialize.
  bool ViewActive() const { return m_viewActive; }
  bool LeftActive() const { return m_leftActive; }
  bool RightActive() const { return m_rightActive; }

 private:
  bool AnyConnected(std::initializer_list<u32> signals) const;
  VTController* Wrapper();
  void Flippers(f32 left, f32 right);
  void Flipper(f32 v, bool& held, bool& last, f32& lastValue, const VTSignal<VTVoid>& pressed,
               const VTSignal<VTVoid>& justPressed, const VTSignal<VTVoid>& justReleased,
               const VTSignal<f32>& changed);

  bool m_viewActive = false;
  bool m_leftActive = false;
  bool m_rightActive = false;
  bool m_launchActive = false;
  bool m_launchDetectedNow = false;
  // The wrapper's input frame whose flipper part has run (0: none).
  u32 m_flippersFrame = 0;
  VTController* m_wrapper = nullptr;
};

class VTControllerInterface : public VTControllerInterfaceBase, public VTProcessable<kVTProcessControllers> {
  VT_TARGET(VTControllerInterface, VTControllerInterfaceBase)
  VT_PROCESSABLE_FIELDS

  ~VTControllerInterface() override {
    if (m_engine) m_engine->RemoveProcessable(this, kType);
  }


  VTEngine* GetEngine() const override { return m_engine; }
  // Not queued: Reset first; then processing on.
  void EnableProcess() override;
  // Queued: processing off and CIBDisableProcess; otherwise nothing.
  void DisableProcess() override;
  void Process(f32 dt) override { CIBProcess(dt); }
  void ProcessBeforeStep() override { CIBProcessFlippers(); }
  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  bool IsEnabled() const override { return m_processEnabled; }
  bool IsQueued() const { return VTProcessableBase::IsEnabled(); }
};

class OwnedControllerInterface : public VTControllerInterfaceBase, public VTResourceInterfaceBase {
  VT_TARGET(OwnedControllerInterface, VTControllerInterfaceBase)
  VT_PROCESSABLE_FIELDS
  VT_FIELD(bool, LastProcessEnabled, false)
  VT_FIELD(VTResourceOwnerBase*, Owner, nullptr)
  VT_FIELD(bool, AutoOn, false)
  VT_FIELD(bool, AutoOff, false)

  ~OwnedControllerInterface() override {
    if (m_engine) m_engine->RemoveProcessable(this, kType);
  }

  void OnsetOn() { Onset(true); }
  void OnsetOff() { Onset(false); }
  // Processing on or off while the owner runs; otherwise only remembered.
  void Onset(const bool& on);

  VTEngine* GetEngine() const override { return m_engine; }
  VTTarget* GetVTTarget() override { return this; }
  bool IsExclusive() override { return false; }
  void Pause(bool release) override;
  void Continue() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Process(f32 dt) override { CIBProcess(dt); }
  void ProcessBeforeStep() override { CIBProcessFlippers(); }
  void PreInitialize() override;
  void Initialize() override { RegisterProcessable(); }
  void Reset() override;
  bool IsEnabled() const override { return m_processEnabled; }
  bool IsQueued() const { return VTProcessableBase::IsEnabled(); }
  bool OwnerRunning();
};
