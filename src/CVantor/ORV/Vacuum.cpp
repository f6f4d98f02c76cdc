/*
 * Steers near-miss shots onto a target by rewriting the ball's velocity. InitVacuum must run
 * before Process: it finds the lane and turns the settings into cosines and squared metres, so
 * Process compares dot products and squared lengths without trigonometry or a root for the
 * distance. Initialize and Reset only save and restore the enabled flag, which Process itself does
 * not test.
 */
#include "Vacuum.h"

#include "BallPlacement.h"
#include "VTBall.h"
#include "VTBasicPVP.h"
#include "VTGeometryPVP.h"

#include <cmath>

VT_REGISTER(Vacuum, "Vacuum") {
  VT_PROPERTY(priority, VTInt64PVP, 0, s64(0));
  VT_PROPERTY(Head, VTGeometryPVPTable, 0);
  VT_PROPERTY(Tail, VTGeometryPVPTable, 0);
  VT_PROPERTY(HeadAngleThreshold, VTFloatPVP, 0, 1.75f);
  VT_PROPERTY(TailAngleThreshold, VTFloatPVP, 0, 2.5f);
  VT_PROPERTY(TailAngleThreshold2, VTFloatPVP, 0, 5.0f);
  VT_PROPERTY(SpeedLimit, VTFloatPVP, 0, 1.5f);
  VT_PROPERTY(minDistance, VTFloatPVP, 0, 10.0f);
  VT_PROPERTY(maxDistance, VTFloatPVP, 0, 200.0f);
  VT_PROPERTY(Rgb, VTInt64PVP, 0, s64(255));
  VT_PROPERTY(rGb, VTInt64PVP, 0, s64(0));
  VT_PROPERTY(rgB, VTInt64PVP, 0, s64(0));
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, false);
  r.Signal("corrected", "Rv::s64");
  r.Slot("enableProcess", &Self::SlotHandlerenableProcess, "VTVoid");
  r.Slot("disableProcess", &Self::SlotHandlerdisableProcess, "VTVoid");
}

namespace {

// cos of an angle in degrees, with the single-precision pi and the product
// taken before the division.
f32 CosDegrees(f32 degrees) { return std::cos(degrees * 3.14159274f / 180.0f); }

}  // namespace

void Vacuum::Initialize() { m_savedProcessEnabled = m_processEnabled; }

void Vacuum::Reset() { m_processEnabled = m_savedProcessEnabled; }

void Vacuum::InitVacuum() {
  m_table = TableServices::Of(m_engine);
  Physics::SceneNode* head = m_table ? m_table->GetSpaceByName(m_head) : nullptr;
  Physics::SceneNode* tail = m_table ? m_table->GetSpaceByName(m_tail) : nullptr;
  m_hasLane = false;
  if (head && tail) {
    m_headPoint = NodePosition(*head);
    m_tailPoint = NodePosition(*tail);
    m_lane = m_headPoint - m_tailPoint;
    m_hasLane = m_lane.normalize() > 0.0f;
  }
  // The conversions overwrite the settings, so a second call would take cosines for degrees. A
  // larger angle gives a smaller cosine: 1.75 degrees becomes about 0.9995 and 5 degrees about
  // 0.9962.
  m_headAngleThreshold = CosDegrees(m_headAngleThreshold);
  m_tailAngleThreshold = CosDegrees(m_tailAngleThreshold);
  m_tailAngleThreshold2 = CosDegrees(m_tailAngleThreshold2);
  // Centimetres to squared metres: 10 becomes 100 / 10000 = 0.01 and 200 becomes 4.
  m_minDistance = m_minDistance * m_minDistance / 10000.0f;
  m_maxDistance = m_maxDistance * m_maxDistance / 10000.0f;
}

bool Vacuum::Process() {
  if (!m_hasLane) return false;
  Rv::DynamicArray<VTBall*>& balls = m_table->GetBalls();
  for (VTBall* ball : balls) {
    Physics::Ball* b = ball ? ball->GetPhysicsBall() : nullptr;
    if (!b) continue;
    const Rv::Vector3_float v = b->m_velocity;
    const f32 s = v.length();
    // With a limit of zero or more, this also keeps the division by s below away from zero.
    if (!(s > m_speedLimit)) continue;
    const f32 d2 = (b->m_position - m_tailPoint).lengthSquared();
    if (!(m_minDistance < d2 && d2 < m_maxDistance)) continue;
    Rv::Vector3_float u = m_headPoint - b->m_position;
    if (u.normalize() == 0.0f) continue;  // the ball is at the head: no direction
    const Rv::Vector3_float course = v / s;
    const f32 c = dot(course, u);
    // Already within the head angle: the ball keeps its velocity, and true still ends the search.
    if (c >= m_headAngleThreshold) return true;
    if (!(c > m_tailAngleThreshold)) continue;
    // The course must also run along the lane, so a ball aimed near the head from the side is left
    // alone.
    if (!(dot(course, m_lane) > m_tailAngleThreshold2)) continue;
    b->m_velocity = u * s;
    s64 number = ball->GetIndex();
    RaiseSignal(kCorrected, &number);
    return true;
  }
  return false;
}
