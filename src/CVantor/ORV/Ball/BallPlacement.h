#pragma once
// What the ball movers and their kin read of a table-model node and do to a
// ball with it. Reading a node's world matrix brings it up to date first.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Vector3.h"

// The node's x axis in world space divided by its length; (0, 0, 0) for an
// axis without length.
inline Rv::Vector3_float NodeDirection(Physics::SceneNode& node) {
  return node.worldMatrix().getColumn(0).getNormalized();
}

// The translation of the node's world matrix.
inline Rv::Point3_float NodePosition(Physics::SceneNode& node) { return node.worldMatrix().getTranslation(); }

// The ball takes the node's position and the rotation of its world matrix
// (a scaled node's scale left out); the velocities stay.
inline void PlaceBallAt(Physics::Ball& ball, Physics::SceneNode& node) {
  Rv::Matrix_float m = node.worldMatrix();
  ball.m_position = m.getTranslation();
  m.removeScale();
  m.setRotationTo(ball.m_orientation);
}
