#include "Physics/Arm.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsElementMath.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

using Physics::Ball;
using Rv::Matrix3x4c_float;
using Rv::Point3_float;
using Rv::Quaternion_float;
using Rv::Vector3_float;

Arm::Arm() {
  m_resolver = &Arm::resolveContact;
  m_velocityMax = 1e30f;
}

void Arm::initialize() {
  m_velocity = Vector3_float();
  m_angularVelocity = Vector3_float();
  const Matrix3x4c_float pose = m_node ? Matrix3x4c_float(m_node->worldMatrix()) : m_matrix;
  pose.get3x3(m_restOrientation);
  m_restOrientation.normalize();
  // A zero axis stays zero: the arm then has no direction to turn in.
  m_axis = pose.getColumn(2).getNormalized();
  m_restTranslation = m_node ? m_node->localMatrix().getTranslation() : translation();
  const Vector3_float& a = m_axis;
  const float j = m_momentOfInertiaInverse;
  const float tensor[6] = {j * a.x * a.x, j * a.x * a.y, j * a.x * a.z, j * a.y * a.y, j * a.y * a.z, j * a.z * a.z};
  for (int i = 0; i < 6; ++i) m_inverseInertia[i] = tensor[i];
  m_angularSpeed = 0.0f;
  m_angle = 0.0f;
  m_startAngle = 0.0f;
  m_held = 0;
  m_reserved[0] = m_reserved[1] = 0;
  m_powered = 0;
  m_powerFactor = 1.0f;
}

void Arm::setRotationFromAngle() {
  Quaternion_float turn;
  turn.setRotation(m_axis, m_angle);
  Quaternion_float q = turn * m_restOrientation;
  q.normalize();
  m_matrix.set3x3(q);
  m_motionFlags |= kNodeNeedsUpdate;
}

void Arm::reset() {
  m_reserved[0] = m_reserved[1] = 0;
  if (!m_node) return;
  Rv::Matrix_float local = m_node->localMatrix();
  local.setTranslation(m_restTranslation);
  m_node->setLocalMatrix(local);
}

void Arm::restart() {
  m_angularSpeed = 0.0f;
  m_angle = 0.0f;
  m_held = 0;
  m_reserved[0] = m_reserved[1] = 0;
  m_powered = 0;
  setRotationFromAngle();
}

void Arm::updateVelocitiesAccordingToTransformable(float dt) { updateVelocityAccordingToTransformable_(dt); }

void Arm::setMatrixAccordingToTransformable() { setPositionAccordingToTransformable_(); }

void Arm::process(float h) {
  m_startAngle = m_angle;
  m_angularSpeed -= h * m_accelerationDown;
  if (m_powered) {
    // A maximum angle of 0 leaves the arm no stroke to spread the delta over.
    const float stroke = m_maxAngle > 0.0f ? m_angle / m_maxAngle : 0.0f;
    m_angularSpeed += h * m_powerFactor * (m_accelerationUp + m_accelerationUpDelta * stroke);
  }
  if (m_angularSpeed > m_velocityMax) m_angularSpeed = m_velocityMax;
  m_angle += m_angularSpeed * h;
  if (m_angle < 0.0f) {
    m_angle = 0.0f;
    m_angularSpeed = 0.0f;
    m_powerFactor = 1.0f + m_accelerationUpRandomness * m_random.getFloat();
  } else if (m_angle > m_maxAngle) {
    m_angle = m_maxAngle;
    m_startAngle = m_maxAngle;
    m_angularSpeed = 0.0f;
    if (!m_held) m_powered = 0;
  }
  m_angularVelocity = m_axis * m_angularSpeed;
  setRotationFromAngle();
  updatePositionAccordingToTransformable_(h);
}

// --- Contact.

namespace {

// K d for the symmetric K given as (xx, xy, xz, yy, yz, zz).
Vector3_float mulS(const float* K, const Vector3_float& d) {
  return {K[0] * d.x + K[1] * d.y + K[2] * d.z, K[1] * d.x + K[3] * d.y + K[4] * d.z,
          K[2] * d.x + K[4] * d.y + K[5] * d.z};
}

}  // namespace

void Arm::resolveContact(Physics::RigidBodyBase& body, Physics::Scene& scene, Physics::Contact& c, float h,
                         float k) {
  Arm& arm = static_cast<Arm&>(body);
  // Driven against its stop at the top, the arm is a wall.
  if (arm.m_powered && arm.m_startAngle >= 0.9999f * arm.m_maxAngle) {
    Physics::resolveStaticContact(body, scene, c, h, k);
    return;
  }
  Ball& b = *c.ball;
  const Physics::MaterialProperties& m = *c.material;
  const Vector3_float& n = c.normal;
  const float u = c.normalSpeed;
  const Vector3_float& w = c.relativeVelocity;

  // This contact's inverse inertia tensor.
  const float scale = 1.0f + arm.m_momentOfInertiaInverseRandomness * arm.m_random.getFloat();
  float J[6];
  for (int i = 0; i < 6; ++i) J[i] = arm.m_inverseInertia[i] * scale;
  const float Jfull[3][3] = {{J[0], J[1], J[2]}, {J[1], J[3], J[4]}, {J[2], J[4], J[5]}};

  // K = (1/m) I + (1/m) iota (|rb|^2 I - rb rb^T) + [ra]x^T J [ra]x.
  const Vector3_float rb = c.point - b.m_position;
  const Vector3_float ra = c.point - (arm.translation() + arm.m_additionalPosition);
  const float im = b.m_inverseMass;
  const float iota = b.m_inverseInertiaFactor;
  const float rr = rb.lengthSquared();
  const float A[3][3] = {{0.0f, -ra.z, ra.y}, {ra.z, 0.0f, -ra.x}, {-ra.y, ra.x, 0.0f}};
  float K[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float arm3 = 0.0f;
      for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q) arm3 += A[p][i] * Jfull[p][q] * A[q][j];
      }
      K[i][j] = (i == j ? im * (1.0f + iota * rr) : 0.0f) - im * iota * rb[i] * rb[j] + arm3;
    }
  }
  const float Ks[6] = {K[0][0], K[0][1], K[0][2], K[1][1], K[1][2], K[2][2]};

  // The impulse that stops all sliding and reverses the normal speed with
  // restitution e; outside the friction cone the contact slides.
  const float e = m.restitution * k * b.m_restitutionMultiplier;
  float impulse[3];
  Physics::mulSInv(impulse, Ks, -(w + n * (e * u)));
  Vector3_float P(impulse[0], impulse[1], impulse[2]);
  const float pn = dot(P, n);
  if ((P - n * pn).length() > -(m.staticFriction * pn)) {
    Vector3_float t = w - n * u;
    if (t.lengthSquared() > 1e-20f) t.normalize();
    const Vector3_float d = n + t * m.kineticFriction;
    P = d * (-(1.0f + e) * u / dot(n, mulS(Ks, d)));
  }

  // The arm takes -P about its axis.
  const Vector3_float turn = cross(ra, P);
  float speed = arm.m_angularSpeed - dot(arm.m_axis, mulS(J, turn));
  if (speed > arm.m_velocityMax) speed = arm.m_velocityMax;
  const float angle = arm.m_startAngle + speed * h;
  if (angle < 0.0f || angle > arm.m_maxAngle) {
    // At a stop the arm cannot give way: the ball meets it as a wall.
    if (angle < 0.0f) {
      arm.m_angle = 0.0f;
    } else {
      arm.m_angle = arm.m_maxAngle;
      if (!arm.m_held) arm.m_powered = 0;
    }
    arm.m_angularSpeed = 0.0f;
    arm.m_angularVelocity = Vector3_float();
    arm.setRotationFromAngle();
    Physics::resolveStaticContact(body, scene, c, h, k);
    return;
  }
  arm.m_angularSpeed = speed;
  arm.m_angle = angle;
  arm.m_angularVelocity = arm.m_axis * speed;
  arm.setRotationFromAngle();
  Physics::ElementMath::applyImpulse(b, rb, P);
  b.update(h, scene.gravity() * k);
}

// --- State.

void Arm::saveState(const Physics::Scene& scene, Rv::OutputStream& out) const {
  using namespace Physics::StateIo;
  RigidBodyBase::saveState(scene, out);
  writeFloat(out, m_angularSpeed);
  writeFloat(out, m_angle);
  writeU8(out, m_held);
  writeU8(out, m_reserved[0]);
  writeU8(out, m_reserved[1]);
  writeU8(out, m_powered);
  writeFloat(out, m_powerFactor);
  // The generator's state: a restored arm draws the power factors and
  // contact inertias that the stored one would have drawn next.
  writeU32(out, m_random.state());
}

void Arm::loadState(Physics::Scene& scene, Rv::InputStream& in) {
  RigidBodyBase::loadState(scene, in);
  m_angularSpeed = in.fread_le_float();
  m_angle = in.fread_le_float();
  m_held = in.fread_u8();
  m_reserved[0] = in.fread_u8();
  m_reserved[1] = in.fread_u8();
  m_powered = in.fread_u8();
  m_powerFactor = in.fread_le_float();
  m_random.setState(in.fread_le_u32());
}
