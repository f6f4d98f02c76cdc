/*
 * Pulls attached balls back into a speed band, with the ball list deciding whether processing
 * runs. Attaching and detaching edit the list and switch processing to match, and Process rewrites
 * the velocity of balls outside the band using the blend term from the last reset.
 */
#include "Ball/WackySpeedKeeper.h"

#include "Ball/TableServicesInterface.h"

#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"

VT_REGISTER(WackySpeedKeeper, "WackySpeedKeeper") {
  VT_PROCESSABLE(kVTProcessInterpolators);
  VT_PROP(Balls, kVTSavedState);
  VT_PROP(min_speed, kVTSaved);
  VT_PROP(speed, kVTSaved);
  VT_PROP(max_speed, kVTSaved);
  VT_PROP(smooth_change, kVTSaved);
  r.Slot("attach", &Self::Onattach);
  r.Slot("detach", &Self::Ondetach);
}

void WackySpeedKeeper::Onattach(const s64& ball) {
  if (m_Balls.indexOf(ball) >= 0) return;
  m_Balls.add(ball);
  EnableProcess();
}

void WackySpeedKeeper::Ondetach(const s64& ball) {
  const s32 i = m_Balls.indexOf(ball);
  if (i < 0) return;
  m_Balls.removeAt(i);
  if (m_Balls.isEmpty()) DisableProcess();
}

void WackySpeedKeeper::Initialize() {
  m_table = TableServices::Of(m_engine);
  VTProcessableTarget::Initialize();
}

bool WackySpeedKeeper::PostLoad() {
  if (m_Balls.isEmpty()) {
    DisableProcess();
  } else {
    EnableProcess();
  }
  return false;
}

void WackySpeedKeeper::Reset() {
  m_Balls.removeAll();
  m_blend = (1.0f - m_smooth_change) * m_speed;
  ResetProcess();
}

void WackySpeedKeeper::EnableProcess() {
  // A request to enable with no ball attached turns processing off instead.
  if (m_Balls.isEmpty()) {
    DisableProcessInternal();
  } else {
    EnableProcessInternal();
  }
}

void WackySpeedKeeper::DisableProcess() {
  m_Balls.removeAll();
  DisableProcessInternal();
}

void WackySpeedKeeper::Process(f32) {
  if (!m_table) return;
  for (const s64 number : m_Balls) {
    Physics::Ball* b = m_table->FindPhysicsBall(number);
    if (!b) continue;
    const f32 s = b->m_velocity.length();
    // Speeds on either limit count as inside, and a ball in the band is left alone even if it
    // hasn't reached the target speed.
    if (m_min_speed <= s && s <= m_max_speed) continue;
    const Rv::Vector3_float direction = s == 0.0f ? Rv::Vector3_float(1.0f, 1.0f, 0.0f) : b->m_velocity;
    // With smooth_change 0.5 and speed 0.4 the blend is 0.2, so a ball at 0.1 leaves at 0.25,
    // which the default band then accepts.
    const f32 speed = s * m_smooth_change + m_blend;
    b->m_velocity = direction / direction.length() * speed;
  }
}
