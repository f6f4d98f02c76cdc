#pragma once
// Game modes and the arbitration of the playfield's resources.
//
// A game mode is a resource owner with a priority (larger is more
// important). Its claims on resources are made by its resource interfaces
// at pre-initialization (VTResourceInterface.h). At initialization an owner
// enters itself into its engine's owner table at the index of its priority
// and works out whom it pauses: every lower-priority owner with any claim
// on a resource that this owner claims exclusively (CollectPausers), plus
// the relations that pausers declare (Pauser.h). Who pauses whom is fixed
// from then on.
//
// At run time: when an owner starts or resumes it first pauses (with
// release) every owner it pauses, then takes its resources; when it stops or
// is paused it gives them back and lets each of those owners continue
// unless another of its pausers runs. An owner activated while one of its
// pausers runs waits, paused and activated, and starts ("started") when it
// is continued and finds itself available.
//
//   state     Activated  Paused  Allocated
//   idle      no         any     any        not started, or stopped
//   running   yes        no      yes        IsRunning
//   delayed   yes        yes     no         activated while a pauser ran
//   paused    yes        yes     yes        paused by a pauser
//
// Signal order of the transitions:
//   activate, available:    (lower owners paused) "started"
//   activate, unavailable:  "delayedStart"
//   deactivate:             "beforeStopped" (AutoOff, resources released,
//                           lower owners continued) "stoped"
//   paused by a pauser:     "beforePause" (interfaces paused, resources
//                           released, lower owners continued) "Paused"
//   continued after pause:  (lower owners paused again) ["started" once, if
//                           it never started] "continued"
//   continued while delayed: activated anew: "started" or "delayedStart"
// Requests that do not apply (activating an active owner, pausing a paused
// one, ...) are ignored; so is a deactivation of an owner from within its
// own deactivation.
//
// Priorities are unique table slots from 0 to kMaxPriority: an owner whose
// priority is outside that range or already held by another owner, or that
// has more than kMaxInterfaces distinct interfaces, is refused at
// initialization (GetInitError tells why; the error is logged): it stays
// out of the owner table, pauses nobody and never starts.
//
// Owners are reset before the objects of the default reset priority, so
// that the interfaces they drive find them idle when they reset.
#include "Engine/VTMap.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTTarget.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTEngine;
class VTResourceInterfaceBase;

// "ResourceOwnerBase": an owner that is always running, is never available
// for activation, cannot be paused and pauses nobody.
class VTResourceOwnerBase : public VTTarget {
  VT_TARGET(VTResourceOwnerBase, VTTarget)
  VT_FIELD(s64, priority, 0)

  s64 GetPriority() const { return m_priority; }

  // This owner pauses other whenever it takes its resources.
  virtual void RegisterPause(VTResourceOwnerBase*) {}
  virtual bool IsRunning() { return true; }
  // True when no owner that pauses this one runs.
  virtual bool IsAvailable() { return false; }
  virtual bool IsActivated() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void AddToPausers(VTResourceOwnerBase*) {}
  virtual void AddToPausing(VTResourceOwnerBase*) {}
  virtual void Pause(bool) {}
  virtual void ContinueIfAvailable() {}
  virtual void Continue() {}
  virtual bool IsPausedAndActivated() { return false; }
  virtual void RODump(bool) {}

  // A claim, made by an interface at pre-initialization.
  void AddResourceEntry(VTResource* resource, VTResourceInterfaceBase* resourceInterface) {
    m_resourceEntries.add(VTResourceEntry{resource, resourceInterface});
  }
  const Rv::DynamicArray<VTResourceEntry>& GetResourceEntries() const { return m_resourceEntries; }

 protected:
  Rv::DynamicArray<VTResourceEntry> m_resourceEntries;
};

// The provider of properties that name an owner.
VT_OBJECT_PVP(VTObjectPVPResourceOwnerBase, VTResourceOwnerBase, "ResourceOwnerBase");

// "FakeResourceOwner": the owner whose interfaces act at all times.
class FakeResourceOwner : public VTResourceOwnerBase {
  VT_TARGET(FakeResourceOwner, VTResourceOwnerBase)
};

// "ResourceOwner": a game mode.
class VTResourceOwner : public VTResourceOwnerBase {
  VT_TARGET(VTResourceOwner, VTResourceOwnerBase)
  VT_FIELD(bool, Paused, false)
  VT_FIELD(bool, Activated, false)
  VT_FIELD(bool, StartSignalEmited, false)
  VT_FIELD(bool, Allocated, false)
  VT_FIELD(f32, godModeSaveChance, 99.5f)
  VT_SIGNAL(VTVoid, started)
  VT_SIGNAL(VTVoid, delayedStart)
  VT_SIGNAL(VTVoid, beforeStopped)
  VT_SIGNAL(VTVoid, stoped)
  VT_SIGNAL(VTVoid, beforePause)
  VT_SIGNAL(VTVoid, Paused)
  VT_SIGNAL(VTVoid, continued)

  static constexpr s64 kMaxPriority = 65535;
  static constexpr s32 kMaxInterfaces = 1024;
  // Reset before the objects of the default priority (128).
  static constexpr u8 kResetPriority = 127;

  enum class InitError : u8 {
    None,
    NegativePriority,
    PriorityTooLarge,
    PriorityTaken,     // another owner holds the slot
    TooManyInterfaces  // more than kMaxInterfaces distinct interfaces
  };

  VTResourceOwner() { m_resetPriority = kResetPriority; }
  // Clears its slot of the owner table if the slot still holds it.
  ~VTResourceOwner() override;

  // Enters the owner into the owner table and collects whom it pauses
  // (or refuses it, see above).
  void Initialize() override;
  // Idle with all four flags clear; no signals, no calls.
  void Reset() override;

  // Slots "activate" and "deactivate".
  void Onactivate();
  void Ondeactivate();

  void RegisterPause(VTResourceOwnerBase* other) override;
  bool IsRunning() override { return m_Activated && !m_Paused; }
  bool IsAvailable() override;
  bool IsActivated() override { return m_Activated; }
  bool IsPaused() override { return m_Paused; }
  // Kept sorted by priority, highest first; no duplicates.
  void AddToPausing(VTResourceOwnerBase* other) override;
  // In registration order; no duplicates.
  void AddToPausers(VTResourceOwnerBase* other) override;
  void Pause(bool release) override;
  void ContinueIfAvailable() override;
  void Continue() override;
  bool IsPausedAndActivated() override { return m_Paused && m_Activated; }

  // The steps of the transitions.
  // Sets Allocated, pauses every owner of the pausing list (with release),
  // then calls each entry's interface's Allocate.
  void Allocate();
  // Each entry's interface's Deallocate and DisableProcess, then lets
  // every owner of the pausing list continue if available.
  void Deallocate();
  // Pause (Continue) once on each distinct interface, in entry order.
  void PauseResources(bool release);
  void ContinueResources();
  // For each entry's interface object whose bool property "AutoOn"
  // ("AutoOff") is true: its slot "setOn" ("setOff"), when it has one.
  void AutoOn();
  void AutoOff();
  // RegisterPause on every lower-priority owner with a claim on a resource
  // that this owner claims exclusively.
  void CollectPausers();

  const Rv::DynamicArray<VTResourceOwnerBase*>& GetPausers() const { return m_pausers; }
  const Rv::DynamicArray<VTResourceOwnerBase*>& GetPausing() const { return m_pausing; }
  InitError GetInitError() const { return m_initError; }

  // Engine -> flag, kept for the ball manager; created empty on first use.
  static VTMap<VTEngine*, bool>& GetURCMap();
  // Frees the map's storage (a global memory holder).
  static void CleanupGlobalMemory();

 private:
  InitError CheckInitialization();
  void CallAutoSlots(const char* property, const char* slot);
  template <class F>
  void ForEachDistinctInterface(F&& call);

  Rv::DynamicArray<VTResourceOwnerBase*> m_pausers;
  Rv::DynamicArray<VTResourceOwnerBase*> m_pausing;
  s32 m_deactivationDepth = 0;
  // The index of the owner table that holds this owner, -1 for none.
  s32 m_tableSlot = -1;
  InitError m_initError = InitError::None;
};
