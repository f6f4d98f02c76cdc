/*
 * Moves a body along one axis under a spring, friction and a speed limit, and lets balls push it.
 * The constructor installs resolveContact as the contact resolver; that changes m_speed and
 * restarts the lock timer, and process turns the speed into m_displacement and then into the
 * matrix. initialize reads the rest position and the axis from the matrix, so the matrix must be
 * in place before it runs.
 */
#include "Physics/VariTarget.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsElementMath.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

#include <cmath>

using Physics::Ball;
using Rv::Vector3_float;
namespace EM = Physics::ElementMath;

VariTarget::VariTarget() { m_resolver = &VariTarget::resolveContact; }

void VariTarget::initialize() {
  m_restPosition = translation();
  m_direction = m_matrix.getColumn(0).getNormalized();
  m_displacement = 0.0f;
  m_previousDisplacement = 0.0f;
  m_speed = 0.0f;
  m_lockTimer = -1.0f;
}

void VariTarget::reset() {}
void VariTarget::restart() {}
void VariTarget::updateVelocitiesAccordingToTransformable(float) {}
void VariTarget::setMatrixAccordingToTransformable() {}

void VariTarget::process(float h) {
  m_lockTimer -= h;
  float v = m_speed - h * m_strength * m_displacement;
  // Friction acts on motion away from rest only. The nested form is f0 + f1 v + f2 v^2: with 1, 2,
  // 3 and v = 2 it gives 17, then scaled by h.
  if (v > 0.0f) v -= h * (m_friction[0] + v * (m_friction[1] + v * m_friction[2]));
  if (v > m_maxSpeed) v = m_maxSpeed;
  if (v < -m_maxSpeed) v = -m_maxSpeed;
  // While locked the spring cannot pull the target forward.
  if (m_lockTimer >= 0.0f && v < 0.0f) v = 0.0f;
  m_previousDisplacement = m_displacement;
  // Uses the speed just computed, not the one from the step before.
  m_displacement += h * v;
  // At either end the speed is cleared too, or it would carry on into the next step.
  if (m_displacement < 0.0f) {
    m_displacement = 0.0f;
    v = 0.0f;
  }
  if (m_displacement > m_maxDistance) {
    m_displacement = m_maxDistance;
    v = 0.0f;
  }
  m_speed = v;
  m_velocity = m_direction * v;
  // Placed from the rest position each step, so rounding errors do not add up.
  m_matrix.setTranslation(m_restPosition + m_direction * m_displacement);
  m_motionFlags |= kNodeNeedsUpdate;
}

void VariTarget::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                                float k) {
  VariTarget& target = static_cast<VariTarget&>(body);
  Ball& b = *c.ball;
  const Vector3_float& n = c.normal;
  const Vector3_float rb = c.point - b.m_position;
  const float along = dot(n, target.m_direction);
  const float nKn = EM::ballNormalTerm(b, rb, n) + std::fabs(along) * target.m_inverseMass;
  const float e = c.material->restitution * k * b.m_restitutionMultiplier;
  // With restitution 0.5, a normal speed of -2 and a term of 1, j is 3.
  const float j = -(1.0f + e) * c.normalSpeed / nKn;
  // The target takes -j n along its direction.
  const float change = -j * along * target.m_inverseMass;
  // A target pushed forward while at rest, or already at its far end, cannot give way: the ball
  // bounces as from a static body, and speed and lock timer stay as they are.
  if ((change < 0.0f && target.m_displacement <= 0.0f) || target.m_displacement >= 0.9999f * target.m_maxDistance) {
    Physics::resolveStaticContact(body, scene, c, h, k);
    return;
  }
  target.m_lockTimer = target.m_lockTime;
  target.m_speed += change;
  target.m_velocity = target.m_direction * target.m_speed;
  EM::applyImpulse(b, rb, n * j);
  b.update(h, scene.gravity() * k);
}

// --- State.

void VariTarget::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  using namespace Physics::StateIo;
  RigidBodyBase::saveState(scene, out);
  // loadState reads these eight in the same order; both lists must change together.
  const float values[8] = {m_strength, m_inverseMass,           m_maxDistance, m_lockTime,
                           m_displacement, m_previousDisplacement, m_speed,     m_lockTimer};
  writeFloats(out, values, 8);
}

void VariTarget::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  float* const fields[8] = {&m_strength,     &m_inverseMass,          &m_maxDistance, &m_lockTime,
                            &m_displacement, &m_previousDisplacement, &m_speed,       &m_lockTimer};
  for (float* field : fields) *field = in.fread_le_float();
}
