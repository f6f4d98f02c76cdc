#pragma once
// The table's physics step timed as a whole (two clock reads a frame) for
// the benchmarks of the table's frame: physicsNs sums the wall time from
// the velocities' update to the end of the actualize, subSteps the
// sub-steps the frames ran. Set it on the host as its step observer
// (Table::setStepObserver).
#include "Physics/PhysicsStep.h"

#include "rv/Types.h"

#include <chrono>

namespace rvtest {

class TimedTablePhysics : public Physics::StepObserver {
 public:
  using Clock = std::chrono::steady_clock;

  void onPhase(const Physics::StepPoint& point) override {
    if (point.phase == Physics::StepPhase::kNodeVelocities) {
      m_start = Clock::now();
    } else if (point.phase == Physics::StepPhase::kDone) {
      physicsNs += std::chrono::duration<double, std::nano>(Clock::now() - m_start).count();
      subSteps += point.subSteps;
    }
  }

  double physicsNs = 0;
  s64 subSteps = 0;

 private:
  Clock::time_point m_start;
};

}  // namespace rvtest
