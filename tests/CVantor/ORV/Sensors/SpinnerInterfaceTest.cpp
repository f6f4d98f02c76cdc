// The spinner interfaces: the NG interface's rotation tracking frame by
// frame (the flap turned by hand, the interfaces' queue run alone), the
// game-mode gating of both, and the turn count of the simple one.
#include "SpinnerRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

using spinnertest::SpinnerRig;
using Strings = std::vector<std::string>;

namespace {

void call(VTTarget* target, const char* slot) { rvtest::TestTable::call(target, slot); }
template <class T>
void call(VTTarget* target, const char* slot, const T& value) {
  rvtest::TestTable::call(target, slot, value);
}

// --- SpinnerInterfaceNG: steps, starts, turns and stops.

TEST(SpinnerInterfaceNG, FollowsTheRotationFrameByFrame) {
  struct Case {
    const char* name;
    std::vector<f32> rotations;  // the first is the reference taken by set(true)
    Strings signals;
    f32 lastDelta, maxDelta, summa;
    f32 timeScale = 1.0f;
    f32 startLastDelta = 0.0f, startSumma = 0.0f;  // set after set(true)
  };
  // Thirteen steps of 0.1 smoothed from 0: 0.1 (1 - 0.75^13).
  const f32 kSmoothed13 = 0.1f * (1.0f - std::pow(0.75f, 13.0f));
  const Case cases[] = {
      {"forward through 0", {0.98f, 0.03f}, {"ng.RotationStartForward"}, 0.0125f, 0.05f, 0.05f},
      {"backward through 0", {0.03f, 0.98f}, {"ng.RotationStartBackward"}, -0.0125f, 0.05f, -0.05f},
      {"above the start step", {0.2f, 0.211f}, {"ng.RotationStartForward"}, 0.00275f, 0.011f, 0.011f},
      {"below the start step", {0.2f, 0.209f}, {}, 0.0f, 0.0f, 0.0f},
      {"slow motion start", {0.2f, 0.202f}, {"ng.RotationStartForward"}, 0.0005f, 0.002f, 0.002f, 0.1f},
      {"slow motion stop",
       {0.2f, 0.202f, 0.20208f},
       {"ng.RotationStartForward", "ng.RotationStopped", "ng.RotationStoppedWithSpeed(0.002)"},
       0.0f, 0.002f, 0.0f, 0.1f},
      // 1.3 turns forward in steps of 0.1: one whole turn.
      {"1.3 turns",
       {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.0f, 0.1f, 0.2f, 0.3f},
       {"ng.RotationStartForward", "ng.TurnAround"}, kSmoothed13, 0.1f, 0.3f},
      {"1.3 turns, then the stop",
       {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.0f, 0.1f, 0.2f, 0.3f, 0.3f},
       {"ng.RotationStartForward", "ng.TurnAround", "ng.RotationStopped", "ng.RotationStoppedWithSpeed(0.100)"},
       0.0f, 0.1f, 0.0f},
      {"1.3 turns backward",
       {0.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.9f, 0.8f, 0.7f},
       {"ng.RotationStartBackward", "ng.TurnAround"}, -kSmoothed13, 0.1f, -0.3f},
      // The smoothed step keeps the sign of the current one.
      {"smoothing forward", {0.2f, 0.22f}, {}, 0.035f, 0.02f, 0.12f, 1.0f, 0.04f, 0.1f},
      {"smoothing on a reversal", {0.2f, 0.18f}, {}, -0.025f, 0.02f, 0.08f, 1.0f, 0.04f, 0.1f},
      // A reversal starts nothing unless the turns added up to 0.
      {"reversal", {0.2f, 0.25f, 0.22f}, {"ng.RotationStartForward"}, -0.001875f, 0.05f, 0.02f},
      {"back to where it started",
       {0.2f, 0.25f, 0.2f, 0.25f},
       {"ng.RotationStartForward", "ng.RotationStartForward"}, 0.01015625f, 0.05f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpinnerRig rig;
    rig.t.timeScale = c.timeScale;
    rig.mode->start();
    rig.turnTo(c.rotations[0]);
    call(rig.ng, "setOn");
    rig.ng->SetLastDelta(c.startLastDelta);
    rig.ng->SetSummaRotation(c.startSumma);
    for (size_t i = 1; i < c.rotations.size(); ++i) {
      rig.turnTo(c.rotations[i]);
      rig.interfaces();
    }
    EXPECT_EQ(rig.signals(), c.signals);
    EXPECT_NEAR(*rig.ng->GetLastDelta(), c.lastDelta, 2e-5f);
    EXPECT_NEAR(*rig.ng->GetMaxDelta(), c.maxDelta, 2e-5f);
    EXPECT_NEAR(*rig.ng->GetSummaRotation(), c.summa, 2e-5f);
  }
}

TEST(SpinnerInterfaceNG, StepsAtTheLimitsAndCreeping) {
  SpinnerRig rig;
  rig.mode->start();
  Spinner& body = rig.body();
  // A step exactly at the start step does not start the flap.
  rig.turnTo(0.4f);
  call(rig.ng, "setOn");
  const f32 from = body.rotation();
  rig.turnTo(0.42f);
  rig.ng->SetdeltaLimit(body.rotation() - from);
  rig.interfaces();
  EXPECT_EQ(rig.signals(), Strings{});
  EXPECT_EQ(*rig.ng->GetLastRot(), body.rotation());  // taken as the reference
  EXPECT_EQ(*rig.ng->GetLastDelta(), 0.0f);

  // Creeping: steps at or below the stop step keep the old reference, so
  // two steps of 0.0006 measure 0.0012 in the second frame.
  rig.ng->SetdeltaLimit(0.01f);
  const f32 reference = *rig.ng->GetLastRot();
  rig.turnTo(0.4206f);
  rig.interfaces();
  EXPECT_EQ(*rig.ng->GetLastRot(), reference);
  rig.turnTo(0.4212f);
  rig.interfaces();
  EXPECT_EQ(*rig.ng->GetLastRot(), body.rotation());
  EXPECT_EQ(*rig.ng->GetLastDelta(), 0.0f);  // 0.0012 is below the start step
  EXPECT_EQ(rig.signals(), Strings{});

  // Angles: on request, and every frame of a rotation with autoAngleReport.
  call(rig.ng, "getAngle");
  rig.ng->SetautoAngleReport(true);
  rig.turnTo(0.5f);
  rig.interfaces();
  rig.interfaces();  // standing again: no angle
  const std::string angle = "ng.Angle(0.421)";
  EXPECT_EQ(rig.signals(), (Strings{angle, "ng.RotationStartForward", "ng.Angle(0.500)", "ng.RotationStopped",
                                    "ng.RotationStoppedWithSpeed(0.079)"}));
}

// The stop test takes the step the short way: a flap that comes to rest
// across rotation 0 (= 1) stops.
TEST(SpinnerInterfaceNG, AFlapRestingAcrossZeroStops) {
  SpinnerRig rig;
  rig.mode->start();
  rig.turnTo(0.8f);
  call(rig.ng, "setOn");
  for (f32 r : {0.9f, 0.9995f, 0.0004f, 0.9995f, 0.0004f}) {
    rig.turnTo(r);
    rig.interfaces();
  }
  const Strings s = rig.signals();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "ng.RotationStartForward");
  EXPECT_EQ(s[1], "ng.RotationStopped");
  EXPECT_EQ(*rig.ng->GetLastDelta(), 0.0f);
}

TEST(SpinnerInterfaceNG, ReportsEveryRecordedContact) {
  SpinnerRig rig;
  rig.mode->start();
  call(rig.ng, "setOn");
  Spinner& body = rig.body();
  for (int n : {0, 1, 3}) {
    body.m_contacts.removeAll();
    for (int i = 0; i < n; ++i) rig.t.scene().addContact(body, Physics::Contact());
    rig.interfaces();
    EXPECT_EQ(rig.signals(), Strings(size_t(n), "ng.Contact(?)")) << n;
  }
}

// --- Game-mode gating.

TEST(SpinnerInterfaceNG, SpringsLimitsAndTheLockFollowTheOwner) {
  SpinnerRig rig;
  Spinner& body = rig.body();
  // The owner does not run: the enables are stored, the body is left alone.
  call(rig.ng, "enableSpring", s64(3));
  call(rig.ng, "enableLimit0", s64(1));
  call(rig.ng, "enableLimit1", s64(7));
  call(rig.ng, "lock");
  EXPECT_TRUE(*rig.ng->GetSpringEnable_(3));
  EXPECT_TRUE(*rig.ng->GetLimitEnable0_(1));
  EXPECT_TRUE(*rig.ng->GetLimitEnable1_(7));
  EXPECT_EQ(body.m_flags, 0u);
  call(rig.ng, "isLocked");
  EXPECT_EQ(rig.signals(), Strings{"ng.Locked(false)"});
  // Still not running: set(true) writes every bit from the enables.
  call(rig.ng, "setOn");
  const u32 enabled = Spinner::detentBit(3) | Spinner::negativeLimitBit(1) | Spinner::positiveLimitBit(7);
  EXPECT_EQ(body.m_flags, enabled);
  EXPECT_TRUE(*rig.ng->GetLastProcessEnabled());
  EXPECT_FALSE(rig.ng->IsEnabled());

  // Entries outside 0 to 7 are ignored.
  rig.mode->start();
  EXPECT_FALSE(rig.ng->IsEnabled());  // a stored request waits for a continue
  for (s64 bad : {s64(-1), s64(8), s64(1) << 32}) {
    call(rig.ng, "enableSpring", bad);
    call(rig.ng, "disableLimit0", bad);
    call(rig.ng, "enableLimit1", bad);
  }
  EXPECT_EQ(body.m_flags, enabled);

  // Running: the bits follow at once; the lock too; isLocked answers.
  call(rig.ng, "disableSpring", s64(3));
  call(rig.ng, "enableLimit0", s64(0));
  call(rig.ng, "disableLimit1", s64(7));
  call(rig.ng, "lock");
  call(rig.ng, "isLocked");
  EXPECT_EQ(body.m_flags, Spinner::negativeLimitBit(0) | Spinner::negativeLimitBit(1) | Spinner::kLocked);
  call(rig.ng, "unlock");
  call(rig.ng, "isLocked");
  EXPECT_EQ(rig.signals(), (Strings{"ng.Locked(true)", "ng.Locked(false)"}));
  // Switching off leaves the flag word as it is.
  call(rig.ng, "setOff");
  EXPECT_FALSE(rig.ng->IsEnabled());
  EXPECT_EQ(body.m_flags, Spinner::negativeLimitBit(0) | Spinner::negativeLimitBit(1));

  // A pause remembers that it was on; the continue switches it on again.
  call(rig.ng, "setOn");
  rig.mode->pause();
  EXPECT_FALSE(rig.ng->IsEnabled());
  EXPECT_TRUE(*rig.ng->GetLastProcessEnabled());
  rig.mode->resume();
  EXPECT_TRUE(rig.ng->IsEnabled());
}

TEST(SpinnerInterface, ReportsTurnsButNotThoseMadeWhilePaused) {
  SpinnerRig rig;
  Spinner& body = rig.body();
  // Not running: set only stores the request.
  call(rig.simple, "setOn");
  EXPECT_TRUE(*rig.simple->GetLastProcessEnabled());
  EXPECT_FALSE(rig.simple->IsEnabled());
  rig.mode->start();
  EXPECT_FALSE(rig.simple->IsEnabled());
  call(rig.simple, "setOn");
  ASSERT_TRUE(rig.simple->IsEnabled());

  body.m_revolutions = 3;
  rig.interfaces();
  rig.interfaces();
  rig.mode->pause();
  body.m_revolutions = 5;
  rig.interfaces();
  rig.mode->resume();
  rig.interfaces();  // the two turns made while paused are not reported
  body.m_revolutions = 6;
  rig.interfaces();
  // The count wraps; the difference is taken in 32 bits.
  body.m_revolutions = INT_MAX;
  rig.interfaces();
  body.m_revolutions = INT_MIN;
  rig.interfaces();
  rig.turnTo(0.25f);
  call(rig.simple, "getRotation");
  EXPECT_EQ(rig.signals(), (Strings{"simple.rotate(3)", "simple.rotate(1)", "simple.rotate(2147483641)",
                                    "simple.rotate(1)", "simple.RotationPosition(0.250)"}));
  EXPECT_EQ(*rig.simple->GetLast(), s64(INT_MIN));

  // The reset: off, Last 0, then the processable's reset.
  rig.t.Reset();
  EXPECT_EQ(*rig.simple->GetLast(), 0);
}

}  // namespace
