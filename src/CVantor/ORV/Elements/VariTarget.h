#pragma once
// Vari-targets: targets that the ball pushes in by a depth that grows with
// the hit, held for a moment at their deepest point so that the rules can
// read it, then pulled back by a spring.
//
// - VTVariTarget ("VariTarget"): the target's body (Physics/VariTarget.h)
//   on the table-model node "geometry", with the tuning (spring
//   "strength", "massInverse", "maxDistance", the three drag terms, the
//   contact threshold "velocity", the hold "lockTime") copied in once. A
//   table reset ends any hold. A resource that game modes borrow.
// - VariTargetInterface ("VariTargetInterface"): a game mode's handle on
//   one target, switched by the element interface rule (requests while the
//   owner does not run are kept in "LastProcessEnabled"; Pause keeps the
//   state and switches off; Continue applies it). While on, once a frame:
//   "hit" when the body recorded a contact; "targetLocked" then "peek"
//   (the depth) when the target comes to rest in its hold after a hit;
//   "targetUnlocked" in the next frame in which it is not held or saw no
//   new hit; "posUpTo0" with the depth while it is pushed in. Every switch
//   clears the hit seen; Reset clears "Locked" silently. "unlock",
//   "setStrength" and "setLockTime" act on the body only while the owner
//   runs, and what they set stays after the owner ends.
//
// A table refuses at load a target whose "geometry" names no node, and an
// interface without "Owner" or "Resource".
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"

#include "Physics/VariTarget.h"

#include "rv/Types.h"

#include <memory>

class VTVariTarget : public VTResourceTarget {
  VT_TARGET(VTVariTarget, VTResourceTarget)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, strength, 200.0f)
  VT_FIELD(f32, massInverse, 2.0f)
  VT_FIELD(f32, maxDistance, 1.0f)
  VT_FIELD(f32, friction0, 0.0f)
  VT_FIELD(f32, friction1, 0.0f)
  VT_FIELD(f32, friction2, 0.0f)
  VT_FIELD(f32, velocity, 0.1f)
  VT_FIELD(f32, lockTime, 1.0f)

  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }
  // Ends any hold.
  void Reset() override;

  // The body from InitializeGeometry to DestroyGeometry, else null.
  VariTarget* GetBody() const { return m_body.get(); }

 private:
  std::unique_ptr<VariTarget> m_body;
};
VT_OBJECT_PVP(VTObjectPVPVariTarget, VTVariTarget, "VariTarget");

class VariTargetInterface : public VTResourceInterface {
  VT_TARGET(VariTargetInterface, VTResourceInterface)
  VT_FIELD(bool, LastProcessEnabled, false)
  VT_FIELD(bool, Locked, false)
  VT_FIELD(bool, Hitted, false)
  VT_FIELD(VTVariTarget*, Resource)
  VT_SIGNAL(f32, posUpTo0)
  VT_SIGNAL(f32, peek)
  VT_SIGNAL(VTVoid, targetLocked)
  VT_SIGNAL(VTVoid, targetUnlocked)
  VT_SIGNAL(VTVoid, hit)

  // --- Slots.
  void SlotHandlersetOn() { Onset(true); }
  void SlotHandlersetOff() { Onset(false); }
  virtual void Onset(const bool& on);
  void Onunlock();
  void OnsetStrength(const f32& strength);
  void OnsetLockTime(const f32& seconds);

  // --- Overrides.
  void PreInitialize() override;
  void Reset() override;
  void Pause(bool release) override;
  void Continue() override;
  void Process(f32 dt) override;
  void EnableProcess() override;
  void DisableProcess() override;
  void Deallocate(VTResource* resource) override;

 private:
  // The body while the owner runs, else null.
  VariTarget* Driven();
};
