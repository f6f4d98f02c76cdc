#pragma once
// Where a flipper's input first moves it: a step observer that, at the end
// of every physics sub-step, compares the angle of the arm it watches with
// the angle it had when the watch began, and keeps the first stepped frame
// (0: the first frame after watch) and the sub-step of that frame (1: the
// first) in which the angle differs. Set it on the host as its step
// observer (Table::setStepObserver); the tests of the flipper input and
// the latency benchmark read it.
#include "Physics/Arm.h"
#include "Physics/PhysicsStep.h"

#include "rv/Types.h"

namespace rvtest {

class ArmSubStepProbe final : public Physics::StepObserver {
 public:
  // Watches the arm from the next stepped frame on.
  void watch(const ::Arm& arm) {
    m_arm = &arm;
    m_angle = arm.m_angle;
    m_frame = -1;
    changedFrame = -1;
    changedSubStep = -1;
  }
  bool changed() const { return changedFrame >= 0; }

  void onPhase(const Physics::StepPoint& point) override {
    using Physics::StepPhase;
    if (point.phase == StepPhase::kNodeVelocities) {
      ++m_frame;
      frameSubSteps = point.subSteps;
    }
    // A sub-step has ended when the next one begins, or the phases after
    // the last one do.
    s32 ended = 0;
    if (point.phase == StepPhase::kMoveBodies) ended = point.subStep;
    if (point.phase == StepPhase::kBodiesToNodes) ended = point.subSteps;
    if (ended > 0 && m_arm && !changed() && m_arm->m_angle != m_angle) {
      changedFrame = m_frame;
      changedSubStep = ended;
    }
  }

  // The first change: the stepped frame since watch (0 the first) and its
  // sub-step (1 the first); -1 while the angle has not changed.
  s32 changedFrame = -1;
  s32 changedSubStep = -1;
  // The sub-steps of the last stepped frame.
  s32 frameSubSteps = 0;

 private:
  const ::Arm* m_arm = nullptr;
  float m_angle = 0.0f;
  s32 m_frame = -1;
};

}  // namespace rvtest
