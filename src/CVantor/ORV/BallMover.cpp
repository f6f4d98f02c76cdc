/*
 * Places balls and sets their velocities directly on the physics ball, in three variants that
 * differ in which steps can be switched. The two node-based movers look up their node by name in
 * InitializeGeometry and the table in Initialize, and their slots act only once both are found.
 * The debug mover needs just the table, as its position comes from its own properties.
 */
#include "BallMover.h"

#include "BallPlacement.h"
#include "VTBasicPVP.h"
#include "VTGeometryPVP.h"

VT_REGISTER(BallMover, "BallMover") {
  VT_PROPERTY(sound, VTObjectPVPSampleBase, 0);
  VT_PROPERTY(Geometry, VTGeometryPVPTable, 0);
  VT_PROPERTY(justLaunch, VTBoolPVP, 0, false);
  VT_PROPERTY(Power, VTFloatPVP, 0, 0.0f);
  r.Slot("move", &Self::Onmove, "Rv::s64");
  r.Slot("launch", &Self::Onlaunch, "Rv::s64");
}

VT_REGISTER(BallMoverNG, "BallMoverNG") {
  VT_PROPERTY(sound, VTObjectPVPSampleBase, 0);
  VT_PROPERTY(Geometry, VTGeometryPVPTable, 0);
  VT_PROPERTY(autoMoveBeforeLaunch, VTBoolPVP, 0, true);
  VT_PROPERTY(autoStopVelocity, VTBoolPVP, 0, true);
  VT_PROPERTY(autoStopAngularVelocity, VTBoolPVP, 0, true);
  VT_PROPERTY(launchVibration, VTBoolPVP, 0, true);
  VT_PROPERTY(launchPower, VTFloatPVP, 0, 1.0f);
  r.Slot("move", &Self::Onmove, "Rv::s64");
  r.Slot("stopVelocity", &Self::OnstopVelocity, "Rv::s64");
  r.Slot("stopAngularVelocity", &Self::OnstopAngularVelocity, "Rv::s64");
  r.Slot("launch", &Self::Onlaunch, "Rv::s64");
  r.Slot("setLaunchPower", &Self::OnsetLaunchPower, "float");
}

VT_REGISTER(DBG_BallMover, "DBG_BallMover") {
  VT_PROPERTY(Pos_X, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(Pos_Y, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(Pos_Z, VTFloatPVP, 2, 0.0f);
  VT_PROPERTY(justLaunch, VTBoolPVP, 2, false);
  VT_PROPERTY(Power, VTFloatPVP, 2, 0.0f);
  r.Slot("move", &Self::Onmove, "Rv::s64");
  r.Slot("launch", &Self::Onlaunch, "Rv::s64");
}

// --- BallMover.

void BallMover::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  m_node = table ? table->GetSpaceByName(m_geometry) : nullptr;
}

void BallMover::Initialize() { m_table = TableServices::Of(m_engine); }

void BallMover::Move(s64 ball, f32 speed) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b || !m_node) return;
  // justLaunch skips the placing only for a non-zero speed. Onmove passes 0, so it places the ball
  // whatever the flag says.
  if (!m_justLaunch || speed == 0.0f) PlaceBallAt(*b, *m_node);
  b->m_angularVelocity = Rv::Vector3_float();
  // The old velocity is replaced, not added to; a negative speed sends the ball against the node's
  // direction.
  b->m_velocity = NodeDirection(*m_node) * speed;
}

void BallMover::Onmove(const s64& ball) { Move(ball, 0.0f); }

void BallMover::Onlaunch(const s64& ball) {
  // Move makes the same tests but returns nothing, so they are repeated here to keep a launch that
  // did nothing from vibrating or sounding.
  if (!m_table || !m_table->FindPhysicsBall(ball) || !m_node) return;
  Move(ball, m_power);
  // A launch without power has placed the ball at rest by now and ends silently, like a move.
  if (m_power == 0.0f) return;
  LaunchVibration(*m_table);
  SampleServices::PlayAt(m_sound, m_node);
}

// --- BallMoverNG.

void BallMoverNG::InitializeGeometry() {
  TableServices* table = TableServices::Of(m_engine);
  m_node = table ? table->GetSpaceByName(m_geometry) : nullptr;
}

void BallMoverNG::Initialize() {
  m_table = TableServices::Of(m_engine);
  // Reset returns to this copy, so it has to be taken before table logic changes the power.
  m_initialLaunchPower = m_launchPower;
}

void BallMoverNG::Reset() { m_launchPower = m_initialLaunchPower; }

void BallMoverNG::Onmove(const s64& ball) {
  Physics::Ball* b = Find(ball);
  if (!b || !m_node) return;
  // Each stop is independent: with both switched off, the ball is placed on the node but keeps its
  // speed and spin.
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
  // With a velocity of (1, 0, 0) and a launch of (0, 0, 2), stopping first gives (0, 0, 2) and
  // adding gives (1, 0, 2).
  b->m_velocity = m_autoStopVelocity ? k : b->m_velocity + k;
  // Find returned a ball, so m_table cannot be null here.
  if (m_launchVibration) LaunchVibration(*m_table);
  SampleServices::PlayAt(m_sound, m_node);
}

void BallMoverNG::OnsetLaunchPower(const f32& power) { m_launchPower = power; }

// --- DBG_BallMover.

void DBG_BallMover::Initialize() { m_table = TableServices::Of(m_engine); }

void DBG_BallMover::Onmove(const s64& ball) {
  Physics::Ball* b = m_table ? m_table->FindPhysicsBall(ball) : nullptr;
  if (!b) return;
  // Properties of 250, 0 and -30 become 2.5, 0 and -0.3 in the physics position.
  b->m_position = Rv::Point3_float(m_position[0] / 100.0f, m_position[1] / 100.0f, m_position[2] / 100.0f);
  b->m_velocity = Rv::Vector3_float();
  b->m_angularVelocity = Rv::Vector3_float();
}

void DBG_BallMover::Onlaunch(const s64& ball) {
  if (!m_table || !m_table->FindPhysicsBall(ball)) return;
  Onmove(ball);
  // Power only decides on the vibration here. The ball stays at rest as Onmove left it, and zero
  // or negative power gives no vibration.
  if (m_power > 0.0f) LaunchVibration(*m_table);
}
