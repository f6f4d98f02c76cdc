/*
 * Resolves a ball's hit as one on a static body, then adds the kick to the resulting velocity, so
 * the bounce does not alter the kick. m_fired stays set until reset or initialize clears it.
 */
#include "Physics/Bumper.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

using Rv::Point3_float;
using Rv::Vector3_float;

Bumper::Bumper() { m_resolver = &Bumper::resolveContact; }

void Bumper::initialize() {
  m_velocity = Vector3_float();
  m_angularVelocity = Vector3_float();
  m_fired = 0;
}

void Bumper::reset() { m_fired = 0; }

void Bumper::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                            float k) {
  Physics::resolveStaticContact(body, scene, c, h, k);
  Bumper& bumper = static_cast<Bumper&>(body);
  // The negated test also turns away a NaN speed.
  if (!(c.normalSpeed >= bumper.m_triggerSpeed)) return;
  bumper.m_fired = 1;
  const Point3_float centre = bumper.m_node ? bumper.m_node->worldMatrix().getTranslation()
                                            : bumper.translation() + bumper.m_additionalPosition;
  // Away from the centre, horizontally; a hit straight above the centre
  // has no such direction and gets no kick.
  const Vector3_float r = Vector3_float(c.point.x - centre.x, 0.0f, c.point.z - centre.z).getNormalized();
  const float g = (2.0f * scene.random().getFloat() - 1.0f) * bumper.m_randomness;
  // (r.z, -r.x) is perpendicular to r, so g turns the kick and lengthens it a little: a draw of
  // 0.75 with randomness 1 gives g 0.5, about 27 degrees and 12% more speed.
  c.ball->m_velocity += Vector3_float(r.x + r.z * g, 0.0f, r.z - r.x * g) * bumper.m_kickSpeed;
}

void Bumper::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  RigidBodyBase::saveState(scene, out);
  Physics::StateIo::writeU8(out, m_fired);
}

void Bumper::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  m_fired = in.fread_u8();
}
