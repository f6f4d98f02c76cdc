#pragma once
// What the physics needs of the scene graph: nodes whose matrices it reads
// and drives (bodies follow their nodes, balls and wire gates move theirs,
// sensors and magnets sit at theirs), and the particle emitters of a ball's
// model. The scene graph implements these; the physics keeps pointers only.
#include "rv/Matrix.h"
#include "rv/PureString.h"

namespace Physics {

class SceneNode {
 public:
  virtual ~SceneNode() = default;

  // The world matrix (column-major, translation in elements 12 to 14),
  // recomputed first when it is out of date.
  virtual const Rv::Matrix_float& worldMatrix() = 0;
  // Places the node in the world.
  virtual void setWorldMatrix(const Rv::Matrix_float& matrix) = 0;
  virtual const Rv::Matrix_float& localMatrix() const = 0;
  // Sets the matrix relative to the parent; the world matrix goes stale.
  virtual void setLocalMatrix(const Rv::Matrix_float& matrix) = 0;
  virtual bool isHidden() const = 0;
  // Notifies the node only when the flag changes.
  virtual void setHidden(bool hidden) = 0;
  virtual Rv::PureString name() const = 0;
};

class ParticleEmitter {
 public:
  virtual ~ParticleEmitter() = default;

  // The emitter's own node: its hidden flag and its placement.
  virtual SceneNode& node() = 0;
  // Advances the emitter by dt, emitting at the given frame.
  virtual void process(float dt, const Rv::Matrix_float& frame) = 0;
  // Starts the emitter over.
  virtual void reset() = 0;
  // Whether particles of the last start are still alive or being emitted.
  virtual bool isRunning() const = 0;
};

}  // namespace Physics
