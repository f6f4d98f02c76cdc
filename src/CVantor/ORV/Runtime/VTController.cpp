/*
 * Turns the input controller's record into per-frame input values and flick gestures, and drives
 * two vibration motors that switch off by timer. Process first stops motors whose timer has fired,
 * then keeps the last frame's buttons, reads the record and feeds the nudge vector to the flick
 * detector. Each motor call sends both stored strengths, so changing one motor leaves the other
 * running. Initialize must come before timed vibration, as it creates the timers.
 */
#include "Runtime/VTController.h"

#include "Ball/TableServicesInterface.h"

#include "Engine/VTEngine.h"
#include "Game/Controller.h"
#include "Logic/Timer.h"

#include <cmath>

namespace {

class InputControllerDevice final : public VTControllerDevice {
 public:
  void SetVibration(u16 left, u16 right) override { controller.setVibration(left, right); }
  void ZeroVibration() override { controller.zeroVibration(); }
};

}  // namespace

void VTControllerAxis::Update(f32 time, f32 x, f32 y) {
  m_flicked = false;
  m_magnitude = x * x + y * y;
  if (m_magnitude > kActive) m_lastActiveTime = time;
  // The first direction is kept until the detector re-arms: if the input springs through zero and
  // peaks on the other side, direction 1 with m_x at -0.4 still gives a flick of 0.4.
  if (m_direction == 0 && x != 0.0f) m_direction = x > 0.0f ? 1 : -1;
  // A peak is known one sample late, so m_x and m_y must still hold the previous sample here. With
  // y at 0 and x at 0.1, 0.3, 0.2 the squared lengths are 0.01, 0.09, 0.04: the third call fires
  // with m_flickX 0.3 and m_peak 0.09.
  if (m_previousMagnitude >= m_magnitude && m_previousMagnitude > kMoving && !m_latched) {
    m_latched = true;
    m_flicked = true;
    m_flickY = m_y;
    m_flickX = f32(m_direction) * std::fabs(m_x);
    m_peak = m_previousMagnitude;
  }
  m_previousMagnitude = m_magnitude;
  m_x = x;
  m_y = y;
  if (m_latched && time - m_lastActiveTime > kRearmDelay) {
    m_direction = 0;
    m_peak = 0.0f;
    m_latched = false;
    m_flickX = 0.0f;
    m_flickY = 0.0f;
  }
}

VTControllerDevice& VTController::InputDevice() {
  static InputControllerDevice device;
  return device;
}

VTController::VTController(VTEngine* engine) : m_engine(engine), m_device(&InputDevice()) {}

VTController::~VTController() {
  // The timers belong to the engine, which may already have freed them.
  m_device->ZeroVibration();
  m_leftMotor = m_rightMotor = 0;
}

void VTController::Initialize() {
  m_leftButton = m_rightButton = m_launchButton = false;
  m_previousLeftButton = m_previousRightButton = false;
  m_launchActive = m_previousLaunchActive = false;
  // A further Initialize keeps the timers it already has.
  if (!m_leftTimer) m_leftTimer = AddPrivateTimer(m_engine, Rv::PureString("Controller.vibration_timer[0]"));
  if (!m_rightTimer) m_rightTimer = AddPrivateTimer(m_engine, Rv::PureString("Controller.vibration_timer[1]"));
  // Each timer takes its place in the timers' queue once now (the queue
  // drops it at its next pass and keeps the room), so that arming a motor
  // during play allocates nothing.
  for (Timer* timer : {m_leftTimer, m_rightTimer}) {
    if (!timer) continue;
    timer->EnableProcess();
    timer->DisableProcess();
  }
  Reset();
}

void VTController::Reset() {
  m_input = FrameInput();
  m_vibrationEnabled = true;
  if (m_leftTimer) m_leftTimer->Reset();
  if (m_rightTimer) m_rightTimer->Reset();
  m_tilt = false;
  m_leftMotor = m_rightMotor = 0;
  m_gesture = {};
  m_injectedPending = false;
}

bool VTController::Process() {
  // A duration of 0 stops the motor without arming its timer again.
  if (m_leftTimer && m_leftTimer->IsAlarmed()) SetLeftVibration(0.0f, 0.0f);
  if (m_rightTimer && m_rightTimer->IsAlarmed()) SetRightVibration(0.0f, 0.0f);
  // Kept before the record is read; otherwise the launch edges below would compare the frame with
  // itself.
  m_previousLeftButton = m_leftButton;
  m_previousRightButton = m_rightButton;
  m_previousLaunchActive = m_launchActive;
  const Controller::Node& node = Record();
  m_leftButton = node.m_leftButton != 0;
  m_rightButton = node.m_rightButton != 0;
  m_launchButton = node.m_launchButton != 0;
  m_launchActive = node.m_launchValue > 0.0f;
  m_axis.Update(m_engine ? m_engine->GetTime() : 0.0f, node.m_nudgeX, node.m_nudgeY);

  m_input.launchPressed = m_launchButton;
  // The edges follow the launch value crossing zero, while launchPressed follows the launch
  // button.
  if (m_previousLaunchActive) {
    m_input.launchJustPressed = false;
    m_input.launchJustReleased = !m_launchActive;
  } else {
    m_input.launchJustPressed = m_launchActive;
    m_input.launchJustReleased = false;
  }
  m_input.tilted = m_tilt;
  m_input.viewButtonJustPressed = node.m_viewButtonPressed != 0;
  m_input.leftPressure = node.m_leftPressure;
  m_input.rightPressure = node.m_rightPressure;
  m_input.launchValue = node.m_launchValue;
  m_input.launchByControl = node.m_launchSource == Controller::kLaunchDigital;
  m_input.launchByAnalog = node.m_launchSource == Controller::kLaunchAnalog;
  // After 4294967295 comes 1, so 0 stays free to mean that no snapshot was taken.
  if (++m_inputFrame == 0) m_inputFrame = 1;

  // An injected gesture replaces a real flick of the same frame; the detector has been updated
  // above all the same.
  if (m_injectedPending) {
    m_injectedPending = false;
    m_gesture = m_injected;
    return true;
  }
  if (m_axis.m_flicked) m_gesture = {m_axis.m_flickX, m_axis.m_flickY, m_axis.m_peak};
  return m_axis.m_flicked;
}

s32 VTController::Strength(f32 strength) {
  // Held to the motor's range: a strength outside 0..1 (or not a number)
  // would not fit the device's 16 bits.
  if (!(strength > 0.0f)) return 0;
  if (strength >= 1.0f) return 65535;
  // Rounds to the nearest step: 0.05 gives 3276.75, plus 0.5, cut to 3277.
  return s32(strength * 65535.0f + 0.5f);
}

void VTController::Send() { m_device->SetVibration(u16(m_leftMotor), u16(m_rightMotor)); }

void VTController::SetLeftVibration(f32 duration, f32 strength) {
  if (!m_vibrationEnabled) return;
  m_leftMotor = Strength(strength);
  if (duration != 0.0f && m_leftTimer) m_leftTimer->OnsetAlarmDelta(duration);
  Send();
}

void VTController::SetRightVibration(f32 duration, f32 strength) {
  if (!m_vibrationEnabled) return;
  m_rightMotor = Strength(strength);
  if (duration != 0.0f && m_rightTimer) m_rightTimer->OnsetAlarmDelta(duration);
  Send();
}

void VTController::StopVibration() {
  // Goes to the device directly, because the motor setters do nothing while vibration is disabled.
  m_device->ZeroVibration();
  m_leftMotor = m_rightMotor = 0;
  if (m_leftTimer) m_leftTimer->Oncancel();
  if (m_rightTimer) m_rightTimer->Oncancel();
}

void VTController::InjectGesture(f32 x, f32 y, f32 strength) {
  m_injected = TableServices::NudgeGesture{x, y, strength};
  m_injectedPending = true;
}
