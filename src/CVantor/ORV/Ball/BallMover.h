#pragma once
// Ball movers: engine objects that put a ball on a node of the table model
// and launch it along the node's x axis.
// - BallMover ("BallMover"): "move" puts the ball on the node at rest;
//   "launch" replaces its velocity by Power along the node's direction (and
//   with justLaunch leaves it where it is), with the controller's launch
//   vibration and the sound when Power is not 0.
// - BallMoverNG ("BallMoverNG"): the same with switchable steps (stopping
//   the velocities, moving before the launch, adding the launch to the
//   velocity, the vibration) and a launch power that table logic changes
//   until the next reset.
// - DBG_BallMover ("DBG_BallMover"): puts a ball at rest at a position
//   given in centimetres.
// Each acts at once inside the slot; a ball number that names no ball, and
// an object whose node the table model lacks, do nothing.
#include "Ball/SampleServices.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

class BallMover : public VTTarget {
  VT_TARGET(BallMover, VTTarget)
  VT_FIELD(VTTarget*, sound)  // a sound object (VTObjectPVPSampleBase)
  VT_FIELD(VTStr, Geometry)
  VT_FIELD(bool, justLaunch, false)
  VT_FIELD(f32, Power, 0.0f)

  void InitializeGeometry() override;
  void Initialize() override { m_table = TableServices::Of(m_engine); }

  // Ball n placed at the node (unless justLaunch, for a non-zero speed),
  // without spin, moving at speed along the node's direction.
  void Move(s64 ball, f32 speed);
  void Onmove(const s64& ball) { Move(ball, 0.0f); }
  void Onlaunch(const s64& ball);

 private:
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};

class BallMoverNG : public VTTarget {
  VT_TARGET(BallMoverNG, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD(VTTarget*, sound)  // a sound object (VTObjectPVPSampleBase)
  VT_FIELD(VTStr, Geometry)
  VT_FIELD(bool, autoMoveBeforeLaunch, true)
  VT_FIELD(bool, autoStopVelocity, true)
  VT_FIELD(bool, autoStopAngularVelocity, true)
  VT_FIELD(bool, launchVibration, true)
  VT_FIELD_RESET(f32, launchPower, 1.0f)

  void InitializeGeometry() override;
  void Initialize() override;
  // The launch power as it was at Initialize.
  void Reset() override { RestoreResetSnapshot(); }

  void Onmove(const s64& ball);
  void OnstopVelocity(const s64& ball);
  void OnstopAngularVelocity(const s64& ball);
  void Onlaunch(const s64& ball);
  // Lasts until the next reset; not saved.
  void OnsetLaunchPower(const f32& power) { m_launchPower = power; }

 private:
  Physics::Ball* Find(s64 ball) const { return m_table ? m_table->FindPhysicsBall(ball) : nullptr; }

  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};

class DBG_BallMover : public VTTarget {
  VT_TARGET(DBG_BallMover, VTTarget)
  // The position in centimetres.
  VT_FIELD(f32, Pos_X, 0.0f)
  VT_FIELD(f32, Pos_Y, 0.0f)
  VT_FIELD(f32, Pos_Z, 0.0f)
  VT_FIELD(bool, justLaunch, false)  // read by nothing
  VT_FIELD(f32, Power, 0.0f)

  void Initialize() override { m_table = TableServices::Of(m_engine); }

  // Ball n at rest at the position (centimetres); the orientation stays.
  void Onmove(const s64& ball);
  // The same, and the launch vibration when Power is above 0.
  void Onlaunch(const s64& ball);

 private:
  TableServices* m_table = nullptr;
};
