/*
 * Projects view-space points, builds OpenGL projection matrices and tests points and spheres
 * against the view volume. The viewer looks down the negative z axis, so the near and far
 * distances are positive and lie at z = -near and z = -far. The perspective kind keeps scales
 * derived from angle and aspect, and the margin and stereo kinds build on them. Sphere tests
 * return 0 for outside, 1 for fully inside and 3 for anything undecided or crossing an edge.
 */
#include "rv/Frustum.h"

#include <cmath>

namespace Rv::Fp {

namespace {

// Zero stays zero, so a clip plane parallel to an axis adds nothing along that axis.
float sign(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

}  // namespace

Frustum::~Frustum() = default;

// --- Perspective.

void PerspectiveFrustum::derive() {
  // Must follow a change of angle or aspect. An angle of 90 degrees and aspect 2 give scales 1 and
  // 2 and norms sqrt(2) and sqrt(5). The norms are the lengths of the side plane normals (scale,
  // 1), which the sphere tests need for true distances.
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
  // Only the horizontal angle is stored. After derive the vertical scale is 1 / tan(v / 2),
  // whatever the aspect.
  m_fov = 2.0f * std::atan(m_aspect * std::tan(v * 0.5f));
  derive();
}

void PerspectiveFrustum::setPerspective(const PerspectiveFrustum& other) {
  // The derived values are copied too, so derive need not run. Fields that a derived frustum adds
  // are left alone.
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
  // One over the distance in front of the viewer; z must not be zero.
  const float w = -1.0f / p.z;
  return {p.x * m_xScale * w, p.y * m_yScale * w,
          w * (p.z * (m_near + m_far) / (m_near - m_far) + 2.0f * m_near * m_far / (m_near - m_far))};
}

Point3_float PerspectiveFrustum::unproject(const Point3_float& p) const {
  const float d = 2.0f * m_near * m_far / (m_near + m_far + p.z * (m_near - m_far));
  return {p.x * d / m_xScale, p.y * d / m_yScale, -d};
}

void PerspectiveFrustum::load_openGl(Matrix_float& m) const {
  // Elements are stored column by column, so 14 is the depth translation, and the -1 at 11 makes
  // the clip w equal to -z.
  for (float& e : m.m) e = 0.0f;
  m.m[0] = m_xScale;
  m.m[5] = m_yScale;
  m.m[10] = (m_near + m_far) / (m_near - m_far);
  m.m[11] = -1.0f;
  m.m[14] = 2.0f * m_near * m_far / (m_near - m_far);
}

bool PerspectiveFrustum::bound(const Point3_float& p) const {
  return -m_far <= p.z && p.z <= -m_near && std::fabs(m_xScale * p.x) <= -p.z && std::fabs(m_yScale * p.y) <= -p.z;
}

int PerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  if (c.z - r > -m_near || c.z + r < -m_far) return 0;
  const float ax = std::fabs(m_xScale * c.x);
  const float ay = std::fabs(m_yScale * c.y);
  // The distance to a side plane is (ax + c.z) / m_xNorm; both sides are multiplied by the norm to
  // avoid dividing. At 90 degrees, a centre at x = 5, z = -2 with radius 1 gives 5 > 1.41 + 2 and
  // is outside. A sphere just beyond a corner can pass these tests and still get 3.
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
  // The near and far planes move outwards by the margin. For the sides the margin is multiplied by
  // the norm, so that they move by the same true distance.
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

// --- Stereo.

void StereoPerspectiveFrustum::load_openGl(Matrix_float& m) const {
  // Has to come first, as it clears the matrix. The two extra terms shift device x by offset /
  // distance - shear: with shear 0.05 and offset 0.5 the shift vanishes at distance 10.
  PerspectiveFrustum::load_openGl(m);
  m.m[8] = m_shear;
  m.m[12] = m_offset;
}

void StereoMarginPerspectiveFrustum::load_openGl(Matrix_float& m) const {
  PerspectiveFrustum::load_openGl(m);
  m.m[8] = m_shear;
  m.m[12] = m_offset;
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
  // Maps the box to -1 to 1 along the axes, with z = -near at -1 and z = -far at 1. Opposite edges
  // must differ, or the division fails.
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

bool OrthoFrustum::bound(const Point3_float& p) const {
  return m_left <= p.x && p.x <= m_right && m_bottom <= p.y && p.y <= m_top && -m_far <= p.z && p.z <= -m_near;
}

int OrthoFrustum::boundSphere(const Point3_float& c, float r) const {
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
  const float a = m_plane[0], b = m_plane[1], c = m_plane[2], d = m_plane[3];
  // Computed while elements 10 and 14 still hold the plain projection. On the plane the new depth
  // is -1, and k is scaled so that the far corner facing the plane lands at 1. With near 1, far 3
  // and the plane (0, 0, -1, -1), which is the near plane itself, k is 3 and the plain matrix
  // comes out again.
  const float k =
      2.0f / ((m.m[10] + 1.0f) * d / m.m[14] + a * (sign(a) + m.m[8]) / m.m[0] + b * (sign(b) + m.m[9]) / m.m[5] - c);
  m.m[2] = a * k;
  m.m[6] = b * k;
  m.m[10] = c * k + 1.0f;
  m.m[14] = d * k;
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
  // The replaced depth row mixes x, y and z, so the plain distance formula no longer applies and
  // the whole matrix is inverted.
  m.getInverse(inverse);
  return inverse.transformProjected(p);
}

// Visibility is judged by the plain frustum; the clip plane plays no part, so points it cuts off
// can still count as visible.
bool ObliquePerspectiveFrustum::bound(const Point3_float& p) const { return m_perspective.bound(p); }

int ObliquePerspectiveFrustum::boundSphere(const Point3_float& c, float r) const {
  return m_perspective.boundSphere(c, r);
}

void ObliquePerspectiveFrustum::getDepthInterval(float& nearDistance, float& farDistance) const {
  m_perspective.getDepthInterval(nearDistance, farDistance);
}

}  // namespace Rv::Fp
