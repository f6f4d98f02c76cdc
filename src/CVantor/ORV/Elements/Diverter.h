#pragma once
// Diverters: hinged gates that a passing ball swings open, each of whose
// two swing directions (side 0: negative angles, side 1: positive ones)
// can be blocked, so that the gate turns the ball away as a wall would.
//
// - VTDiverter ("Diverter"): the gate's body (Physics/Diverter.h) on the
//   table-model node "geometry", built with the tuning ("mass" in grams,
//   the three damping terms, the inverse moment of inertia, the centre of
//   mass, the contact threshold) copied in once; later changes of the
//   tuning reach the gate only when its geometry is built again. A new gate
//   has both sides open, whatever the skeleton's "State0" / "State1" say;
//   those mirror the body's side flags and are put back on the body after
//   a saved game is loaded. A resource that game modes borrow.
// - DiverterInterface ("DiverterInterface"): a game mode's handle on one
//   gate. The side slots act only while the owner runs (otherwise they are
//   ignored and not remembered) and set the body's flag, the gate's
//   "State<i>" and the interface's "Blocked<i>"; Continue puts back the
//   sides the interface last set; a table reset opens both. While switched
//   on (setOn, only while the owner runs) it reports the gate's contacts,
//   one "contact" per ball and frame (Elements/Button.h's selection).
//
// A table refuses at load a gate whose "geometry" names no node, and an
// interface without "Owner" or "Resource".
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"  // the value type of contact signals
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"

#include "Physics/Diverter.h"
#include "Physics/PhysicsContact.h"

#include "rv/Types.h"

#include <memory>

class VTDiverter : public VTResourceTarget {
  VT_TARGET(VTDiverter, VTResourceTarget)
  VT_FIELD(bool, State0, false)
  VT_FIELD(bool, State1, false)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, mass, 10.0f)
  VT_FIELD(f32, friction0, 0.0f)
  VT_FIELD(f32, friction1, 3.0f)
  VT_FIELD(f32, friction2, 0.1f)
  VT_FIELD(f32, MomentOfInertiaInverse, 200000.0f)
  VT_FIELD(f32, CenterOfMass, 0.005f)
  VT_FIELD(f32, ContactRegistrationVelocity, 0.0f)

  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }
  // The loaded "State0" / "State1" on the body.
  bool PostLoad() override;

  // Side i blocked (true) or open: the body's flag and "State<i>".
  void SetSide(s32 side, bool blocked);

  // The body from InitializeGeometry to DestroyGeometry, else null.
  Diverter* GetBody() const { return m_body.get(); }

 private:
  std::unique_ptr<Diverter> m_body;
};
VT_OBJECT_PVP(VTObjectPVPDiverter, VTDiverter, "Diverter");

class DiverterInterface : public VTResourceInterface {
  VT_TARGET(DiverterInterface, VTResourceInterface)
  VT_FIELD(bool, Blocked0, false)
  VT_FIELD(bool, Blocked1, false)
  VT_FIELD(VTDiverter*, Resource)
  VT_SIGNAL(Physics::Contact, contact)

  // --- Slots.
  void SlotHandlerside0_Open() { Side(0, false); }
  void SlotHandlerside0_Block() { Side(0, true); }
  void SlotHandlerside1_Open() { Side(1, false); }
  void SlotHandlerside1_Block() { Side(1, true); }
  void SlotHandlersetOn() { EnableProcess(); }
  void SlotHandlersetOff() { DisableProcess(); }

  // --- Overrides.
  // Refuses, in a table, an interface without an owner or a gate.
  void PreInitialize() override;
  // Both sides open, then the processing reset.
  void Reset() override;
  // The sides this interface last set, back on the gate.
  void Continue() override;
  void Process(f32 dt) override;
  // The gate's contacts, one "contact" per ball.
  void Contacted();

 private:
  void Side(s32 side, bool blocked);
};
