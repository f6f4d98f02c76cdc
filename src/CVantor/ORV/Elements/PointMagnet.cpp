/*
 * Turns a game mode's wish into the strength and ball mask of a physics magnet. The interface's
 * setters store their value and, while "State" is set, go through SwitchOn again, which writes to
 * the shared magnet only while the owner runs. Tilt state lives in the magnet, so it holds back
 * the strength from every interface alike. InitializeGeometry must have made the record before a
 * strength or mask can reach the physics.
 */
#include "Elements/PointMagnet.h"

#include "Ball/TableServicesInterface.h"
#include "Elements/ElementHostServices.h"

#include "Elements/ElementInterface.h"  // RefuseElement; the unit's order
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(VTPointMagnet, "PointMagnet") {
  VT_PROP(BallAttractBitsSave, kVTSavedState).Versions(12, 16);
  VT_PROP(tiltAutoDisable, kVTSaved);
  VT_PROP(tiltAutoEnable, kVTSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  r.Implements<VTResource>("VTResource");
  r.Implements<Tiltable>(Tiltable::kInterfaceName);
}

VT_REGISTER(PointMagnetInterface, "PointMagnetInterface") {
  VT_PROP(State, kVTSavedState).Versions(12, 0xFFFFFFFFu);
  VT_PROP(ballAttractBits, kVTSaved);
  VT_PROP(Resource, kVTSaved);
  VT_PROP(strength, kVTSaved);
  r.Slot("setBallAttractBits", &Self::OnsetBallAttractBits);
  r.Slot("setAttractOnBall", &Self::OnsetAttractOnBall);
  r.Slot("unsetAttractOnBall", &Self::OnunsetAttractOnBall);
  r.Slot("setStrength", &Self::OnsetStrength);
  r.Slot("on", &Self::Onon);
  r.Slot("off", &Self::Onoff);
  r.Slot("setOn", &Self::Onon);
  r.Slot("setOff", &Self::Onoff);
}

namespace {

// The low 32 bits, sign-extended.
s64 Bits32(s64 value) { return static_cast<s64>(static_cast<s32>(static_cast<u32>(static_cast<u64>(value)))); }

}  // namespace

// --- VTPointMagnet.

void VTPointMagnet::InitializeGeometry() {
  // A repeated call keeps the bound record along with its present strength and tilt state.
  if (m_record) return;
  m_record = std::make_unique<Physics::PointMagnet>();
  if (ElementHostServices* host = ElementHostServices::Of(m_engine)) {
    if (!host->AddPointMagnet(m_geometry, *m_record)) {
      m_record.reset();
      RefuseElement("point magnet", m_name, "\"geometry\" names no node of the table model");
    }
  }
  m_strength = 0.0f;
  m_untilted = true;
}

void VTPointMagnet::SetStrength(f32 strength) {
  m_strength = strength;
  // The strength is stored even without a record, so GetState still answers from it.
  if (m_record) m_record->m_strength = strength;
}

void VTPointMagnet::Reset() {
  if (m_untilted) SetStrength(0.0f);
}

void VTPointMagnet::TiltDisable() {
  // With "tiltAutoDisable" off the magnet still counts as untilted, so its interfaces go on
  // switching it during a tilt.
  if (!m_tiltAutoDisable) return;
  if (m_untilted) SetStrength(0.0f);
  m_untilted = false;
}

void VTPointMagnet::TiltEnable() {
  m_untilted = true;
  if (m_tiltAutoEnable && m_record) m_record->m_strength = m_strength;
}

// --- PointMagnetInterface.

void PointMagnetInterface::Off() {
  if (m_Resource && m_Resource->IsUntilted()) m_Resource->SetStrength(0.0f);
}

void PointMagnetInterface::SwitchOn() {
  // Set before the owner check, so a request made while the owner is stopped survives until
  // Continue.
  m_State = true;
  if (!m_Resource || !OwnerRuns(*this)) return;
  if (m_Resource->IsUntilted()) m_Resource->SetStrength(m_strength);
  // The mask is written even during a tilt, unlike the strength. The cast undoes the sign
  // extension: stored bits of -1 become 0xFFFFFFFF, all 32 balls.
  m_Resource->SetBallMask(static_cast<u32>(static_cast<u64>(m_ballAttractBits)));
}

void PointMagnetInterface::SwitchOff() {
  m_State = false;
  if (OwnerRuns(*this)) Off();
}

void PointMagnetInterface::OnsetBallAttractBits(const s64& bits) {
  m_ballAttractBits = Bits32(bits);
  if (m_State) SwitchOn();
}

void PointMagnetInterface::OnsetAttractOnBall(const s64& ball) {
  // Ball 31 sets the sign bit: 255 becomes 0x800000FF, stored as -2147483393. A ball outside 0 to
  // 31 changes no bit, and would make the shift invalid from 64 on.
  if (ball >= 0 && ball < 32) m_ballAttractBits = Bits32(m_ballAttractBits | (s64(1) << ball));
  if (m_State) SwitchOn();
}

void PointMagnetInterface::OnunsetAttractOnBall(const s64& ball) {
  if (ball >= 0 && ball < 32) m_ballAttractBits = Bits32(m_ballAttractBits & ~(s64(1) << ball));
  if (m_State) SwitchOn();
}

void PointMagnetInterface::OnsetStrength(const f32& strength) {
  m_strength = strength;
  if (m_State) SwitchOn();
}

void PointMagnetInterface::PreInitialize() {
  if (TableServices::Of(m_engine)) {
    if (!m_Owner) RefuseElement("point magnet interface", m_name, "\"Owner\" names no object");
    if (!m_Resource) RefuseElement("point magnet interface", m_name, "\"Resource\" names no point magnet");
  }
  VTResourceInterface::PreInitialize();
}

void PointMagnetInterface::Initialize() {
  m_State = false;
  TakeResetSnapshot();
}

void PointMagnetInterface::Reset() {
  // "State" first: the bits' setter then only stores them.
  m_State = false;
  RestoreResetSnapshot();
  ResetProcess();
}

void PointMagnetInterface::Pause(bool) {
  // "State" is left alone, since Continue reads it to decide whether to switch on again.
  if (OwnerRuns(*this)) Off();
}

void PointMagnetInterface::Continue() {
  if (m_State) {
    SwitchOn();
  } else if (OwnerRuns(*this)) {
    Off();
  }
}

void PointMagnetInterface::Deallocate(VTResource* resource) {
  VTResourceInterface::Deallocate(resource);
  // No owner check here, unlike SwitchOff: the magnet must go off even when its owner has already
  // stopped.
  Off();
}
