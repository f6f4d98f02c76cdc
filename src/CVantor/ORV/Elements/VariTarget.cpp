/*
 * Builds a target body that the ball can push in and turns its state into signals for a game mode.
 * The target object owns the body; the interface borrows it through Resource and reads its
 * contacts, hold timer, speed and depth once a frame. Two flags are the interface's memory between
 * frames: Hitted for a contact seen, Locked for a lock already announced. A negative lock timer
 * means that no hold is running.
 */
#include "Elements/VariTarget.h"

#include "Ball/TableServicesInterface.h"

#include "Elements/ElementInterface.h"  // RefuseElement; the unit's order
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTOwnerGate.h"
#include "Engine/VTResourceOwner.h"

#include "rv/EmbeddedString.h"

VT_REGISTER(VTVariTarget, "VariTarget") {
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(strength, kVTSaved);
  VT_PROP(massInverse, kVTSaved);
  VT_PROP(maxDistance, kVTSaved);
  VT_PROP(friction0, kVTSaved);
  VT_PROP(friction1, kVTSaved);
  VT_PROP(friction2, kVTSaved);
  VT_PROP(velocity, kVTSaved);
  VT_PROP(lockTime, kVTSaved);
}

VT_REGISTER(VariTargetInterface, "VariTargetInterface") {
  VT_PROP(LastProcessEnabled, kVTSavedState);
  r.Slot("setOn", &Self::SlotHandlersetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  r.Slot("set", &Self::Onset);
  VT_PROP(Locked, kVTSavedState);
  VT_PROP(Hitted, kVTSavedState);
  VT_PROP(Resource, kVTSaved);
  r.Slot("unlock", &Self::Onunlock);
  r.Slot("setStrength", &Self::OnsetStrength);
  r.Slot("setLockTime", &Self::OnsetLockTime);
  VT_SIG(posUpTo0);
  VT_SIG(peek);
  VT_SIG(targetLocked);
  VT_SIG(targetUnlocked);
  VT_SIG(hit);
}

// --- VTVariTarget.

void VTVariTarget::InitializeGeometry() {
  if (m_body) return;
  TableServices* table = TableServices::Of(m_engine);
  if (table && !table->GetSpaceByName(m_geometry)) {
    RefuseElement("vari-target", m_name, "\"geometry\" names no node of the table model");
  }
  m_body = std::make_unique<VariTarget>();
  VariTarget& body = *m_body;
  if (table) table->GetTable().add(m_geometry, static_cast<Physics::ResponsiveRigidBody&>(body));
  body.m_strength = m_strength;
  body.m_inverseMass = m_massInverse;
  body.m_maxDistance = m_maxDistance;
  body.m_friction[0] = m_friction0;
  body.m_friction[1] = m_friction1;
  body.m_friction[2] = m_friction2;
  body.m_contactThreshold = m_velocity;
  body.m_lockTime = m_lockTime;
  body.initialize();
}

void VTVariTarget::Reset() {
  if (m_body) m_body->m_lockTimer = -1.0f;
}

// --- VariTargetInterface.

VariTarget* VariTargetInterface::Driven() {
  return OwnerRuns(*this) && m_Resource ? m_Resource->GetBody() : nullptr;
}

void VariTargetInterface::PreInitialize() {
  if (TableServices::Of(m_engine)) {
    if (!m_Owner) RefuseElement("vari-target interface", m_name, "\"Owner\" names no object");
    if (!m_Resource) RefuseElement("vari-target interface", m_name, "\"Resource\" names no vari-target");
  }
  VTResourceInterface::PreInitialize();
}

void VariTargetInterface::Onset(const bool& on) { SwitchProcessing(*this, on, m_LastProcessEnabled); }

void VariTargetInterface::EnableProcess() {
  // A contact seen before the switch must not lock the target after it. Locked is left alone, so a
  // lock still announced is closed by the first later Process without a contact.
  m_Hitted = false;
  VTResourceInterface::EnableProcess();
}

void VariTargetInterface::DisableProcess() {
  m_Hitted = false;
  VTResourceInterface::DisableProcess();
}

void VariTargetInterface::Pause(bool) { PauseProcessing(*this, m_LastProcessEnabled); }

void VariTargetInterface::Continue() {
  // Copied because Onset takes a reference and hands LastProcessEnabled to SwitchProcessing as
  // well; passing the field itself would make both arguments the same variable.
  const bool on = m_LastProcessEnabled;
  Onset(on);
}

void VariTargetInterface::Deallocate(VTResource* resource) {
  VTResourceInterface::Deallocate(resource);
  DisableProcess();
}

void VariTargetInterface::Reset() {
  DisableProcess();
  m_Locked = false;
}

void VariTargetInterface::Onunlock() {
  VariTarget* body = Driven();
  if (!body) return;
  // With the hold ended, the next Process finds the target not held and raises targetUnlocked if
  // Locked is set.
  body->m_lockTimer = -1.0f;
  m_Hitted = false;
}

void VariTargetInterface::OnsetStrength(const f32& strength) {
  if (VariTarget* body = Driven()) body->m_strength = strength;
}

void VariTargetInterface::OnsetLockTime(const f32& seconds) {
  if (VariTarget* body = Driven()) body->m_lockTime = seconds;
}

void VariTargetInterface::Process(f32) {
  const VariTarget* body = m_Resource ? m_Resource->GetBody() : nullptr;
  if (!body) return;
  if (!body->m_contacts.isEmpty()) {
    Raise(hit);
    m_Hitted = true;
  }
  const bool held = body->m_lockTimer >= 0.0f && body->m_speed == 0.0f;
  // Example: a contact in frame 1 sets Hitted; in frame 5 the target rests in its hold, so Locked
  // is set, Hitted cleared and the depth reported. Frame 6 without a contact raises targetUnlocked
  // even while the hold still runs; a contact in frame 6 sets Hitted again and the lock stays.
  if (held && m_Hitted) {
    if (!m_Locked) {
      m_Locked = true;
      m_Hitted = false;
      Raise(targetLocked);
      Raise(peek, body->m_displacement);
    }
  } else if (m_Locked) {
    m_Locked = false;
    Raise(targetUnlocked);
  }
  // Depth 0 is not reported, so listeners get no closing value when the target is back.
  if (body->m_displacement > 0.0f) Raise(posUpTo0, body->m_displacement);
}
