#pragma once
// Table::TablePhysics: the physics frame as the table host drives it. The
// host calls, per stepped frame:
//
//   updateRigidBodyVelocitiesAccordingToTransformables(dt);
//   reset(false);
//   coarseProcess(dt, n);             // n sub-steps follow
//   n times: phase(0, h) ... phase(10, h)   // process0 ... processA
//   updateRigidBodiesAccordingToTransformables();
//   actualize();
//
// SceneTablePhysics forwards to a Physics::Scene; a test puts a recorder
// in its place.
#include "Physics/PhysicsScene.h"

#include "rv/Types.h"

namespace Table {

class TablePhysics {
 public:
  static constexpr s32 kPhases = 11;

  virtual ~TablePhysics() = default;
  virtual void updateRigidBodyVelocitiesAccordingToTransformables(float dt) = 0;
  virtual void reset(bool full) = 0;
  // The broad phase of a frame of n sub-steps.
  virtual void coarseProcess(float dt, s32 subSteps) = 0;
  // Phase i (0 to 10) of one sub-step of h.
  virtual void phase(s32 i, float h) = 0;
  virtual void updateRigidBodiesAccordingToTransformables() = 0;
  virtual void actualize() = 0;
};

class SceneTablePhysics final : public TablePhysics {
 public:
  explicit SceneTablePhysics(Physics::Scene& scene) : m_scene(scene) {}

  void updateRigidBodyVelocitiesAccordingToTransformables(float dt) override {
    m_scene.updateRigidBodyVelocitiesAccordingToTransformables(dt);
  }
  void reset(bool full) override { m_scene.reset(full); }
  void coarseProcess(float dt, s32 subSteps) override {
    m_scene.reserveContacts(subSteps);
    m_scene.coarseProcess(dt);
  }
  void phase(s32 i, float h) override {
    switch (i) {
      case 0: m_scene.process0(h); break;
      case 1: m_scene.process1(h); break;
      case 2: m_scene.process2(h); break;
      case 3: m_scene.process3(h); break;
      case 4: m_scene.process4(h); break;
      case 5: m_scene.process5(h); break;
      case 6: m_scene.process6(h); break;
      case 7: m_scene.process7(h); break;
      case 8: m_scene.process8(h); break;
      case 9: m_scene.process9(h); break;
      default: m_scene.processA(h); break;
    }
  }
  void updateRigidBodiesAccordingToTransformables() override { m_scene.updateRigidBodiesAccordingToTransformables(); }
  void actualize() override { m_scene.actualize(); }

 private:
  Physics::Scene& m_scene;
};

}  // namespace Table
