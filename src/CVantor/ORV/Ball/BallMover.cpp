/*
 * Places balls and launches them by writing directly to the physics ball's position and
 * velocities. BallMover and BallMoverNG take place and direction from a table node, which
 * InitializeGeometry must have found before their slots can act; DBG_BallMover takes the place
 * from its own properties. A ball number that finds no physics ball changes nothing.
 */
#include "Ball/BallMover.h"
#include "Ball/TableServicesInterface.h"

#include "Ball/BallPlacement.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

VT_REGISTER(BallMover, "BallMover") {
  VT_PROP_AS(sound, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(justLaunch, kVTNotSaved);
  VT_PROP(Power, kVTNotSaved);
  r.Slot("move", &Self::Onmove);
  r.Slot("launch", &Self::Onlaunch);
}

VT_REGISTER(BallMoverNG, "BallMoverNG") {
  VT_PROP_AS(sound, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP_AS(Geometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(autoMoveBeforeLaunch, kVTNotSaved);
  VT_PROP(autoStopVelocity, kVTNotSaved);
  VT_PROP(autoStopAngularVelocity, kVTNotSaved);
  VT_PROP(launchVibration, kVTNotSaved);
  VT_PROP(launchPower, kVTNotSaved);
  r.Slot("move", &Self::Onmove);
  r.Slot("stopVelocity", &Self::OnstopVelocity);
  r.Slot("stopAngularVelocity", &Self::OnstopAngularVelocity);
  r.Slot("launch", &Self::Onlaunch);
  r.Slot("setLaunchPower", &Self::OnsetLaunchPower);
}

VT_REGISTER(DBG_BallMover, "DBG_BallMover") {
  VT_PROP(Pos_X, kVTSaved);
  VT_PROP(Pos_Y, kVTSaved);
  VT_PROP(Pos_Z, kVTSaved);
  VT_PROP(justLaunch, kVTSaved);
  VT_PROP(Power, kVTSaved);
  r.Slot("move", &Self::Onmove);
  r.Slot("launch", &Self::Onlaunch);
}

// --- BallMover.

void BallMover::InitializeGeometry() { m_node = TableNode(m_engine, m_Geometry); }

void BallMover::Move(s64 ball, f32 speed) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b || !m_node) return;
  // With justLaunch the ball starts from where it is, but at speed 0 it is placed regardless of
  // that flag.
  if (!m_justLaunch || speed == 0.0f) PlaceBallAt(*b, *m_node);
  b->m_angularVelocity = Rv::Vector3_float();
  // The velocity is replaced, not added to, so the ball's earlier motion has no influence and
  // speed 0 leaves it at rest.
  b->m_velocity = NodeDirection(*m_node) * speed;
}

void BallMover::Onlaunch(const s64& ball) {
  // Move makes the same tests but does not report a failure, so they are repeated here; otherwise
  // the vibration and the sound could start without a launched ball.
  if (!m_table || !m_table->FindPhysicsBall(ball) || !m_node) return;
  Move(ball, m_Power);
  // At power 0 the launch has only placed the ball and stopped it, so there is no vibration or
  // sound.
  if (m_Power == 0.0f) return;
  LaunchVibration(*m_table);
  SampleServices::PlayAt(m_sound, m_node);
}

// --- BallMoverNG.

void BallMoverNG::InitializeGeometry() { m_node = TableNode(m_engine, m_Geometry); }

void BallMoverNG::Initialize() {
  m_table = TableServices::Of(m_engine);
  TakeResetSnapshot();
}

void BallMoverNG::Onmove(const s64& ball) {
  Physics::Ball* b = Find(ball);
  if (!b || !m_node) return;
  // The two flags act separately: with one off, this slot does not clear that part of the ball's
  // motion.
  if (m_autoStopAngularVelocity) b->m_angularVelocity = Rv::Vector3_float();
  if (m_autoStopVelocity) b->m_velocity = Rv::Vector3_float();
  PlaceBallAt(*b, *m_node);
  SampleServices::PlayAt(m_sound, m_node);
}

void BallMoverNG::OnstopVelocity(const s64& ball) {
  if (Physics::Ball* b = Find(ball)) b->m_velocity = Rv::Vector3_float();
}

void BallMoverNG::OnstopAngularVelocity(const s64& ball) {
  if (Physics::Ball* b = Find(ball)) b->m_angularVelocity = Rv::Vector3_float();
}

void BallMoverNG::Onlaunch(const s64& ball) {
  Physics::Ball* b = Find(ball);
  if (!b || !m_node) return;
  if (m_autoStopAngularVelocity) b->m_angularVelocity = Rv::Vector3_float();
  if (m_autoMoveBeforeLaunch) PlaceBallAt(*b, *m_node);
  const Rv::Vector3_float k = NodeDirection(*m_node) * m_launchPower;
  // With autoStopVelocity the launch replaces the old velocity, otherwise it adds to it: a ball at
  // (1, 0, 0) given k = (0, 2, 0) leaves with (1, 2, 0).
  b->m_velocity = m_autoStopVelocity ? k : b->m_velocity + k;
  if (m_launchVibration) LaunchVibration(*m_table);
  SampleServices::PlayAt(m_sound, m_node);
}

// --- DBG_BallMover.

void DBG_BallMover::Onmove(const s64& ball) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  // The properties are in hundredths of the physics unit: Pos_X 250 puts the ball at x = 2.5.
  b->m_position = Rv::Point3_float(m_Pos_X / 100.0f, m_Pos_Y / 100.0f, m_Pos_Z / 100.0f);
  b->m_velocity = Rv::Vector3_float();
  b->m_angularVelocity = Rv::Vector3_float();
}

void DBG_BallMover::Onlaunch(const s64& ball) {
  // Onmove returns silently without a ball, so the ball is tested here first to keep the vibration
  // from running alone.
  if (!m_table || !m_table->FindPhysicsBall(ball)) return;
  Onmove(ball);
  if (m_Power > 0.0f) LaunchVibration(*m_table);
}
