// The physics state stream reader over arbitrary bytes, against a fixed
// scene of playfield elements: a flipper arm, a spinner, a diverter, a
// vari-target, a pop bumper, a slingshot half and an animated spring on a
// floor, with two balls. A refused state must leave the scene exactly as it
// was; an accepted one must survive a frame and load again after being
// saved. Only deterministic draws: no randomness is set.
#include "Physics/AnimatedSpring.h"
#include "Physics/Arm.h"
#include "Physics/Bumper.h"
#include "Physics/Diverter.h"
#include "Physics/HalfSlingShot.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"
#include "Physics/Spinner.h"
#include "Physics/VariTarget.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/MemoryInputStream.h"
#include "rv/OutputStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Unlike assert, this also stops the run in builds that define NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

// A node without a parent: local and world matrix are the same member, so a pose set through one
// is read back through the other. Hiding is ignored.
class Node : public Physics::SceneNode {
 public:
  const Rv::Matrix_float& worldMatrix() override { return m_matrix; }
  void setWorldMatrix(const Rv::Matrix_float& m) override { m_matrix = m; }
  const Rv::Matrix_float& localMatrix() const override { return m_matrix; }
  void setLocalMatrix(const Rv::Matrix_float& m) override { m_matrix = m; }
  bool isHidden() const override { return false; }
  void setHidden(bool) override {}
  Rv::PureString name() const override { return "node"; }

  Rv::Matrix_float m_matrix;
};

// Slides its one node along z with the time.
class Player : public Physics::AnimationPlayer {
 public:
  explicit Player(Node& node) : m_node(node) {}
  float length() const override { return 1.0f; }
  // Nodes are told apart by address, since they all share one name. Any node but the bound one has
  // no channel, hence -1.
  s32 findChannel(const Physics::SceneNode& node) const override { return &node == &m_node ? 0 : -1; }
  void setToAndApply(float time) override { setChannelToAndApply(0, time, m_node); }
  // Only the translation is replaced; the rest of the matrix stays. Time 0 gives z = 0.2, the pose
  // the spring is placed at, and time 1 gives z = 0.15.
  void setChannelToAndApply(s32, float time, Physics::SceneNode& node) override {
    Rv::Matrix_float m = node.localMatrix();
    m.setTranslation(Rv::Point3_float(0.2f, 0.0f, 0.2f - 0.05f * time));
    node.setLocalMatrix(m);
  }

 private:
  Node& m_node;
};

// Collects a saved state in memory; the position is simply the number of bytes written so far.
class Bytes : public Rv::OutputStream {
 public:
  void writeSafe(const void* data, s32 count) override { text.append(static_cast<const char*>(data), size_t(count)); }
  s32 position() override { return s32(text.size()); }
  std::string text;
};

// Builds a closed box of 12 triangles, two for each of its six faces, and passes it through the
// mesh writer and reader, so the scene collides with meshes in the real file format.
std::unique_ptr<Physics::Mesh> boxMesh(double x0, double y0, double z0, double x1, double y1, double z1) {
  const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
  std::vector<RvTools::CollisionTriangle> triangles;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      double p[4][3];
      // Each corner is a bit mask of the axes at their high end; the face's own axis comes from
      // side instead. For axis 0, u is 1 and v is 2, giving 0, 2, 6, 4: a walk around the face's
      // rim. The triangles below therefore share the diagonal from corner 0 to corner 2.
      const int corners[4] = {0, 1 << u, (1 << u) | (1 << v), 1 << v};
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) p[c][i] = i == axis ? (side ? hi[i] : lo[i]) : ((corners[c] >> i) & 1 ? hi[i] : lo[i]);
      const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& o : order) {
        RvTools::CollisionTriangle t;
        for (int k = 0; k < 3; ++k)
          for (int i = 0; i < 3; ++i) t.v[k][i] = p[o[k]][i];
        triangles.push_back(t);
      }
    }
  }
  std::vector<u8> bytes;
  std::string error;
  RvTools::CollisionMeshOptions options;
  options.cellSize = 0.02;
  check(RvTools::writeCollisionMesh(triangles, options, bytes, error));
  auto mesh = std::make_unique<Physics::Mesh>();
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  mesh->load(in);
  return mesh;
}

Rv::Matrix_float at(float x, float y, float z) {
  Rv::Matrix_float m;
  m.setTranslation(Rv::Point3_float(x, y, z));
  return m;
}

// The bodies refer to the meshes and nodes, which are declared first and so destroyed last. The
// flap mesh serves two bodies and the block mesh four, but each body has its own node, 0 to 7.
struct World {
  std::unique_ptr<Physics::Mesh> floorMesh = boxMesh(-0.3, -0.01, -0.3, 0.3, 0.0, 0.3);
  std::unique_ptr<Physics::Mesh> batMesh = boxMesh(0.0, -0.008, 0.001, 0.07, 0.008, 0.03);
  std::unique_ptr<Physics::Mesh> flapMesh = boxMesh(-0.02, -0.05, -0.001, 0.02, 0.0, 0.001);
  std::unique_ptr<Physics::Mesh> blockMesh = boxMesh(-0.02, 0.0, -0.02, 0.02, 0.03, 0.0);
  Node nodes[8];
  Player player{nodes[7]};
  Physics::RigidBody floor;
  Arm arm;
  Spinner spinner;
  Diverter diverter;
  VariTarget target;
  Bumper bumper;
  HalfSlingShot sling;
  AnimatedSpring spring;
  Physics::Ball balls[2];
  Physics::Scene scene;
  std::string baseline;

  // Gives node and body the same pose before the body enters the scene, so the two agree from the
  // first step.
  template <class Body>
  void place(Body& body, Physics::Mesh& mesh, s32 node, const Rv::Matrix_float& pose) {
    nodes[node].m_matrix = pose;
    body.m_matrix = Rv::Matrix3x4c_float(pose);
    body.setCollidable(mesh);
    body.setNode(&nodes[node]);
    scene.add(body);
  }

  World() {
    scene.setGravity({0.0f, -9.8f, 1.1f});
    scene.material(2).restitution = 0.4f;
    scene.material(2).staticFriction = 0.3f;
    scene.material(2).kineticFriction = 0.2f;
    place(floor, *floorMesh, 0, Rv::Matrix_float());
    // A quarter turn about x: the bat's z extent, 0.001 to 0.03, comes to lie along the vertical y
    // axis.
    Rv::Matrix_float up = at(-0.1f, 0.0f, 0.1f);
    up.setColumn(1, Rv::Vector3_float(0, 0, -1));
    up.setColumn(2, Rv::Vector3_float(0, 1, 0));
    place(arm, *batMesh, 1, up);
    arm.m_maxAngle = 0.9f;
    arm.m_accelerationUp = 1500.0f;
    arm.m_accelerationDown = 150.0f;
    arm.m_velocityMax = 40.0f;
    arm.m_momentOfInertiaInverse = 4000.0f;
    arm.initialize();
    // Set after initialize, so the arm is driven during the warm-up frames below.
    arm.m_held = arm.m_powered = 1;
    place(spinner, *flapMesh, 2, at(0.1f, 0.06f, -0.1f));
    spinner.m_mass = 0.005f;
    spinner.m_momentOfInertiaInverse = 1e5f;
    spinner.m_centerOfMass = 0.02f;
    spinner.initialize();
    spinner.setLimit(0, 1.0f, 0.3f);
    // An assignment, not an or: limit 0's positive side is the only flag left set.
    spinner.m_flags = Spinner::positiveLimitBit(0);
    place(diverter, *flapMesh, 3, at(-0.1f, 0.06f, -0.1f));
    diverter.m_mass = 0.01f;
    diverter.m_momentOfInertiaInverse = 2e4f;
    diverter.m_centerOfMass = 0.02f;
    diverter.m_stops[0] = 1;
    diverter.initialize();
    place(target, *blockMesh, 4, at(0.2f, 0.0f, -0.2f));
    target.m_strength = 2000.0f;
    target.m_inverseMass = 20.0f;
    target.m_maxDistance = 0.02f;
    target.m_lockTime = 0.1f;
    target.initialize();
    place(bumper, *blockMesh, 5, at(0.0f, 0.0f, -0.25f));
    bumper.m_triggerSpeed = 0.3f;
    bumper.m_kickSpeed = 1.0f;
    place(sling, *blockMesh, 6, at(-0.2f, 0.0f, 0.2f));
    sling.m_baseKick = 1.0f;
    place(spring, *blockMesh, 7, at(0.2f, 0.0f, 0.2f));
    // This is the node the player was bound to, so findChannel answers 0 for it. Node and player
    // are both given before initialize.
    spring.setSpringNode(&nodes[7]);
    spring.setAnimationPlayer(&player);
    spring.initialize();
    scene.postInitialize();
    spring.setTargetPosition(1.0f);
    spring.setTargetPosition(0.0f);
    // The balls start 0.05 apart and head for each other at 0.2 each, so the gap closes at 0.4 and
    // would be gone after 0.125 s, well within the warm-up.
    for (int i = 0; i < 2; ++i) {
      balls[i].m_position = {0.05f * float(i), 0.0135f, -0.1f};
      balls[i].m_velocity = {0.2f - 0.4f * float(i), 0.0f, 0.5f};
      scene.add(balls[i]);
    }
    // Twenty frames, a third of a second, so the baseline is a scene in motion and not one at
    // rest. It must be taken last, as every run starts from it.
    for (int i = 0; i < 20; ++i) scene.step(1.0f / 60.0f);
    baseline = state();
  }

  // The saved bytes double as the means of comparison: two scenes count as equal when saveState
  // writes the same for both.
  std::string state() {
    Bytes out;
    scene.saveState(out);
    return out.text;
  }

  bool load(const void* data, size_t size) {
    Rv::MemoryInputStream in(data, s32(size));
    return scene.eloadState(in);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static World world;
  // The world is shared by all inputs, so the state the last one left is replaced first. The scene
  // must accept its own baseline.
  check(world.load(world.baseline.data(), world.baseline.size()));
  // Not necessarily the baseline itself: when an earlier input changed the
  // gravity, restoring it recomputes the spinner's gravity component.
  const std::string before = world.state();

  // Refusal may come after part of the stream was read, so the comparison shows that nothing read
  // up to then was kept.
  if (!world.load(data, size)) {
    check(world.state() == before);
    return 0;
  }
  // One frame runs on the accepted values, then the result must load and save again byte for byte.
  world.scene.step(1.0f / 60.0f);
  const std::string after = world.state();
  check(world.load(after.data(), after.size()));
  check(world.state() == after);
  return 0;
}
