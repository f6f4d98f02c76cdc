// The timer in saved state: the time left across save and load, engines
// that saved and ran on against engines that loaded, the hot-seat rule,
// and private timers.
#include "LogicTable.h"

#include "Logic/Timer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using logictest::AlarmListener;
using logictest::LogicTable;
using logictest::skeleton;
using logictest::TimerOwnerProbe;

f32 justAfter(f32 t) { return std::nextafter(t, 1e30f); }

const std::string kTwoTimers = skeleton({"Timer"},
                                        "a = obj(0, \"A\")\n"
                                        "b = obj(0, \"B\")\n"
                                        "b.skipHotseat = True\n");

// Passes at the given times: the times at which the timer fired.
std::vector<f32> firings(LogicTable& table, Timer* timer, const std::vector<f32>& times) {
  std::vector<f32> out;
  for (f32 t : times) {
    table.passAt(t);
    if (timer->IsAlarmed()) out.push_back(t);
  }
  return out;
}

TEST(TimerState, ARunningTimerGoesOnWithItsTimeLeftAfterALoadAtAnotherTime) {
  LogicTable saved;
  ASSERT_TRUE(saved.build(kTwoTimers));
  saved.SetTime(1.0f);
  saved.get<Timer>("a")->OnsetAlarmDelta(3.5f);
  saved.SetTime(2.0f);
  const std::string state = saved.save();
  EXPECT_EQ(*saved.get<Timer>("a")->GetRemaining(), 2.5f);
  EXPECT_EQ(*saved.get<Timer>("b")->GetRemaining(), -FLT_MAX);  // not running

  LogicTable loaded;
  ASSERT_TRUE(loaded.build(kTwoTimers));
  loaded.SetTime(10.0f);
  ASSERT_TRUE(loaded.load(state, false));
  Timer* a = loaded.get<Timer>("a");
  EXPECT_TRUE(a->IsRunning());
  EXPECT_EQ(a->Remaining(), 2.5f);
  EXPECT_EQ(firings(loaded, a, {11.0f, 12.5f, justAfter(12.5f)}), std::vector<f32>{justAfter(12.5f)});
  EXPECT_FALSE(loaded.get<Timer>("b")->IsRunning());
}

TEST(TimerState, APausedTimerLoadsPausedAndContinuesWithItsTimeLeft) {
  LogicTable saved;
  ASSERT_TRUE(saved.build(kTwoTimers));
  saved.get<Timer>("a")->OnsetAlarmDelta(3.0f);
  saved.SetTime(0.5f);
  saved.get<Timer>("a")->Onpause();
  const std::string state = saved.save();

  LogicTable loaded;
  ASSERT_TRUE(loaded.build(kTwoTimers));
  loaded.get<Timer>("a")->OnsetAlarmDelta(1.0f);  // replaced by the load
  loaded.SetTime(4.0f);
  ASSERT_TRUE(loaded.load(state, false));
  Timer* a = loaded.get<Timer>("a");
  EXPECT_EQ(*a->GetPauseSave(), 2.5f);
  EXPECT_EQ(*a->GetRemaining(), -FLT_MAX);
  EXPECT_FALSE(a->IsRunning());
  EXPECT_EQ(a->Remaining(), 2.5f);
  EXPECT_TRUE(firings(loaded, a, {5.0f, 9.0f}).empty());
  a->Oncont();  // at 9
  EXPECT_EQ(firings(loaded, a, {11.5f, justAfter(11.5f)}), std::vector<f32>{justAfter(11.5f)});
}

// Timers firing, re-arming from callbacks, paused and continued; one engine
// saves at frame 40 and runs on, the other loads that state: from then on
// both save the same bytes every frame.
TEST(TimerState, SavedAndLoadedEnginesStayByteIdenticalFrameByFrame) {
  const std::string text = skeleton({"Timer", "AlarmListener"},
                                    "a = obj(0, \"A\")\n"
                                    "a.processEnabled = True\n"
                                    "b = obj(0, \"B\")\n"
                                    "c = obj(0, \"C\")\n"
                                    "d = obj(0, \"D\")\n"
                                    "l = obj(1, \"L\")\n"
                                    "c.Callbacks = \"{ l }\"\n"
                                    "d.Callbacks = \"{ l, l }\"\n");
  struct Run {
    LogicTable table;
    s32 frames = 0;
    void prepare(const std::string& skeletonText) {
      ASSERT_TRUE(table.build(skeletonText));
      AlarmListener* l = table.get<AlarmListener>("l");
      l->action = [](Timer* timer) { timer->OnsetAlarmDelta(0.37f); };
    }
    // The table's own play: scripted by the frame number.
    void frame() {
      table.frame();
      ++frames;
      if (frames == 3) table.get<Timer>("b")->OnsetAlarmDelta(2.5f);
      if (frames == 5) table.get<Timer>("c")->OnsetAlarmDelta(0.2f);
      if (frames == 7) table.get<Timer>("d")->OnsetAlarmDelta(1.3f);
      if (frames % 50 == 20) table.get<Timer>("b")->Onpause();
      if (frames % 50 == 45) table.get<Timer>("b")->Oncont();
      if (frames == 90) table.get<Timer>("d")->MulRemainingTime(0.75f);
    }
  };
  Run first, second;
  first.prepare(text);
  second.prepare(text);
  for (int f = 0; f < 40; ++f) first.frame();
  const std::string state = first.table.save();
  for (int f = 0; f < 11; ++f) second.frame();  // somewhere else entirely
  ASSERT_TRUE(second.table.load(state, true));
  second.frames = first.frames;
  for (int f = 0; f < 200; ++f) {
    first.frame();
    second.frame();
    ASSERT_EQ(first.table.save(), second.table.save()) << "frame " << first.frames;
  }
}

TEST(TimerState, HotseatLeavesSkipHotseatTimersOutAndTakesTheOthersFromTheNextPlayer) {
  LogicTable table;
  ASSERT_TRUE(table.build(kTwoTimers));
  Timer* a = table.get<Timer>("a");  // takes part
  Timer* b = table.get<Timer>("b");  // skipHotseat
  const std::string wholeIdle = table.save();
  table.SetTime(0.5f);
  a->OnsetAlarmDelta(2.0f);
  const std::string nextPlayer = table.storePlayer();  // a: 2 s left
  a->Oncancel();

  table.SetTime(1.0f);
  b->OnsetAlarmDelta(5.0f);
  // b writes nothing: whatever its state, the stored bytes stay the same.
  const std::string leaving = table.storePlayer();
  b->Onpause();
  EXPECT_EQ(table.storePlayer(), leaving);
  b->Oncont();
  // Outside hot-seat saves it is saved as any timer.
  const std::string whole = table.save();
  b->Onpause();
  EXPECT_NE(table.save(), whole);
  b->Oncont();
  EXPECT_EQ(b->GetAlarmTime(), 6.0f);

  table.SetTime(3.0f);
  ASSERT_TRUE(table.restorePlayer(nextPlayer));
  // a: the next player's timer, its 2 s counted from now.
  EXPECT_TRUE(a->IsRunning());
  EXPECT_EQ(a->Remaining(), 2.0f);
  // b reads nothing and runs on as it was.
  EXPECT_TRUE(b->IsRunning());
  EXPECT_EQ(b->GetAlarmTime(), 6.0f);
  EXPECT_EQ(firings(table, a, {5.0f, justAfter(5.0f)}), std::vector<f32>{justAfter(5.0f)});
  EXPECT_EQ(firings(table, b, {5.5f, 6.0f, justAfter(6.0f)}), std::vector<f32>{justAfter(6.0f)});

  // In a whole-game restore the skipped timer takes the stored values.
  b->OnsetAlarmDelta(5.0f);
  ASSERT_TRUE(table.load(wholeIdle, false));
  EXPECT_FALSE(b->IsRunning());
}

TEST(PrivateTimer, IsAnObjectOfTheEngineFoundByItsIdResetSavedAndLoadedWithIt) {
  const std::string text = skeleton({"TimerOwnerProbe"}, "o = obj(0, \"Owner\")\n");
  LogicTable table;
  ASSERT_TRUE(table.build(text, false));
  TimerOwnerProbe* owner = table.get<TimerOwnerProbe>("o");
  ASSERT_NE(owner->timer, nullptr);
  Timer* timer = owner->timer;
  EXPECT_EQ(table.get<Timer>("Owner._Timer"), timer);
  EXPECT_EQ(logictest::text(timer->GetName()), "Owner._Timer");
  EXPECT_EQ(timer->GetDesc(), Timer::GetDescStatic());
  EXPECT_TRUE(timer->GetInitFlags() & VTTarget::kInitialized);
  EXPECT_FALSE(timer->IsRunning());

  // Reset with the others.
  table.Reset();
  timer->OnsetAlarmDelta(1.0f);
  table.Reset();
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_EQ(timer->GetAlarmTime(), 0.0f);

  // Saved and loaded with the others.
  table.SetTime(2.0f);
  timer->OnsetAlarmDelta(1.5f);
  const std::string state = table.save();
  LogicTable other;
  ASSERT_TRUE(other.build(text));
  ASSERT_TRUE(other.load(state, true));
  Timer* loaded = other.get<TimerOwnerProbe>("o")->timer;
  EXPECT_EQ(loaded->Remaining(), 1.5f);
  EXPECT_EQ(firings(other, loaded, {3.5f, justAfter(3.5f)}), std::vector<f32>{justAfter(3.5f)});
}

TEST(PrivateTimer, IdsComeFromThePatternAndItsParameters) {
  LogicTable table;
  ASSERT_TRUE(table.build(skeleton({"Timer"}, "")));
  Timer* stick = AddPrivateTimer(&table, Rv::PureString("%n_BallStickTimer%n"), VTStr::Ref("Barrier"), 3);
  Timer* vibration = AddPrivateTimer(&table, Rv::PureString("Controller.vibration_timer[0]"));
  ASSERT_TRUE(stick && vibration);
  EXPECT_EQ(table.get<Timer>("Barrier_BallStickTimer3"), stick);
  EXPECT_EQ(table.get<Timer>("Controller.vibration_timer[0]"), vibration);
  EXPECT_EQ(AddPrivateTimer(nullptr, Rv::PureString("x")), nullptr);
}

}  // namespace
