#pragma once
// VTController: the table engine's wrapper of the input controller, one
// per table (not an engine object). Once per frame it takes a snapshot of
// the input controller's current record and derives the values the table's
// controller objects read (flipper buttons and pressures, launch edges,
// view press, the launch source), watches the nudge vector for a flick
// (VTControllerAxis) and drives the two vibration motors of the device,
// each switched off by an engine timer ("Controller.vibration_timer[0]"
// and "[1]") when its duration has run out in table time.
//
// The motors are reached through VTControllerDevice; by default it is the
// input controller, tests give a recording one. The slow-motion legality
// flag is the input the table's legality rule tests; no input of this
// build raises it, so it stays clear unless set directly.
#include "Ball/ControllerServices.h"
#include "Ball/TableServicesInterface.h"
#include "Game/Controller.h"

#include "rv/Types.h"

class Timer;
class VTEngine;

// The flick detector of one two-axis input. A flick fires once, on the
// first sample after the squared deflection stopped growing (when it had
// grown past 0.001); the detector stays latched while the input stays
// deflected beyond a squared length of 0.01 and re-arms 0.04 s after it
// came back inside. The flick vector is the peak sample, x signed by the
// first non-zero x seen since the detector last re-armed.
class VTControllerAxis {
 public:
  static constexpr f32 kActive = 0.01f;
  static constexpr f32 kMoving = 0.001f;
  static constexpr f32 kRearmDelay = 0.04f;

  void Update(f32 time, f32 x, f32 y);

  f32 m_x = 0.0f;
  f32 m_y = 0.0f;
  f32 m_flickX = 0.0f;
  f32 m_flickY = 0.0f;
  f32 m_magnitude = 0.0f;
  f32 m_previousMagnitude = 0.0f;
  bool m_latched = false;
  bool m_flicked = false;
  f32 m_peak = 0.0f;
  f32 m_lastActiveTime = 0.0f;
  s32 m_direction = 0;
};

// Where the two motor strengths go.
class VTControllerDevice {
 public:
  virtual ~VTControllerDevice() = default;
  virtual void SetVibration(u16 left, u16 right) = 0;
  virtual void ZeroVibration() = 0;
};

class VTController final : public ControllerServices {
 public:
  // The per-frame values the controller objects read.
  struct FrameInput {
    bool launchPressed = false;
    bool launchJustPressed = false;
    bool launchJustReleased = false;
    bool launchByControl = false;
    bool launchByAnalog = false;
    bool tilted = false;
    bool viewButtonJustPressed = false;
    f32 leftPressure = 0.0f;
    f32 rightPressure = 0.0f;
    f32 launchValue = 0.0f;
  };

  // The input controller (the global `controller`).
  static VTControllerDevice& InputDevice();

  explicit VTController(VTEngine* engine = nullptr);
  ~VTController();
  VTController(const VTController&) = delete;
  VTController& operator=(const VTController&) = delete;

  // Once, after the table's objects exist: clears the button snapshot,
  // creates the two vibration timers, then Reset.
  void Initialize();
  // The per-frame values cleared, vibration on again, the timers reset,
  // the tilt flag cleared and both stored strengths 0. No device call; the
  // flick detector is not touched.
  void Reset();
  // One frame: a motor whose timer fired is switched off, then the input
  // record is taken. True in the frame in which a flick was detected (or a
  // gesture was injected).
  bool Process();
  // Both motors off at once and both timers cancelled, whether or not
  // vibration is enabled.
  void StopVibration();
  // The motors stopped and vibration off until the next reset (game over).
  void DisableVibration() {
    StopVibration();
    m_vibrationEnabled = false;
  }
  // One motor at the strength (0..1) for the duration in seconds; 0 keeps
  // it running until the next call. Nothing while vibration is disabled.
  void SetLeftVibration(f32 duration, f32 strength) override;
  void SetRightVibration(f32 duration, f32 strength);

  // The last flick: its components and its peak squared length.
  const TableServices::NudgeGesture& GetGesture() const { return m_gesture; }
  bool GetTilt() const { return m_tilt; }
  void SetTilt(bool tilted) { m_tilt = tilted; }
  bool VibrationEnabled() const { return m_vibrationEnabled; }
  // The strengths last sent, 0..65535.
  s32 LeftMotor() const { return m_leftMotor; }
  s32 RightMotor() const { return m_rightMotor; }
  const FrameInput& Input() const { return m_input; }
  // The number of the snapshot Input holds: it grows by one with every
  // Process and is never 0.
  u32 InputFrame() const { return m_inputFrame; }
  bool LeftButton() const { return m_leftButton; }
  bool RightButton() const { return m_rightButton; }
  const VTControllerAxis& Axis() const { return m_axis; }
  Timer* VibrationTimer(s32 side) const { return side == 0 ? m_leftTimer : m_rightTimer; }
  void SetDevice(VTControllerDevice* device) { m_device = device ? device : &InputDevice(); }
  // The input record Process reads: the input controller's current one,
  // or the given record (a tool's or a test's).
  void SetInputRecord(const Controller::Node* record) { m_record = record; }
  const Controller::Node& Record() const { return m_record ? *m_record : controller.current(); }

  bool m_LegalityFlag = false;
  // A gesture the next Process reports as a flick (a tool's or a test's).
  void InjectGesture(f32 x, f32 y, f32 strength);

 private:
  static s32 Strength(f32 strength);
  void Send();

  VTEngine* m_engine;
  VTControllerDevice* m_device;
  const Controller::Node* m_record = nullptr;
  VTControllerAxis m_axis;
  bool m_leftButton = false;
  bool m_rightButton = false;
  bool m_launchButton = false;
  bool m_previousLeftButton = false;
  bool m_previousRightButton = false;
  bool m_launchActive = false;
  bool m_previousLaunchActive = false;
  bool m_vibrationEnabled = true;
  bool m_tilt = false;
  Timer* m_leftTimer = nullptr;
  Timer* m_rightTimer = nullptr;
  s32 m_leftMotor = 0;
  s32 m_rightMotor = 0;
  FrameInput m_input;
  u32 m_inputFrame = 0;
  TableServices::NudgeGesture m_gesture;
  TableServices::NudgeGesture m_injected;
  bool m_injectedPending = false;
};
