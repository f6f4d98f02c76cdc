#pragma once
// Point magnets: a node of the table model that pulls chosen balls towards
// itself (the pull is the physics' Physics::PointMagnet).
//
// - VTPointMagnet ("PointMagnet"): owns the physics record, bound to the
//   node "geometry" and built off (strength 0, every ball in the mask).
//   Its state (as a state holder) is 1 while its strength is above 0. A
//   tilt switches it off ("tiltAutoDisable"); while tilted nothing switches
//   it on; the end of a tilt writes the present strength back only with
//   "tiltAutoEnable", and that strength is 0 after a tilt that switched it
//   off. A table reset switches an untilted magnet off.
// - PointMagnetInterface ("PointMagnetInterface"): a game mode's wish for
//   the magnet: "State" (on or off), "strength" and "ballAttractBits" (the
//   low 32 bits count, bit i for ball i; 255 by default). Switching on
//   applies the strength (untilted) and the mask while the owner runs;
//   otherwise only "State" changes, and the owner's Continue applies it.
//   Changing the strength or the bits re-applies them while "State" is
//   set. The owner's pause (while it still runs) and its release of the
//   resource switch an untilted magnet off. Reset clears "State" and
//   brings back the strength and bits the skeleton gave.
//
// A table refuses at load a magnet whose "geometry" names no node (the
// pull needs one), and an interface without "Owner" or "Resource".
#include "Ball/TableServicesInterface.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTResource.h"
#include "Engine/VTResourceInterface.h"
#include "Engine/VTStr.h"
#include "Sensors/Tiltable.h"
#include "Values/StateHolder.h"

#include "Physics/PointMagnet.h"

#include "rv/Types.h"

#include <memory>

class VTPointMagnet : public StateHolder, public VTResource, public Tiltable {
  VT_TARGET(VTPointMagnet, StateHolder)
  VT_FIELD(s64, BallAttractBitsSave, 0)
  VT_FIELD(bool, tiltAutoDisable, true)
  VT_FIELD(bool, tiltAutoEnable, false)
  VT_FIELD(VTStr, geometry)

  // --- State holder: 1 while the magnet pulls.
  s32 GetState() override { return m_strength > 0.0f ? 1 : 0; }
  f32 GetStateF() override { return static_cast<f32>(GetState()); }

  VTTarget* GetVTTarget() override { return this; }
  void TiltEnable() override;
  void TiltDisable() override;

  void InitializeGeometry() override;
  void DestroyGeometry() override { m_record.reset(); }
  // An untilted magnet switched off.
  void Reset() override;

  // --- What its interfaces use.
  bool IsUntilted() const { return m_untilted; }
  // The present strength, given to the record.
  void SetStrength(f32 strength);
  void SetBallMask(u32 mask) {
    if (m_record) m_record->m_ballMask = mask;
  }
  f32 GetStrength() const { return m_strength; }

  // The record from InitializeGeometry to DestroyGeometry, else null.
  Physics::PointMagnet* GetRecord() const { return m_record.get(); }

 private:
  std::unique_ptr<Physics::PointMagnet> m_record;
  f32 m_strength = 0.0f;
  bool m_untilted = false;
};
VT_OBJECT_PVP(VTObjectPVPPointMagnet, VTPointMagnet, "PointMagnet");

class PointMagnetInterface : public VTResourceInterface {
  VT_TARGET(PointMagnetInterface, VTResourceInterface)
  VT_RESET_FIELDS
  VT_FIELD(bool, State, false)
  VT_FIELD(s64, ballAttractBits, 255)
  VT_RESET_VIA(ballAttractBits, OnsetBallAttractBits)  // its low 32 bits
  VT_FIELD(VTPointMagnet*, Resource)
  VT_FIELD_RESET(f32, strength, 1.0f)

  // --- Slots.
  void OnsetBallAttractBits(const s64& bits);
  void OnsetAttractOnBall(const s64& ball);
  void OnunsetAttractOnBall(const s64& ball);
  void OnsetStrength(const f32& strength);
  void Onon() { SwitchOn(); }
  void Onoff() { SwitchOff(); }

  // --- Overrides.
  void PreInitialize() override;
  // The skeleton's strength and bits kept; "State" cleared.
  void Initialize() override;
  void Reset() override;
  void Pause(bool release) override;
  void Continue() override;
  void Deallocate(VTResource* resource) override;
  void Process(f32) override {}

  void SwitchOn();
  void SwitchOff();

 private:
  // The untilted magnet switched off.
  void Off();
};
