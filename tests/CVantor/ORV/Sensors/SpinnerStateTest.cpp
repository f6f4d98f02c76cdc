// Spinners on the real flap: a ball strikes it, the interfaces report what
// the body did, and saved mid-spin the table goes on identically; the NG
// interface's post-load step and its reset to the skeleton's values.
#include "SpinnerRig.h"

#include "Engine/DataBufferIOHandler.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using spinnertest::SpinnerRig;
using Strings = std::vector<std::string>;

namespace {

// Runs a whole table with a spinner, its two interfaces and a ball, and compares what the physics
// body did with the signals the interfaces sent. The strike tests share throwBall, which starts
// the mode and switches both interfaces on before it places the ball; each frame then moves the
// flap and signals() hands over what was sent since the last call. The NG tests set the interface
// up through its slots and setters and compare body flags or saved bytes after a load or a reset.
void call(VTTarget* target, const char* slot) { rvtest::TestTable::call(target, slot); }

// Both interfaces on, the ball thrown at the flap 2.5 cm below the hinge.
void throwBall(SpinnerRig& rig) {
  rig.mode->start();
  call(rig.simple, "setOn");
  call(rig.ng, "setOn");
  Physics::Ball& ball = *rig.t.physicsBall(0);
  // At 3 m/s the 0.04 m to z = 0 take about 0.013 s, so the strike comes at the very start of a
  // run.
  ball.m_position = Rv::Point3_float(0.0f, spinnertest::kHinge.y - 0.025f, -0.04f);
  ball.m_velocity = Rv::Vector3_float(0.0f, 0.0f, 3.0f);
}

s64 sumOfRotates(const Strings& signals) {
  s64 sum = 0;
  for (const std::string& s : signals) {
    // The prefix is 14 characters long, so substr(14) begins at the number and stoll stops at the
    // closing bracket. Negative turns count against positive ones.
    if (s.rfind("simple.rotate(", 0) == 0) sum += std::stoll(s.substr(14));
  }
  return sum;
}

int count(const Strings& signals, const std::string& entry) {
  int n = 0;
  for (const std::string& s : signals) n += s == entry;
  return n;
}

TEST(SpinnerStrike, TheInterfacesReportWhatTheFlapDid) {
  SpinnerRig rig;
  throwBall(rig);
  Strings signals;
  for (int i = 0; i < 240; ++i) {
    rig.t.frame();
    for (std::string& s : rig.signals()) signals.push_back(s);
  }
  const Spinner& body = rig.body();
  EXPECT_GE(body.m_revolutions, 2);  // a real spin
  EXPECT_EQ(sumOfRotates(signals), s64(body.m_revolutions));
  EXPECT_GE(count(signals, "ng.Contact(?)"), 1);
  // Each start needs its stop, except for a spin still running after the last frame, which a
  // non-zero last delta reveals: two starts and one stop balance as 2 = 1 + 1.
  EXPECT_EQ(count(signals, "ng.RotationStartForward") + count(signals, "ng.RotationStartBackward"),
            count(signals, "ng.RotationStopped") + (*rig.ng->GetLastDelta() != 0.0f ? 1 : 0));
  EXPECT_GE(count(signals, "ng.TurnAround"), body.m_revolutions - 1);
}

TEST(SpinnerStrike, SavedMidSpinBothTablesGoOnIdentically) {
  SpinnerRig first;
  throwBall(first);
  for (int i = 0; i < 20; ++i) first.t.frame();
  // Drops the signals of the first 20 frames, which the second table never sees; left in, they
  // would break the comparison at i = 0.
  first.signals();
  ASSERT_GT(std::fabs(first.body().m_angularVelocity.x), 1.0f);  // still spinning
  const std::string state = first.t.saveState();

  SpinnerRig second;
  // No ball is thrown and no interface switched on here: both have to come out of the loaded
  // state.
  second.mode->start();
  ASSERT_TRUE(second.t.loadState(state));
  EXPECT_EQ(second.t.saveState(), state);
  for (int i = 0; i < 120; ++i) {
    first.t.frame();
    second.t.frame();
    ASSERT_EQ(first.signals(), second.signals()) << i;
  }
  EXPECT_EQ(first.t.saveState(), second.t.saveState());
  EXPECT_EQ(first.body().m_revolutions, second.body().m_revolutions);
}

TEST(SpinnerStrike, FramesAllocateNothing) {
  SpinnerRig rig("", nullptr, false);
  throwBall(rig);
  rig.ng->SetautoAngleReport(true);
  // One frame runs before the counter exists, so that what is allocated once at the start is not
  // counted.
  rig.t.frame();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 60; ++i) rig.t.frame();
  EXPECT_EQ(counter.count(), 0);
}

// --- SpinnerInterfaceNG across loads and resets.

TEST(SpinnerInterfaceNG, TheLoadReappliesTheEnablesOnlyWhenItWasOn) {
  for (bool wasOn : {true, false}) {
    SCOPED_TRACE(wasOn);
    SpinnerRig rig;
    EXPECT_EQ(rig.ng->GetPostLoadPriority(), 42);
    rig.mode->start();
    rvtest::TestTable::call(rig.ng, "enableSpring", s64(2));
    rvtest::TestTable::call(rig.ng, "enableLimit0", s64(6));
    rvtest::TestTable::call(rig.ng, "enableLimit1", s64(5));
    // Limit 0 stands for the negative side of an entry and limit 1 for the positive side.
    const u32 bits = Spinner::detentBit(2) | Spinner::negativeLimitBit(6) | Spinner::positiveLimitBit(5);
    EXPECT_EQ(rig.body().m_flags, bits);
    rig.ng->SetLastProcessEnabled(wasOn);
    const std::string engine = rig.t.saveEngine();
    // Wipes the enable bits after the save, so any found later were put back by the load.
    rig.body().m_flags = Spinner::kLocked;  // the lock is not the interface's to restore
    ASSERT_TRUE(rig.t.loadEngine(engine));
    EXPECT_EQ(rig.body().m_flags, wasOn ? bits | Spinner::kLocked : Spinner::kLocked);
  }
}

// The buffer has a fixed size, so an overflow fails the test; the result is cut to the bytes
// written, which makes length and content both count in a comparison.
std::vector<u8> savedForm(VTTarget& object) {
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
  object.Save(out, SpinnerInterfaceNG::kEveryVersion);
  EXPECT_FALSE(out.HasOverflowed());
  bytes.resize(out.GetPosition());
  return bytes;
}

TEST(SpinnerInterfaceNG, ResetRestoresTheSkeletonsValuesAndStaysOff) {
  SpinnerRig rig("n.deltaLimit = 0.02\nn.stopDeltaLimit = 0.003\nn.autoAngleReport = true\n"
                 "n.SpringEnable_1 = true\nn.LimitEnable1_7 = true\nn.Exclusive = true\n");
  SpinnerInterfaceNG& ng = *rig.ng;
  // The snapshot is the whole saved form as the skeleton gave it.
  ASSERT_TRUE(ng.GetSnapshot());
  const std::vector<u8> skeleton = savedForm(ng);
  EXPECT_GT(skeleton.size(), 16u);  // more than the snapshot's first guess
  const DataBuffer& snapshot = *ng.GetSnapshot();
  EXPECT_EQ(std::vector<u8>(snapshot.GetData(), snapshot.GetData() + snapshot.GetSize()), skeleton);

  rig.mode->start();
  call(&ng, "setOn");
  rig.turnTo(0.3f);
  rig.interfaces();
  ng.SetdeltaLimit(0.5f);
  ng.SetautoAngleReport(false);
  rvtest::TestTable::call(&ng, "disableSpring", s64(1));
  rvtest::TestTable::call(&ng, "enableLimit0", s64(2));
  // These two make sure the object really left its initial state, or the checks after the reset
  // would prove nothing.
  ASSERT_NE(*ng.GetLastRot(), 0.0f);
  ASSERT_TRUE(ng.IsEnabled());

  rig.t.Reset();
  EXPECT_FALSE(ng.IsEnabled());
  EXPECT_EQ(savedForm(ng), skeleton);
  EXPECT_EQ(*ng.GetdeltaLimit(), 0.02f);
  EXPECT_TRUE(*ng.GetSpringEnable_(1));
  EXPECT_FALSE(*ng.GetLimitEnable0_(2));
  EXPECT_EQ(*ng.GetLastRot(), 0.0f);
  EXPECT_EQ(*ng.GetResource(), rig.spinner);
  EXPECT_EQ(*ng.GetOwner(), rig.mode->owner());
}

}  // namespace
