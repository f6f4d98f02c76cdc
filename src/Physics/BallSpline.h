#pragma once
// Physics::BallSpline: a guide polyline that carries an attached ball (the
// ball keeps it in Ball::m_spline and meets no bodies while attached).
#include "Physics/PhysicsSceneNode.h"

#include "rv/DynamicArray.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

// A polyline in its node's frame that carries an attached ball.
class BallSpline {
 public:
  struct Segment {
    Rv::Point3_float start;
    Rv::Vector3_float direction;  // unit; zero for a segment without length
    float length = 0.0f;
  };

  // Appends the segment from one polyline point to the next. Coincident
  // points give a segment without direction and length, which the ball
  // passes over.
  void addSegment(const Rv::Point3_float& from, const Rv::Point3_float& to);

  SceneNode* m_node = nullptr;
  Rv::DynamicArray<Segment> m_segments;
  s32 m_material = 2;  // the material whose restitution applies at the ends
  Rv::String m_name;
};

}  // namespace Physics
