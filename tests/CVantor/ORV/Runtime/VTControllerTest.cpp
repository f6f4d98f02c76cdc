// The table's controller wrapper: the flick detector on the nudge vector
// and the two vibration motors with their timers in table time.
#include "TableRig.h"

#include "Runtime/VTController.h"

#include "Logic/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tabletest::TableRig;

// --- The flick detector.

struct Sample {
  f32 time;
  f32 x;
  f32 y;
};

struct FlickCase {
  const char* name;
  std::vector<Sample> samples;
  // Per sample: whether it flicked.
  std::vector<bool> flicked;
  // The flick vector and peak after the last flick sample.
  f32 flickX;
  f32 flickY;
  f32 peak;
};

TEST(ControllerAxis, FlicksOnceOnTheFirstSampleThatIsNotLarger) {
  const f32 t = 1.0f / 60.0f;
  const std::vector<FlickCase> cases = {
      // Rising then holding: the flick is the sample before, with x signed
      // by the first non-zero x (negative here, though the peak's x is
      // positive).
      {"rise then hold",
       {{1 * t, -0.01f, 0.0f}, {2 * t, 0.2f, 0.1f}, {3 * t, 0.4f, 0.3f}, {4 * t, 0.4f, 0.3f}, {5 * t, 0.4f, 0.3f}},
       {false, false, false, true, false},
       -0.4f,
       0.3f,
       0.25f},
      // A falling sample after the peak flicks as well.
      {"rise then fall",
       {{1 * t, 0.3f, 0.0f}, {2 * t, 0.5f, 0.0f}, {3 * t, 0.2f, 0.0f}},
       {false, false, true},
       0.5f,
       0.0f,
       0.25f},
      // Within a squared length of 0.001: never.
      {"tiny",
       {{1 * t, 0.02f, 0.02f}, {2 * t, 0.03f, 0.0f}, {3 * t, 0.0f, 0.0f}, {4 * t, 0.0f, 0.0f}},
       {false, false, false, false},
       0.0f,
       0.0f,
       0.0f},
      // Never above 0.01: flicked, but re-armed in the same update, so
      // the vector and peak read zero.
      {"never active",
       {{1.0f, 0.05f, 0.05f}, {1.0f + t, 0.0f, 0.0f}},
       {false, true},
       0.0f,
       0.0f,
       0.0f},
  };
  for (const FlickCase& c : cases) {
    VTControllerAxis axis;
    for (size_t i = 0; i < c.samples.size(); ++i) {
      axis.Update(c.samples[i].time, c.samples[i].x, c.samples[i].y);
      EXPECT_EQ(axis.m_flicked, c.flicked[i]) << c.name << " sample " << i;
    }
    EXPECT_FLOAT_EQ(axis.m_flickX, c.flickX) << c.name;
    EXPECT_FLOAT_EQ(axis.m_flickY, c.flickY) << c.name;
    EXPECT_NEAR(axis.m_peak, c.peak, 1e-6f) << c.name;
  }
}

TEST(ControllerAxis, StaysLatchedWhileDeflectedAndReArmsAfterQuiet) {
  VTControllerAxis axis;
  f32 time = 0.0f;
  const f32 t = 0.01f;
  auto sample = [&](f32 x) {
    time += t;
    axis.Update(time, x, 0.0f);
    return axis.m_flicked;
  };
  EXPECT_FALSE(sample(0.3f));
  EXPECT_TRUE(sample(0.2f));
  // Still above 0.01, growing and falling again: no second flick.
  for (f32 x : {0.5f, 0.6f, 0.3f, 0.2f}) EXPECT_FALSE(sample(x)) << x;
  EXPECT_TRUE(axis.m_latched);
  // Back inside: still latched until 0.04 s after the last active sample.
  const f32 lastActive = time;
  while (axis.m_latched) {
    EXPECT_FALSE(sample(0.0f));
    ASSERT_LT(time, 1.0f);
  }
  EXPECT_GT(time - lastActive, VTControllerAxis::kRearmDelay);
  EXPECT_LE(time - lastActive, VTControllerAxis::kRearmDelay + t * 1.5f);
  EXPECT_EQ(axis.m_direction, 0);
  EXPECT_EQ(axis.m_flickX, 0.0f);
  // The next deflection flicks again, signed by its own first x.
  EXPECT_FALSE(sample(-0.3f));
  EXPECT_TRUE(sample(-0.3f));
  EXPECT_FLOAT_EQ(axis.m_flickX, -0.3f);
}

// --- The motors.

struct RecordingDevice final : VTControllerDevice {
  void SetVibration(u16 left, u16 right) override {
    calls.push_back("set(" + std::to_string(left) + "," + std::to_string(right) + ")");
  }
  void ZeroVibration() override { calls.push_back("zero"); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

struct MotorRig {
  MotorRig() {
    controller().SetDevice(&device);
    rig.frame();  // the first frame starts the game
    device.take();
  }
  ~MotorRig() { controller().SetDevice(nullptr); }
  VTController& controller() { return rig.table->GetVTController(); }

  TableRig rig;
  RecordingDevice device;
};

TEST(ControllerVibration, StrengthsAndTimersReachTheDevice) {
  MotorRig m;
  VTController& c = m.controller();
  // No duration: runs until the next call, no timer.
  c.SetLeftVibration(0.0f, 1.0f);
  EXPECT_EQ(m.device.take(), (Calls{"set(65535,0)"}));
  EXPECT_FALSE(c.VibrationTimer(0)->IsRunning());
  for (int i = 0; i < 30; ++i) m.rig.frame();
  EXPECT_EQ(c.LeftMotor(), 65535);
  EXPECT_EQ(m.device.take(), Calls{});

  // Rounded to the nearest step; both motors go with every call.
  c.SetRightVibration(0.0f, 0.05f);
  EXPECT_EQ(m.device.take(), (Calls{"set(65535,3277)"}));
  // Out of range strengths are held to the motor's range.
  c.SetRightVibration(0.0f, 2.0f);
  c.SetRightVibration(0.0f, -1.0f);
  EXPECT_EQ(m.device.take(), (Calls{"set(65535,65535)", "set(65535,0)"}));
}

TEST(ControllerVibration, AMotorStopsInTheFirstFrameAfterItsTimerFired) {
  MotorRig m;
  VTController& c = m.controller();
  const f32 start = m.rig.table->GetTime();
  c.SetLeftVibration(0.1f, 1.0f);
  EXPECT_EQ(m.device.take(), (Calls{"set(65535,0)"}));
  f32 before = start;
  while (c.LeftMotor() != 0) {
    before = m.rig.table->GetTime();
    m.rig.frame();
    ASSERT_LT(before - start, 1.0f);
  }
  EXPECT_EQ(m.device.take(), (Calls{"set(0,0)"}));
  // The alarm fired in the frame before (its time past start + 0.1).
  EXPECT_GT(before - start, 0.1f - 1e-4f);
  EXPECT_LT(before - start, 0.1f + 2.0f / 60.0f);
}

TEST(ControllerVibration, DisabledSendsNothingButStopAndResetBehave) {
  MotorRig m;
  VTController& c = m.controller();
  c.SetLeftVibration(0.0f, 0.5f);
  c.SetRightVibration(0.5f, 0.5f);
  m.device.take();
  // Reset: no device call, stored strengths 0, timers reset.
  c.Reset();
  EXPECT_EQ(m.device.take(), Calls{});
  EXPECT_EQ(c.LeftMotor(), 0);
  EXPECT_EQ(c.RightMotor(), 0);

  c.DisableVibration();
  EXPECT_EQ(m.device.take(), (Calls{"zero"}));
  c.SetLeftVibration(0.0f, 1.0f);
  c.SetRightVibration(0.1f, 1.0f);
  EXPECT_EQ(m.device.take(), Calls{});
  EXPECT_EQ(c.LeftMotor(), 0);
  EXPECT_FALSE(c.VibrationTimer(1)->IsRunning());
  c.StopVibration();
  EXPECT_EQ(m.device.take(), (Calls{"zero"}));
  // The next reset switches vibration on again.
  c.Reset();
  c.SetLeftVibration(0.0f, 1.0f);
  EXPECT_EQ(m.device.take(), (Calls{"set(65535,0)"}));
}

TEST(ControllerVibration, TheTimersAreEngineObjects) {
  MotorRig m;
  for (const char* id : {"Controller.vibration_timer[0]", "Controller.vibration_timer[1]"}) {
    VTTarget* object = m.rig.table->FindObjectByID(Rv::PureString(id));
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(object, m.controller().VibrationTimer(id[27] - '0')) << id;
  }
}

}  // namespace
