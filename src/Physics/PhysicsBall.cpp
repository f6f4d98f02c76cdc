/*
 * Moves a ball from its start-of-step state, slows it, holds it on a guide spline and carries the
 * result to its scene nodes. update() works from the stored start position and leaves the
 * orientation pending, so it can be repeated within a sub-step; actualize() later copies position
 * and orientation to the model, shadow and particle nodes and then lets the constraints follow.
 * The remaining code keeps the small emitter and constraint tables and saves or loads the ball
 * record, where the writer and the reader must agree field by field.
 */
#include "Physics/PhysicsBall.h"

#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/BallConstraint.h"
#include "Physics/BallSpline.h"
#include "Physics/PhysicsStateIo.h"

#include "rv/Unreachable.h"

#include <cmath>

namespace Physics {

using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Quaternion_float;
using Rv::Vector3_float;

// A first-order step: from the identity, w = (0, 0, 2) and h = 0.01 give z = 0.01 and s = 1, a
// turn of about 0.02 rad. The sum is slightly longer than a unit quaternion, so it is normalised
// before use.
Quaternion_float rotate(const Quaternion_float& q, const Vector3_float& w, float h) {
  const float a = 0.5f * h;
  const float x = q.x + a * (q.w * w.x + q.z * w.y - q.y * w.z);
  const float y = q.y + a * (q.w * w.y + q.x * w.z - q.z * w.x);
  const float z = q.z + a * (q.w * w.z + q.y * w.x - q.x * w.y);
  const float s = q.w - a * (w.x * q.x + w.y * q.y + w.z * q.z);
  Quaternion_float r(x, y, z, s);
  r.normalize();
  return r;
}

namespace {

// The shadow's and the particle node's frame: -90 degrees about x.
Matrix_float flatFrame(const Point3_float& at) {
  Matrix_float m;
  // Local z becomes world up and local y becomes world -z, so whatever lies in the node's xy plane
  // lies level.
  m.setColumn(0, Vector3_float(1.0f, 0.0f, 0.0f));
  m.setColumn(1, Vector3_float(0.0f, 0.0f, -1.0f));
  m.setColumn(2, Vector3_float(0.0f, 1.0f, 0.0f));
  m.setTranslation(at);
  return m;
}

}  // namespace

Ball::Ball() { setRadius(kBallRadius); }

Ball::~Ball() = default;

void Ball::setRadius(float radius) {
  m_radius = radius;
  // A solid sphere's moment of inertia is 0.4 m r^2, so the mass cancels and setMass() need not
  // touch this factor.
  m_inverseInertiaFactor = 1.0f / (0.4f * radius * radius);
}

// 80 grams give 12.5 per kg; the mass must not be zero.
void Ball::setMass(float grams) { m_inverseMass = 1000.0f / grams; }

void Ball::update(float h, const Vector3_float& g) {
  const float speedSquared = m_velocity.lengthSquared();
  // The limit is written back to the stored velocity: a speed of 5 is scaled by 0.8 to 4. Gravity
  // is added afterwards to a local copy, so calling again does not pile it up.
  if (speedSquared > kMaxSpeed * kMaxSpeed) m_velocity *= kMaxSpeed / std::sqrt(speedSquared);
  const Vector3_float v = m_velocity + g * (h * m_gravityMultiplier);
  m_position = m_startPosition + v * h;
  m_pendingSpin = m_angularVelocity;
  m_pendingStep = h;
  m_orientationPending = true;
}

float Ball::decelerate(Vector3_float& velocity, const float (&c)[3], float h) {
  const float s = velocity.length();
  const float slowed = s - h * (c[0] + c[1] * s + c[2] * s * s);
  // The negated test also catches NaN, and with non-negative coefficients a ball at rest ends
  // here, before the division by s. With s = 2, c = {0.1, 0.05, 0} and h = 0.01 the new speed is 2
  // - 0.01 * 0.2 = 1.998.
  if (!(slowed >= 1e-8f)) {
    velocity = Vector3_float();
    return 0.0f;
  }
  velocity *= slowed / s;
  return slowed;
}

void Ball::actualizeForParticleSystem() {
  if (m_particleNode) m_particleNode->setLocalMatrix(flatFrame(m_position));
}

void Ball::actualize() {
  // The displayed orientation is frozen while the ball rests.
  const bool resting = m_velocity.lengthSquared() < m_restSpeedThreshold &&
                       m_angularVelocity.lengthSquared() < m_restSpinThreshold;
  // Putting the shown orientation back discards the small turns made while resting, so they cannot
  // add up and appear as a jump when the ball moves again.
  if (resting) {
    m_orientation = m_displayedOrientation;
  } else {
    m_displayedOrientation = m_orientation;
  }
  if (m_modelNode) {
    Matrix_float m = m_modelNode->localMatrix();
    m_displayedOrientation.setRotationTo(m);
    m.setTranslation(m_position);
    m_modelNode->setLocalMatrix(m);
  }
  if (m_shadowNode) {
    // A ball centre at or below the shadow plane hides the shadow, which would otherwise lie above
    // it.
    if (m_position.y > m_shadowHeight) {
      m_shadowNode->setLocalMatrix(flatFrame(Point3_float(m_position.x, m_shadowHeight, m_position.z)));
      m_shadowNode->setHidden(false);
    } else {
      m_shadowNode->setHidden(true);
    }
  }
  actualizeForParticleSystem();
  // An inactive ball still updates its nodes but leaves its constraints alone.
  if (m_active) {
    for (s32 i = 0; i < m_constraintCount; ++i) m_constraints[i]->actualize(*this);
  }
}

// Projects the ball onto the nearest point of the spline's polyline, keeps only the velocity along
// it and sets a matching rolling spin. An empty spline, or one without a usable segment, leaves
// the ball unchanged.
void Ball::applySpline_(const Vector3_float& additionalPosition, const MaterialProperties* materials) {
  const BallSpline& spline = *m_spline;
  const s32 count = spline.m_segments.count();
  if (count == 0) return;
  Rv::Matrix3x4c_float frame;
  if (spline.m_node) frame = Rv::Matrix3x4c_float(spline.m_node->worldMatrix());
  Rv::Matrix3x4c_float inverse;
  frame.getOrthogonalInverse(inverse);
  // The search runs in the spline node's space, with the additional position taken off here and
  // put back when the ball is placed at the end.
  const Point3_float L = inverse.transformPoint(m_position - additionalPosition);

  // The closest point of the polyline; strictly closer segments win.
  // Segments without a direction (from coincident points) are passed over:
  // their neighbours hold their point, and the polyline's ends and corners
  // are those of the segments with a direction.
  auto hasDirection = [&spline](s32 k) { return spline.m_segments[k].direction.lengthSquared() > 0.0f; };
  auto previousOf = [&](s32 k) {
    for (--k; k >= 0; --k) {
      if (hasDirection(k)) return k;
    }
    return s32(-1);
  };
  auto nextOf = [&](s32 k) {
    for (++k; k < count; ++k) {
      if (hasDirection(k)) return k;
    }
    return s32(-1);
  };
  float best = 1e20f;
  s32 chosen = -1;
  s32 next = -1;
  float atEnd = 0.0f;  // at an end: -1 at the start, 1 at the far end
  Point3_float closest;
  for (s32 k = 0; k < count; ++k) {
    const BallSpline::Segment& segment = spline.m_segments[k];
    if (!hasDirection(k)) continue;
    // Segment directions must be unit vectors, since s is compared with the length as a distance.
    float s = dot(L - segment.start, segment.direction);
    s32 nextIndex = -1;
    float end = 0.0f;
    // Beyond either end s is clamped and the neighbour on that side noted. With length 0.1, s =
    // 0.13 becomes 0.1 and the following usable segment is the neighbour; if there is none, the
    // ball is at the polyline's far end.
    if (s < 0.0f) {
      s = 0.0f;
      nextIndex = previousOf(k);
      if (nextIndex < 0) end = -1.0f;
    } else if (s > segment.length) {
      s = segment.length;
      nextIndex = nextOf(k);
      if (nextIndex < 0) end = 1.0f;
    }
    const Point3_float X = segment.start + segment.direction * s;
    const float distance = distanceSquared(X, L);
    // At a shared corner both segments can be equally near; the earlier one stays chosen and
    // already carries its neighbour in next.
    if (distance < best) {
      best = distance;
      chosen = k;
      next = nextIndex;
      atEnd = end;
      closest = X;
    }
  }
  if (chosen < 0) return;  // no segment with a direction, or only NaN distances

  const Vector3_float D = frame.transformVector(spline.m_segments[chosen].direction);
  const Vector3_float along = D * dot(D, m_velocity);
  // The ball bounces back from an end it moves out past. The spline is
  // applied twice per sub-step, and a ball put on the end point may be found
  // a rounding error beyond it while it already moves back: it keeps that
  // motion instead of being turned out again.
  if (atEnd * dot(D, m_velocity) > 0.0f) {
    const s32 material = spline.m_material;
    // A material outside the table gives restitution 0, which stops the ball at the end instead of
    // bouncing it.
    const float restitution = material >= 0 && material < Scene::kMaterialCount ? materials[material].restitution : 0.0f;
    m_velocity = along * -restitution;
  } else {
    m_velocity = along;
    if (next >= 0) {
      const Vector3_float Dn = frame.transformVector(spline.m_segments[next].direction);
      // Projecting onto the neighbour too carries the motion round the corner, at the cost of
      // speed: a 60 degree bend keeps half of it, a right angle none.
      m_velocity = Dn * dot(Dn, along);
    }
  }
  Vector3_float spin(m_velocity.z, 0.0f, -m_velocity.x);
  const float spinSquared = spin.lengthSquared();
  // The axis is horizontal and across the motion, and its length becomes speed / radius, as for
  // rolling without slipping. Purely vertical motion has no such axis; the test avoids dividing by
  // zero and leaves the spin near zero.
  if (spinSquared > 1e-20f) spin *= (m_velocity.length() / m_radius) / std::sqrt(spinSquared);
  m_angularVelocity = spin;
  m_position = frame.transformPoint(closest) + additionalPosition;
}

s32 Ball::particleIndex(const Rv::PureString& name) const {
  // The first empty slot ends the search, so emitters must be filled in without gaps to be found.
  for (s32 i = 0; i < kSpeedEmitterSlots && m_speedEmitters[i].emitter; ++i) {
    if (m_speedEmitters[i].emitter->node().name() == name) return i;
  }
  return kSpeedEmitterSlots;
}

void Ball::resetParticleSystems() {
  // Unlike the search by name, this visits every slot and skips the empty ones.
  for (EmitterSlot& slot : m_speedEmitters) {
    if (slot.emitter) slot.emitter->reset();
  }
}

bool Ball::addConstraint(BallConstraint& constraint) {
  if (m_constraintCount >= kMaxConstraints) return false;
  m_constraints[m_constraintCount++] = &constraint;
  return true;
}

void Ball::removeConstraint(BallConstraint& constraint) {
  for (s32 i = 0; i < m_constraintCount; ++i) {
    if (m_constraints[i] != &constraint) continue;
    // Only the first match goes: a constraint added twice stays once, and one not in the list
    // changes nothing.
    for (s32 j = i + 1; j < m_constraintCount; ++j) m_constraints[j - 1] = m_constraints[j];
    m_constraints[--m_constraintCount] = nullptr;
    return;
  }
}

// --- Ball record.

void Ball::saveState(const Scene& scene, Rv::OutputStream& out) const {
  using namespace StateIo;
  writeTuple(out, m_position);
  writeQuaternion(out, m_orientation);
  writeTuple(out, m_velocity);
  writeTuple(out, m_angularVelocity);
  writeFloat(out, m_inverseMass);
  writeFloat(out, m_restSpeedThreshold);
  writeFloat(out, m_restSpinThreshold);
  writeFloat(out, m_gravityMultiplier);
  writeU8(out, m_active ? 1 : 0);
  // 255 marks a ball without a spline, so it cannot serve as a spline index.
  writeU8(out, m_spline ? static_cast<u8>(scene.indexOf(*m_spline)) : 255);
  writeFloat(out, m_radius);
  writeFloat(out, m_inverseMass);
  writeFloat(out, m_shadowHeight);
  writeFloats(out, m_linearDeceleration, 3);
  writeFloats(out, m_angularDeceleration, 3);
  writeS32(out, m_ballContacts.count());
  for (const BallContact& contact : m_ballContacts) {
    // The other ball is stored as its scene index, since a pointer means nothing once reloaded.
    writeS32(out, scene.indexOf(*contact.other));
    writeTuple(out, contact.normal);
    writeFloat(out, contact.depth);
    writeFloat(out, contact.approachSpeed);
  }
}

void Ball::loadState(Scene& scene, Rv::InputStream& in) {
  using namespace StateIo;
  m_position = readPoint(in);
  m_orientation = readQuaternion(in);
  m_velocity = readVector(in);
  m_angularVelocity = readVector(in);
  m_inverseMass = in.fread_le_float();
  m_restSpeedThreshold = in.fread_le_float();
  m_restSpinThreshold = in.fread_le_float();
  m_gravityMultiplier = in.fread_le_float();
  m_active = in.fread_u8() != 0 ? 1 : 0;
  const u8 splineIndex = in.fread_u8();
  if (splineIndex == 255) {
    m_spline = nullptr;
  } else if (splineIndex < scene.ballSplines().count()) {
    m_spline = scene.ballSplines()[splineIndex];
  } else {
    refuse(in, "ball spline index out of range");
  }
  m_radius = in.fread_le_float();
  m_inverseMass = in.fread_le_float();
  m_shadowHeight = in.fread_le_float();
  for (float& c : m_linearDeceleration) c = in.fread_le_float();
  for (float& c : m_angularDeceleration) c = in.fread_le_float();

  // At most one contact per other ball, each naming another ball.
  const s32 ballCount = scene.balls().count();
  const s32 self = scene.indexOf(*this);
  const s32 count = in.fread_le_s32();
  // With four balls a count of 0 to 3 is accepted, as a ball can touch each other ball once.
  if (count < 0 || count >= ballCount) refuse(in, "ball contact count out of range");
  m_ballContacts.removeAll();
  for (s32 i = 0; i < count; ++i) {
    const s32 other = readIndex(in, ballCount, "ball contact index out of range");
    if (other == self) refuse(in, "ball contact with itself");
    BallContact& contact = m_ballContacts.add();
    contact.other = scene.balls()[other];
    contact.normal = readVector(in);
    contact.depth = in.fread_le_float();
    contact.approachSpeed = in.fread_le_float();
  }
  // The loaded orientation is the one shown.
  m_displayedOrientation = m_orientation;
  // The shown orientation has to be replaced first; otherwise a ball loaded at rest would have its
  // orientation overwritten by the old one here.
  actualize();
}

}  // namespace Physics
