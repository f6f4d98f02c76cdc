#pragma once
// Objects that observe balls without colliding with them: volume sensors
// (a sphere or a mesh) and wire gates that record which balls touched them
// in the frame. The objects that steer balls have headers of their own
// (PointMagnet.h, BallSpline.h, BallConstraint.h).
//
// Ball sets are 32-bit masks of the balls' bits. A sensor's current bits
// accumulate over all sub-steps of a frame; once per frame the scene moves
// them to the previous bits and clears them.
#include "Physics/PhysicsCollidable.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/InputStream.h"
#include "rv/Matrix.h"
#include "rv/OutputStream.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Physics {

class Ball;

class SensorBase {
 public:
  virtual ~SensorBase();
  // The balls that came in, went away, and are inside in this frame.
  virtual u32 entered() const = 0;
  virtual u32 leaved() const = 0;
  virtual u32 inside() const = 0;
};

// A volume sensor: a sphere or a mesh placed by its node.
class Sensor : public SensorBase {
 public:
  u32 entered() const override { return m_currentBits & ~m_previousBits; }
  u32 leaved() const override { return m_previousBits & ~m_currentBits; }
  u32 inside() const override { return m_currentBits; }

  // Binds the shape and copies its near bound.
  void setCollidable(Collidable& shape);
  void setNode(SceneNode* node) { m_node = node; }

  // The shape's state, previous bits, current bits.
  void loadState(Rv::InputStream& stream);
  void saveState(Rv::OutputStream& stream) const;

  float m_nearBound = 0.0f;
  Collidable* m_shape = nullptr;
  SceneNode* m_node = nullptr;
  u32 m_previousBits = 0;
  u32 m_currentBits = 0;
};

// A hinged three-point wire A-B-C that a ball swings aside about the local
// x axis, in steps of pi/76.
class WireSensor : public SensorBase {
 public:
  static constexpr s32 kMaxSteps = 38;

  u32 entered() const override { return m_currentBits & ~m_previousBits; }
  u32 leaved() const override { return m_previousBits & ~m_currentBits; }
  u32 inside() const override { return m_currentBits; }

  // Binds the node and copies its (up-to-date) world matrix.
  void setTransformable(SceneNode& node);
  // Whether the ball deflects the wire; advances the deflection step.
  bool update(const Ball& ball);
  // Turns the node by the deflection.
  void actualize();

  // Previous bits, current bits, deflection step. Loading refuses a step
  // outside 0 to the step count (corrupt data).
  void loadState(Rv::InputStream& stream);
  void saveState(Rv::OutputStream& stream) const;

  Rv::Matrix_float m_matrix;
  SceneNode* m_node = nullptr;
  Rv::Point3_float m_a;
  Rv::Point3_float m_b;
  Rv::Point3_float m_c;
  s32 m_stepCount = kMaxSteps;  // at most kMaxSteps
  Rv::Vector3_float m_additionalPosition;
  u32 m_previousBits = 0;
  u32 m_currentBits = 0;
  s32 m_step = 0;  // deflection step, 0 at rest
  // Every ball tested while the wire is already deflected counts as inside.
  u8 m_reportWhileDeflected = 1;
};

}  // namespace Physics
