/*
 * Attaches balls to one shared pendulum constraint and keeps a bit set of the balls that hold it.
 * Geometry setup creates the constraint with its anchor or centre ball, and Initialize then
 * fetches the table and empties the set. Attaching and a load both go through Hold, while the
 * reset and the step before a load go through Ondetach, so set, physics balls and captured state
 * change together.
 */
#include "Ball/VTPendulumBallConstraint.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTHotseat.h"

VT_REGISTER(VTPendulumBallConstraint, "PendulumBallConstraint") {
  VT_PROP(Attached, kVTSavedState);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTSaved);
  VT_PROP(ballCenter, kVTSaved);
  VT_PROP(minLength, kVTSaved);
  VT_PROP(maxLength, kVTSaved);
  r.Slot("attach", &Self::Onattach);
  r.Slot("detach", &Self::Ondetach);
  r.Slot("reset", &Self::Reset);
}

namespace {

bool Has(s32 set, s32 ball) { return (static_cast<u32>(set) & BallBit(ball)) != 0; }

}  // namespace

// Captures the ball only once its physics ball has accepted the constraint. Callers set the bit in
// Attached only on true, so a refused ball is neither captured nor marked.
bool VTPendulumBallConstraint::Hold(s32 ball) {
  VTBall* b = m_table ? m_table->FindBall(ball) : nullptr;
  if (!b || !b->GetPhysicsBall() || !b->GetPhysicsBall()->addConstraint(*m_constraint)) return false;
  b->BallCaptured(true);
  return true;
}

void VTPendulumBallConstraint::Onattach(const s64& ball) {
  const s32 n = BallNumber(ball);
  // A repeated attach stops here; otherwise the same constraint would be added to the ball a
  // second time.
  if (!m_constraint || BallBit(n) == 0 || Has(m_Attached, n)) return;
  if (Hold(n)) m_Attached = static_cast<s32>(static_cast<u32>(m_Attached) | BallBit(n));
}

void VTPendulumBallConstraint::Ondetach(const s64& ball) {
  const s32 n = BallNumber(ball);
  if (!Has(m_Attached, n)) return;
  // The bit goes before the ball is looked up, so a number whose ball is gone doesn't stay in the
  // set.
  m_Attached = static_cast<s32>(static_cast<u32>(m_Attached) & ~BallBit(n));
  VTBall* b = m_table ? m_table->FindBall(n) : nullptr;
  if (!b || !b->GetPhysicsBall()) return;
  b->GetPhysicsBall()->removeConstraint(*m_constraint);
  b->BallCaptured(false);
}

void VTPendulumBallConstraint::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  if (!table || m_constraint) return;
  m_constraint = new PendulumBallConstraint();
  m_constraint->m_minLength = m_minLength;
  m_constraint->m_maxLength = m_maxLength;
  // A centre ball takes precedence over the named node. Its physics ball can still be null at this
  // point, in which case Initialize asks for it again.
  if (m_ballCenter) {
    m_constraint->m_centreBall = m_ballCenter->GetPhysicsBall();
  } else {
    m_constraint->m_anchor = table->GetSpaceByName(m_geometry);
  }
}

void VTPendulumBallConstraint::DestroyGeometry() {
  // The balls that still hold the constraint let it go.
  for (s32 n = 0; n < 32 && m_constraint; ++n) {
    // Must run before the delete below, since the balls were given this very object and would
    // otherwise keep a constraint that no longer exists.
    if (!Has(m_Attached, n)) continue;
    Physics::Ball* b = m_table ? m_table->FindPhysicsBall(n) : nullptr;
    if (b) b->removeConstraint(*m_constraint);
  }
  delete m_constraint;
  m_constraint = nullptr;
}

void VTPendulumBallConstraint::Initialize() {
  m_table = TableServices::Of(m_engine);
  m_Attached = 0;
  // A centre ball that reached the physics after this object's geometry.
  if (m_constraint && m_ballCenter && !m_constraint->m_centreBall) {
    m_constraint->m_centreBall = m_ballCenter->GetPhysicsBall();
  }
}

void VTPendulumBallConstraint::Reset() {
  for (s32 n = 0; n < 32; ++n) Ondetach(n);
}

void VTPendulumBallConstraint::PreLoad() {
  // Detaches while Attached still names the balls that really hold the constraint; once the loaded
  // set has replaced it, they could not be found.
  if (!VTIsHotseatSaveMode(m_engine)) Reset();
}

bool VTPendulumBallConstraint::PostLoad() {
  if (VTIsHotseatSaveMode(m_engine)) return false;
  const s32 loaded = m_Attached;
  // The set is rebuilt from nothing, so it ends up with just the balls that Hold accepted. A
  // loaded value of 5 (balls 0 and 2) becomes 1 if ball 2 refuses the constraint.
  m_Attached = 0;
  for (s32 n = 0; n < 32; ++n) {
    if (Has(loaded, n) && m_constraint && Hold(n)) {
      m_Attached = static_cast<s32>(static_cast<u32>(m_Attached) | BallBit(n));
    }
  }
  return false;
}

bool VTPendulumBallConstraint::IsPropertySerializable(const VTPropertyDesc& property) {
  return !VTIsHotseatSaveMode(m_engine) && VTTarget::IsPropertySerializable(property);
}
