#pragma once
// Physics::Sphere: a sphere about the local origin, used by spherical
// sensors. Its state in the physics state stream is its radius.
#include "Physics/PhysicsCollidable.h"

namespace Physics {

class Sphere : public Collidable {
 public:
  Sphere(float radius, s32 material);

  bool isSphere() const override { return true; }
  bool hasNoPhysicsOrSensorMaterial() const override { return m_material == 0 || m_material == 1; }
  bool hasSolidMaterial() const override { return m_material >= 2; }
  // The radius as a little-endian f32; loading recomputes the bounds.
  void loadState(Rv::InputStream& stream) override;
  void saveState(Rv::OutputStream& stream) const override;

  float radius() const { return m_radius; }
  void setRadius(float radius);
  s32 material() const { return m_material; }

 private:
  float m_radius;
  s32 m_material;
};

}  // namespace Physics
