/*
 * Turns world-space points into device coordinates and back, and tests points and spheres for
 * visibility, for orthographic, perspective, oblique and stereo cameras. A camera first moves its
 * input into view space with its inverse world matrix, where it looks down the negative z axis,
 * and then leaves the projection or test to its frustum. Unprojection runs the two steps in the
 * opposite order. The perspective camera can also set up an oblique camera that sees the scene
 * mirrored in a plane.
 */
#include "rv/scene/Camera.h"

#include "rv/scene/Scene.h"
#include "rv/Unreachable.h"

#include <cmath>

namespace Rv::Fp {

namespace {

// Perspective projection of a view-space point with the frustum's scales.
Point3_float projectPerspective(const PerspectiveFrustum& f, const Point3_float& v) {
  // Depth runs from -1 at the near distance to 1 at the far one. With near 1 and far 3 the last
  // term is 2 + 3 / z: z = -1 gives -1 and z = -3 gives 1. A point with z = 0 has no projection.
  const float n = f.nearDistance();
  const float fa = f.farDistance();
  return {f.xScale() * v.x / -v.z, f.yScale() * v.y / -v.z, (fa + n) / (fa - n) + 2.0f * fa * n / ((fa - n) * v.z)};
}

Point3_float unprojectPerspective(const PerspectiveFrustum& f, const Point3_float& q) {
  const float n = f.nearDistance();
  const float fa = f.farDistance();
  // Solves the depth formula above for the distance d in front of the camera. With near 1 and far
  // 3, depth -1 gives 6 / 6 = 1 and depth 1 gives 6 / 2 = 3. The sideways coordinates then scale
  // with d.
  const float d = 2.0f * n * fa / (n + fa + q.z * (n - fa));
  return {q.x * d / f.xScale(), q.y * d / f.yScale(), -d};
}

}  // namespace

// --- Registration.

const TypeInfo& obliqueStereoPerspectiveCameraTypeInfo() {
  // Both statics are built on the first call, so registration does not depend on the
  // initialization order of other source files. The creator comes first because the record
  // receives its address.
  static ObliqueStereoPerspectiveCamera_creator creator;
  static TypeInfoAndCreator<Space_creator> record(0, "Fp::ObliqueStereoPerspectiveCamera",
                                                  Camera::staticTypeInfo(), &creator);
  return record;
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// The comma expression calls the type info functions for their side effects when this variable is
// initialized, and drops their results.
bool cameras = (Fp::OrthoCamera::staticTypeInfo(), Fp::PerspectiveCamera::staticTypeInfo(),
                Fp::ObliquePerspectiveCamera::staticTypeInfo(), Fp::StereoPerspectiveCamera::staticTypeInfo(),
                Fp::StereoMarginPerspectiveCamera::staticTypeInfo(), Fp::obliqueStereoPerspectiveCameraTypeInfo(),
                true);
}  // namespace Rv::ForceLink

namespace Rv::Fp {

// --- Creators.

Space* Camera_creator::create(InputStream& stream, ModelMeta&) {
  // The error is set before failRead reports it. There is no return statement, so failRead must
  // not come back.
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("camera kind that is not stored in files");
}

Space* OrthoCamera_creator::create(InputStream& stream, ModelMeta& meta) { return new OrthoCamera(stream, meta); }

Space* PerspectiveCamera_creator::create(InputStream& stream, ModelMeta& meta) {
  return new PerspectiveCamera(stream, meta);
}

// --- Camera.

Camera::~Camera() = default;

void Camera::addTo(Scene& scene) { scene.add(*this); }
void Camera::removeFrom(Scene& scene) { scene.remove(*this); }

// These defaults stop the program: a camera kind that is asked for visibility or an aspect ratio
// has to override them.
bool Camera::bound(const Point3_float&) const { unreachable("camera kind without bound"); }
int Camera::bound(const BoundingSphere_float&) const { unreachable("camera kind without bound"); }
int Camera::bound(const Matrix_float&, const BoundingSphere_float&) const {
  unreachable("camera kind without bound");
}
void Camera::setAspectRatio_keepHorizontal(float) { unreachable("camera kind without aspect ratio"); }
void Camera::setAspectRatio_keepVertical(float) { unreachable("camera kind without aspect ratio"); }

// --- Orthographic.

OrthoCamera::OrthoCamera() = default;

OrthoCamera::OrthoCamera(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  // The values arrive as left, right, bottom, top, near, far. They go through an array because C++
  // does not fix the order in which function arguments are evaluated.
  float v[6];
  for (float& x : v) x = stream.fread_le_float();
  m_frustum.set(v[0], v[1], v[2], v[3], v[4], v[5]);
}

Space* OrthoCamera::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new OrthoCamera();
  copyTo_(*copy, flags);
  copy->m_frustum = m_frustum;
  return copy;
}

Point3_float OrthoCamera::project(const Point3_float& world) const {
  return m_frustum.project(getInverseWorldMatrix().transformPoint(world));
}

Point3_float OrthoCamera::unproject(const Point3_float& device) const {
  return getWorldMatrix().transformPoint(m_frustum.unproject(device));
}

void OrthoCamera::setAspectRatio_keepHorizontal(float aspect) {
  // The vertical edges are derived from the horizontal ones, replacing their former values: left
  // -4, right 4 and aspect 2 give bottom -2 and top 2. The aspect must not be zero.
  m_frustum.setBottom(m_frustum.left() / aspect);
  m_frustum.setTop(m_frustum.right() / aspect);
}

void OrthoCamera::setAspectRatio_keepVertical(float aspect) {
  m_frustum.setLeft(aspect * m_frustum.bottom());
  m_frustum.setRight(aspect * m_frustum.top());
}

// --- Perspective.

PerspectiveCamera::PerspectiveCamera() = default;

PerspectiveCamera::PerspectiveCamera(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  // Stored as horizontal field of view, aspect, near and far distance.
  float v[4];
  for (float& x : v) x = stream.fread_le_float();
  m_frustum.set(v[0], v[1], v[2], v[3]);
}

Space* PerspectiveCamera::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new PerspectiveCamera();
  copyTo_(*copy, flags);
  copy->m_frustum = m_frustum;
  return copy;
}

void PerspectiveCamera::animatableSet(int parameter, float value) {
  if (parameter == kFovParameter) {
    m_frustum.setHorizontalFov(value);
    return;
  }
  Transformable::animatableSet(parameter, value);
}

Point3_float PerspectiveCamera::project(const Point3_float& world) const {
  return projectPerspective(m_frustum, getInverseWorldMatrix().transformPoint(world));
}

Point3_float PerspectiveCamera::unproject(const Point3_float& device) const {
  return getWorldMatrix().transformPoint(unprojectPerspective(m_frustum, device));
}

bool PerspectiveCamera::bound(const Point3_float& world) const {
  return m_frustum.bound(getInverseWorldMatrix().transformPoint(world));
}

int PerspectiveCamera::bound(const BoundingSphere_float& sphere) const {
  // The radius is passed on unscaled, so the result holds for a camera whose world matrix has no
  // scale.
  return m_frustum.boundSphere(getInverseWorldMatrix().transformPoint(sphere.centre), sphere.radius);
}

int PerspectiveCamera::bound(const Matrix_float& model, const BoundingSphere_float& sphere) const {
  const Point3_float centre = getInverseWorldMatrix().transformPoint(model.transformPoint(sphere.centre));
  // The radius grows by the largest axis scale of the model matrix: columns of length 1, 2 and 3
  // triple it. Comparing squares leaves a single square root to take.
  float largest = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float squared = model.getColumn(axis).lengthSquared();
    if (squared > largest) largest = squared;
  }
  return m_frustum.boundSphere(centre, sphere.radius * std::sqrt(largest));
}

void PerspectiveCamera::setAspectRatio_keepHorizontal(float aspect) { m_frustum.setAspectRatio(aspect); }

void PerspectiveCamera::setAspectRatio_keepVertical(float aspect) {
  // The vertical angle has to be taken before the aspect changes, and put back afterwards, because
  // setVerticalFov uses the new aspect. A horizontal angle of 90 degrees at aspect 1 has a
  // vertical half angle of 45; at aspect 2 the horizontal angle becomes 2 * atan(2), about 127
  // degrees.
  const float half = std::atan(std::tan(m_frustum.fov() * 0.5f) / m_frustum.aspect());
  m_frustum.setAspectRatio(aspect);
  m_frustum.setVerticalFov(2.0f * half);
}

void PerspectiveCamera::getMirrored(ObliquePerspectiveCamera& out, const Plane& plane, float offset) const {
  Matrix_float reflection;
  reflection.loadReflection(Vector3_float(-plane.a, -plane.b, -plane.c), -plane.d);
  // The world matrix first, then the reflection.
  Matrix_float mirrored;
  multiply(mirrored, reflection, getWorldMatrix());
  // Must precede the plane transform below, which uses the inverse world matrix of out.
  out.setMatrix(mirrored);
  out.m_frustum.perspective().setPerspective(m_frustum);

  // The plane with its sides exchanged, in out's view space: a plane as a
  // row vector transforms with the inverse transpose of the point
  // transform, here of the view matrix.
  Matrix_float n;
  out.getInverseWorldMatrix().getNormalMatrix(n);
  // With a unit normal, offset moves the clip plane that far along the original normal. For the
  // plane y = 0 with normal (0, 1, 0) and offset 0.1 this is (0, -1, 0, 0.1), which is zero at y =
  // 0.1.
  const float p[4] = {-plane.a, -plane.b, -plane.c, offset - plane.d};
  float v[4];
  for (int row = 0; row < 4; ++row) {
    v[row] = n.get(row, 0) * p[0] + n.get(row, 1) * p[1] + n.get(row, 2) * p[2] + n.get(row, 3) * p[3];
  }
  out.m_frustum.setPlane(v[0], v[1], v[2], v[3]);
}

// --- Oblique.

Space* ObliquePerspectiveCamera::clone(unsigned, const ModelMeta&, ModelMeta&) const {
  unreachable("oblique cameras are not cloned");
}

Point3_float ObliquePerspectiveCamera::project(const Point3_float& world) const {
  // The perspective helpers above do not fit here, because the clip plane changes the depth row;
  // the frustum works with its full matrix instead.
  return m_frustum.project(getInverseWorldMatrix().transformPoint(world));
}

Point3_float ObliquePerspectiveCamera::unproject(const Point3_float& device) const {
  return getWorldMatrix().transformPoint(m_frustum.unproject(device));
}

// --- Stereo.

template <class F, class S>
Point3_float StereoCameraBase<F, S>::project(const Point3_float& world) const {
  // Only the scales and distances enter, so the point is projected for the centre view, without
  // the stereo shear and offset. The this-> is needed because the base class depends on the
  // template parameters.
  return projectPerspective(m_frustum, this->getInverseWorldMatrix().transformPoint(world));
}

template <class F, class S>
Point3_float StereoCameraBase<F, S>::unproject(const Point3_float& device) const {
  return this->getWorldMatrix().transformPoint(unprojectPerspective(m_frustum, device));
}

template <class F, class S>
Space* StereoCameraBase<F, S>::clone(unsigned, const ModelMeta&, ModelMeta&) const {
  unreachable("stereo cameras are not cloned");
}

template <class F, class S>
void StereoCameraBase<F, S>::setStereo_parallaxAtFarPlane(float zeroDistance, float farParallax) {
  const float f = m_frustum.farDistance();
  // Chosen so that k - zeroDistance * k / d is 0 at d = zeroDistance and farParallax at the far
  // plane. With far 110, zeroDistance 10 and farParallax 0.05, k is 0.055 and the second value
  // 0.55. zeroDistance must differ from the far distance.
  const float k = farParallax * f / (f - zeroDistance);
  m_frustum.setStereo(k, zeroDistance * k);
}

// The member templates are defined in this source file, so these instantiations supply the code
// that other files link against.
template class StereoCameraBase<StereoPerspectiveFrustum, StereoPerspectiveCamera>;
template class StereoCameraBase<StereoMarginPerspectiveFrustum, StereoMarginPerspectiveCamera>;

}  // namespace Rv::Fp
