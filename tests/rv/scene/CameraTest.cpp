// Cameras and their frusta: projection and unprojection against the
// projection matrix, aspect rules, mirroring with the oblique near plane,
// the stereo shear, culling classes, the camera records of model files and
// the scene-node stand-in they rest on.
#include "rv/scene/Camera.h"

#include "rv/MemoryInputStream.h"
#include "rv/scene/ModelMeta.h"
#include "rv/TypeIds.h"
#include "support/LoadErrors.h"
#include "support/MathCompare.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <string>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::tupleNear;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

PerspectiveFrustum perspective(float fov, float aspect, float n, float f) {
  PerspectiveFrustum frustum;
  frustum.set(fov, aspect, n, f);
  return frustum;
}

Matrix_float translation(float x, float y, float z) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  return m;
}

// Applies a projection matrix to a view point (the clip-space divide).
Point3_float throughMatrix(const Frustum& frustum, const Point3_float& view) {
  Matrix_float m;
  frustum.load_openGl(m);
  return m.transformProjected(view);
}

void putU32(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}
void putFloat(std::string& out, float v) { putU32(out, std::bit_cast<u32>(v)); }

// A transformable record: visible, no name, the given translation, no
// constraints.
std::string nodeRecord(const Matrix_float& local) {
  std::string out;
  putU32(out, 0);  // flags
  putU32(out, 0);  // reserved
  out += char(0xFF);  // no name
  putU32(out, 3);     // pass mask
  putU32(out, 0);     // user flags
  putU32(out, 0xFFFFFFFF);  // no user text
  putU32(out, 0);           // no user data
  for (float f : local.m) putFloat(out, f);
  putU32(out, 0);  // end of constraints
  return out;
}

}  // namespace

TEST(Camera, PerspectiveProjectsDepthFromNearToFar) {
  PerspectiveCamera camera;
  camera.set(perspective(kPi / 2, 1, 1, 100));
  EXPECT_TRUE(tupleNear(camera.project({0, 0, -1}), {0, 0, -1}));
  EXPECT_TRUE(tupleNear(camera.project({0, 0, -100}), {0, 0, 1}, 1e-5f));
  EXPECT_TRUE(tupleNear(camera.project({1, 0, -1}), {1, 0, -1}));
  EXPECT_TRUE(tupleNear(camera.project({0, -2, -2}), {0, -1, 0.0101010f}, 1e-5f));

  // A placed camera: unproject(project(p)) is p, and the projection agrees
  // with the frustum's matrix applied to the view point.
  Matrix_float world;
  loadRotateZyx(world, 0.3f, -0.7f, 0.2f);
  world.setTranslation({4, -2, 9});
  camera.setMatrix(world);
  camera.set(perspective(1.1f, 1.6f, 0.5f, 300));
  for (Point3_float p : {Point3_float{3, 1, 2}, Point3_float{-7, 0.5f, -40}, Point3_float{10, 10, 10}}) {
    const Point3_float q = camera.project(p);
    EXPECT_TRUE(tupleNear(camera.unproject(q), p, 2e-3f));
    EXPECT_TRUE(tupleNear(q, throughMatrix(camera.frustum(), camera.getInverseWorldMatrix().transformPoint(p)), 1e-4f));
  }
}

TEST(Camera, OrthographicMatchesItsMatrixAndRoundTrips) {
  OrthoCamera camera;
  OrthoFrustum frustum;
  frustum.set(-4, 6, -2, 3, 1, 50);
  camera.set(frustum);
  camera.setMatrix(translation(1, 2, 3));
  EXPECT_TRUE(tupleNear(camera.project({-3, 0, 2}), {-1, -1, -1}));
  EXPECT_TRUE(tupleNear(camera.project({7, 5, -47}), {1, 1, 1}));
  for (Point3_float p : {Point3_float{0, 0, -10}, Point3_float{2, -1, -30}}) {
    const Point3_float q = camera.project(p);
    EXPECT_TRUE(tupleNear(camera.unproject(q), p, 1e-4f));
    EXPECT_TRUE(tupleNear(q, throughMatrix(frustum, camera.getInverseWorldMatrix().transformPoint(p))));
  }
}

TEST(Camera, AspectRules) {
  PerspectiveCamera vertical;
  vertical.set(perspective(kPi / 2, 1, 1, 100));
  vertical.setAspectRatio_keepVertical(2);
  EXPECT_NEAR(vertical.frustum().fov(), 2 * std::atan(2.0f), 1e-5f);
  EXPECT_NEAR(vertical.frustum().aspect(), 2, 0);
  // The vertical extent stays: yScale = 1 / tan(vfov / 2) = 1.
  EXPECT_NEAR(vertical.frustum().yScale(), 1, 1e-5f);

  PerspectiveCamera horizontal;
  horizontal.set(perspective(kPi / 2, 1, 1, 100));
  const float yScale = horizontal.frustum().yScale();
  horizontal.setAspectRatio_keepHorizontal(2);
  EXPECT_NEAR(horizontal.frustum().fov(), kPi / 2, 1e-6f);
  EXPECT_NEAR(horizontal.frustum().yScale(), 2 * yScale, 1e-5f);

  OrthoCamera ortho;
  OrthoFrustum box;
  box.set(-4, 4, -1, 1, 1, 10);
  ortho.set(box);
  ortho.setAspectRatio_keepVertical(2);
  EXPECT_EQ(ortho.orthoFrustum().left(), -2);
  EXPECT_EQ(ortho.orthoFrustum().right(), 2);
  ortho.setAspectRatio_keepHorizontal(4);
  EXPECT_EQ(ortho.orthoFrustum().bottom(), -0.5f);
  EXPECT_EQ(ortho.orthoFrustum().top(), 0.5f);
}

TEST(Camera, FieldOfViewAnimation) {
  PerspectiveCamera camera;
  camera.set(perspective(kPi / 2, 2, 1, 100));
  camera.animatableSet(PerspectiveCamera::kFovParameter, 1.0f);
  EXPECT_EQ(camera.frustum().fov(), 1.0f);
  EXPECT_NEAR(camera.frustum().xScale(), 1 / std::tan(0.5f), 1e-6f);
  EXPECT_NEAR(camera.frustum().yScale(), 2 / std::tan(0.5f), 1e-5f);
  // Other parameters go to the node: element 13 is the y translation.
  camera.animatableSet(13, 7.0f);
  EXPECT_EQ(camera.getWorldMatrix().getTranslation().y, 7.0f);
}

TEST(Camera, MirroringAboutAPlane) {
  PerspectiveCamera camera;
  camera.set(perspective(1.2f, 1.5f, 0.1f, 200));
  Matrix_float world;
  loadRotateXyz(world, -0.9f, 0.1f, 0.0f);  // looking down at the playfield
  world.setTranslation({0, 5, 0});
  camera.setMatrix(world);

  ObliquePerspectiveCamera mirror;
  camera.getMirrored(mirror, Plane(0, -1, 0, 0.001f), 0);
  EXPECT_TRUE(tupleNear(mirror.getWorldMatrix().getTranslation(), {0, -4.998f, 0}, 1e-5f));
  EXPECT_EQ(mirror.frustum().perspective().fov(), 1.2f);
  EXPECT_EQ(mirror.frustum().perspective().farDistance(), 200.0f);

  // The near plane is the world plane y = 0.001 in the mirror's view space,
  // with the side above it kept.
  const float* plane = mirror.frustum().plane();
  auto side = [&](const Point3_float& world) {
    const Point3_float v = mirror.getInverseWorldMatrix().transformPoint(world);
    return plane[0] * v.x + plane[1] * v.y + plane[2] * v.z + plane[3];
  };
  EXPECT_NEAR(side({3, 0.001f, -2}), 0, 1e-5f);
  EXPECT_NEAR(side({-1, 0.001f, 7}), 0, 1e-5f);
  EXPECT_NEAR(side({0, 1.001f, 0}), 1, 1e-5f);
  EXPECT_LT(side({0, -1, 0}), 0);

  // The oblique projection puts that plane at device depth -1: a point on it
  // in view projects to the near plane, a point above it in front of it.
  const Point3_float onPlane = mirror.project({0.2f, 0.001f, -1.0f});
  EXPECT_NEAR(onPlane.z, -1, 1e-3f);
  const Point3_float above = mirror.project({0.2f, 0.5f, -1.0f});
  EXPECT_GT(above.z, -1);
  EXPECT_LT(above.z, 1);
  EXPECT_TRUE(tupleNear(mirror.unproject(above), {0.2f, 0.5f, -1.0f}, 1e-3f));
  // In x and y it is the mirrored camera's perspective projection.
  const Point3_float view = mirror.getInverseWorldMatrix().transformPoint({0.2f, 0.5f, -1.0f});
  const Point3_float plain = mirror.frustum().perspective().project(view);
  EXPECT_NEAR(above.x, plain.x, 1e-4f);
  EXPECT_NEAR(above.y, plain.y, 1e-4f);
}

TEST(Camera, StereoShearShiftsTheFarPlane) {
  StereoPerspectiveCamera camera;
  camera.set(perspective(kPi / 2, 1, 1, 100));
  camera.setStereo_parallaxAtFarPlane(10, 0.02f);
  const float k = 0.02f * 100 / 90;
  EXPECT_FLOAT_EQ(camera.frustum().shear(), k);
  EXPECT_FLOAT_EQ(camera.frustum().offset(), 10 * k);
  // Through the projection matrix: zero parallax at distance 10, -0.02 at
  // the far plane.
  PerspectiveFrustum plain = perspective(kPi / 2, 1, 1, 100);
  for (float x : {0.0f, 3.0f}) {
    EXPECT_NEAR(throughMatrix(camera.frustum(), {x, 1, -10}).x, throughMatrix(plain, {x, 1, -10}).x, 1e-6f);
    EXPECT_NEAR(throughMatrix(camera.frustum(), {x, 1, -100}).x, throughMatrix(plain, {x, 1, -100}).x - 0.02f,
                1e-6f);
  }
  // project ignores the shift.
  EXPECT_TRUE(tupleNear(camera.project({1, 0, -1}), {1, 0, -1}));

  StereoMarginPerspectiveCamera margin;
  margin.set(perspective(kPi / 2, 1, 1, 100));
  margin.setStereo_parallaxAtFarPlane(10, 0.02f);
  EXPECT_FLOAT_EQ(margin.frustum().shear(), k);
  EXPECT_NEAR(throughMatrix(margin.frustum(), {0, 0, -100}).x, -0.02f, 1e-6f);
}

TEST(Camera, BoundsOfPointsAndSpheres) {
  PerspectiveCamera camera;
  camera.set(perspective(kPi / 2, 1, 1, 100));
  camera.setMatrix(translation(0, 0, 10));  // looking down -z from z = 10
  EXPECT_TRUE(camera.bound(Point3_float{0, 0, 5}));
  EXPECT_TRUE(camera.bound(Point3_float{5, 0, 5}));  // on a side plane
  EXPECT_FALSE(camera.bound(Point3_float{0, 0, 9.5f}));
  EXPECT_FALSE(camera.bound(Point3_float{0, 0, -91}));

  struct Case {
    Point3_float centre;
    float radius;
    int expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1, 1},       // well inside
      {{0, 0, 9}, 0.5f, 3},    // centre on the near plane
      {{0, 0, 12}, 1, 0},      // behind the camera
      {{30, 0, 0}, 1, 0},      // beyond a side plane
      {{10, 0, 0}, 1, 3},      // across a side plane
      {{0, 0, -90}, 1, 3},     // across the far plane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera.bound(BoundingSphere_float(c.centre, c.radius)), c.expected)
        << c.centre.x << " " << c.centre.z;
  }
  // A model matrix scales the radius by its largest axis.
  Matrix_float model = translation(8, 0, 0);
  model.setScale(1, 3, 1);
  EXPECT_EQ(camera.bound(Matrix_float(), BoundingSphere_float({8, 0, 0}, 1)), 1);
  EXPECT_EQ(camera.bound(model, BoundingSphere_float({0, 0, 0}, 1)), 3);
}

TEST(Camera, RecordsFromModelFiles) {
  TypeInfo::update();
  tModelMeta<Tc> tables;
  ModelMeta& meta = tables;

  std::string bytes;
  putU32(bytes, 0x1202);
  bytes += nodeRecord(translation(1, 2, 3));
  for (float f : {1.0f, 1.5f, 0.5f, 80.0f}) putFloat(bytes, f);
  putU32(bytes, 0x1201);
  bytes += nodeRecord(Matrix_float());
  for (float f : {-1.0f, 1.0f, -2.0f, 2.0f, 0.1f, 10.0f}) putFloat(bytes, f);

  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  std::unique_ptr<Space> first(Space::tiCreate(stream, meta));
  auto* perspectiveCamera = dynamic_cast<PerspectiveCamera*>(first.get());
  ASSERT_NE(perspectiveCamera, nullptr);
  EXPECT_TRUE(perspectiveCamera->isKindOf<Camera>());
  EXPECT_EQ(perspectiveCamera->frustum().fov(), 1.0f);
  EXPECT_EQ(perspectiveCamera->frustum().aspect(), 1.5f);
  EXPECT_NEAR(perspectiveCamera->frustum().yScale(), 1.5f / std::tan(0.5f), 1e-5f);
  EXPECT_EQ(perspectiveCamera->getWorldMatrix().getTranslation(), Point3_float(1, 2, 3));
  EXPECT_EQ(perspectiveCamera->passMask(), 3u);

  std::unique_ptr<Space> second(Space::tiCreate(stream, meta));
  auto* orthoCamera = dynamic_cast<OrthoCamera*>(second.get());
  ASSERT_NE(orthoCamera, nullptr);
  EXPECT_EQ(orthoCamera->orthoFrustum().bottom(), -2.0f);
  EXPECT_EQ(orthoCamera->orthoFrustum().farDistance(), 10.0f);

  // Clones copy the node and the frustum.
  std::unique_ptr<Space> copy(perspectiveCamera->clone(0, meta, meta));
  auto* cloned = dynamic_cast<PerspectiveCamera*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->frustum().farDistance(), 80.0f);
  EXPECT_EQ(cloned->getWorldMatrix(), perspectiveCamera->getWorldMatrix());

  // Truncated records, kinds that are never stored and constraint kinds
  // that do not exist fail.
  for (std::size_t cut : {std::size_t(4), std::size_t(40), std::size_t(4 + 29 + 64 + 4 + 8)}) {
    MemoryInputStream shorter(bytes.data(), s32(cut));
    EXPECT_EQ(rvtest::loadErrorOf(shorter, [&] { delete Space::tiCreate(shorter, meta); }).code(),
              SysError::EndOfData)
        << cut;
  }
  std::string camera;
  putU32(camera, 0x1200);
  camera += nodeRecord(Matrix_float());
  MemoryInputStream abstractCamera(camera.data(), s32(camera.size()));
  EXPECT_EQ(rvtest::loadErrorOf(abstractCamera, [&] { delete Space::tiCreate(abstractCamera, meta); }).code(),
            SysError::CorruptData);
  std::string constrained;
  putU32(constrained, 0x1001);
  constrained += nodeRecord(Matrix_float());
  constrained.resize(constrained.size() - 4);
  putU32(constrained, 0xD0FF);
  MemoryInputStream withConstraint(constrained.data(), s32(constrained.size()));
  EXPECT_EQ(rvtest::loadErrorOf(withConstraint, [&] { delete Space::tiCreate(withConstraint, meta); }).code(),
            SysError::CorruptData);
}

TEST(Camera, RegisteredKindsAgreeWithTheTypeTable) {
  TypeInfo::update();
  for (const TypeInfo* t : {static_cast<const TypeInfo*>(&Camera::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&OrthoCamera::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&PerspectiveCamera::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&Transformable::staticTypeInfo())}) {
    const TypeIdRecord* r = findTypeIdRecord(t->typeId());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, t->name());
    EXPECT_EQ(r->parentId, t->parent() ? t->parent()->typeId() : 0u);
  }
  // The code-only kinds are cameras with id 0.
  for (const TypeInfo* t : {static_cast<const TypeInfo*>(&ObliquePerspectiveCamera::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&StereoPerspectiveCamera::staticTypeInfo()),
                            static_cast<const TypeInfo*>(&StereoMarginPerspectiveCamera::staticTypeInfo()),
                            &obliqueStereoPerspectiveCameraTypeInfo()}) {
    EXPECT_EQ(t->typeId(), 0u) << t->name();
    EXPECT_TRUE(t->isKindOf(Camera::staticTypeInfo())) << t->name();
  }
}

TEST(Transformable, WorldMatricesFollowParentsAndFlags) {
  Transformable parent, child;
  parent.setMatrix(translation(1, 0, 0));
  Matrix_float local;
  loadRotateXyz(local, 0, 0, kPi / 2);
  local.setTranslation({0, 2, 0});
  child.setMatrix(local);
  parent.appendChild(child);
  // The child's point (1, 0, 0) turns to (0, 1, 0), moves by (0, 2, 0),
  // then by the parent's (1, 0, 0).
  EXPECT_TRUE(tupleNear(child.getWorldMatrix().transformPoint({1, 0, 0}), {1, 3, 0}));
  EXPECT_EQ(child.dirty() & Space::kWorldStale, 0u);
  EXPECT_TRUE(tupleNear(child.getInverseWorldMatrix().transformPoint({1, 3, 0}), {1, 0, 0}));

  // Moving the parent marks the child, and its matrices follow.
  parent.setMatrix(translation(0, 0, 5));
  EXPECT_EQ(child.dirty() & 0xFFFF, 0xFFFFu);
  EXPECT_TRUE(tupleNear(child.getWorldMatrix().transformPoint({1, 0, 0}), {0, 3, 5}));
  EXPECT_TRUE(tupleNear(child.getInverseWorldMatrix().transformPoint({0, 3, 5}), {1, 0, 0}));

  // Parameter 16 is the visibility, not an element.
  child.animatableSet(16, 0.2f);
  EXPECT_FALSE(child.isVisible());
  EXPECT_EQ(child.matrix(), local);

  child.remove();
  EXPECT_EQ(parent.firstChild(), nullptr);
  EXPECT_TRUE(tupleNear(child.getWorldMatrix().transformPoint({1, 0, 0}), {0, 3, 0}));
}
