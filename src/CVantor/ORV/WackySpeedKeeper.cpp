/*
 * Holds a list of ball numbers and, each time Process runs, blends the speed of those outside the
 * band toward a target. The list and the processing state move together: EnableProcess refuses an
 * empty list, and DisableProcess empties it.
 */
#include "WackySpeedKeeper.h"

#include "VTArrayPVP.h"
#include "VTBasicPVP.h"

using VTInt64ArrayPVP = VTArrayPVP<s64, VTInt64PVP>;

VT_REGISTER(WackySpeedKeeper, "WackySpeedKeeper") {
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, false);
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, false);
  VT_PROPERTY(Balls, VTInt64ArrayPVP, 3);
  VT_PROPERTY(min_speed, VTFloatPVP, 2, 0.2f);
  VT_PROPERTY(speed, VTFloatPVP, 2, 0.3f);
  VT_PROPERTY(max_speed, VTFloatPVP, 2, 5.0f);
  VT_PROPERTY(smooth_change, VTFloatPVP, 2, 0.0f);
  r.Slot("enableProcess", &Self::SlotHandlerenableProcess, "VTVoid");
  r.Slot("disableProcess", &Self::SlotHandlerdisableProcess, "VTVoid");
  r.Slot("attach", &Self::Onattach, "Rv::s64");
  r.Slot("detach", &Self::Ondetach, "Rv::s64");
}

void WackySpeedKeeper::Onattach(const s64& ball) {
  if (m_balls.indexOf(ball) >= 0) return;
  // The ball must be in the list before EnableProcess, which would otherwise see an empty list and
  // disable processing.
  m_balls.add(ball);
  EnableProcess();
}

void WackySpeedKeeper::Ondetach(const s64& ball) {
  const s32 i = m_balls.indexOf(ball);
  if (i < 0) return;
  m_balls.removeAt(i);
  if (m_balls.isEmpty()) DisableProcess();
}

void WackySpeedKeeper::Initialize() {
  m_table = TableServices::Of(m_engine);
  VTProcessableTarget::Initialize();
}

bool WackySpeedKeeper::PostLoad() {
  if (m_balls.isEmpty()) {
    DisableProcess();
  } else {
    EnableProcess();
  }
  return false;
}

void WackySpeedKeeper::Reset() {
  m_balls.removeAll();
  // With smooth_change 0.5 and speed 0.3 the term is 0.15.
  m_blend = (1.0f - m_smoothChange) * m_speed;
  ResetProcess();
}

void WackySpeedKeeper::EnableProcess() {
  if (m_balls.isEmpty()) {
    DisableProcessInternal();
  } else {
    EnableProcessInternal();
  }
}

void WackySpeedKeeper::DisableProcess() {
  m_balls.removeAll();
  DisableProcessInternal();
}

void WackySpeedKeeper::Process(f32) {
  if (!m_table) return;
  for (const s64 number : m_balls) {
    Physics::Ball* b = m_table->FindPhysicsBall(number);
    if (!b) continue;
    const f32 s = b->m_velocity.length();
    // Both limits count as inside the band, so correction ends on entering it, not on reaching the
    // target speed.
    if (m_minSpeed <= s && s <= m_maxSpeed) continue;
    const Rv::Vector3_float direction = s == 0.0f ? Rv::Vector3_float(1.0f, 1.0f, 0.0f) : b->m_velocity;
    // With smooth_change 0.5 and blend 0.15, a ball at 6 goes to 3 + 0.15 = 3.15, which is inside
    // the default band and stays there. The step is per call, whatever the frame time.
    const f32 speed = s * m_smoothChange + m_blend;
    b->m_velocity = direction / direction.length() * speed;
  }
}
