#pragma once
// Physics::Collidable: the base of the collision shapes that bodies and
// sensors wrap. Every shape knows its bounding radius R about its local
// origin and two squared bounds sized for the ball: near (R + one ball
// radius)^2 and outer (R + two ball radii)^2.
#include "rv/InputStream.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"

namespace Physics {

// The radius of a ball (m); the shapes' bounds and grids are sized for it.
inline constexpr float kBallRadius = 0.0135f;

class Collidable {
 public:
  Collidable() = default;
  virtual ~Collidable();
  Collidable(const Collidable&) = delete;
  Collidable& operator=(const Collidable&) = delete;

  virtual bool isSphere() const = 0;
  // Whether some part of the shape has material 0 (no physics) or 1 (sensor).
  virtual bool hasNoPhysicsOrSensorMaterial() const = 0;
  // Whether some part of the shape has a physics material (2 or more).
  virtual bool hasSolidMaterial() const = 0;
  // The shape's part of the physics state stream; empty by default.
  virtual void loadState(Rv::InputStream& stream);
  virtual void saveState(Rv::OutputStream& stream) const;

  float boundingRadius() const { return m_boundingRadius; }
  float nearBound() const { return m_nearBound; }
  float outerBound() const { return m_outerBound; }

 protected:
  // Sets R and both bounds.
  void setBoundingRadius(float radius);

 private:
  float m_boundingRadius = 0.0f;
  float m_nearBound = kBallRadius * kBallRadius;
  float m_outerBound = 4.0f * kBallRadius * kBallRadius;
};

}  // namespace Physics
