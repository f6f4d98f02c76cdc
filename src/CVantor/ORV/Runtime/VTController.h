#pragma once
// VTController: the table engine's wrapper of the input controller, one
// per table. This is its small first form: the nudge gesture taken from
// the controller's current record, the tilt flag that tiltable objects
// read, and the two vibration motors with their timers (the motors
// themselves belong to the input device; the wrapper keeps what was asked
// of them). The controller objects of a table arrive with their own work.
//
// A nudge gesture is a frame in which the current record's nudge vector is
// not zero: its components and its squared length are the gesture. The
// slow-motion legality flag is the input the table's legality rule tests;
// no input of this build raises it, so it stays clear unless set directly.
#include "Ball/TableServices.h"

#include "rv/Types.h"

class VTController final : public ControllerServices {
 public:
  struct Motor {
    f32 strength = 0.0f;
    f32 remaining = 0.0f;  // seconds
  };

  void Initialize() { Reset(); }
  // The tilt flag cleared, the motors stopped and vibration switched on
  // again, no gesture.
  void Reset();
  // Reads the current input record; true when it holds a nudge gesture
  // (then GetGesture is that gesture). The motors' timers run down by dt.
  bool Process(f32 dt = 1.0f / 60.0f);
  // Both motors stopped.
  void StopVibration();
  // The motors stopped and vibration off until the next reset.
  void DisableVibration() {
    StopVibration();
    m_vibrationEnabled = false;
  }
  void SetLeftVibration(f32 duration, f32 strength) override { Start(m_left, duration, strength); }
  void SetRightVibration(f32 duration, f32 strength) { Start(m_right, duration, strength); }

  const TableServices::NudgeGesture& GetGesture() const { return m_gesture; }
  bool GetTilt() const { return m_tilt; }
  void SetTilt(bool tilted) { m_tilt = tilted; }
  bool VibrationEnabled() const { return m_vibrationEnabled; }
  const Motor& LeftMotor() const { return m_left; }
  const Motor& RightMotor() const { return m_right; }
  s32 VibrationRequests() const { return m_vibrationRequests; }

  bool m_LegalityFlag = false;
  // A gesture the next Process reports in place of the input record's
  // (a tool's or a test's flick).
  void InjectGesture(f32 x, f32 y, f32 strength);

 private:
  void Start(Motor& motor, f32 duration, f32 strength);

  TableServices::NudgeGesture m_gesture;
  TableServices::NudgeGesture m_injected;
  bool m_injectedPending = false;
  bool m_tilt = false;
  bool m_vibrationEnabled = true;
  Motor m_left;
  Motor m_right;
  s32 m_vibrationRequests = 0;
};
