/*
 * Records which balls touch a volume or a wire, and swings the wire out of a ball's way. The
 * volume part only binds a shape and streams its bits. The wire part takes its matrix from a node,
 * searches per ball for a deflection step that clears it, and later turns the node by that step.
 */
#include "Physics/PhysicsSensor.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsStateIo.h"

#include "rv/Matrix3x4.h"

#include <cmath>

namespace Physics {

using Rv::Point3_float;
using Rv::Vector3_float;

SensorBase::~SensorBase() = default;

// --- Volume sensor.

void Sensor::setCollidable(Collidable& shape) {
  m_shape = &shape;
  // Copied once, so a bound that changes later is not seen until the shape is bound again.
  m_nearBound = shape.nearBound();
}

void Sensor::saveState(Rv::OutputStream& out) const {
  if (m_shape) m_shape->saveState(out);
  StateIo::writeU32(out, m_previousBits);
  StateIo::writeU32(out, m_currentBits);
}

void Sensor::loadState(Rv::InputStream& in) {
  // No marker tells whether a shape was written, so the loading sensor must have one exactly when
  // the saving sensor did.
  if (m_shape) m_shape->loadState(in);
  m_previousBits = in.fread_le_u32();
  m_currentBits = in.fread_le_u32();
}

// --- Wire sensor.

namespace {

// The swing of step k about the local x axis: k pi / 76.
struct SwingTable {
  float sine[WireSensor::kMaxSteps];
  float cosine[WireSensor::kMaxSteps];
  SwingTable() {
    for (s32 k = 0; k < WireSensor::kMaxSteps; ++k) {
      const double angle = k * 3.14159265358979323846 / 76.0;
      sine[k] = static_cast<float>(std::sin(angle));
      cosine[k] = static_cast<float>(std::cos(angle));
    }
  }
};

const SwingTable& swingTable() {
  static const SwingTable table;
  return table;
}

Point3_float swing(const Point3_float& p, float c, float s) {
  return Point3_float(p.x, p.y * c - p.z * s, p.y * s + p.z * c);
}

// Whether the sphere (centre, r) meets the segment p0-p1: a crossing of its
// surface lies on the segment.
bool segmentTouchesSphere(const Point3_float& p0, const Point3_float& p1, const Point3_float& centre, float r) {
  const Vector3_float d = p1 - p0;
  const Vector3_float f = p0 - centre;
  const float a = dot(d, d);
  const float b = dot(f, d);
  const float c = dot(f, f) - r * r;
  // The roots stay scaled by a, so they are compared with 0 to a and nothing is divided. From
  // (0,0,0) to (2,0,0) with centre (1,0,0) and r 0.5: a = 4, b = -2, c = 0.75, root 1, t0 = 1, a
  // hit.
  const float discriminant = b * b - a * c;
  if (!(discriminant >= 0.0f)) return false;
  const float root = std::sqrt(discriminant);
  const float t0 = -b - root;
  const float t1 = -b + root;
  return (t0 >= 0.0f && t0 <= a) || (t1 >= 0.0f && t1 <= a);
}

}  // namespace

void WireSensor::setTransformable(SceneNode& node) {
  m_node = &node;
  m_matrix = node.worldMatrix();
}

bool WireSensor::update(const Ball& ball) {
  Rv::Matrix3x4c_float inverse;
  Rv::Matrix3x4c_float(m_matrix).getOrthogonalInverse(inverse);
  // The ball goes into the wire's frame with the shake taken off; its radius is used unscaled, so
  // the matrix must not scale.
  const Point3_float L = inverse.transformPoint(ball.m_position - m_additionalPosition);
  const float r = ball.m_radius;
  auto touches = [&](const Point3_float& a, const Point3_float& b, const Point3_float& c) {
    return segmentTouchesSphere(a, b, L, r) || segmentTouchesSphere(b, c, L, r);
  };

  s32 k = m_step;
  bool result;
  if (k == 0) {
    if (!touches(m_a, m_b, m_c)) return false;
    k = 1;
    result = true;
  } else {
    // A ball clear of the deflected wire leaves the loop at once with this value.
    result = m_reportWhileDeflected != 0;
  }
  // The table has kMaxSteps entries, so a larger step count must not index it.
  const s32 steps = m_stepCount < kMaxSteps ? m_stepCount : kMaxSteps;
  const SwingTable& table = swingTable();
  while (k < steps) {
    const float c = table.cosine[k];
    const float s = table.sine[k];
    if (!touches(swing(m_a, c, s), swing(m_b, c, s), swing(m_c, c, s))) {
      // The first clear pose is kept: from step 3, touching at 3 and 4 but not at 5, m_step
      // becomes 5.
      m_step = k;
      return result;
    }
    ++k;
    result = true;
  }
  return result;
}

void WireSensor::actualize() {
  if (!m_node) return;
  Rv::Matrix_float m = m_matrix;
  // The factor is pi/76, matching the swing table; starting from m_matrix keeps turns from adding
  // up.
  m.rotateX_float(static_cast<float>(m_step) * 0.0413367f);
  m_node->setLocalMatrix(m);
}

void WireSensor::saveState(Rv::OutputStream& out) const {
  StateIo::writeU32(out, m_previousBits);
  StateIo::writeU32(out, m_currentBits);
  StateIo::writeS32(out, m_step);
}

void WireSensor::loadState(Rv::InputStream& in) {
  m_previousBits = in.fread_le_u32();
  m_currentBits = in.fread_le_u32();
  const s32 step = in.fread_le_s32();
  // A negative step would index before the table; kMaxSteps itself is accepted because update's
  // loop then never runs.
  if (step < 0 || step > kMaxSteps) StateIo::refuse(in, "wire deflection step out of range");
  m_step = step;
}

}  // namespace Physics
