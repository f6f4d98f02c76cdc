#pragma once
// Mechanism controllers: a game mode's handle on one mechanism
// (Mechanics.h). Several game modes may each hold a controller of the same
// toy; the claims are exclusive, so the higher-ranking of two running modes
// pauses the other, which reaches that mode's controller as Pause and
// Continue.
//
//   MechanicsControllerBase      "MechanicsControllerBase"  the family that
//                                    references to controllers name
//   MechanicsController          "MechanicsControllerX"  sizes 2, 4, 8, 16,
//                                    32, 64, 128, 150 (the size is not used:
//                                    all 150 numbered members exist)
//   MechanicsController8         "MechanicsController"  size 8 only
//   MechanicsControllerInterface "MechanicsControllerInterface"  reaches one
//                                    controller for other parts of the rules
//
// A controller acts only while its owner runs: requests made otherwise are
// dropped ("setSpeed" still stores the speed). Its processing flag (queue
// 2, where it does nothing) means "waiting for the toy to arrive": while it
// is set the controller takes the animation-finished notifications of the
// mechanism's player (priority 50, after the mechanism at 10 and buttons at
// 20, so that it sees the state settled) and reports the arrival with
// "stateReached", "stateReady" and "stateReached_<s>". One request asked
// for while the toy moves waits in "Next" and is asked for on arrival; a
// later one replaces it, and asking for the state the toy is heading to
// clears it.
//
// "pushState" keeps the last ten states; "popState" removes the latest and
// asks for it. On a pause the controller remembers what to ask for again
// ("Paused_State": the waiting request, else the toy's state) and parks the
// toy in "pausedState" when that is set; on continue it asks for the
// remembered state and gives the toy its speed again (unless
// "pauseAutoCountinue" is off, which keeps the state remembered).
//
// States handed to the mechanism by "rewind", "rewind_withBlend" and
// "gotoState" are clamped to its states 0 .. n - 1. "rewind_withBlend"
// cross-fades over "customBlend"'s element for the state when that array
// holds one, else over the mechanism's blendTime. "getClipTime" is 0 while
// the player has no current clip. A controller without an owner or a
// mechanism, and an interface without a controller, do nothing (each is
// reported when the table is initialized).
//
// Hot-seat play: the controller follows its mechanism's "skipHotseat"; when
// a player's state is restored it asks again for a waiting "Next" after the
// mechanism was put back into its state.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTVoid.h"
#include "Routing/Array.h"
#include "Sensors/Mechanics.h"

#include "rv/DynamicArray.h"
#include "rv/Log.h"
#include "rv/Types.h"

// The controllers' channel: controllers and interfaces that lack what they
// drive.
extern Rv::Log log_mechanics_controller;

class MechanicsControllerBase : public VTResourceInterface, public AnimFinishedNotificationTarget {
  VT_TARGET(MechanicsControllerBase, VTResourceInterface)

  // The bare base is made like every registered class: it wants no
  // animation notification and ignores one.
  bool NeedAnimNotification() override { return false; }
  void AnimFinished(bool) override {}
};

VT_OBJECT_PVP(VTObjectPVPMechanicsControllerBase, MechanicsControllerBase, "MechanicsControllerBase");

class MechanicsController : public MechanicsControllerBase {
  VT_TARGET(MechanicsController, MechanicsControllerBase)
  static constexpr s32 kStates = 150;
  static constexpr s32 kStackDepth = 10;
  static constexpr s64 kUnset = MechanicsBase::kUnset;
  static constexpr s32 kNotificationPriority = 50;
  static constexpr u8 kPostLoadPriority = 110;
  // The save version from which the stack is saved.
  static constexpr u32 kStackVersion = 11;

  VT_RESET_FIELDS
  VT_FIELD(Rv::DynamicArray<s32>, Stack)
  VT_FIELD(s64, Next, kUnset)
  VT_FIELD(s64, Paused_State, kUnset)
  VT_FIELD(s64, pausedState, kUnset)
  VT_FIELD_RESET(f32, speed, 1.0f)
  VT_FIELD(bool, pauseAutoCountinue, true)
  VT_FIELD(bool, allocateTimeAnimDetection, true)
  VT_FIELD(MechanicsBaseBase*, Resource)
  VT_FIELD(ArrayBase*, customBlend)
  VT_SIGNAL(s64, stateReached)
  VT_SIGNAL(s64, stateReady)
  VT_SIGNAL(s64, reportedState)
  VT_SIGNAL(f32, clipTime)
  VT_SIGNAL(VTVoid, isPlaying)
  VT_SIGNAL(VTVoid, isStopped)
  VT_SIGNALS(VTVoid, stateReached_)

  // --- Life cycle.
  void Initialize() override;
  bool PostLoad() override;
  void PostPostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;
  void Reset() override;

  // --- Resource interface.
  void Allocate(VTResource* resource) override;
  void Pause(bool release) override;
  void Continue() override;
  void Process(f32) override {}

  // --- Animation-finished notifications: wanted while waiting.
  bool NeedAnimNotification() override { return IsEnabled(); }
  void AnimFinished(bool fromTable) override;

  // --- Slots.
  void OnpushState();
  void OnpopState();
  void OnenterState(const s64& s) { EnterState(s); }
  void Onrewind(const s64& s) { Rewind(s, 0.0f); }
  void Onrewind_withBlend(const s64& s);
  void OnreportState();
  void OngotoState(const s64& s);
  void OngetClipTime();
  void OnsetSpeed(const f32& v);
  void OngetAnimationStatus();
  void OnenterState_(int i) { EnterState(i); }
  void Onrewind_(int i) { Rewind(i, 0.0f); }

  // --- What the interface asks.
  // The mechanism, when the resource is one.
  MechanicsBase* Mechanism() const;
  // Something moves or waits: the controller waits for an arrival, the
  // player plays, or a request waits in "Next".
  bool IsPlaying() const;
  // The player's time into its current clip; 0 while there is none.
  f32 ClipTime() const;

 private:
  // The mechanism while the owner runs, else null.
  MechanicsBase* Driven();
  void EnterState(s64 s);
  void Rewind(s64 s, f32 blend);
  void Arrive(MechanicsBase& m);
};

class MechanicsController8 : public MechanicsController {
  VT_TARGET(MechanicsController8, MechanicsController)
};

class MechanicsControllerInterface : public VTTarget {
  VT_TARGET(MechanicsControllerInterface, VTTarget)
  VT_FIELD(MechanicsControllerBase*, controller)
  VT_SIGNAL(s64, reportedState)
  VT_SIGNAL(f32, clipTime)
  VT_SIGNAL(VTVoid, isPlaying)
  VT_SIGNAL(VTVoid, isStopped)

  void Initialize() override;

  // --- Slots: the controller's of the same name, or answered here.
  void OnenterState(const s64& s);
  void Onrewind(const s64& s);
  void Onrewind_withBlend(const s64& s);
  void OngotoState(const s64& s);
  void OngetAnimationStatus();
  void OnreportState();
  void OngetClipTime();

 private:
  // The controller served, when it is a mechanism controller.
  MechanicsController* Controller() const;
};
