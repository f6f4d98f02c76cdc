#pragma once
// The flipper tests' table: a TestTable whose model has two bat nodes,
// "leftBat" and "rightBat" (each a 12 x 2 x 1 cm box along its node's x
// axis, turning about the node's z axis), with their collision shapes, and
// the ball model "steel". The skeleton's type table is Arm,
// TestBallShooter, BallProbe, Ball (type indices 0 to 3); the lines create
// the objects. Every flipper's signals are
// recorded as "<name>.<signal>".
#include "Elements/Arm.h"

#include "Physics/PhysicsMesh.h"

#include "support/PhysicsMeshes.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fliptest {

using Strings = std::vector<std::string>;

// One flipper "arm" on "leftBat" with default properties and these lines.
std::string oneFlipper(const std::string& lines = std::string());

struct FlipperTable {
  // before: runs after the skeleton is read, before the table's
  // initialization (which it does not run when initialize is false).
  explicit FlipperTable(const std::string& lines, const std::function<void(FlipperTable&)>& before = nullptr,
                        bool initialize = true);

  VTArm* arm(const char* name = "arm") { return t.object<VTArm>(name); }
  Arm& body(const char* name = "arm") { return *arm(name)->GetBody(); }
  // The flippers' signals since the last call.
  Strings signals() { return recorder->Take(); }
  void frame() { t.frame(1.0f / 60.0f); }
  // The body's angle after each of n frames of dt.
  std::vector<f32> swing(int frames, const char* name = "arm", f32 dt = 1.0f / 60.0f);

  std::unique_ptr<Physics::Mesh> leftMesh = rvtest::makeMesh(batTriangles());  // outlive the table
  std::unique_ptr<Physics::Mesh> rightMesh = rvtest::makeMesh(batTriangles());
  rvtest::TestTable t;
  rvtest::SignalRecorder* recorder = nullptr;

 private:
  static rvtest::MeshTriangles batTriangles();
};

}  // namespace fliptest
