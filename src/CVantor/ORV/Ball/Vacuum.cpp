/*
 * Turns a fast ball that is slightly off course onto the head point without changing its speed.
 * InitVacuum prepares the points, the lane direction and the converted thresholds that Process
 * compares against. Process then tests the balls in list order by speed, distance from the tail
 * and angle, and stops at the first one on course or corrected.
 */
#include "Ball/Vacuum.h"

#include "Ball/TableServicesInterface.h"

#include "Ball/BallPlacement.h"
#include "Ball/VTBall.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(Vacuum, "Vacuum") {
  VT_PROP(priority, kVTNotSaved);
  VT_PROP_AS(Head, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP_AS(Tail, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(HeadAngleThreshold, kVTNotSaved);
  VT_PROP(TailAngleThreshold, kVTNotSaved);
  VT_PROP(TailAngleThreshold2, kVTNotSaved);
  VT_PROP(SpeedLimit, kVTNotSaved);
  VT_PROP(minDistance, kVTNotSaved);
  VT_PROP(maxDistance, kVTNotSaved);
  VT_PROP(Rgb, kVTNotSaved);
  VT_PROP(rGb, kVTNotSaved);
  VT_PROP(rgB, kVTNotSaved);
  VT_PROP(processEnabled, kVTSaved);
  VT_SIG(corrected);
  r.Slot("enableProcess", &Self::OnenableProcess);
  r.Slot("disableProcess", &Self::OndisableProcess);
}

namespace {

// cos of an angle in degrees, with the single-precision pi and the product
// taken before the division.
f32 CosDegrees(f32 degrees) { return std::cos(degrees * 3.14159274f / 180.0f); }

}  // namespace

void Vacuum::InitVacuum() {
  m_table = TableServices::Of(m_engine);
  Physics::SceneNode* head = m_table ? m_table->GetSpaceByName(m_Head) : nullptr;
  Physics::SceneNode* tail = m_table ? m_table->GetSpaceByName(m_Tail) : nullptr;
  m_hasLane = false;
  if (head && tail) {
    m_headPoint = NodePosition(*head);
    m_tailPoint = NodePosition(*tail);
    m_lane = m_headPoint - m_tailPoint;
    m_hasLane = m_lane.normalize() > 0.0f;
  }
  // The conversions overwrite the fields they read, so a second run on the same values would
  // convert them twice. The default 1.75 degrees becomes about 0.99953.
  m_HeadAngleThreshold = CosDegrees(m_HeadAngleThreshold);
  m_TailAngleThreshold = CosDegrees(m_TailAngleThreshold);
  m_TailAngleThreshold2 = CosDegrees(m_TailAngleThreshold2);
  // Centimetres squared over 10000 gives square metres: 10 becomes 0.01 and 200 becomes 4, so
  // Process needs no square root for the distance.
  m_minDistance = m_minDistance * m_minDistance / 10000.0f;
  m_maxDistance = m_maxDistance * m_maxDistance / 10000.0f;
}

bool Vacuum::Process() {
  // A lane exists only if the table was found, so this test also guards the use of m_table below.
  if (!m_hasLane) return false;
  Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (VTBall* ball : balls) {
    Physics::Ball* b = ball ? ball->GetPhysicsBall() : nullptr;
    if (!b) continue;
    const Rv::Vector3_float v = b->m_velocity;
    const f32 s = v.length();
    if (!(s > m_SpeedLimit)) continue;
    const f32 d2 = (b->m_position - m_tailPoint).lengthSquared();
    if (!(m_minDistance < d2 && d2 < m_maxDistance)) continue;
    Rv::Vector3_float u = m_headPoint - b->m_position;
    if (u.normalize() == 0.0f) continue;  // the ball is at the head: no direction
    const Rv::Vector3_float course = v / s;
    const f32 c = dot(course, u);
    // A larger cosine means a smaller angle. With the default thresholds a ball 1 degree off the
    // head (0.99985) counts as on course, one 2 degrees off (0.99939) goes on to the lane test,
    // and one 3 degrees off (0.99863) is passed over.
    if (c >= m_HeadAngleThreshold) return true;
    if (!(c > m_TailAngleThreshold)) continue;
    if (!(dot(course, m_lane) > m_TailAngleThreshold2)) continue;
    b->m_velocity = u * s;
    Raise(corrected, ball->GetIndex());
    return true;
  }
  return false;
}
