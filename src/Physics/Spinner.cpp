/*
 * Simulates a flap that turns about one axis, with its motion reduced to a signed speed. In a
 * sub-step, process works out the new speed from gravity, detents and drag, keeps the orientation
 * it starts from, turns the flap from there and then stops it at limits it crossed. Contacts come
 * in through resolveContact, which changes the speed and turns the flap again from that same kept
 * orientation. So process must run before the contacts of a sub-step, and the kept orientation
 * must stay untouched between them.
 */
#include "Physics/Spinner.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsElementMath.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

#include <cmath>

using Physics::Ball;
using Rv::Matrix3x4c_float;
using Rv::Quaternion_float;
using Rv::Vector3_float;
namespace EM = Physics::ElementMath;

Spinner::Spinner() { m_resolver = &Spinner::resolveContact; }

void Spinner::initialize() {
  m_velocity = Vector3_float();
  m_angularVelocity = Vector3_float();
  m_revolutions = 0;
  if (m_node) {
    m_matrix = Matrix3x4c_float(m_node->worldMatrix());
    // The body's translation is held without the additional position; resolveContact adds it back
    // to compare with contact points.
    m_matrix.setTranslation(m_matrix.getTranslation() - m_additionalPosition);
  }
  m_restMatrix = m_matrix;
  m_restTranslation = m_node ? m_node->localMatrix().getTranslation() : translation();
  m_matrix.get3x3(m_startOrientation);
  m_previousGravity = dot(m_gravity, m_restMatrix.getColumn(2));
}

void Spinner::setDetent(s32 n, float angle, float stiffness) {
  if (n < 0 || n >= kMaxDetents) return;
  m_detents[n] = {angle, stiffness};
}

void Spinner::setLimit(s32 n, float angle, float bounce) {
  if (n < 0 || n >= kMaxLimits) return;
  const double a = angle;
  m_limits[n] = {angle, bounce, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
}

float Spinner::rotation() const {
  float turns = angle() / (2.0f * EM::kPi);
  if (turns < 0.0f) turns += 1.0f;
  // A tiny negative angle plus 1 can round to exactly 1.0f, which is returned as 0 to stay below
  // 1. An angle of -pi / 2 gives -0.25 and so 0.75.
  return turns < 1.0f ? turns : 0.0f;
}

float Spinner::angle() const { return EM::angleAboutX(m_restMatrix, m_matrix); }

float Spinner::startAngle() const {
  Matrix3x4c_float start;
  start.set3x3(m_startOrientation);
  return EM::angleAboutX(m_restMatrix, start);
}

void Spinner::setGravity(const Vector3_float& gravity) {
  m_gravity = gravity;
  m_previousGravity = dot(gravity, m_restMatrix.getColumn(2));
}

void Spinner::reset() {
  if (!m_node) return;
  Rv::Matrix_float local = m_node->localMatrix();
  local.setTranslation(m_restTranslation);
  m_node->setLocalMatrix(local);
}

void Spinner::restart() {
  m_revolutions = 0;
  m_matrix = m_restMatrix;
  m_flags = 0;
  m_motionFlags |= kNodeNeedsUpdate;
}

void Spinner::updateVelocitiesAccordingToTransformable(float dt) { updateVelocityAccordingToTransformable_(dt); }

void Spinner::setMatrixAccordingToTransformable() { setPositionAccordingToTransformable_(); }

void Spinner::updateVelocity(float& s, float h, float angle) const {
  for (s32 n = 0; n < kMaxDetents; ++n) {
    // A detent pulls like a spring: 0.5 past its angle with stiffness 2 and h = 0.01 takes 0.01
    // off s.
    if (m_flags & detentBit(n)) s -= h * m_detents[n].stiffness * EM::wrap(angle - m_detents[n].angle);
  }
  const float* c = m_friction;
  if (s > 0.0f) {
    s -= h * (c[0] + c[1] * s + c[2] * s * s);
  } else {
    // Here s is not positive, so -c[1] * s is the drag on its magnitude and the sum pushes s
    // upwards, against the motion.
    s += h * (c[0] - c[1] * s + c[2] * s * s);
  }
}

void Spinner::turn(float s, float h) {
  const Vector3_float axis = m_matrix.getColumn(0);
  m_angularVelocity = axis * s;
  // Turning from the kept orientation, not the current one, makes a second call in a sub-step
  // replace the first. With h = 0.01, s = 2 and then s = -1 end at -0.01 from the start, not at
  // 0.01. The axis column is put back so rounding cannot tilt it.
  m_matrix.set3x3(Physics::rotate(m_startOrientation, m_angularVelocity, h));
  m_matrix.setColumn(0, axis);
  m_motionFlags |= kNodeNeedsUpdate;
}

void Spinner::applyLimits(float previousAngle) {
  constexpr float kQuarter = 0.5f * EM::kPi;
  const float current = angle();
  for (s32 n = 0; n < kMaxLimits; ++n) {
    const Limit& limit = m_limits[n];
    // A crossing needs the old and new angles on opposite sides of the limit, each within a
    // quarter turn, so passing the point opposite it does not count. For a limit at 1.0 crossed
    // negatively from 1.1 to 0.95, e is 0.1 and f is -0.05: the flap goes to 1.0001 and its speed
    // is multiplied by -bounce.
    const float e = EM::wrap(previousAngle - limit.angle);
    const float f = EM::wrap(current - limit.angle);
    // Set just inside the limit, on the side the flap came from.
    if ((m_flags & negativeLimitBit(n)) && e >= 0.0f && e < kQuarter && f > -kQuarter && f <= 0.0f) {
      EM::setTurnedAboutX(m_matrix, m_restMatrix, limit.angle + 1e-4f);
      m_angularVelocity *= -limit.bounce;
    }
    if ((m_flags & positiveLimitBit(n)) && e > -kQuarter && e <= 0.0f && f >= 0.0f && f < kQuarter) {
      EM::setTurnedAboutX(m_matrix, m_restMatrix, limit.angle - 1e-4f);
      m_angularVelocity *= -limit.bounce;
    }
  }
  m_motionFlags |= kNodeNeedsUpdate;
}

void Spinner::process(float h) {
  if (m_flags & kLocked) return;
  const float before = (m_flags & (kDetentBits | kLimitBits)) ? angle() : 0.0f;
  const Vector3_float axis = m_matrix.getColumn(0);
  float s = EM::signedSpeed(m_angularVelocity, axis);

  // A revolution is counted where the flap's z axis turns through the
  // gravity direction's normal plane the way it is spinning.
  const float gravity = dot(m_gravity, m_matrix.getColumn(2));
  if ((s > 0.0f && m_previousGravity > 0.0f && gravity < 0.0f) ||
      (s <= 0.0f && m_previousGravity < 0.0f && gravity > 0.0f))
    m_revolutions = static_cast<s32>(static_cast<u32>(m_revolutions) + 1u);  // wraps, as a loaded count may
  m_previousGravity = gravity;

  s -= h * m_momentOfInertiaInverse *
       dot(axis, cross(m_matrix.getColumn(1) * m_centerOfMass, m_gravity * m_mass));
  updateVelocity(s, h, before);
  // Must come before turn, which starts from this orientation here and again for each contact.
  m_matrix.get3x3(m_startOrientation);
  turn(s, h);
  if (m_flags & kLimitBits) applyLimits(before);
  updatePositionAccordingToTransformable_(h);
}

void Spinner::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                             float k) {
  Spinner& spinner = static_cast<Spinner&>(body);
  if (spinner.m_flags & kLocked) {
    Physics::resolveStaticContact(body, scene, c, h, k);
    return;
  }
  Ball& b = *c.ball;
  const Vector3_float& n = c.normal;
  const Vector3_float rb = c.point - b.m_position;
  const Vector3_float ra = c.point - (spinner.translation() + spinner.m_additionalPosition);
  const Vector3_float axis = spinner.m_matrix.getColumn(0);
  // A frictionless normal impulse between the ball and the flap.
  const float lever = dot(axis, cross(ra, n));
  const float nKn = EM::ballNormalTerm(b, rb, n) + spinner.m_momentOfInertiaInverse * lever * lever;
  const float e = c.material->restitution * k * b.m_restitutionMultiplier;
  // n points from the ball into the flap, so j is negative for a closing contact. With a closing
  // speed of 2, e = 0.5 and nKn = 3, j is -1, which changes that speed by -3 to -1.
  const float j = -(1.0f + e) * c.normalSpeed / nKn;

  const bool limited = (spinner.m_flags & kLimitBits) != 0;
  const float start = (spinner.m_flags & (kDetentBits | kLimitBits)) ? spinner.startAngle() : 0.0f;
  float s = EM::signedSpeed(spinner.m_angularVelocity, axis) - spinner.m_momentOfInertiaInverse * lever * j;
  spinner.updateVelocity(s, h, start);
  spinner.turn(s, h);
  EM::applyImpulse(b, rb, n * j);
  b.update(h, scene.gravity() * k);
  // turn has started over from the kept orientation and dropped any correction process made at a
  // limit, so the limits are applied again.
  if (limited) spinner.applyLimits(start);
}

// --- State.

void Spinner::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  using namespace Physics::StateIo;
  RigidBodyBase::saveState(scene, out);
  writeFloat(out, m_previousGravity);
  writeS32(out, m_revolutions);
  writeU32(out, m_flags);
}

// Reads must follow the order of saveState. The start orientation is not among the fields read
// here; process takes it from the matrix again before the next turn.
void Spinner::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  m_previousGravity = in.fread_le_float();
  m_revolutions = in.fread_le_s32();
  m_flags = in.fread_le_u32();
}
