#pragma once
// A generated pinball table at the scale of a real one, for the physics
// benchmark of a whole table and the tests that run it: a rippled playfield
// of a chosen number of triangles (split over eight floor tiles, as no mesh
// holds more than 65535) with two ramps, and 60 bodies in all: those ten
// meshes, the cabinet walls with the glass, two kinematic flippers flipping
// every 0.5 s (their tips closer than a ball's width, so nothing drains),
// eight moving bodies (drop targets, sliding gates, turning posts) and 39
// static ones (posts, caps, slingshot walls, guides down to the flippers);
// 30 sphere and 10 mesh sensors (one of them moving), two point magnets,
// two guide splines and the balls.
//
// Everything is built from a fixed recipe, so two tables of the same
// options run the same frames. No gtest here: the benchmark builds it too.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PhysicsSphere.h"

#include "support/PhysicsDoubles.h"

#include "lib/CollisionMeshWriter.h"

#include <memory>
#include <vector>

namespace rvtest {

struct FullTableOptions {
  s32 triangles = 100000;  // of the playfield: floor tiles and ramps
  s32 balls = 6;
  double cellSize = 0.01;  // the collision grids' cell edge of the playfield
};

class FullTable {
 public:
  static constexpr double kWidth = 0.52;
  static constexpr double kLength = 1.04;
  static constexpr double kGlass = 0.07;  // height of the glass over the playfield
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr s32 kFloorTiles = 8;

  explicit FullTable(const FullTableOptions& options = {});
  FullTable(const FullTable&) = delete;
  FullTable& operator=(const FullTable&) = delete;

  // Moves the animated nodes to the next frame's poses and steps the scene
  // by one 60 Hz frame (14 sub-steps).
  void frame();
  // The node poses at time t (s): flippers, moving bodies, the moving mesh
  // sensor.
  void animate(double t);

  // Balls inside the cabinet: over the playfield, under the glass.
  s32 ballsInside() const;
  // Triangles of the playfield meshes (floor tiles and ramps).
  s32 playfieldTriangles() const { return m_playfieldTriangles; }
  s32 bodyCount() const { return static_cast<s32>(bodies.size()); }

  Physics::Scene scene;
  std::vector<std::shared_ptr<Physics::Mesh>> meshes;  // shared by the tables of one process
  std::vector<std::unique_ptr<FakeSceneNode>> nodes;
  std::vector<std::unique_ptr<Physics::RigidBody>> bodies;
  std::vector<std::unique_ptr<Physics::Ball>> balls;
  std::vector<std::unique_ptr<Physics::Sphere>> spheres;
  std::vector<std::unique_ptr<Physics::Sensor>> sensors;
  Physics::PointMagnet magnets[2];
  Physics::BallSpline splines[2];

  // The pieces the tests reach for.
  Physics::RigidBody* flippers[2] = {};
  std::vector<Physics::RigidBody*> movingBodies;
  Physics::Sensor* movingMeshSensor = nullptr;
  double time = 0.0;

 private:
  struct Animated {
    FakeSceneNode* node;
    int kind;  // 0 left flipper, 1 right flipper, 2 drop target, 3 gate, 4 turning post, 5 mesh sensor
    double x, y, z, phase;
  };
  std::shared_ptr<Physics::Mesh> buildMesh(const std::vector<RvTools::CollisionTriangle>& triangles, double cellSize);
  FakeSceneNode& addNode(const Rv::Matrix_float& pose);
  Physics::RigidBody& addBody(const std::vector<RvTools::CollisionTriangle>& triangles, double cellSize,
                              const Rv::Matrix_float& pose = Rv::Matrix_float());
  FullTableOptions m_options;
  std::vector<Animated> m_animated;
  s32 m_playfieldTriangles = 0;
};

}  // namespace rvtest
