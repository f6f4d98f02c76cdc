#include "Runtime/VTController.h"

#include "Game/Controller.h"

void VTController::Reset() {
  m_tilt = false;
  m_vibrationEnabled = true;
  StopVibration();
  m_gesture = {};
  m_injectedPending = false;
}

bool VTController::Process(f32 dt) {
  for (Motor* motor : {&m_left, &m_right}) {
    motor->remaining -= dt;
    if (motor->remaining <= 0.0f) *motor = Motor();
  }
  if (m_injectedPending) {
    m_injectedPending = false;
    m_gesture = m_injected;
    return true;
  }
  const Controller::Node& node = controller.current();
  if (node.m_nudgeX == 0.0f && node.m_nudgeY == 0.0f) return false;
  m_gesture.x = node.m_nudgeX;
  m_gesture.y = node.m_nudgeY;
  m_gesture.strength = node.m_nudgeX * node.m_nudgeX + node.m_nudgeY * node.m_nudgeY;
  return true;
}

void VTController::StopVibration() {
  m_left = Motor();
  m_right = Motor();
}

void VTController::InjectGesture(f32 x, f32 y, f32 strength) {
  m_injected = TableServices::NudgeGesture{x, y, strength};
  m_injectedPending = true;
}

void VTController::Start(Motor& motor, f32 duration, f32 strength) {
  if (!m_vibrationEnabled) return;
  ++m_vibrationRequests;
  motor.strength = strength;
  motor.remaining = duration;
}
