/*
 * Describes viewing volumes: builds their projection matrices in several conventions, maps points
 * to and from clip space, and tests points and spheres against them. The viewer looks down
 * negative z, so a point at distance s has z = -s. The perspective kind caches scales and plane
 * lengths computed from its angle and aspect, and its projections and tests read those. The margin
 * kind widens the same tests, while the oblique kind wraps a perspective and replaces the depth
 * row of its matrix. Sphere tests return 0 for outside, 1 for fully inside and 3 for anything
 * else.
 */
#include "rv/graphics/Frustum.h"

#include <cmath>

namespace Rv::Fp {

namespace {

float sign(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

// k of the oblique near plane (a, b, c, d) for a perspective matrix whose
// depth row is replaced: numerator 2 for depth -1 to 1, 1 for 0 to 1.
float obliqueScale(const Matrix_float& m, const float* plane, float numerator) {
  const float a = plane[0], b = plane[1], c = plane[2], d = plane[3];
  // m must still hold its original depth row. For the OpenGL matrix (m[10] + 1) / m[14] reduces to
  // 1 / far, so the divisor is the plane evaluated at the far corner on the side its normal points
  // to, scaled by 1 / far. The scale k then gives that corner a depth of 1.
  return numerator /
         ((m.m[10] + 1.0f) * d / m.m[14] + a * (sign(a) + m.m[8]) / m.m[0] + b * (sign(b) + m.m[9]) / m.m[5] - c);
}

// Turns the image of a projection matrix a quarter turn: clip x becomes
// -clip y and clip y becomes clip x (the iPhone forms), or the other way
// round with turnBack (the ctr forms).
void turnImage(Matrix_float& m, bool turnBack) {
  for (int column = 0; column < 4; ++column) {
    float& x = m.m[4 * column];
    float& y = m.m[4 * column + 1];
    // The old x is saved because the first assignment overwrites it. Clip point (1, 0) turns to
    // (0, 1), or to (0, -1) with turnBack.
    const float oldX = x;
    if (turnBack) {
      x = y;
      y = -oldX;
    } else {
      x = -y;
      y = oldX;
    }
  }
}

}  // namespace

Frustum::~Frustum() = default;

// --- Perspective.

void PerspectiveFrustum::derive() {
  // Must run after each change of m_fov or m_aspect. A fov of 90 degrees gives an x scale of 1,
  // and an aspect of 2 then gives a y scale of 2, half the extent in y. The norms are the lengths
  // of the side plane normals (scale, 0, 1), which convert a radius into the units of the plane
  // tests.
  m_xScale = 1.0f / std::tan(m_fov * 0.5f);
  m_yScale = m_aspect * m_xScale;
  m_xNorm = std::sqrt(m_xScale * m_xScale + 1.0f);
  m_yNorm = std::sqrt(m_yScale * m_yScale + 1.0f);
}

void PerspectiveFrustum::set(float fov, float aspect, float nearDistance, float farDistance) {
  m_fov = fov;
  m_aspect = aspect;
  m_near = nearDistance;
  m_far = farDistance;
  derive();
}

void PerspectiveFrustum::setAspectRatio(float aspect) {
  m_aspect = aspect;
  derive();
}

void PerspectiveFrustum::setHorizontalFov(float fov) {
  m_fov = fov;
  derive();
}

void PerspectiveFrustum::setVerticalFov(float v) {
  // Only the horizontal angle is stored, so the vertical one is converted with the current aspect.
  // 90 degrees at aspect 2 gives 2 * atan(2), about 126.9 degrees. A later setAspectRatio() keeps
  // the horizontal angle, not this vertical one.
  m_fov = 2.0f * std::atan(m_aspect * std::tan(v * 0.5f));
  derive();
}

void PerspectiveFrustum::setPerspective(const PerspectiveFrustum& other) {
  m_fov = other.m_fov;
  m_aspect = other.m_aspect;
  m_near = other.m_near;
  m_far = other.m_far;
  m_xScale = other.m_xScale;
  m_yScale = other.m_yScale;
  m_xNorm = other.m_xNorm;
  m_yNorm = other.m_yNorm;
}

Point3_float PerspectiveFrustum::project(const Point3_float& p) const {
  // Divides by the distance, so p.z must not be 0. Depth comes out as -1 at the near plane and 1
  // at the far plane.
  const float w = -1.0f / p.z;
  return {p.x * m_xScale * w, p.y * m_yScale * w,
          w * (p.z * (m_near + m_far) / (m_near - m_far) + 2.0f * m_near * m_far / (m_near - m_far))};
}

Point3_float PerspectiveFrustum::unproject(const Point3_float& p) const {
  // Recovers the distance from the depth: -1 gives m_near and 1 gives m_far. That distance then
  // undoes the perspective divide for x and y.
  const float d = 2.0f * m_near * m_far / (m_near + m_far + p.z * (m_near - m_far));
  return {p.x * d / m_xScale, p.y * d / m_yScale, -d};
}

void PerspectiveFrustum::load_openGl(Matrix_float& m) const {
  for (float& e : m.m) e = 0.0f;
  m.m[0] = m_xScale;
  m.m[5] = m_yScale;
  m.m[10] = (m_near + m_far) / (m_near - m_far);
  // Copies -z into clip w, which makes the later divide a divide by distance.
  m.m[11] = -1.0f;
  m.m[14] = 2.0f * m_near * m_far / (m_near - m_far);
}

void PerspectiveFrustum::load_d3d(Matrix_float& m) const { m.loadPerspective_d3d(m_fov, m_aspect, m_near, m_far); }
void PerspectiveFrustum::load_ctr(Matrix_float& m) const { m.loadPerspective_ctr(m_fov, m_aspect, m_near, m_far); }
void PerspectiveFrustum::load_iPhone(Matrix_float& m) const {
  m.loadPerspective_iPhone(m_fov, m_aspect, m_near, m_far);
}

// Writes eight points, the near face first, each face starting at its lower left and running along
// the bottom edge. OrthoFrustum starts at the upper left instead.
void PerspectiveFrustum::getCorners(Point3_float* c) const {
  const float distances[2] = {m_near, m_far};
  for (int face = 0; face < 2; ++face) {
    const float s = distances[face];
    const float x = s / m_xScale;
    const float y = s / m_yScale;
    c[4 * face + 0] = {-x, -y, -s};
    c[4 * face + 1] = {x, -y, -s};
    c[4 * face + 2] = {x, y, -s};
    c[4 * face + 3] = {-x, y, -s};
  }
}

void PerspectiveFrustum::getBoundingSphere(BoundingSphere_float& out) const {
  const float e = 1.0f / (m_xScale * m_xScale) + 1.0f / (m_yScale * m_yScale);
  const float n = m_near, f = m_far;
  // e is the squared half diagonal of the cross-section at distance 1. If the near corners lie no
  // farther from the centre of the far face than the far corners do, a sphere centred there is
  // enough. Otherwise the centre sits at equal distance from both sets: n = 1, f = 3, e = 0.25
  // gives z = -2.5 and radius sqrt(2.5).
  if (n * n * e + (n - f) * (n - f) >= f * f * e) {
    const float c = -(n + f) * (e + 1.0f) * 0.5f;
    out.centre = {0.0f, 0.0f, c};
    out.radius = std::sqrt(2.0f * f * c + c * c + f * f * (e + 1.0f));
  } else {
    out.centre = {0.0f, 0.0f, -f};
    out.radius = f * std::sqrt(e);
  }
}

bool PerspectiveFrustum::bound(const Point3_float& p) const {
  return -m_far <= p.z && p.z <= -m_near && std::fabs(m_xScale * p.x) <= -p.z && std::fabs(m_yScale * p.y) <= -p.z;
}

int PerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  if (c.z - r > -m_near || c.z + r < -m_far) return 0;
  const float ax = std::fabs(m_xScale * c.x);
  const float ay = std::fabs(m_yScale * c.y);
  // The side planes are |scale * x| = -z, and a radius counts norm times as much in those units.
  // With scale 1, r = 1 and c.z = -10, the sphere is outside beyond |x| = 11.41 and within the
  // side planes up to 8.59. Planes are tested one by one, so a sphere just outside an edge can
  // still return 3.
  if (ax > r * m_xNorm - c.z || ay > r * m_yNorm - c.z) return 0;
  if (c.z + r > -m_near) return 3;
  if (c.z - r >= -m_far && ax <= -c.z - r * m_xNorm && ay <= -c.z - r * m_yNorm) return 1;
  return 3;
}

void PerspectiveFrustum::getDepthInterval(float& nearDistance, float& farDistance) const {
  nearDistance = m_near;
  farDistance = m_far;
}

// --- Margin.

bool MarginPerspectiveFrustum::bound(const Point3_float& p) const {
  // Each plane moves outward by m_margin; the side planes need the margin multiplied by their
  // normal's length.
  const float n = m_near - m_margin;
  const float f = m_far + m_margin;
  return -f <= p.z && p.z <= -n && std::fabs(m_xScale * p.x) <= -p.z + m_margin * m_xNorm &&
         std::fabs(m_yScale * p.y) <= -p.z + m_margin * m_yNorm;
}

int MarginPerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  // A sphere grown by the margin against the plain planes is the sphere
  // against the widened planes.
  return PerspectiveFrustum::boundSphere(c, r + m_margin);
}

// --- Orthographic.

void OrthoFrustum::set(float left, float right, float bottom, float top, float nearDistance, float farDistance) {
  m_left = left;
  m_right = right;
  m_bottom = bottom;
  m_top = top;
  m_near = nearDistance;
  m_far = farDistance;
}

Point3_float OrthoFrustum::project(const Point3_float& p) const {
  // Maps each side pair to -1 and 1, with z = -m_near going to -1 and z = -m_far to 1. Opposite
  // sides must differ, or this divides by zero.
  return {2.0f * (p.x - m_left) / (m_right - m_left) - 1.0f, 2.0f * (p.y - m_bottom) / (m_top - m_bottom) - 1.0f,
          2.0f * (p.z + m_near) / (m_near - m_far) - 1.0f};
}

Point3_float OrthoFrustum::unproject(const Point3_float& p) const {
  return {m_left + (m_right - m_left) * (p.x + 1.0f) * 0.5f, m_bottom + (m_top - m_bottom) * (p.y + 1.0f) * 0.5f,
          (m_near - m_far) * (p.z + 1.0f) * 0.5f - m_near};
}

void OrthoFrustum::load_openGl(Matrix_float& m) const {
  m.loadOrtho_openGl(m_left, m_right, m_bottom, m_top, m_near, m_far);
}

void OrthoFrustum::load_d3d(Matrix_float& m) const {
  m.loadOrtho_d3d(m_left, m_right, m_bottom, m_top, m_near, m_far);
}
void OrthoFrustum::load_ctr(Matrix_float& m) const {
  m.loadOrtho_ctr(m_left, m_right, m_bottom, m_top, m_near, m_far);
}
void OrthoFrustum::load_iPhone(Matrix_float& m) const {
  m.loadOrtho_iPhone(m_left, m_right, m_bottom, m_top, m_near, m_far);
}

void OrthoFrustum::getCorners(Point3_float* c) const {
  const float distances[2] = {m_near, m_far};
  for (int face = 0; face < 2; ++face) {
    const float z = -distances[face];
    c[4 * face + 0] = {m_left, m_top, z};
    c[4 * face + 1] = {m_right, m_top, z};
    c[4 * face + 2] = {m_right, m_bottom, z};
    c[4 * face + 3] = {m_left, m_bottom, z};
  }
}

void OrthoFrustum::getBoundingSphere(BoundingSphere_float& out) const {
  const float hx = (m_right - m_left) * 0.5f;
  const float hy = (m_top - m_bottom) * 0.5f;
  const float hz = (m_far - m_near) * 0.5f;
  out.centre = {(m_left + m_right) * 0.5f, (m_bottom + m_top) * 0.5f, -(m_near + m_far) * 0.5f};
  out.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
}

bool OrthoFrustum::bound(const Point3_float& p) const {
  return m_left <= p.x && p.x <= m_right && m_bottom <= p.y && p.y <= m_top && -m_far <= p.z && p.z <= -m_near;
}

int OrthoFrustum::boundSphere(const Point3_float& c, float r) const {
  // Each axis is rejected separately, so a sphere that misses the box only near a corner returns
  // 3, not 0.
  if (c.x + r < m_left || c.x - r > m_right || c.y + r < m_bottom || c.y - r > m_top || c.z - r > -m_near ||
      c.z + r < -m_far)
    return 0;
  if (c.x - r >= m_left && c.x + r <= m_right && c.y - r >= m_bottom && c.y + r <= m_top && c.z + r <= -m_near &&
      c.z - r >= -m_far)
    return 1;
  return 3;
}

void OrthoFrustum::getDepthInterval(float& nearDistance, float& farDistance) const {
  nearDistance = m_near;
  farDistance = m_far;
}

// --- Oblique.

void ObliquePerspectiveFrustum::load_openGl(Matrix_float& m) const {
  m_perspective.load_openGl(m);
  // The perspective matrix has to be loaded first, because the scale is computed from its entries.
  const float k = obliqueScale(m, m_plane, 2.0f);
  m.m[2] = m_plane[0] * k;
  m.m[6] = m_plane[1] * k;
  // Adding 1 subtracts the w row (0, 0, -1, 0), so points on the oblique plane get depth -1. The
  // Direct3D form omits it and gives them 0.
  m.m[10] = m_plane[2] * k + 1.0f;
  m.m[14] = m_plane[3] * k;
}

void ObliquePerspectiveFrustum::load_d3d(Matrix_float& m) const {
  m_perspective.load_d3d(m);
  const float k = obliqueScale(m, m_plane, 1.0f);
  m.m[2] = m_plane[0] * k;
  m.m[6] = m_plane[1] * k;
  m.m[10] = m_plane[2] * k;
  m.m[14] = m_plane[3] * k;
}

// The ctr form's depth runs from 0 at the near plane to -1 at the far
// plane: the Direct3D depth row negated.
void ObliquePerspectiveFrustum::load_ctr(Matrix_float& m) const {
  load_d3d(m);
  for (int column = 0; column < 4; ++column) m.m[4 * column + 2] = -m.m[4 * column + 2];
  turnImage(m, true);
}

void ObliquePerspectiveFrustum::load_iPhone(Matrix_float& m) const {
  load_openGl(m);
  turnImage(m, false);
}

// The corners, sphere, culling tests and depth interval all come from the inner perspective and
// take no account of m_plane.
void ObliquePerspectiveFrustum::getCorners(Point3_float* eight) const { m_perspective.getCorners(eight); }

void ObliquePerspectiveFrustum::getBoundingSphere(BoundingSphere_float& out) const {
  m_perspective.getBoundingSphere(out);
}

Point3_float ObliquePerspectiveFrustum::project(const Point3_float& p) const {
  Matrix_float m;
  load_openGl(m);
  return m.transformProjected(p);
}

Point3_float ObliquePerspectiveFrustum::unproject(const Point3_float& p) const {
  Matrix_float m;
  load_openGl(m);
  Matrix_float inverse;
  // The oblique depth depends on x and y too, so the whole matrix is inverted instead of solving
  // for the distance alone.
  m.getInverse(inverse);
  return inverse.transformProjected(p);
}

bool ObliquePerspectiveFrustum::bound(const Point3_float& p) const { return m_perspective.bound(p); }

int ObliquePerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  return m_perspective.boundSphere(c, r);
}

void ObliquePerspectiveFrustum::getDepthInterval(float& nearDistance, float& farDistance) const {
  m_perspective.getDepthInterval(nearDistance, farDistance);
}

}  // namespace Rv::Fp
