#pragma once
// Physics::StepPhase and Physics::StepObserver: the phases of one physics
// frame (Scene::step), in the order they run, and the hook that sees each
// of them begin.
//
// A frame of dt with n sub-steps of h = dt / n runs
//
//   kNodeVelocities  bodies take their velocities from their nodes (dt)
//   kReset           the frame's lists and sensor bits start anew
//   kBroadPhase      the bodies and sensors each ball may reach this frame
//   n times, in this order:
//     kMoveBodies        process0: kinematic bodies move over h
//     kMoveEffectors     process1: effectors move
//     kResponsiveBodies  process2: responsive bodies run
//     kProcessableBodies process3: processable bodies run
//     kBalls             process4: balls integrate
//     kNearBodies        process5: the bodies near each ball
//     kSnapping          process6: contact passes with restitution
//     kForces            process7: magnets and gravity into the velocities
//     kBlunt             process8: contact passes without restitution
//     kSeparation        process9: separation passes
//     kSensors           processA: splines, constraints and sensors
//   kBodiesToNodes   bodies back to their nodes' matrices
//   kActualize       balls, bodies and wire sensors push their state
//   kDone            (after the last phase)
//
// The observer is told before each phase, and once more with kDone; it
// may read and change the scene's objects (a ball's velocity, a body's
// power) but registers nothing. Tests record the phases through it, the
// benchmarks time the frame.
#include "rv/Types.h"

namespace Physics {

enum class StepPhase : u8 {
  kNodeVelocities,
  kReset,
  kBroadPhase,
  kMoveBodies,
  kMoveEffectors,
  kResponsiveBodies,
  kProcessableBodies,
  kBalls,
  kNearBodies,
  kSnapping,
  kForces,
  kBlunt,
  kSeparation,
  kSensors,
  kBodiesToNodes,
  kActualize,
  kDone,
};

// The phases one sub-step runs, kMoveBodies to kSensors.
inline constexpr s32 kSubStepPhases = 11;

// Where a frame is when the observer is told.
struct StepPoint {
  StepPhase phase;
  s32 subStep;   // 0 to subSteps - 1 in the sub-step phases, -1 in the others
  s32 subSteps;  // the frame's sub-steps (at least 1)
  float dt;      // the frame's time
  float h;       // one sub-step's time, dt / subSteps
};

class StepObserver {
 public:
  virtual ~StepObserver() = default;
  virtual void onPhase(const StepPoint& point) = 0;
};

}  // namespace Physics
