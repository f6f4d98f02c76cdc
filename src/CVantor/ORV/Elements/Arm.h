#pragma once
// VTArm ("Arm"): the engine object of one flipper. It builds the flipper's
// physics body (Physics/Arm.h) on the node of the table model named by
// "geometry", hands it the stroke and the tuning once, at
// InitializeGeometry (later changes of the properties stay in the
// properties), and drives it with a power value. The swing itself is the
// body's, in every physics sub-step; the object has no processing of its
// own.
//
// Power: the skeleton wires the controller's buttons to "PowerOn" and
// "PowerOff" (or "setPower"). They act only while "Enabled"; "PowerOn__"
// is raised when the flipper was not at full power (below 1) and
// "PowerOff__" when it had some (above 0), so holding a button raises
// nothing more. SetPower(p) holds the body's button flag at p > 0.5 and,
// for p > 0.5, latches its upward drive, which only the body clears (at
// the up stop, once the button is let go): a tap swings the flipper all
// the way up. "forceSetPower" sets full or no power in either state and
// raises nothing.
//
// Tilt (Tiltable): TiltDisable disables the power slots and drops the
// flipper, or with "moveUpOnTilt" raises and holds it; TiltEnable enables
// them again with no power. Initialize enables the flipper whatever the
// skeleton set; Reset is TiltEnable. None of them raises a signal.
//
// A table is refused at load (Rv::LoadError naming the object) when
// "geometry" names no node of its model, or when "angle", the stroke that
// the swing divides by, is not above 0. In an engine that is not a table
// the body is built all the same, in no scene.
//
// The body exists from InitializeGeometry to DestroyGeometry (the
// stuck-ball watchdog reads its contacts: every contact is recorded);
// before and after, the power operations change the power value only.
#include "Sensors/Tiltable.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"

#include "Physics/Arm.h"

#include "rv/Types.h"

#include <memory>

class VTArm : public VTTarget, public Tiltable {
  VT_TARGET(VTArm, VTTarget)
  VT_FIELD(bool, Enabled, false)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, angle, 0.959931f)  // radians (55 degrees)
  VT_FIELD(f32, velocityMax, 120.0f)
  VT_FIELD(f32, accelerationUp, 9000.0f)
  VT_FIELD(f32, accelerationUpRandomness, 0.1f)
  VT_FIELD(f32, accelerationUpDelta, 6000.0f)
  VT_FIELD(f32, accelerationDown, 150.0f)
  VT_FIELD(f32, MomentOfInertiaInverse, 6000.0f)
  VT_FIELD(f32, MomentOfInertiaInverseRandomness, 0.0f)
  VT_FIELD(bool, moveUpOnTilt, false)
  // "PowerOn__" and "PowerOff__".
  VT_SIGNAL(VTVoid, poweredOn)
  VT_SIGNAL(VTVoid, poweredOff)

  // --- Slots.
  void SlotHandlerPowerOn() { OnPowerOn(); }
  void SlotHandlerPowerOff() { OnPowerOff(); }
  void OnsetPower(const bool& on) { on ? OnPowerOn() : OnPowerOff(); }
  void OnforceSetPower(const bool& on) { SetPower(on ? 1.0f : 0.0f); }

  // The slots' behaviour: nothing while disabled.
  void OnPowerOn();
  void OnPowerOff();

  // --- Operations after VTTarget's.
  virtual void SetPower(f32 power);
  void TiltEnable() override;
  void TiltDisable() override;

  // --- Life cycle.
  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }
  void Initialize() override { m_Enabled = true; }
  void Reset() override { TiltEnable(); }

  // The flipper body from InitializeGeometry to DestroyGeometry, else null.
  Arm* GetBody() const { return m_body.get(); }
  // The last value given to SetPower (0 when made and after a reset; not
  // saved).
  f32 GetPower() const { return m_power; }

 private:
  std::unique_ptr<Arm> m_body;
  f32 m_power = 0.0f;
};
VT_OBJECT_PVP(VTObjectPVPVTArm, VTArm, "Arm");
