/*
 * Connects a flipper's properties and power slots to its physics body. The slots and the tilt
 * calls all go through SetPower, which passes the state to the body once InitializeGeometry has
 * built it. That step checks the stroke, adds the body to the table model, copies the tuning
 * values and then initialises it.
 */
#include "Elements/Arm.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

#include "rv/EmbeddedString.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

// The flipper registers before the test ball shooter that aims at it.
VT_REGISTRATION_ORDER_BY_NAME(ArmObjects, "VTArm", "TestBallShooter");

VT_REGISTER(VTArm, "Arm") {
  VT_PROP(Enabled, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(angle, kVTSaved);
  VT_PROP(velocityMax, kVTSaved);
  VT_PROP(accelerationUp, kVTSaved);
  VT_PROP(accelerationUpRandomness, kVTSaved);
  VT_PROP(accelerationUpDelta, kVTSaved);
  VT_PROP(accelerationDown, kVTSaved);
  VT_PROP(MomentOfInertiaInverse, kVTSaved);
  VT_PROP(MomentOfInertiaInverseRandomness, kVTSaved);
  VT_PROP(moveUpOnTilt, kVTSaved);
  r.Slot("PowerOn", &Self::SlotHandlerPowerOn);
  r.Slot("PowerOff", &Self::SlotHandlerPowerOff);
  r.Slot("setPower", &Self::OnsetPower);
  r.Slot("forceSetPower", &Self::OnforceSetPower);
  r.Signal(Self::poweredOn, "PowerOn__");
  r.Signal(Self::poweredOff, "PowerOff__");
  r.Implements<Tiltable>(Tiltable::kInterfaceName);
}

namespace {

[[noreturn]] void refuse(const Rv::PureString& what) {
  throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), what);
}

}  // namespace

// --- Power.

void VTArm::SetPower(f32 power) {
  m_power = power;
  // The power is remembered even while there is no body to pass it to.
  if (!m_body) return;
  const bool on = power > 0.5f;
  m_body->m_held = on ? 1 : 0;
  // Switching off clears m_held alone; m_powered stays set.
  if (on) m_body->m_powered = 1;
}

void VTArm::OnPowerOn() {
  if (!m_Enabled) return;
  // Tested against the old power, so it must precede SetPower: a second PowerOn while at 1 raises
  // no signal.
  if (m_power < 1.0f) Raise(poweredOn);
  SetPower(1.0f);
}

void VTArm::OnPowerOff() {
  if (!m_Enabled) return;
  if (m_power > 0.0f) Raise(poweredOff);
  SetPower(0.0f);
}

// --- Tilt.

void VTArm::TiltEnable() {
  m_Enabled = true;
  SetPower(0.0f);
}

void VTArm::TiltDisable() {
  m_Enabled = false;
  // SetPower is called directly because OnPowerOn would return on the flag just cleared; this way
  // no power signal is raised either.
  SetPower(m_moveUpOnTilt ? 1.0f : 0.0f);
}

// --- Life cycle.

void VTArm::InitializeGeometry() {
  // The scene keeps the body it was given: a second pass without
  // DestroyGeometry keeps it too.
  if (m_body) return;
  // The swing spreads the upward drive over the stroke (angle / "angle"):
  // no stroke, no swing.
  if (!(m_angle > 0.0f)) {
    // The negated comparison brings a NaN stroke here as well as zero and negative ones.
    Rv::EmbeddedString<120> what;
    what.format("flipper \"%n\": its stroke \"angle\" must be above 0, not %n", m_name, m_angle);
    refuse(what.view());
  }
  m_body = std::make_unique<Arm>();
  Arm& body = *m_body;
  if (TableServices* table = TableServices::Of(m_engine)) {
    if (!table->GetTable().add(m_geometry, static_cast<Physics::ResponsiveRigidBody&>(body))) {
      // The body is dropped before the throw; left in place, it would make a later call return
      // early as if the flipper were built.
      m_body.reset();
      Rv::EmbeddedString<120> what;
      what.format("flipper \"%n\": \"geometry\" names no node of the table model: \"%n\"", m_name, m_geometry);
      refuse(what.view());
    }
  }
  // These are copies, and a second call returns early, so a property changed later does not reach
  // the body from here.
  body.m_maxAngle = m_angle;
  body.m_accelerationUp = m_accelerationUp;
  body.m_accelerationUpRandomness = m_accelerationUpRandomness;
  body.m_accelerationUpDelta = m_accelerationUpDelta;
  body.m_accelerationDown = m_accelerationDown;
  body.m_velocityMax = m_velocityMax;
  body.m_momentOfInertiaInverse = m_MomentOfInertiaInverse;
  body.m_momentOfInertiaInverseRandomness = m_MomentOfInertiaInverseRandomness;
  // Every contact is recorded (the stuck-ball watchdog reads them).
  body.m_contactThreshold = 0.0f;
  body.initialize();
}
