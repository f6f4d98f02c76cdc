#pragma once
// A small physics world for tests: a scene with the meshes, nodes, bodies
// and balls it was given, owned here for the scene's lifetime.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"

#include "support/PhysicsDoubles.h"
#include "support/PhysicsMeshes.h"

#include "rv/Matrix.h"
#include "rv/Vector3.h"

#include <memory>
#include <vector>

namespace rvtest {

struct PhysicsWorld {
  Physics::Scene scene;
  std::vector<std::unique_ptr<Physics::Mesh>> meshes;
  std::vector<std::unique_ptr<FakeSceneNode>> nodes;
  std::vector<std::unique_ptr<Physics::RigidBodyBase>> bodies;
  std::vector<std::unique_ptr<Physics::Ball>> balls;

  explicit PhysicsWorld(const Rv::Vector3_float& gravity = {0.0f, -9.81f, 0.0f}) { scene.setGravity(gravity); }

  // Sets restitution and both frictions of a material slot.
  void setMaterial(s32 slot, float restitution, float staticFriction, float kineticFriction) {
    Physics::MaterialProperties& m = scene.material(slot);
    m.restitution = restitution;
    m.staticFriction = staticFriction;
    m.kineticFriction = kineticFriction;
  }

  FakeSceneNode& addNode(const Rv::Matrix_float& pose = Rv::Matrix_float()) {
    nodes.push_back(std::make_unique<FakeSceneNode>());
    nodes.back()->setWorldMatrix(pose);
    return *nodes.back();
  }

  // A kinematic body of the triangles placed by its node's pose, the way
  // the table host registers one; null when the scene refuses it.
  Physics::RigidBody* addBody(const MeshTriangles& triangles, const Rv::Matrix_float& pose = Rv::Matrix_float(),
                              double cellSize = 0.05) {
    meshes.push_back(makeMesh(triangles, cellSize));
    FakeSceneNode& node = addNode(pose);
    auto body = std::make_unique<Physics::RigidBody>();
    body->m_matrix = Rv::Matrix3x4c_float(pose);
    body->setCollidable(*meshes.back());
    body->setNode(&node);
    Physics::RigidBody* raw = body.get();
    bodies.push_back(std::move(body));
    return scene.add(*raw) ? raw : nullptr;
  }

  // An element body of the triangles registered the way the table host
  // registers one under its node: the body takes the node's world matrix,
  // zero velocities and the node's shape, follows the node and joins the
  // scene list of its kind.
  template <class Body>
  Body& addElement(const MeshTriangles& triangles, const Rv::Matrix_float& pose = Rv::Matrix_float(),
                   double cellSize = 0.02) {
    meshes.push_back(makeMesh(triangles, cellSize));
    FakeSceneNode& node = addNode(pose);
    auto body = std::make_unique<Body>();
    Body& raw = *body;
    bodies.push_back(std::move(body));
    raw.m_matrix = Rv::Matrix3x4c_float(node.worldMatrix());
    raw.m_velocity = Rv::Vector3_float();
    raw.m_angularVelocity = Rv::Vector3_float();
    raw.setCollidable(*meshes.back());
    raw.setNode(&node);
    scene.add(raw);
    return raw;
  }
  // The node an element body was registered under.
  static FakeSceneNode& nodeOf(const Physics::RigidBodyBase& body) { return static_cast<FakeSceneNode&>(*body.m_node); }

  Physics::Ball& addBall(const Rv::Point3_float& position, const Rv::Vector3_float& velocity = {},
                         float radius = Physics::kBallRadius, float grams = 80.0f) {
    balls.push_back(std::make_unique<Physics::Ball>());
    Physics::Ball& ball = *balls.back();
    ball.setRadius(radius);
    ball.setMass(grams);
    ball.m_position = position;
    ball.m_velocity = velocity;
    scene.add(ball);
    return ball;
  }

  // Frames of dt until the time has passed.
  void run(float seconds, float dt = 0.01f) {
    const int frames = int(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) scene.step(dt);
  }
};

}  // namespace rvtest
