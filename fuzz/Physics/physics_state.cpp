// The physics state stream reader over arbitrary bytes, against a fixed
// scene of two balls, a floor body, a sphere sensor, a mesh sensor, a wire
// gate, a magnet and a guide spline. A refused state must leave the scene
// exactly as it was; an accepted one must survive a frame and load again
// after being saved.
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/BallSpline.h"
#include "Physics/PointMagnet.h"
#include "Physics/PhysicsSphere.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/OutputStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Aborts rather than using assert, so a failed check still stops the run when NDEBUG is defined.
void check(bool ok) {
  if (!ok) std::abort();
}

// World and local matrix are one and the same field, so the node acts as if it had no parent:
// setting either one changes both.
class Node : public Physics::SceneNode {
 public:
  const Rv::Matrix_float& worldMatrix() override { return m_matrix; }
  void setWorldMatrix(const Rv::Matrix_float& m) override { m_matrix = m; }
  const Rv::Matrix_float& localMatrix() const override { return m_matrix; }
  void setLocalMatrix(const Rv::Matrix_float& m) override { m_matrix = m; }
  bool isHidden() const override { return m_hidden; }
  void setHidden(bool hidden) override { m_hidden = hidden; }
  Rv::PureString name() const override { return "node"; }

  Rv::Matrix_float m_matrix;
  bool m_hidden = false;
};

// Collects the saved state in a string, which may hold NUL bytes. The position is the number of
// bytes written so far, since writing only appends.
class Bytes : public Rv::OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override { text.append(static_cast<const char*>(data), size_t(count)); }
  s32 position() override { return s32(text.size()); }
  std::string text;
};

// Builds a horizontal square of side 2 * half at height y. The triangles are written to collision
// mesh bytes and read back, so the mesh is filled by its own loader.
std::unique_ptr<Physics::Mesh> squareMesh(double half, double y, u8 material) {
  std::vector<RvTools::CollisionTriangle> triangles(2);
  const double corners[4][3] = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
  // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way; by the
  // right-hand rule their normals point to +y.
  const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < 2; ++t) {
    for (int v = 0; v < 3; ++v)
      for (int a = 0; a < 3; ++a) triangles[size_t(t)].v[v][a] = corners[order[t][v]][a];
    triangles[size_t(t)].material = material;
  }
  std::vector<u8> bytes;
  std::string error;
  RvTools::CollisionMeshOptions options;
  check(RvTools::writeCollisionMesh(triangles, options, bytes, error));
  auto mesh = std::make_unique<Physics::Mesh>();
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  mesh->load(in);
  return mesh;
}

// Members are destroyed in reverse order of declaration, so the scene goes before the bodies,
// sensors and balls added to it, and those go before their meshes and nodes. Keep that order when
// adding members.
struct World {
  std::unique_ptr<Physics::Mesh> floorMesh = squareMesh(0.3, 0.0, 2);
  std::unique_ptr<Physics::Mesh> sensorMesh = squareMesh(0.05, 0.0, 1);
  Physics::Sphere sphere{0.03f, 1};
  Node floorNode, sensorNode, meshSensorNode, wireNode, magnetNode, splineNode;
  Physics::RigidBody floor;
  Physics::Sensor sphereSensor, meshSensor;
  Physics::WireSensor wire;
  Physics::PointMagnet magnet;
  Physics::BallSpline spline;
  Physics::Ball balls[2];
  Physics::Scene scene;
  std::string baseline;

  World() {
    scene.setGravity({0.0f, -9.8f, 1.1f});
    // Material 2 is the one given to the floor mesh above.
    scene.material(2).restitution = 0.4f;
    scene.material(2).staticFriction = 0.3f;
    scene.material(2).kineticFriction = 0.2f;
    floor.setCollidable(*floorMesh);
    floor.setNode(&floorNode);
    floor.m_contactThreshold = -1.0f;
    check(scene.add(floor));
    sensorNode.m_matrix.setTranslation(Rv::Point3_float(0.1f, 0.02f, 0.0f));
    sphereSensor.setCollidable(sphere);
    sphereSensor.setNode(&sensorNode);
    scene.add(sphereSensor);
    meshSensor.setCollidable(*sensorMesh);
    meshSensor.setNode(&meshSensorNode);
    scene.add(meshSensor);
    wire.setTransformable(wireNode);
    wire.m_a = {-0.05f, 0.0f, 0.1f};
    wire.m_b = {0.0f, 0.01f, 0.1f};
    wire.m_c = {0.05f, 0.0f, 0.1f};
    scene.add(wire);
    magnet.m_node = &magnetNode;
    magnet.m_strength = 0.001f;
    scene.add(magnet);
    spline.m_node = &splineNode;
    spline.m_segments.add({{0, 0.05f, 0}, {1, 0, 0}, 0.2f});
    scene.add(spline);
    for (int i = 0; i < 2; ++i) {
      // Ball 0 starts at x = 0 with x velocity 0.2, ball 1 at x = 0.05 with 0.2 - 0.4 = -0.2, so
      // they head towards each other while both move along +z.
      balls[i].m_position = {0.05f * float(i), 0.0135f, -0.1f};
      balls[i].m_velocity = {0.2f - 0.4f * float(i), 0.0f, 0.5f};
      scene.add(balls[i]);
    }
    // Runs a third of a second of simulation first, so the baseline is taken from a scene in
    // motion. It has to be saved after everything is added.
    for (int i = 0; i < 20; ++i) scene.step(1.0f / 60.0f);
    baseline = state();
  }

  std::string state() {
    Bytes out;
    scene.saveState(out);
    return out.text;
  }

  // Returns whether the scene accepted the bytes. The size is narrowed to s32, which the input
  // limit of 65536 bytes keeps in range.
  bool load(const void* data, size_t size) {
    Rv::MemoryInputStream in(data, s32(size));
    return scene.eloadState(in);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // Built on the first call and shared by later inputs, so the baseline is loaded first each time
  // to replace the state an earlier accepted input left behind.
  static World world;
  check(world.load(world.baseline.data(), world.baseline.size()));

  if (!world.load(data, size)) {
    // Compares the whole saved state, so a reader that changed any saved value before refusing is
    // caught.
    check(world.state() == world.baseline);
    return 0;
  }
  // Steps before saving, so the simulation has to work with the accepted values and not just store
  // them.
  world.scene.step(1.0f / 60.0f);
  const std::string after = world.state();
  check(world.load(after.data(), after.size()));
  // Compares bytes, not numbers, so a NaN that comes back with the same bits still counts as
  // equal.
  check(world.state() == after);
  return 0;
}
