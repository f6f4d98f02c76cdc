// The timer: when it fires against the engine time, what a delivery does
// when its receivers change the timer, and the states of pause, continue,
// cancel and status.
#include "LogicTable.h"

#include "Logic/Timer.h"

#include "Engine/ProcessableQueue.h"

#include "support/AllocationCounter.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using logictest::AlarmListener;
using logictest::LogicTable;
using logictest::skeleton;

using Log = std::vector<std::string>;

// The next float above t. An alarm needs a pass strictly later than its alarm time, so this is the
// earliest time at which it can fire, which lets a test pin the boundary to one float step.
f32 justAfter(f32 t) { return std::nextafter(t, 1e30f); }

// A table of timers "a" and "b" (named "A", "B") and listeners "l1" to
// "l3", every signal of both timers logged into one log with what the
// listeners log.
struct Timers {
  // The extra lines come after the objects, so they can refer to every id above them. With reset
  // false the timers stay as initialization left them, which a reset would hide.
  explicit Timers(const std::string& lines = "", bool reset = true) {
    const bool built = table.build(skeleton({"Timer", "AlarmListener", "TimerOwnerProbe"},
                                            "a = obj(0, \"A\")\n"
                                            "b = obj(0, \"B\")\n"
                                            "l1 = obj(1, \"L1\")\n"
                                            "l2 = obj(1, \"L2\")\n"
                                            "l3 = obj(1, \"L3\")\n"
                                            "p = obj(2, \"P\")\n" +
                                                lines),
                                   reset);
    EXPECT_TRUE(built);
    a = table.get<Timer>("a");
    b = table.get<Timer>("b");
    for (const char* id : {"l1", "l2", "l3"}) {
      AlarmListener* l = table.get<AlarmListener>(id);
      // Listeners and recorder share this log, so the order of its entries shows whether the
      // signal or a callback came first.
      l->log = &log;
      listeners.push_back(l);
    }
    recorder = rvtest::SignalRecorder::Add(table);
    recorder->SetLog(&log);
    recorder->Watch(a);
    recorder->Watch(b);
  }
  // Hands over the entries and leaves the log empty. The swap keeps the same log object, whose
  // address the listeners and the recorder were given.
  Log take() {
    Log out;
    out.swap(log);
    return out;
  }
  // The log of one queue pass at that time.
  Log passAt(f32 time) {
    // Entries logged before the pass and not yet taken would be returned too, so a test that must
    // tell them apart calls take() first.
    table.passAt(time);
    return take();
  }

  LogicTable table;
  Timer* a = nullptr;
  Timer* b = nullptr;
  std::vector<AlarmListener*> listeners;
  rvtest::SignalRecorder* recorder = nullptr;
  Log log;
};

TEST(TimerFiring, FiresAtTheFirstPassPastTheAlarmTime) {
  // One queue pass and the exact log expected of it; an empty log means that nothing may fire at
  // that time.
  struct Pass {
    f32 time;
    Log log;
  };
  struct Case {
    const char* name;
    // Arms "a" (or "b") after the reset.
    std::function<void(Timers&)> arm;
    std::vector<Pass> passes;
  };
  const std::vector<Case> cases = {
      {"armed at t with d: not at t + d, at the first pass after it",
       [](Timers& t) {
         // The alarm time is 1.0 + 0.5 = 1.5, exact in floats. The pass at 1.5 is not past it, the
         // one a single float step later is.
         t.table.SetTime(1.0f);
         t.a->OnsetAlarmDelta(0.5f);
       },
       {{1.25f, {}}, {1.5f, {}}, {justAfter(1.5f), {"A.alarm"}}, {2.0f, {}}, {3.0f, {}}}},
      {"delta 0: not in a pass at the arming time, at the next one after it",
       [](Timers& t) {
         // The alarm time equals the current time, 2.0, so a pass at 2.0 is not yet later than it.
         t.table.SetTime(2.0f);
         t.a->OnsetAlarmDelta(0.0f);
       },
       {{2.0f, {}}, {2.0f + LogicTable::kFrame, {"A.alarm"}}, {2.1f, {}}}},
      {"a negative delta fires at the next pass",
       [](Timers& t) {
         // The alarm time is 3 - 1 = 2, already behind the engine time, so even a pass at the
         // arming time 3.0 fires.
         t.table.SetTime(3.0f);
         t.a->OnsetAlarmDelta(-1.0f);
       },
       {{3.0f, {"A.alarm"}}, {3.1f, {}}}},
      {"delta 0 armed inside a pass (by the alarm of a timer ahead in the queue) fires at the next pass",
       [](Timers& t) {
         // Runs in the middle of the pass, when the alarm of "a" is logged. "b" gets alarm time
         // 0.2, equal to the time of the running pass, and so has to wait for a later one although
         // that pass is still going on.
         t.recorder->onEvent = [&t](const std::string& entry) {
           if (entry == "A.alarm") t.b->OnsetAlarmDelta(0.0f);
         };
         t.a->OnsetAlarmDelta(0.1f);
       },
       {{0.2f, {"A.alarm"}}, {0.2f + LogicTable::kFrame, {"B.alarm"}}, {0.3f, {}}}},
      {"re-armed while it waits: the earlier alarm time is dropped",
       [](Timers& t) {
         // The first arming would fire after 1.0, the second after 0.5 + 2.0 = 2.5. Silence at 1.5
         // shows that the first is gone, and the single alarm at 2.6 that the timer is not queued
         // twice.
         t.a->OnsetAlarmDelta(1.0f);
         t.table.SetTime(0.5f);
         t.a->OnsetAlarmDelta(2.0f);
       },
       {{1.5f, {}}, {2.5f, {}}, {2.6f, {"A.alarm"}}, {2.7f, {}}}},
      {"enableProcess after a cancel (alarm time 0) fires at the next pass",
       [](Timers& t) {
         t.table.SetTime(1.0f);
         t.a->OnsetAlarmDelta(5.0f);
         t.a->Oncancel();
         // Turns processing on without setting an alarm time. The 0 left by the cancel is behind
         // the engine time of 1.0, so a pass at 1.0 fires.
         LogicTable::call(t.a, "enableProcess");
       },
       {{1.0f, {"A.alarm"}}, {1.1f, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case, so that engine time starts at 0 and no armed timer or handler
    // carries over.
    Timers t;
    c.arm(t);
    // Arming alone must log nothing; this also keeps such entries from being counted to the first
    // pass.
    EXPECT_EQ(t.take(), Log{});
    for (const Pass& p : c.passes) EXPECT_EQ(t.passAt(p.time), p.log) << "pass at " << p.time;
    // A fired timer still counts as running until the following pass, so each list of passes has
    // to go at least one pass beyond its last alarm for this to hold.
    EXPECT_FALSE(t.a->IsRunning());
    EXPECT_FALSE(t.b->IsRunning());
  }
}

TEST(TimerFiring, FiredStaysOnePassThenTurnsOff) {
  Timers t;
  // Alarm time 1.0: the pass at 1.5 fires and leaves the timer both alarmed and running, and only
  // the pass at 1.6 clears the two states.
  t.a->OnsetAlarmDelta(1.0f);
  EXPECT_EQ(t.passAt(1.5f), Log{"A.alarm"});
  EXPECT_TRUE(t.a->IsAlarmed());
  EXPECT_TRUE(t.a->IsRunning());
  EXPECT_EQ(t.passAt(1.6f), Log{});
  EXPECT_FALSE(t.a->IsAlarmed());
  EXPECT_FALSE(t.a->IsRunning());
  // Out of the queue from the pass after.
  t.table.passAt(1.7f);
  EXPECT_EQ(t.table.GetProcessableQueue(kVTProcessTimers).GetCount(), 0);
}

TEST(TimerFiring, ProcessEnabledInTheSkeletonFiresInTheFirstFrameAfterEveryReset) {
  Timers t("a.processEnabled = True\n", false);
  // Initialization turns processing off whatever the skeleton set.
  EXPECT_FALSE(t.a->IsRunning());
  // The skeleton's setting is kept apart from the current processing state, which is how a reset
  // can turn processing back on.
  EXPECT_TRUE(*t.a->GetoriginalProcessEnabled());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    t.table.Reset();
    EXPECT_EQ(t.table.GetTime(), 0.0f);
    EXPECT_TRUE(t.a->IsRunning());
    // Running with alarm time 0 means that the first frame, whose time is past 0, fires. The
    // second frame then turns the timer off.
    EXPECT_EQ(t.a->GetAlarmTime(), 0.0f);
    std::vector<Log> frames;
    for (int f = 0; f < 4; ++f) {
      t.table.frame();
      frames.push_back(t.take());
    }
    EXPECT_EQ(frames, (std::vector<Log>{{"A.alarm"}, {}, {}, {}}));
    EXPECT_FALSE(t.a->IsRunning());
    // Leaves an alarm about 100 s ahead. If the next reset kept that alarm time, the last round
    // would see no alarm in its first frame.
    if (round == 1) t.a->OnsetAlarmDelta(100.0f);  // running at the next reset
  }
}

TEST(TimerDelivery, EveryListedObjectIsCalledOnceWhateverTheOthersDo) {
  Timers t("a.Callbacks = \"{ l1, l2, l3 }\"\n");
  AlarmListener* l1 = t.listeners[0];
  // Removing itself during the delivery moves l2 to the front of the array. A delivery that walked
  // the live array by index would then step over l2.
  l1->action = [l1](Timer* timer) { timer->RemoveFromCallbacks(l1); };
  // Stops the timer in the middle of the delivery; l3 must be called all the same.
  t.listeners[1]->action = [](Timer* timer) { timer->Oncancel(); };
  // Undoes the cancel of l2, because the last call decides the state. Armed at 1.1 with 0.5, the
  // timer is due after 1.6: silent at 1.6, firing at 1.7.
  t.listeners[2]->action = [](Timer* timer) { timer->OnsetAlarmDelta(0.5f); };

  t.a->OnsetAlarmDelta(1.0f);
  EXPECT_EQ(t.passAt(1.1f), (Log{"A.alarm", "L1.Alarmed(A)", "L2.Alarmed(A)", "L3.Alarmed(A)"}));
  ASSERT_EQ(t.a->GetCallbacks()->count(), 2);
  EXPECT_EQ((*t.a->GetCallbacks())[0], t.listeners[1]);
  // The re-arm came last: the timer runs on and fires again.
  EXPECT_TRUE(t.a->IsRunning());
  // The re-arm has to clear the alarmed state as well, since a timer still marked as fired would
  // be turned off by the next pass.
  EXPECT_FALSE(t.a->IsAlarmed());
  EXPECT_EQ(t.passAt(1.2f), Log{});
  EXPECT_EQ(t.passAt(1.6f), Log{});
  EXPECT_EQ(t.passAt(1.7f), (Log{"A.alarm", "L2.Alarmed(A)", "L3.Alarmed(A)"}));
}

TEST(TimerDelivery, ReArmingFromTheAlarmHandlerKeepsItRunning) {
  Timers t;
  int alarms = 0;
  t.recorder->onEvent = [&](const std::string& entry) {
    // The first two alarms re-arm and the third does not, which gives three alarms in all.
    if (entry == "A.alarm" && ++alarms < 3) t.a->OnsetAlarmDelta(1.0f);
  };
  t.a->OnsetAlarmDelta(1.0f);
  std::vector<f32> fired;
  // Passes 0.01 s apart up to 4 s, enough for three alarms near 1, 2 and 3 s and for the pass that
  // turns the timer off.
  for (int f = 1; f <= 400; ++f) {
    t.table.passAt(static_cast<f32>(f) * 0.01f);
    if (!t.take().empty()) fired.push_back(static_cast<f32>(f) * 0.01f);
  }
  // At the first pass after 1 s, then at the first pass more than 1 s after
  // each re-arm; the third alarm re-arms nothing.
  ASSERT_EQ(fired.size(), 3u);
  // Float rounding of f * 0.01 decides whether a pass lands on the alarm time or just past it, so
  // the gap is 1.00 or 1.01 s. The range 0.999 to 1.011 takes both.
  EXPECT_NEAR(fired[0], 1.005f, 0.006f);
  EXPECT_NEAR(fired[1] - fired[0], 1.005f, 0.006f);
  EXPECT_NEAR(fired[2] - fired[1], 1.005f, 0.006f);
  EXPECT_FALSE(t.a->IsRunning());
}

// The class offers no VTAlarmable (and "None" is no object): they are
// passed over, the listener beside them is called.
TEST(TimerDelivery, EntriesWithoutTheAlarmInterfaceArePassedOver) {
  Timers t("a.Callbacks = \"{ p, None, l1, a }\"\n");
  // The array keeps all four entries, the null one included; passing over happens at delivery, not
  // when the list is read.
  ASSERT_EQ(t.a->GetCallbacks()->count(), 4);
  EXPECT_EQ((*t.a->GetCallbacks())[1], nullptr);
  t.a->OnsetAlarmDelta(0.0f);
  EXPECT_EQ(t.passAt(0.5f), (Log{"A.alarm", "L1.Alarmed(A)"}));
}

TEST(TimerDelivery, RemoveFromCallbacksTakesEveryOccurrenceAndKeepsTheOrder) {
  // l1 stands first, in the middle and last, so that a removal that stops at the first match or
  // misses an end shows up.
  Timers t("a.Callbacks = \"{ l1, l2, l1, l3, l1 }\"\n");
  VTTarget* const l1 = t.listeners[0];
  t.a->RemoveFromCallbacks(l1);
  ASSERT_EQ(t.a->GetCallbacks()->count(), 2);
  EXPECT_EQ((*t.a->GetCallbacks())[0], t.listeners[1]);
  EXPECT_EQ((*t.a->GetCallbacks())[1], t.listeners[2]);
  // An argument that refers into the array itself.
  t.a->RemoveFromCallbacks((*t.a->GetCallbacks())[0]);
  ASSERT_EQ(t.a->GetCallbacks()->count(), 1);
  EXPECT_EQ((*t.a->GetCallbacks())[0], t.listeners[2]);
}

// Each case: steps at engine times, each followed by what it must show.
TEST(TimerStates, PauseContinueCancelStatusAndTimeLeft) {
  struct Case {
    const char* name;
    bool reset;
    std::function<void(Timers&)> run;
  };
  // Asks for the status and returns the one signal raised. The log must be empty beforehand: a
  // leftover entry gives a text such as "(2 signals)", which fails the comparison.
  auto status = [](Timers& t) {
    t.a->OnalarmStatus();
    Log log = t.take();
    return log.size() == 1 ? log[0] : "(" + std::to_string(log.size()) + " signals)";
  };
  const std::vector<Case> cases = {
      {"a new timer before any reset reads as paused with 0 s left; cont fires at the next pass", false,
       [&](Timers& t) {
         // The saved pause value doubles as the paused flag: 0 or more is the time left of a
         // paused timer, -1 means not paused. The initial 0 therefore reads as paused with nothing
         // left.
         EXPECT_EQ(*t.a->GetPauseSave(), 0.0f);
         EXPECT_EQ(status(t), "A.pausedAlarm");
         EXPECT_EQ(t.a->Remaining(), 0.0f);
         t.table.SetTime(2.0f);
         t.a->Oncont();
         EXPECT_EQ(*t.a->GetPauseSave(), -1.0f);
         EXPECT_EQ(t.passAt(2.0f), Log{});
         EXPECT_EQ(t.passAt(2.1f), Log{"A.alarm"});
       }},
      {"pause then cont keeps the time left exactly", true,
       [&](Timers& t) {
         t.table.SetTime(1.0f);
         t.a->OnsetAlarmDelta(2.0f);
         // The alarm time is 3.0, so 3.0 - 1.25 = 1.75 s are left. Continued at 5.0, the timer is
         // due after 6.75. These values are exact in floats, which allows the comparisons by
         // equality.
         t.table.SetTime(1.25f);
         t.a->Onpause();
         EXPECT_EQ(*t.a->GetPauseSave(), 1.75f);
         EXPECT_EQ(t.a->Remaining(), 1.75f);
         EXPECT_FALSE(t.a->IsRunning());
         EXPECT_EQ(status(t), "A.pausedAlarm");
         t.a->Onpause();  // paused already: nothing
         // Well past the original alarm time of 3.0, so silence here shows that the pause holds.
         EXPECT_EQ(t.passAt(5.0f), Log{});
         t.a->Oncont();
         EXPECT_EQ(t.a->Remaining(), 1.75f);
         EXPECT_EQ(status(t), "A.beforeAlarm");
         EXPECT_EQ(t.passAt(6.75f), Log{});
         EXPECT_EQ(t.passAt(justAfter(6.75f)), Log{"A.alarm"});
       }},
      {"pause after the alarm time passed, before the pass, stores 0; cont fires at the next pass", true,
       [&](Timers& t) {
         t.a->OnsetAlarmDelta(1.0f);
         t.table.SetTime(2.0f);
         EXPECT_EQ(status(t), "A.afterAlarm");  // running, alarm time reached
         // The time left is 1 - 2 = -1, the very value that means not paused. It has to be stored
         // as 0 for the timer to count as paused.
         t.a->Onpause();
         EXPECT_EQ(*t.a->GetPauseSave(), 0.0f);
         EXPECT_EQ(status(t), "A.pausedAlarm");
         EXPECT_EQ(t.passAt(3.0f), Log{});
         t.a->Oncont();
         EXPECT_EQ(t.passAt(3.0f), Log{});
         EXPECT_EQ(t.passAt(3.1f), Log{"A.alarm"});
       }},
      {"4 s left times 0.5 leaves 6 s; factor 0, a negative one and a paused timer change nothing", true,
       [&](Timers& t) {
         t.table.SetTime(1.0f);
         t.a->OnsetAlarmDelta(4.0f);
         // The factor is added to the time left, not put in its place: 4 + 4 * 0.5 = 6 s, so the
         // alarm time moves from 5 to 1 + 6 = 7.
         t.a->MulRemainingTime(0.5f);
         EXPECT_EQ(t.a->Remaining(), 6.0f);
         EXPECT_EQ(t.a->GetAlarmTime(), 7.0f);
         t.a->MulRemainingTime(0.0f);
         t.a->MulRemainingTime(-1.0f);
         EXPECT_EQ(t.a->Remaining(), 6.0f);
         t.a->Onpause();
         t.a->MulRemainingTime(1.0f);
         EXPECT_EQ(t.a->Remaining(), 6.0f);
         t.a->Oncont();
         // 6 + 6 * 1 = 12 s left at time 1, which gives the alarm time 13 that is checked below.
         t.a->MulRemainingTime(1.0f);  // doubles
         EXPECT_EQ(t.a->Remaining(), 12.0f);
         t.table.SetTime(20.0f);  // alarm time behind now: nothing
         t.a->MulRemainingTime(1.0f);
         EXPECT_EQ(t.a->GetAlarmTime(), 13.0f);
       }},
      {"idle and fired give afterAlarm; running before the alarm time beforeAlarm", true,
       [&](Timers& t) {
         EXPECT_EQ(status(t), "A.afterAlarm");
         EXPECT_EQ(t.a->Remaining(), 0.0f);
         t.a->OnsetAlarmDelta(1.0f);
         EXPECT_EQ(status(t), "A.beforeAlarm");
         EXPECT_EQ(t.passAt(1.5f), Log{"A.alarm"});
         // The fired timer is still running until the next pass, yet it already reports afterAlarm
         // with no time left.
         EXPECT_EQ(status(t), "A.afterAlarm");
         EXPECT_EQ(t.a->Remaining(), 0.0f);
         EXPECT_EQ(t.passAt(1.6f), Log{});
         EXPECT_EQ(status(t), "A.afterAlarm");
       }},
      {"pausing an idle timer does nothing; cont then does nothing either", true,
       [&](Timers& t) {
         // If this stored 0 s, the timer would count as paused and the cont below would arm it, so
         // the value has to stay -1.
         t.a->Onpause();
         EXPECT_EQ(*t.a->GetPauseSave(), -1.0f);
         EXPECT_EQ(status(t), "A.afterAlarm");
         t.a->Oncont();
         EXPECT_FALSE(t.a->IsRunning());
         EXPECT_EQ(t.passAt(10.0f), Log{});
       }},
      {"a fired timer pauses with 0 s left and stays alarmed until cont", true,
       [&](Timers& t) {
         t.a->OnsetAlarmDelta(1.0f);
         EXPECT_EQ(t.passAt(2.0f), Log{"A.alarm"});
         // Until the next pass a fired timer still runs, so the pause takes hold and stores 0 s.
         // The cont then arms it for the current time 2.0, and one setAlarmDelta leads to a second
         // alarm at 2.5.
         t.a->Onpause();
         EXPECT_EQ(*t.a->GetPauseSave(), 0.0f);
         EXPECT_TRUE(t.a->IsAlarmed());
         EXPECT_FALSE(t.a->IsRunning());
         t.a->Oncont();
         EXPECT_FALSE(t.a->IsAlarmed());
         EXPECT_EQ(t.passAt(2.5f), Log{"A.alarm"});
       }},
      {"cancel: idle, alarm time 0, nothing raised or called; disableProcess keeps the alarm time", true,
       [&](Timers& t) {
         // Listed so that a callback made by the cancel would appear in the log.
         t.a->GetCallbacks()->add(t.listeners[0]);
         t.a->OnsetAlarmDelta(1.0f);
         t.table.SetTime(0.5f);
         t.a->Onpause();
         t.a->Oncancel();
         EXPECT_EQ(*t.a->GetPauseSave(), -1.0f);
         EXPECT_EQ(t.a->GetAlarmTime(), 0.0f);
         EXPECT_EQ(t.take(), Log{});
         EXPECT_EQ(t.passAt(3.0f), Log{});
         t.a->OnsetAlarmDelta(1.0f);
         // Armed at 3.0 for 4.0 and then turned off. The alarm time stays ahead of the engine
         // time, but a timer that is not running reports afterAlarm whatever its alarm time.
         LogicTable::call(t.a, "disableProcess");
         EXPECT_EQ(t.a->GetAlarmTime(), 4.0f);
         EXPECT_EQ(status(t), "A.afterAlarm");
         EXPECT_EQ(t.passAt(5.0f), Log{});
       }},
      {"the slots act as the operations", true,
       [&](Timers& t) {
         // Goes through the slots by name instead of the methods, to check that name and argument
         // reach the same operations.
         LogicTable::call(t.a, "setAlarmDelta", 1.0f);
         LogicTable::call(t.a, "alarmStatus");
         EXPECT_EQ(t.take(), Log{"A.beforeAlarm"});
         t.table.SetTime(0.5f);
         LogicTable::call(t.a, "pause");
         EXPECT_EQ(t.a->Remaining(), 0.5f);
         LogicTable::call(t.a, "cont");
         LogicTable::call(t.a, "cancel");
         EXPECT_FALSE(t.a->IsRunning());
         EXPECT_EQ(t.a->GetAlarmTime(), 0.0f);
       }},
      {"a reset makes a paused, alarmed timer idle", true,
       [&](Timers& t) {
         t.a->OnsetAlarmDelta(1.0f);
         EXPECT_EQ(t.passAt(2.0f), Log{"A.alarm"});
         // Pausing in the alarmed state sets everything the reset has to clear: the stored 0 s,
         // the alarmed state and the alarm time.
         t.a->Onpause();
         t.table.Reset();
         EXPECT_EQ(*t.a->GetPauseSave(), -1.0f);
         EXPECT_FALSE(t.a->IsAlarmed());
         EXPECT_FALSE(t.a->IsRunning());
         EXPECT_EQ(t.a->GetAlarmTime(), 0.0f);
         EXPECT_EQ(status(t), "A.afterAlarm");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timers t("", c.reset);
    c.run(t);
  }
}

// 300 timers, a tenth of them armed and re-arming from their alarms, some
// with a listener: once warm, frames allocate nothing.
TEST(TimerFrames, NoHeapAllocationPerFrameOnceWarm) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "t" + std::to_string(i) + " = obj(0, \"T" + std::to_string(i) + "\")\n";
  for (int i = 0; i < 30; ++i) lines += "l" + std::to_string(i) + " = obj(1, \"L" + std::to_string(i) + "\")\n";
  for (int i = 0; i < 30; ++i) {
    // Timers t0, t10 to t290 each list two listeners: t0 has l0 and l1, t290 has l29 and, by the
    // wrap-around, l0.
    lines += "t" + std::to_string(i * 10) + ".Callbacks = \"{ l" + std::to_string(i) + ", l" +
             std::to_string((i + 1) % 30) + " }\"\n";
  }
  // Built without the Timers fixture: its log stores a string for each event, and those
  // allocations would be counted.
  LogicTable table;
  ASSERT_TRUE(table.build(skeleton({"Timer", "AlarmListener"}, lines)));
  int calls = 0;
  for (int i = 0; i < 30; ++i) {
    AlarmListener* l = table.get<AlarmListener>(("l" + std::to_string(i)).c_str());
    const f32 delay = 0.05f + 0.01f * static_cast<f32>(i);
    // Both listeners of a timer re-arm it and the later call wins. t0 starts with 0.05 s from its
    // own arming and then goes on with the 0.06 s of l1.
    l->action = [&calls, delay](Timer* timer) {
      ++calls;
      timer->OnsetAlarmDelta(delay);
    };
    table.get<Timer>(("t" + std::to_string(i * 10)).c_str())->OnsetAlarmDelta(delay);
  }
  // Lets the containers used by the frames grow to their working size before the counting starts.
  for (int f = 0; f < 120; ++f) table.frame();
  const int warm = calls;
  rvtest::AllocationCounter counter;
  for (int f = 0; f < 600; ++f) table.frame();
  EXPECT_EQ(counter.stop(), 0);
  // Shows that the counted frames did deliver alarms; without this, a table in which nothing fires
  // would pass as well. Each alarm of an armed timer adds two calls.
  EXPECT_GT(calls - warm, 600);
}

}  // namespace
