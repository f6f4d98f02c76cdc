#pragma once
// The table host (`Table`).
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class TableHostServices {
 public:
  virtual Physics::Scene& scene() = 0;
  // The named model repository is loaded with the table.
  virtual void addModelRepository(const Rv::PureString& name) = 0;
  // An unused instance of the named ball model is bound to the ball (its
  // model nodes, and its particle emitters, up to 32, in the speed-emitter
  // slots); the ball joins the physics scene (the next physics index, bit
  // 1 << index) at rest, with its physics on.
  virtual void add(const Rv::PureString& modelName, Physics::Ball& ball) = 0;
  // The body takes the named node's world matrix and collision shape,
  // follows the node and joins the scene as a kinematic body. False when
  // no node has the name or the scene refuses the body.
  virtual bool add(const Rv::PureString& nodeName, Physics::RigidBody& body) = 0;
  // The same for a body with dynamics of its own (a spinner's flap): it
  // takes the node's world matrix and collision shape, drives the node and
  // joins the scene as a responsive body.
  virtual bool add(const Rv::PureString& nodeName, Physics::ResponsiveRigidBody& body) = 0;
  // The sensor takes the named node's collision shape (a sphere or a
  // triangle mesh, which the node then no longer holds), is bound to the
  // node and joins the scene and the table's sensor list. False, and
  // nothing changed, when no node has the name or the node holds no shape.
  virtual bool add(const Rv::PureString& nodeName, Physics::Sensor& sensor) = 0;
  // The wire is bound to the named node (it follows the node's world
  // matrix) and joins the scene and the table's wire list. False, and
  // nothing changed, when no node has the name.
  virtual bool add(const Rv::PureString& nodeName, Physics::WireSensor& sensor) = 0;
  // The player's arcade-effect flags: bit 0 the collision particles, bit 1
  // the vapour trails (both set with the ball-trail setting), bit 2 the
  // popup scores, bit 3 the handheld features.
  virtual u32 arcadeFxFlags() = 0;
  // The table's ball spline of that name guides the physics ball of that
  // index; a name that is none of the table's splines changes nothing.
  virtual void attachBallToSpline(s32 ball, const Rv::PureString& spline) = 0;
  virtual void detachBallFromSpline(s32 ball) = 0;

 protected:
  ~TableHostServices() = default;
};
