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
#include "SampleServices.h"
#include "TableServices.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"

#include "PhysicsBall.h"
#include "PhysicsSceneNode.h"

#include "rv/Types.h"

class BallMover : public VTTarget {
  VT_TARGET(BallMover, VTTarget)

  VTTarget** Getsound() { return &m_sound; }
  void Setsound(VTTarget* v) { m_sound = v; }
  VTStr* GetGeometry() { return &m_geometry; }
  void SetGeometry(const VTStr& v) { m_geometry = v; }
  bool* GetjustLaunch() { return &m_justLaunch; }
  void SetjustLaunch(const bool& v) { m_justLaunch = v; }
  f32* GetPower() { return &m_power; }
  void SetPower(const f32& v) { m_power = v; }

  void InitializeGeometry() override;
  void Initialize() override;

  // Ball n placed at the node (unless justLaunch, for a non-zero speed),
  // without spin, moving at speed along the node's direction.
  void Move(s64 ball, f32 speed);
  void Onmove(const s64& ball);
  void Onlaunch(const s64& ball);

 private:
  VTTarget* m_sound = nullptr;
  VTStr m_geometry;
  bool m_justLaunch = false;
  f32 m_power = 0.0f;
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};

class BallMoverNG : public VTTarget {
  VT_TARGET(BallMoverNG, VTTarget)

  VTTarget** Getsound() { return &m_sound; }
  void Setsound(VTTarget* v) { m_sound = v; }
  VTStr* GetGeometry() { return &m_geometry; }
  void SetGeometry(const VTStr& v) { m_geometry = v; }
  bool* GetautoMoveBeforeLaunch() { return &m_autoMoveBeforeLaunch; }
  void SetautoMoveBeforeLaunch(const bool& v) { m_autoMoveBeforeLaunch = v; }
  bool* GetautoStopVelocity() { return &m_autoStopVelocity; }
  void SetautoStopVelocity(const bool& v) { m_autoStopVelocity = v; }
  bool* GetautoStopAngularVelocity() { return &m_autoStopAngularVelocity; }
  void SetautoStopAngularVelocity(const bool& v) { m_autoStopAngularVelocity = v; }
  bool* GetlaunchVibration() { return &m_launchVibration; }
  void SetlaunchVibration(const bool& v) { m_launchVibration = v; }
  f32* GetlaunchPower() { return &m_launchPower; }
  void SetlaunchPower(const f32& v) { m_launchPower = v; }

  void InitializeGeometry() override;
  void Initialize() override;
  // The launch power as it was at Initialize.
  void Reset() override;

  void Onmove(const s64& ball);
  void OnstopVelocity(const s64& ball);
  void OnstopAngularVelocity(const s64& ball);
  void Onlaunch(const s64& ball);
  // Lasts until the next reset; not saved.
  void OnsetLaunchPower(const f32& power);

 private:
  Physics::Ball* Find(s64 ball) const { return m_table ? m_table->FindPhysicsBall(ball) : nullptr; }

  VTTarget* m_sound = nullptr;
  VTStr m_geometry;
  bool m_autoMoveBeforeLaunch = true;
  bool m_autoStopVelocity = true;
  bool m_autoStopAngularVelocity = true;
  bool m_launchVibration = true;
  f32 m_launchPower = 1.0f;
  f32 m_initialLaunchPower = 1.0f;
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};

class DBG_BallMover : public VTTarget {
  VT_TARGET(DBG_BallMover, VTTarget)

  f32* GetPos_X() { return &m_position[0]; }
  void SetPos_X(const f32& v) { m_position[0] = v; }
  f32* GetPos_Y() { return &m_position[1]; }
  void SetPos_Y(const f32& v) { m_position[1] = v; }
  f32* GetPos_Z() { return &m_position[2]; }
  void SetPos_Z(const f32& v) { m_position[2] = v; }
  bool* GetjustLaunch() { return &m_justLaunch; }
  void SetjustLaunch(const bool& v) { m_justLaunch = v; }
  f32* GetPower() { return &m_power; }
  void SetPower(const f32& v) { m_power = v; }

  void Initialize() override;

  // Ball n at rest at the position (centimetres); the orientation stays.
  void Onmove(const s64& ball);
  // The same, and the launch vibration when Power is above 0.
  void Onlaunch(const s64& ball);

 private:
  f32 m_position[3] = {};  // centimetres
  bool m_justLaunch = false;  // read by nothing
  f32 m_power = 0.0f;
  TableServices* m_table = nullptr;
};
