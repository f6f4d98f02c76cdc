/*
 * Builds a hinged gate's physics body from saved properties and lets a game mode's interface open
 * or block its two swing directions. The side slots go through Side, which checks that the owner
 * runs, to VTDiverter::SetSide, which updates the body's stop flag and the stored state together.
 * The body may be absent, so its users test for null. Contacts travel the other way, from the
 * body's list through Process and Contacted to the signal.
 */
#include "Elements/Diverter.h"

#include "Ball/TableServicesInterface.h"

#include "Elements/Button.h"            // BallContactSelection
#include "Elements/ElementInterface.h"  // RefuseElement
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTResourceOwner.h"

#include "rv/EmbeddedString.h"

// The diverter unit: the gate and its interface, then the playfield-toy
// display classes of the toys' own files.
VT_REGISTRATION_ORDER_BY_NAME(DiverterObjects, "VTDiverter", "DiverterInterface", "RozirManager", "VTRozir",
                              "VTRozirClassic");

VT_REGISTER(VTDiverter, "Diverter") {
  VT_PROP(State0, kVTSavedState);
  VT_PROP(State1, kVTSavedState);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(mass, kVTSaved);
  VT_PROP(friction0, kVTSaved);
  VT_PROP(friction1, kVTSaved);
  VT_PROP(friction2, kVTSaved);
  VT_PROP(MomentOfInertiaInverse, kVTSaved);
  VT_PROP(CenterOfMass, kVTSaved);
  VT_PROP(ContactRegistrationVelocity, kVTSaved);
}

VT_REGISTER(DiverterInterface, "DiverterInterface") {
  VT_PROP(Blocked0, kVTSaved);
  VT_PROP(Blocked1, kVTSaved);
  VT_PROP(Resource, kVTSaved);
  r.Slot("side0_Open", &Self::SlotHandlerside0_Open);
  r.Slot("side0_Block", &Self::SlotHandlerside0_Block);
  r.Slot("side1_Open", &Self::SlotHandlerside1_Open);
  r.Slot("side1_Block", &Self::SlotHandlerside1_Block);
  r.Slot("setOn", &Self::SlotHandlersetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  VT_SIG(contact);
}

// --- VTDiverter.

void VTDiverter::InitializeGeometry() {
  if (m_body) return;
  TableServices* table = TableServices::Of(m_engine);
  // The name is checked before the body is made: a refusal throws and leaves m_body null, so a
  // later call starts afresh.
  if (table && !table->GetSpaceByName(m_geometry)) RefuseElement("diverter", m_name, "\"geometry\" names no node of the table model");
  m_body = std::make_unique<Diverter>();
  Diverter& body = *m_body;
  if (table) table->GetTable().add(m_geometry, static_cast<Physics::ResponsiveRigidBody&>(body));
  // Grams to kilograms: the default 10 becomes 0.01.
  body.m_mass = m_mass / 1000.0f;
  body.m_momentOfInertiaInverse = m_MomentOfInertiaInverse;
  body.m_centerOfMass = m_CenterOfMass;
  body.m_friction[0] = m_friction0;
  body.m_friction[1] = m_friction1;
  body.m_friction[2] = m_friction2;
  body.m_contactThreshold = m_ContactRegistrationVelocity;
  body.initialize();
  // A new gate is open both ways, whatever the skeleton's states say.
  body.m_stops[0] = 0;
  body.m_stops[1] = 0;
}

bool VTDiverter::PostLoad() {
  // This must follow InitializeGeometry, which sets both stops to 0; without a body the loaded
  // states reach no gate.
  if (m_body) {
    m_body->m_stops[0] = m_State0 ? 1 : 0;
    m_body->m_stops[1] = m_State1 ? 1 : 0;
  }
  return false;
}

// The side indexes m_stops directly, so callers must pass 0 or 1. Without a body the request is
// still recorded in the state field.
void VTDiverter::SetSide(s32 side, bool blocked) {
  if (m_body) m_body->m_stops[side] = blocked ? 1 : 0;
  (side == 0 ? m_State0 : m_State1) = blocked;
}

// --- DiverterInterface.

void DiverterInterface::PreInitialize() {
  if (TableServices::Of(m_engine)) {
    if (!m_Owner) RefuseElement("diverter interface", m_name, "\"Owner\" names no object");
    if (!m_Resource) RefuseElement("diverter interface", m_name, "\"Resource\" names no diverter");
  }
  VTResourceInterface::PreInitialize();
}

void DiverterInterface::Side(s32 side, bool blocked) {
  if (!OwnerRuns(*this) || !m_Resource) return;
  m_Resource->SetSide(side, blocked);
  (side == 0 ? m_Blocked0 : m_Blocked1) = blocked;
}

void DiverterInterface::Continue() {
  if (!m_Resource) return;
  // SetSide is called directly, so the restore does not pass through the owner check in Side.
  // Blocked0 true and Blocked1 false give stops 1 and 0.
  m_Resource->SetSide(0, m_Blocked0);
  m_Resource->SetSide(1, m_Blocked1);
}

void DiverterInterface::Reset() {
  // The remembered sides are cleared with the gate, or the next Continue would block it again.
  m_Blocked0 = false;
  m_Blocked1 = false;
  if (m_Resource) {
    m_Resource->SetSide(0, false);
    m_Resource->SetSide(1, false);
  }
  VTResourceInterface::Reset();
}

void DiverterInterface::Process(f32) {
  const Diverter* body = m_Resource ? m_Resource->GetBody() : nullptr;
  if (body && !body->m_contacts.isEmpty()) Contacted();
}

void DiverterInterface::Contacted() {
  // The null test is repeated so that Contacted can also be called apart from Process.
  const Diverter* body = m_Resource ? m_Resource->GetBody() : nullptr;
  if (!body) return;
  const BallContactSelection selection(body->m_contacts);
  for (s32 i = 0; i < selection.count(); ++i) Raise(contact, selection[i]);
}
