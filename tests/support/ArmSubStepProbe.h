#pragma once
// Where a flipper's input first moves it: the table's physics step on the
// host's scene (as SceneTablePhysics does it) that, after every sub-step,
// compares the angle of the arm it watches with the angle it had when the
// watch began, and keeps the first stepped frame (0: the first frame after
// watch) and the sub-step of that frame (1: the first) in which the angle
// differs. Set it on the host in place of its own physics
// (Table::setPhysics); the tests of the flipper input and the latency
// benchmark read it.
#include "Table/TablePhysics.h"

#include "Physics/Arm.h"
#include "Physics/PhysicsScene.h"

#include "rv/Types.h"

namespace rvtest {

class ArmSubStepProbe final : public Table::TablePhysics {
 public:
  explicit ArmSubStepProbe(Physics::Scene& scene) : m_scene(scene) {}

  // Watches the arm from the next stepped frame on.
  void watch(const ::Arm& arm) {
    m_arm = &arm;
    m_angle = arm.m_angle;
    m_frame = -1;
    m_subStep = 0;
    changedFrame = -1;
    changedSubStep = -1;
  }
  bool changed() const { return changedFrame >= 0; }

  void updateRigidBodyVelocitiesAccordingToTransformables(float dt) override {
    m_scene.updateRigidBodyVelocitiesAccordingToTransformables(dt);
  }
  void reset(bool full) override { m_scene.reset(full); }
  void coarseProcess(float dt, s32 subSteps) override {
    ++m_frame;
    m_subStep = 0;
    frameSubSteps = subSteps;
    m_forward.coarseProcess(dt, subSteps);
  }
  void phase(s32 i, float h) override {
    m_forward.phase(i, h);
    if (i != kPhases - 1) return;
    ++m_subStep;
    if (m_arm && !changed() && m_arm->m_angle != m_angle) {
      changedFrame = m_frame;
      changedSubStep = m_subStep;
    }
  }
  void updateRigidBodiesAccordingToTransformables() override { m_scene.updateRigidBodiesAccordingToTransformables(); }
  void actualize() override { m_scene.actualize(); }

  // The first change: the stepped frame since watch (0 the first) and its
  // sub-step (1 the first); -1 while the angle has not changed.
  s32 changedFrame = -1;
  s32 changedSubStep = -1;
  // The sub-steps of the last stepped frame.
  s32 frameSubSteps = 0;

 private:
  Physics::Scene& m_scene;
  Table::SceneTablePhysics m_forward{m_scene};
  const ::Arm* m_arm = nullptr;
  float m_angle = 0.0f;
  s32 m_frame = -1;
  s32 m_subStep = 0;
};

}  // namespace rvtest
