#pragma once
// The table's physics step on a scene, timed as a whole (two clock reads a
// frame) for the benchmarks of the table's frame: physicsNs sums the wall
// time from the velocities' update to the actualize, subSteps the sub-steps
// the coarse passes reserved. Set it on the host in place of its own
// physics (PlayTable::setPhysics).
#include "Table/TablePhysics.h"

#include "Physics/PhysicsScene.h"

#include "rv/Types.h"

#include <chrono>

namespace rvtest {

class TimedTablePhysics : public Table::TablePhysics {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TimedTablePhysics(Physics::Scene& scene) : m_scene(scene) {}
  void updateRigidBodyVelocitiesAccordingToTransformables(float dt) override {
    m_start = Clock::now();
    m_scene.updateRigidBodyVelocitiesAccordingToTransformables(dt);
  }
  void reset(bool full) override { m_scene.reset(full); }
  void coarseProcess(float dt, s32 n) override {
    m_scene.reserveContacts(n);
    m_scene.coarseProcess(dt);
    subSteps += n;
  }
  void phase(s32 i, float h) override { m_forward.phase(i, h); }
  void updateRigidBodiesAccordingToTransformables() override { m_scene.updateRigidBodiesAccordingToTransformables(); }
  void actualize() override {
    m_scene.actualize();
    physicsNs += std::chrono::duration<double, std::nano>(Clock::now() - m_start).count();
  }

  double physicsNs = 0;
  s64 subSteps = 0;

 private:
  Physics::Scene& m_scene;
  Table::SceneTablePhysics m_forward{m_scene};
  Clock::time_point m_start;
};

}  // namespace rvtest
