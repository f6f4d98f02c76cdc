/*
 * Resolves a ball's contact with one slingshot half as an ordinary static contact, then decides
 * from the normal speed and the lateral hit position whether to add a kick. The fired flag set
 * there stays up until reset() or initialize() clears it, and travels in the saved state after the
 * body record.
 */
#include "Physics/HalfSlingShot.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

#include "rv/Matrix3x4.h"

using Rv::Matrix3x4c_float;
using Rv::Vector3_float;

HalfSlingShot::HalfSlingShot() { m_resolver = &HalfSlingShot::resolveContact; }

void HalfSlingShot::initialize() {
  m_velocity = Vector3_float();
  m_angularVelocity = Vector3_float();
  m_fired = 0;
}

void HalfSlingShot::reset() { m_fired = 0; }

void HalfSlingShot::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                                   float k) {
  // This runs first, so the kick is added to the velocity the ordinary contact leaves.
  Physics::resolveStaticContact(body, scene, c, h, k);
  HalfSlingShot& half = static_cast<HalfSlingShot&>(body);
  Matrix3x4c_float frame = half.m_matrix;
  frame.setTranslation(half.translation() + half.m_additionalPosition);
  if (half.m_node) frame = Matrix3x4c_float(half.m_node->worldMatrix());
  const Vector3_float x = frame.getColumn(0);
  // A hit 0.03 out along x at normal speed 2 gives 0.06 to compare with the trigger.
  const float s = dot(c.point - frame.getTranslation(), x);
  // The negative side of the node's x axis never kicks, whatever the
  // trigger value.
  if (s < 0.0f || !(c.normalSpeed * s >= half.m_trigger)) return;
  half.m_fired = 1;
  // A draw of 0.75 with randomness 0.2 gives g = 0.1, a sideways tenth of the kick.
  const float g = (2.0f * scene.random().getFloat() - 1.0f) * half.m_randomness;
  const float kick = half.m_baseKick + s * half.m_kickPerMetre;
  c.ball->m_velocity += (frame.getColumn(2) + x * g) * kick;
}

void HalfSlingShot::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  RigidBodyBase::saveState(scene, out);
  Physics::StateIo::writeU8(out, m_fired);
}

void HalfSlingShot::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  m_fired = in.fread_u8();
}
