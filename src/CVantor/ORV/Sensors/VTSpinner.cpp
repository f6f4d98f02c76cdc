/*
 * Carries the spinner's tuning from saved properties into a physics body. The registered
 * properties fill the fields, InitializeGeometry copies them into a new body, and of those fields
 * only the three frictions are passed on again by this class while that body lives. A change to
 * another field therefore shows up after the geometry has been destroyed and built anew. Reset
 * touches the body alone and leaves the tuning as it is.
 */
#include "Sensors/VTSpinner.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"


Rv::Log log_spinner(Rv::log, "spinner", 1);

VT_REGISTER(VTSpinner, "Spinner") {
  r.SetMultiSizes(8);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(mass, kVTSaved);
  VT_PROP(friction0, kVTSaved);
  VT_PROP(friction1, kVTSaved);
  VT_PROP(friction2, kVTSaved);
  VT_PROP(MomentOfInertiaInverse, kVTSaved);
  VT_PROP(CenterOfMass, kVTSaved);
  VT_PROPS(SpringAngle_, kVTSaved);
  VT_PROPS(SpringStrength_, kVTSaved);
  VT_PROPS(LimitAngle_, kVTSaved);
  VT_PROPS(LimitBounce_, kVTSaved);
  VT_PROP(contactRegistrationVelocity, kVTSaved);
  r.GroupProperties("SpringAngle_", "SpringStrength_");
  r.GroupProperties("SpringAngle_", "LimitAngle_");
  r.GroupProperties("SpringAngle_", "LimitBounce_");
  r.Slot("setFriction0", &Self::OnsetFriction0);
  r.Slot("setFriction1", &Self::OnsetFriction1);
  r.Slot("setFriction2", &Self::OnsetFriction2);
}

void VTSpinner::InitializeGeometry() {
  // The scene keeps the body it was given: a second pass without
  // DestroyGeometry keeps it too.
  if (m_body) return;
  m_body = std::make_unique<Spinner>();
  Spinner& body = *m_body;
  if (TableServices* table = TableServices::Of(m_engine)) table->GetTable().add(m_geometry, body);
  // The property is in grams and the body takes kilograms: the default 10 becomes 0.01.
  body.m_mass = m_mass / 1000.0f;
  body.m_momentOfInertiaInverse = m_MomentOfInertiaInverse;
  body.m_centerOfMass = m_CenterOfMass;
  body.m_friction[0] = m_friction0;
  body.m_friction[1] = m_friction1;
  body.m_friction[2] = m_friction2;
  body.m_contactThreshold = m_contactRegistrationVelocity;
  body.initialize();
  // The arrays hold 8 entries, so a larger object size is cut to 8; with a size of 3 only entries
  // 0 to 2 are looked at.
  const s32 size = GetVariantSize() < kEntries ? GetVariantSize() : kEntries;
  for (s32 i = 0; i < size; ++i) {
    if (IsSet(m_SpringAngle_[i])) {
      f32 strength = m_SpringStrength_[i];
      if (!IsSet(strength)) {
        log_spinner.write(Rv::logWarning, "%n: spring %n has an angle but no strength; 0 is used", m_name, i);
        strength = 0.0f;
      }
      body.setDetent(i, m_SpringAngle_[i], strength);
    }
    if (IsSet(m_LimitAngle_[i])) {
      f32 bounce = m_LimitBounce_[i];
      if (!IsSet(bounce)) {
        log_spinner.write(Rv::logWarning, "%n: limit %n has an angle but no bounce; 0 is used", m_name, i);
        bounce = 0.0f;
      }
      body.setLimit(i, m_LimitAngle_[i], bounce);
    }
  }
}

void VTSpinner::Reset() {
  if (!m_body) return;
  m_body->m_angularVelocity = Rv::Vector3_float();
  // Only the switch bits are cleared. The angles, strengths and bounces written by
  // InitializeGeometry stay in the body, so they can be switched on again without a rebuild.
  m_body->m_flags &= ~(Spinner::kDetentBits | Spinner::kLimitBits);
}

void VTSpinner::SetFriction(s32 i, f32 value) {
  // The index must be 0 to 2, as it is used unchecked here and on the body's friction array.
  f32* const field[3] = {&m_friction0, &m_friction1, &m_friction2};
  *field[i] = value;
  if (m_body) m_body->m_friction[i] = value;
}
