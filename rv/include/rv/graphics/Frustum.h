#pragma once
// View volumes of cameras, in view space: the camera looks along -z with y
// up; near and far are positive distances, so visible points have
// -far <= z <= -near. A frustum projects view points to normalised device
// coordinates (OpenGL style: -1 to +1, z = -1 at the near plane), unprojects
// them, builds the projection matrix for the drawing helper (load_openGl;
// load_d3d, load_ctr and load_iPhone are the forms of other back ends, see
// Rv::Matrix_float), gives the eight corners and an enclosing sphere of
// the volume, and classifies points and spheres for culling.
//
// Sphere classes: 0 outside, 1 inside, 3 crossing.
#include "rv/BoundingSphere.h"
#include "rv/Matrix.h"
#include "rv/Vector3.h"

namespace Rv::Fp {

class Frustum {
 public:
  virtual ~Frustum();

  virtual Point3_float project(const Point3_float& view) const = 0;
  virtual Point3_float unproject(const Point3_float& device) const = 0;
  // The OpenGL-convention projection matrix, and the other forms.
  virtual void load_openGl(Matrix_float& out) const = 0;
  virtual void load_d3d(Matrix_float& out) const = 0;
  virtual void load_ctr(Matrix_float& out) const = 0;
  virtual void load_iPhone(Matrix_float& out) const = 0;
  // The near-plane corners, then the far-plane corners, each face in the
  // kind's order.
  virtual void getCorners(Point3_float* eight) const = 0;
  // A sphere that holds the whole volume.
  virtual void getBoundingSphere(BoundingSphere_float& out) const = 0;
  // Whether the point lies in the volume (its faces included).
  virtual bool bound(const Point3_float& view) const = 0;
  virtual int boundSphere(const Point3_float& centre, float radius) const = 0;
  virtual void getDepthInterval(float& nearDistance, float& farDistance) const = 0;

 protected:
  Frustum() = default;
  Frustum(const Frustum&) = default;
  Frustum& operator=(const Frustum&) = default;
};

class PerspectiveFrustum : public Frustum {
 public:
  PerspectiveFrustum() = default;
  PerspectiveFrustum(const PerspectiveFrustum&) = default;
  PerspectiveFrustum& operator=(const PerspectiveFrustum&) = default;

  // Horizontal field of view (radians), aspect ratio (width / height), near
  // and far distances; derives the scales.
  void set(float fov, float aspect, float nearDistance, float farDistance);
  void setAspectRatio(float aspect);
  void setHorizontalFov(float fov);
  // fov = 2 atan(aspect tan(v / 2)).
  void setVerticalFov(float v);
  // Copies the eight values of another perspective frustum (the kind's own
  // values, e.g. a stereo shear, stay).
  void setPerspective(const PerspectiveFrustum& other);

  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  void load_openGl(Matrix_float& out) const override;
  void load_d3d(Matrix_float& out) const override;
  void load_ctr(Matrix_float& out) const override;
  void load_iPhone(Matrix_float& out) const override;
  // Each face in the order (-x, -y), (+x, -y), (+x, +y), (-x, +y).
  void getCorners(Point3_float* eight) const override;
  // The sphere through all eight corners when its centre lies between the
  // planes, else the far face's circumscribed sphere.
  void getBoundingSphere(BoundingSphere_float& out) const override;
  bool bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& nearDistance, float& farDistance) const override;

  float fov() const { return m_fov; }
  float aspect() const { return m_aspect; }
  float nearDistance() const { return m_near; }
  float farDistance() const { return m_far; }
  float xScale() const { return m_xScale; }  // 1 / tan(fov / 2)
  float yScale() const { return m_yScale; }  // aspect * xScale
  float xNorm() const { return m_xNorm; }    // sqrt(xScale^2 + 1)
  float yNorm() const { return m_yNorm; }    // sqrt(yScale^2 + 1)

 protected:
  void derive();

  float m_fov = 0.0f;
  float m_aspect = 0.0f;
  float m_near = 0.0f;
  float m_far = 0.0f;
  float m_xScale = 0.0f;
  float m_yScale = 0.0f;
  float m_xNorm = 0.0f;
  float m_yNorm = 0.0f;
};

// Every plane test widened by the margin: points as far as the margin
// outside count as inside, and a sphere is tested with its radius grown by
// the margin.
class MarginPerspectiveFrustum : public PerspectiveFrustum {
 public:
  bool bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;

  float margin() const { return m_margin; }
  void setMargin(float margin) { m_margin = margin; }

 protected:
  float m_margin = 0.0f;
};

// One eye of a stereo pair over a perspective frustum kind: the
// projection adds shear * view z + offset to clip-space x.
template <class Base>
class StereoFrustum : public Base {
 public:
  // The base matrix of each form with m8 = shear and m12 = offset.
  void load_openGl(Matrix_float& out) const override {
    PerspectiveFrustum::load_openGl(out);
    stereo(out);
  }
  void load_d3d(Matrix_float& out) const override {
    PerspectiveFrustum::load_d3d(out);
    stereo(out);
  }
  void load_ctr(Matrix_float& out) const override {
    PerspectiveFrustum::load_ctr(out);
    stereo(out);
  }
  void load_iPhone(Matrix_float& out) const override {
    PerspectiveFrustum::load_iPhone(out);
    stereo(out);
  }

  float shear() const { return m_shear; }
  float offset() const { return m_offset; }
  void setStereo(float shear, float offset) {
    m_shear = shear;
    m_offset = offset;
  }

 private:
  void stereo(Matrix_float& m) const {
    m.m[8] = m_shear;
    m.m[12] = m_offset;
  }

  float m_shear = 0.0f;
  float m_offset = 0.0f;
};

class StereoPerspectiveFrustum : public StereoFrustum<PerspectiveFrustum> {};
class StereoMarginPerspectiveFrustum : public StereoFrustum<MarginPerspectiveFrustum> {};

class OrthoFrustum : public Frustum {
 public:
  OrthoFrustum() = default;
  OrthoFrustum(const OrthoFrustum&) = default;
  OrthoFrustum& operator=(const OrthoFrustum&) = default;

  void set(float left, float right, float bottom, float top, float nearDistance, float farDistance);

  // Depth maps view z = -near to -1 and -far to +1, as the projection
  // matrix does.
  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  void load_openGl(Matrix_float& out) const override;
  void load_d3d(Matrix_float& out) const override;
  void load_ctr(Matrix_float& out) const override;
  void load_iPhone(Matrix_float& out) const override;
  // Each face in the order (left, top), (right, top), (right, bottom),
  // (left, bottom).
  void getCorners(Point3_float* eight) const override;
  // The box's circumscribed sphere.
  void getBoundingSphere(BoundingSphere_float& out) const override;
  bool bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& nearDistance, float& farDistance) const override;

  float left() const { return m_left; }
  float right() const { return m_right; }
  float bottom() const { return m_bottom; }
  float top() const { return m_top; }
  float nearDistance() const { return m_near; }
  float farDistance() const { return m_far; }
  void setLeft(float v) { m_left = v; }
  void setRight(float v) { m_right = v; }
  void setBottom(float v) { m_bottom = v; }
  void setTop(float v) { m_top = v; }

 private:
  float m_left = 0.0f;
  float m_right = 0.0f;
  float m_bottom = 0.0f;
  float m_top = 0.0f;
  float m_near = 0.0f;
  float m_far = 0.0f;
};

// A perspective frustum whose near plane is replaced by a view-space plane
// (a, b, c, d): points with a x + b y + c z + d >= 0 are kept. Used for
// reflections.
class ObliquePerspectiveFrustum : public Frustum {
 public:
  // Through the oblique projection matrix (the depth is that of the
  // oblique near plane).
  Point3_float project(const Point3_float& view) const override;
  Point3_float unproject(const Point3_float& device) const override;
  // The perspective matrix with its depth row replaced so that the clip
  // plane becomes the near plane (depth -1 there in the OpenGL form, 0 in
  // the Direct3D form). The ctr and iPhone forms are the Direct3D and
  // OpenGL forms with the image turned as their perspective forms turn it.
  void load_openGl(Matrix_float& out) const override;
  void load_d3d(Matrix_float& out) const override;
  void load_ctr(Matrix_float& out) const override;
  void load_iPhone(Matrix_float& out) const override;
  // Corners, enclosing sphere and point test are the perspective
  // frustum's (the clip plane is not taken into account).
  void getCorners(Point3_float* eight) const override;
  void getBoundingSphere(BoundingSphere_float& out) const override;
  bool bound(const Point3_float& view) const override;
  int boundSphere(const Point3_float& centre, float radius) const override;
  void getDepthInterval(float& nearDistance, float& farDistance) const override;

  PerspectiveFrustum& perspective() { return m_perspective; }
  const PerspectiveFrustum& perspective() const { return m_perspective; }
  const float* plane() const { return m_plane; }
  void setPlane(float a, float b, float c, float d) {
    m_plane[0] = a;
    m_plane[1] = b;
    m_plane[2] = c;
    m_plane[3] = d;
  }

 private:
  PerspectiveFrustum m_perspective;
  float m_plane[4] = {0.0f, 0.0f, -1.0f, 0.0f};
};

}  // namespace Rv::Fp
