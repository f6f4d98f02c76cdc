#include "Physics/PhysicsBody.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsStateIo.h"

#include <cfloat>
#include <cmath>

namespace Physics {

using Rv::Matrix3x4c_float;
using Rv::Matrix_float;
using Rv::Point3_float;
using Rv::Quaternion_float;
using Rv::Vector3_float;

RigidBodyBase::RigidBodyBase() : m_contactThreshold(FLT_MAX) {}

RigidBodyBase::~RigidBodyBase() = default;

void RigidBodyBase::setCollidable(Collidable& shape) {
  m_shape = &shape;
  m_outerBound = shape.outerBound();
  m_nearBound = shape.nearBound();
  m_grid = shape.isSphere() ? Mesh::Grid() : static_cast<const Mesh&>(shape).grid();
}

// --- Narrow phase against one cell.

// Whether the triangle's closest point Q to the ball at L (body frame) is a
// contact: not receding. Fills the contact's world-space values when it is.
bool RigidBodyBase::takeContact(Contact& c, const Point3_float& L, const Point3_float& Q, float distance,
                                const Mesh::Triangle& triangle) {
  const Ball& ball = *c.ball;
  // In world space: the point, the unnormalised normal and the velocity
  // of the ball's material relative to the body's at the point.
  const Point3_float origin = translation() + m_additionalPosition;
  const Point3_float W = m_matrix.transformPoint(Q) + m_additionalPosition;
  const Vector3_float normal = m_matrix.transformVector(Q - L);
  const Vector3_float ballVelocity = ball.m_velocity + cross(ball.m_angularVelocity, W - ball.m_position);
  const Vector3_float bodyVelocity = m_velocity + m_additionalVelocity + cross(m_angularVelocity, W - origin);
  const Vector3_float relative = ballVelocity - bodyVelocity;
  if (!(dot(normal, relative) >= 0.0f)) return false;  // receding
  c.body = this;
  c.point = W;
  c.normal = normal;
  c.relativeVelocity = relative;
  c.squaredDistance = distance;
  c.materialIndex = triangle.material;
  return true;
}

void RigidBodyBase::getContact(Contact& c, const Point3_float& L, const u16* indices, s32 count) {
  // Taken in order, a triangle replaces the contact when it is strictly
  // closer and not receding: the outcome is the closest triangle that does
  // not recede (the first of equally close ones). So the closest one (the
  // first of equals) is found in the body's frame alone, and only when it
  // recedes are the triangles taken one by one.
  const float r = c.ball->m_radius;
  const float lx = L.x, ly = L.y, lz = L.z;
  const Mesh::TriangleBounds* const bounds = m_grid.bounds;
  float closest = c.squaredDistance;
  s32 chosen = -1;
  Point3_float chosenPoint;
  for (s32 k = 0; k < count; ++k) {
    const u16 index = indices[k];
    const Mesh::TriangleBounds& b = bounds[index];
    const float delta = b.d - (b.N.x * lx + b.N.y * ly + b.N.z * lz);
    if (delta > r || delta < -r) continue;
    const float cx = lx - b.C.x, cy = ly - b.C.y, cz = lz - b.C.z;
    if (cx * cx + cy * cy + cz * cz > b.reachSquared) continue;
    const Point3_float Q = m_grid.triangles[index].nearestPoint(L);
    const float distance = distanceSquared(Q, L);
    if (!(distance < closest)) continue;
    closest = distance;
    chosen = k;
    chosenPoint = Q;
  }
  if (chosen < 0) return;
  const u16 first = indices[chosen];
  if (takeContact(c, L, chosenPoint, closest, m_grid.triangles[first])) return;

  // The closest one recedes: the others in order, after it as before it.
  for (s32 k = 0; k < count; ++k) {
    if (k == chosen) continue;
    const u16 index = indices[k];
    const Mesh::TriangleBounds& b = bounds[index];
    const float delta = b.d - (b.N.x * lx + b.N.y * ly + b.N.z * lz);
    if (delta > r || delta < -r) continue;
    const float cx = lx - b.C.x, cy = ly - b.C.y, cz = lz - b.C.z;
    if (cx * cx + cy * cy + cz * cz > b.reachSquared) continue;
    const Mesh::Triangle& triangle = m_grid.triangles[index];
    const Point3_float Q = triangle.nearestPoint(L);
    const float distance = distanceSquared(Q, L);
    if (!(distance < c.squaredDistance)) continue;
    takeContact(c, L, Q, distance, triangle);
  }
}

s32 RigidBodyBase::gatherCandidates(const Point3_float& L, float r, float margin, const u16* run, u16* out,
                                    s32 capacity) const {
  // Both tests widened by the margin and by a slack far above the rounding
  // of the plane and sphere distances at the coordinates' magnitude.
  const float lx = L.x, ly = L.y, lz = L.z;
  const float scale = std::fabs(lx) + std::fabs(ly) + std::fabs(lz);
  const Mesh::TriangleBounds* const bounds = m_grid.bounds;
  const s32 count = run[0];
  s32 n = 0;
  for (s32 k = 1; k <= count; ++k) {
    const u16 index = run[k];
    const Mesh::TriangleBounds& b = bounds[index];
    const float grow = margin + 1e-6f + 1e-5f * (scale + std::fabs(b.d));
    const float delta = b.d - (b.N.x * lx + b.N.y * ly + b.N.z * lz);
    if (delta > r + grow || delta < -(r + grow)) continue;
    const float cx = lx - b.C.x, cy = ly - b.C.y, cz = lz - b.C.z;
    const float reach = std::sqrt(b.reachSquared) + grow;
    if (cx * cx + cy * cy + cz * cz > reach * reach) continue;
    // The triangle itself out of reach: from anywhere within the margin
    // it stays farther than the ball's radius, so getContact never takes
    // it (the slack covers the rounding of both closest-point distances).
    const float touch = r + grow;
    if (distanceSquared(m_grid.triangles[index].nearestPoint(L), L) > touch * touch) continue;
    if (n == capacity) return -1;
    out[n++] = index;
  }
  return n;
}

// --- Kinematics.

Matrix3x4c_float RigidBodyBase::nodeTarget() const {
  Matrix3x4c_float target(m_node->worldMatrix());
  target.setTranslation(target.getTranslation() - m_additionalPosition);
  return target;
}

void RigidBodyBase::updateVelocitiesAccordingToTransformable_(float dt) {
  if (!m_followsNode || !m_node) return;
  const Matrix3x4c_float target = nodeTarget();
  const bool sameTranslation = target.getTranslation() == translation();
  bool sameRotation = true;
  for (int i = 0; i < 9; ++i) sameRotation = sameRotation && target.m[i] == m_matrix.m[i];
  if (sameRotation) {
    m_angularVelocity = Vector3_float();
    if (sameTranslation) {
      m_velocity = Vector3_float();
      m_motionFlags &= static_cast<u8>(~(kMoving | kRotating));
    } else {
      m_velocity = (target.getTranslation() - translation()) / dt;
      m_motionFlags = static_cast<u8>((m_motionFlags & ~kRotating) | kMoving);
    }
    return;
  }

  // The rotation from the own pose to the target: target R times own R^T.
  Matrix3x4c_float delta;
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += target.get(row, k) * m_matrix.get(col, k);
      delta.at(row, col) = sum;
    }
  }
  Quaternion_float q;
  delta.get3x3(q);
  if (q.w < 0.0f) q = -q;
  if (q.w > 0.99f) {
    m_angularVelocity = Vector3_float(q.x, q.y, q.z) * (4.0f / (dt * (1.0f + q.w)));
  } else {
    const Vector3_float axis = q.axis(1e-16f);
    const float angle = q.w >= 1.0f ? 0.0f : q.w <= -1.0f ? 6.2831855f : 2.0f * std::acos(q.w);
    m_angularVelocity = axis * (angle / dt);
  }
  if (sameTranslation) {
    m_velocity = Vector3_float();
    m_motionFlags = static_cast<u8>((m_motionFlags & ~kMoving) | kRotating);
  } else {
    m_velocity = (target.getTranslation() - translation()) / dt;
    m_motionFlags |= kMoving | kRotating;
  }
}

void RigidBodyBase::updateVelocityAccordingToTransformable_(float dt) {
  if (!m_followsNode || !m_node) return;
  const Point3_float target = nodeTarget().getTranslation();
  if (target == translation()) {
    m_velocity = Vector3_float();
    m_motionFlags &= static_cast<u8>(~kMoving);
  } else {
    m_velocity = (target - translation()) / dt;
    m_motionFlags |= kMoving;
  }
}

void RigidBodyBase::updatePositionAccordingToTransformable_(float h) {
  if (m_motionFlags & kMoving) m_matrix.setTranslation(translation() + m_velocity * h);
}

void RigidBodyBase::updateMatrixAccordingToTransformable_(float h) {
  if (!(m_motionFlags & (kMoving | kRotating))) return;
  if (m_motionFlags & kRotating) {
    Quaternion_float q;
    m_matrix.get3x3(q);
    m_matrix.set3x3(rotate(q, m_angularVelocity, h));
  }
  m_matrix.setTranslation(translation() + m_velocity * h);
}

void RigidBodyBase::setMatrixAccordingToTransformable_() {
  if (m_node) m_matrix = nodeTarget();
}

void RigidBodyBase::setPositionAccordingToTransformable_() {
  if (m_node) m_matrix.setTranslation(nodeTarget().getTranslation());
}

void RigidBodyBase::getMatrixWithAdditionals(Matrix_float& out) const {
  m_matrix.getMatrix(out);
  out.setTranslation(translation() + m_additionalPosition);
}

void RigidBodyBase::actualize() {
  if (!(m_motionFlags & kNodeNeedsUpdate)) return;
  m_motionFlags &= static_cast<u8>(~kNodeNeedsUpdate);
  if (!m_node) return;
  Matrix_float m;
  getMatrixWithAdditionals(m);
  m_node->setWorldMatrix(m);
}

// --- Body record.

void RigidBodyBase::saveState(const Scene& scene, Rv::OutputStream& out) const {
  using namespace StateIo;
  writeFloats(out, m_matrix.m, 12);
  if (m_shape) m_shape->saveState(out);
  writeTuple(out, m_velocity);
  writeTuple(out, m_angularVelocity);
  writeFloat(out, m_contactThreshold);
  writeU8(out, m_enabled);
  writeS32(out, m_contacts.count());
  for (const Contact& c : m_contacts) {
    writeS32(out, scene.indexOf(*c.ball));
    writeS32(out, scene.indexOf(*c.body));
    writeTuple(out, c.point);
    writeTuple(out, c.normal);
    writeTuple(out, c.relativeVelocity);
    writeFloat(out, c.normalSpeed);
    writeFloat(out, c.squaredDistance);
    writeS32(out, c.materialIndex);
  }
}

void RigidBodyBase::loadState(Scene& scene, Rv::InputStream& in) {
  using namespace StateIo;
  for (float& f : m_matrix.m) f = in.fread_le_float();
  if (m_shape) m_shape->loadState(in);
  m_velocity = readVector(in);
  m_angularVelocity = readVector(in);
  m_contactThreshold = in.fread_le_float();
  m_enabled = in.fread_u8();
  const s32 count = in.fread_le_s32();
  if (count < 0) refuse(in, "negative contact count");
  // Contacts arrive one by one, so a lying count runs into the end of the
  // data instead of reserving its size.
  m_contacts.removeAll();
  const s32 ballCount = scene.balls().count();
  const s32 bodyCount = scene.allBodies().count();
  for (s32 i = 0; i < count; ++i) {
    Contact c;
    c.ball = scene.balls()[readIndex(in, ballCount, "contact ball index out of range")];
    c.body = scene.allBodies()[readIndex(in, bodyCount, "contact body index out of range")];
    c.point = readPoint(in);
    c.normal = readVector(in);
    c.relativeVelocity = readVector(in);
    c.normalSpeed = in.fread_le_float();
    c.squaredDistance = in.fread_le_float();
    c.materialIndex = readIndex(in, Scene::kMaterialCount, "contact material out of range");
    c.material = &scene.material(c.materialIndex);
    scene.addContact(*this, c);
  }
  m_motionFlags = kNodeNeedsUpdate | kMoving | kRotating;
  actualize();
}

// --- The kinds.

void ResponsiveRigidBody::setGravity(const Vector3_float& gravity) { m_gravity = gravity; }
void ResponsiveRigidBody::reset() {}
void ResponsiveRigidBody::restart() {}
void ResponsiveRigidBody::updateVelocitiesAccordingToTransformable(float dt) {
  updateVelocitiesAccordingToTransformable_(dt);
}
void ResponsiveRigidBody::setMatrixAccordingToTransformable() { setMatrixAccordingToTransformable_(); }
void ResponsiveRigidBody::process(float) {}

void Effector::reset() {}

void ProcessableRigidBody::postInitialize() {}
void ProcessableRigidBody::reset() {}
void ProcessableRigidBody::process(float) {}
void ProcessableRigidBody::actualize() { RigidBodyBase::actualize(); }

}  // namespace Physics
