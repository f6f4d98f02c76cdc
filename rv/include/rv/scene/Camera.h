#pragma once
// Cameras: scene nodes whose world matrix places the eye (looking down its
// local -Z) and whose frustum holds the projection. The view matrix is the
// inverse of the world matrix. Orthographic (0x1201) and perspective
// (0x1202) cameras are read from model files; the oblique camera (for
// reflections, filled by PerspectiveCamera::getMirrored) and the two stereo
// cameras are made by code only (type id 0). Rendering reads cameras as
// Rv::Fp::RenderCamera.
//
// Operations a kind does not support (see each class) must not be called;
// they stop the program.
#include "rv/BoundingSphere.h"
#include "rv/graphics/Frustum.h"
#include "rv/Plane.h"
#include "rv/graphics/RenderNode.h"
#include "rv/scene/Transformable.h"

namespace Rv::Fp {

class Camera_creator : public Transformable_creator {
 public:
  // Cameras of kinds that never appear in files: corrupt data.
  Space* create(InputStream& stream, ModelMeta& meta) override;
};
class OrthoCamera_creator : public Camera_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};
class PerspectiveCamera_creator : public Camera_creator {
 public:
  Space* create(InputStream& stream, ModelMeta& meta) override;
};
class ObliquePerspectiveCamera_creator : public Camera_creator {};
class StereoPerspectiveCamera_creator : public Camera_creator {};
class ObliqueStereoPerspectiveCamera_creator : public Camera_creator {};

class Camera : public TypeInfoableDerived<0x1200, Transformable, Camera, Camera_creator>, public RenderCamera {
  using Base = TypeInfoableDerived<0x1200, Transformable, Camera, Camera_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::Camera";

  ~Camera() override;

  // The camera enters a scene's camera list, and leaves it.
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;
  using Transformable::addTo;
  using Transformable::removeFrom;

  const Frustum& frustum() const override = 0;
  // The world matrix and its inverse, for rendering (getWorldMatrix,
  // getInverseWorldMatrix).
  const Matrix_float& renderWorldMatrix() const override { return getWorldMatrix(); }
  const Matrix_float& renderInverseWorldMatrix() const override { return getInverseWorldMatrix(); }
  // World point to normalised device coordinates, and back.
  virtual Point3_float project(const Point3_float& world) const = 0;
  virtual Point3_float unproject(const Point3_float& device) const = 0;
  // Whether a world point is inside the view volume.
  virtual bool bound(const Point3_float& world) const;
  // A world sphere: 0 outside, 1 inside, 3 crossing.
  virtual int bound(const BoundingSphere_float& sphere) const;
  // A sphere in the space of a model placed by `model`.
  virtual int bound(const Matrix_float& model, const BoundingSphere_float& sphere) const;
  virtual void setAspectRatio_keepHorizontal(float aspect);
  virtual void setAspectRatio_keepVertical(float aspect);

 protected:
  Camera() = default;
  Camera(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {}
};

class OrthoCamera : public TypeInfoableDerived<0x1201, Camera, OrthoCamera, OrthoCamera_creator> {
  using Base = TypeInfoableDerived<0x1201, Camera, OrthoCamera, OrthoCamera_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::OrthoCamera";

  OrthoCamera();
  // The node record, then six floats: left, right, bottom, top, near, far.
  OrthoCamera(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  const Frustum& frustum() const override { return m_frustum; }
  Point3_float project(const Point3_float& world) const override;
  Point3_float unproject(const Point3_float& device) const override;
  // bottom = left / aspect, top = right / aspect.
  void setAspectRatio_keepHorizontal(float aspect) override;
  // left = aspect * bottom, right = aspect * top.
  void setAspectRatio_keepVertical(float aspect) override;

  void set(const OrthoFrustum& frustum) { m_frustum = frustum; }
  const OrthoFrustum& orthoFrustum() const { return m_frustum; }

 private:
  OrthoFrustum m_frustum;
};

class ObliquePerspectiveCamera;

class PerspectiveCamera : public TypeInfoableDerived<0x1202, Camera, PerspectiveCamera, PerspectiveCamera_creator> {
  using Base = TypeInfoableDerived<0x1202, Camera, PerspectiveCamera, PerspectiveCamera_creator>;

 public:
  static constexpr char kTypeName[] = "Fp::PerspectiveCamera";
  // The animation parameter of the horizontal field of view.
  static constexpr int kFovParameter = 1024;

  PerspectiveCamera();
  // The node record, then four floats: horizontal field of view (radians),
  // aspect ratio, near and far distances.
  PerspectiveCamera(InputStream& stream, ModelMeta& meta);

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  using Transformable::animatableSet;
  void animatableSet(int parameter, float value) override;

  const Frustum& frustum() const override { return m_frustum; }
  PerspectiveFrustum& frustum() { return m_frustum; }
  Point3_float project(const Point3_float& world) const override;
  Point3_float unproject(const Point3_float& device) const override;
  bool bound(const Point3_float& world) const override;
  int bound(const BoundingSphere_float& sphere) const override;
  int bound(const Matrix_float& model, const BoundingSphere_float& sphere) const override;
  // The field of view is kept, the y scale follows.
  void setAspectRatio_keepHorizontal(float aspect) override;
  // The vertical field of view is kept, the horizontal one follows.
  void setAspectRatio_keepVertical(float aspect) override;

  void set(const PerspectiveFrustum& frustum) { m_frustum.setPerspective(frustum); }

  // Fills `out` with this camera mirrored in the world plane: its eye at
  // the mirror image, the same perspective values, and as near plane the
  // mirror plane (sides exchanged, moved by offset) in out's view space,
  // so that out keeps the side the plane's normal points away from. `out`
  // must have no parent.
  void getMirrored(ObliquePerspectiveCamera& out, const Plane& plane, float offset) const;

 private:
  PerspectiveFrustum m_frustum;
};

// Not loaded from files; bound, aspect changes and clone are not supported.
class ObliquePerspectiveCamera
    : public TypeInfoableDerived<0, Camera, ObliquePerspectiveCamera, ObliquePerspectiveCamera_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ObliquePerspectiveCamera";

  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  const Frustum& frustum() const override { return m_frustum; }
  ObliquePerspectiveFrustum& frustum() { return m_frustum; }
  Point3_float project(const Point3_float& world) const override;
  Point3_float unproject(const Point3_float& device) const override;

 private:
  friend class PerspectiveCamera;
  ObliquePerspectiveFrustum m_frustum;
};

// Perspective cameras of one eye with a horizontal parallax shift. Project
// and unproject ignore the shift; bound, aspect changes and clone are not
// supported.
template <class StereoFrustum, class Self>
class StereoCameraBase
    : public TypeInfoableDerived<0, Camera, Self, StereoPerspectiveCamera_creator> {
 public:
  const Frustum& frustum() const override { return m_frustum; }
  StereoFrustum& frustum() { return m_frustum; }
  Point3_float project(const Point3_float& world) const override;
  Point3_float unproject(const Point3_float& device) const override;
  Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;

  // Copies the eight perspective values; the stereo values stay.
  void set(const PerspectiveFrustum& frustum) { m_frustum.setPerspective(frustum); }
  // k = farParallax * far / (far - zeroDistance): shear k, offset
  // zeroDistance * k. Points at view distance zeroDistance keep their
  // place; points on the far plane move by -farParallax in device x.
  void setStereo_parallaxAtFarPlane(float zeroDistance, float farParallax);

 private:
  StereoFrustum m_frustum;
};

class StereoPerspectiveCamera : public StereoCameraBase<StereoPerspectiveFrustum, StereoPerspectiveCamera> {
 public:
  static constexpr char kTypeName[] = "Fp::StereoPerspectiveCamera";
};

class StereoMarginPerspectiveCamera
    : public StereoCameraBase<StereoMarginPerspectiveFrustum, StereoMarginPerspectiveCamera> {
 public:
  static constexpr char kTypeName[] = "Fp::StereoMarginPerspectiveCamera";
};

// The registry record of the oblique stereo kind, which has no class.
const TypeInfo& obliqueStereoPerspectiveCameraTypeInfo();

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// Set by the camera module's static initialiser, which registers the
// camera kinds.
extern bool cameras;
}  // namespace Rv::ForceLink
