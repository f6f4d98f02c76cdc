/*
 * Swings a flap about its x axis as a pendulum under gravity, friction and ball hits. Angles are
 * measured in m_gravityFrame, whose y axis points against gravity. process stores the orientation
 * at the start of the step, and resolveContact turns the flap from that same orientation, so a hit
 * replaces the step's rotation instead of adding to it. Both then ask applyStops whether the flap
 * was caught.
 */
#include "Physics/Diverter.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsElementMath.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

using Physics::Ball;
using Rv::Matrix3x4c_float;
using Rv::Vector3_float;
namespace EM = Physics::ElementMath;

Diverter::Diverter() { m_resolver = &Diverter::resolveContact; }

void Diverter::initialize() {
  m_velocity = Vector3_float();
  m_angularVelocity = Vector3_float();
  // The present matrix becomes the rest pose, so it must be in place before this call.
  m_restMatrix = m_matrix;
  m_restTranslation = m_node ? m_node->localMatrix().getTranslation() : translation();
  m_matrix.get3x3(m_startOrientation);
  rebuildGravityFrame();
}

void Diverter::rebuildGravityFrame() {
  const Vector3_float x = m_restMatrix.getColumn(0).getNormalized();
  // Only gravity across the hinge can turn the flap; the part along it is removed.
  const Vector3_float across = m_gravity - x * dot(m_gravity, x);
  const Vector3_float y = (-across).getNormalized();
  m_gravityFrame = m_restMatrix;
  // Gravity along the hinge (or none) gives no hanging direction: the rest
  // pose stands in for it.
  if (x.lengthSquared() == 0.0f || y.lengthSquared() == 0.0f) return;
  m_gravityFrame.setColumn(0, x);
  m_gravityFrame.setColumn(1, y);
  m_gravityFrame.setColumn(2, cross(x, y));
}

float Diverter::angle() const { return EM::angleAboutX(m_gravityFrame, m_matrix); }

float Diverter::startAngle() const {
  Matrix3x4c_float start;
  start.set3x3(m_startOrientation);
  return EM::angleAboutX(m_gravityFrame, start);
}

// May come before or after initialize, which rebuilds the frame itself.
void Diverter::setGravity(const Vector3_float& gravity) {
  m_gravity = gravity;
  rebuildGravityFrame();
}

void Diverter::reset() {
  if (!m_node) return;
  Rv::Matrix_float local = m_node->localMatrix();
  local.setTranslation(m_restTranslation);
  m_node->setLocalMatrix(local);
}

void Diverter::restart() {
  m_matrix = m_restMatrix;
  m_motionFlags |= kNodeNeedsUpdate;
}

void Diverter::updateVelocitiesAccordingToTransformable(float dt) { updateVelocityAccordingToTransformable_(dt); }

void Diverter::setMatrixAccordingToTransformable() { setPositionAccordingToTransformable_(); }

void Diverter::turn(float s, float h) {
  const Vector3_float axis = m_matrix.getColumn(0);
  m_angularVelocity = axis * s;
  // Turns from the start of the step, not from the present matrix, so a second call in one step
  // does not add up.
  m_matrix.set3x3(Physics::rotate(m_startOrientation, m_angularVelocity, h));
  // Puts the hinge axis back exactly, so rounding in the rotation does not tilt it.
  m_matrix.setColumn(0, axis);
  m_motionFlags |= kNodeNeedsUpdate;
}

bool Diverter::applyStops(float angle0) {
  constexpr float kQuarter = 0.5f * EM::kPi;
  const float now = angle();
  float stopAt;
  if (now > kQuarter) {
    // Just inside the quarter turn of about 1.5708, so a flap resting here does not trip the limit
    // again.
    stopAt = 1.5698f;
  } else if (now < -kQuarter) {
    // Each stop blocks one direction of passing 0. With m_stops[0] set, a step from 0.05 to -0.03
    // ends at 0, while a flap already at -0.2 moves freely.
    stopAt = -1.5698f;
  } else if ((m_stops[0] && angle0 > -0.01f && now <= -0.01f) || (m_stops[1] && angle0 < 0.01f && now >= 0.01f)) {
    stopAt = 0.0f;
  } else {
    return false;
  }
  m_angularVelocity = Vector3_float();
  EM::setTurnedAboutX(m_matrix, m_gravityFrame, stopAt);
  m_motionFlags |= kNodeNeedsUpdate;
  return true;
}

void Diverter::process(float h) {
  const float angle0 = angle();
  const Vector3_float axis = m_matrix.getColumn(0);
  float s = EM::signedSpeed(m_angularVelocity, axis);
  // The centre of mass lies at minus m_centerOfMass on the flap's y axis, hence the minus sign. At
  // angle 0 that axis is in line with gravity and the torque about the hinge is 0.
  s -= h * m_momentOfInertiaInverse *
       dot(axis, cross(m_matrix.getColumn(1) * m_centerOfMass, m_gravity * m_mass));
  const float* c = m_friction;
  if (s > 0.0f) {
    s -= h * (c[0] + c[1] * s + c[2] * s * s);
  } else {
    // The linear term changes sign with s, so friction opposes either direction: s = -2 with
    // coefficients 0.1, 0.2 and 0.3 gains 1.7 h.
    s += h * (c[0] - c[1] * s + c[2] * s * s);
  }
  // Must precede turn, which rotates from this orientation.
  m_matrix.get3x3(m_startOrientation);
  turn(s, h);
  applyStops(angle0);
  updatePositionAccordingToTransformable_(h);
}

void Diverter::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                              float k) {
  Diverter& flap = static_cast<Diverter&>(body);
  Ball& b = *c.ball;
  const Vector3_float& n = c.normal;
  const Vector3_float rb = c.point - b.m_position;
  const Vector3_float ra = c.point - (flap.translation() + flap.m_additionalPosition);
  const Vector3_float axis = flap.m_matrix.getColumn(0);
  // A frictionless normal impulse between the ball and the flap.
  const float lever = dot(axis, cross(ra, n));
  const float nKn = EM::ballNormalTerm(b, rb, n) + flap.m_momentOfInertiaInverse * lever * lever;
  const float e = c.material->restitution * k * b.m_restitutionMultiplier;
  // With a ball term of 1, inverse inertia 4 and lever 0.5, nKn is 2. For e 0.5 and normal speed
  // 2, j is -1.5 and the flap gains 3 rad/s, which takes the relative normal speed from 2 to -1.
  const float j = -(1.0f + e) * c.normalSpeed / nKn;
  const float s = EM::signedSpeed(flap.m_angularVelocity, axis) - flap.m_momentOfInertiaInverse * lever * j;
  flap.turn(s, h);
  // A flap caught by a stop does not give way: the ball meets a wall.
  if (flap.applyStops(flap.startAngle())) {
    Physics::resolveStaticContact(body, scene, c, h, k);
    return;
  }
  EM::applyImpulse(b, rb, n * j);
  b.update(h, scene.gravity() * k);
}

// --- State.

void Diverter::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  using namespace Physics::StateIo;
  RigidBodyBase::saveState(scene, out);
  writeU8(out, m_stops[0]);
  writeU8(out, m_stops[1]);
}

void Diverter::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  // The same order as saveState writes them.
  m_stops[0] = in.fread_u8();
  m_stops[1] = in.fread_u8();
}
