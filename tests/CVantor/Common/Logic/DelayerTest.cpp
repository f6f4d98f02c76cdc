// Delayers: the input policies, the pause modes under a game mode, owner
// gating and the direct slots, re-entrant inputs from the output, save and
// load (also hot-seat), a bare base object and the owner's AutoOn/AutoOff.
#include "Logic/Delayer.h"

#include "Engine/DataBufferIOHandler.h"

#include "support/AllocationCounter.h"
#include "support/FakeGameMode.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using rvtest::SignalRecorder;
using rvtest::TestTable;

namespace {

using Log = std::vector<std::string>;

// Also the width of the window in which expectEvents accepts an output that waits for a timer
// pass.
constexpr f32 kFrame = 1.0f / 60.0f;
// Float time sums drift a little from the exact frame times.
constexpr f32 kSlack = 1e-3f;

// The order is binding: Delay's constructor writes the position in this list as the type number of
// obj(n), and the self-feeding test writes 1 for DelayerINT by hand.
const std::vector<std::string> kClasses = {"DelayerVOID", "DelayerINT", "DelayerFLOAT", "DelayerBase"};

// An event with the engine time of the frame (or call) that logged it.
struct Event {
  // Stamped when the entry is collected, not when the signal fires, so it is right only if
  // collect() runs before the time moves on.
  f32 time;
  std::string what;
};

// A table of one delayer "D" of the kind ("INT", "FLOAT", "VOID", "Base")
// with skeleton settings ("timeout = 2.0"), optionally a second one "E", and
// optionally owned by a game mode. The recorder logs D's (and E's) output
// and remainingTime; the mode logs into its own recorder.
struct Delay {
  // The order of the steps matters to what the tests see: the skeleton is parsed, the recorder is
  // added, the owner is set on D before the table initializes, and the signals are watched last.
  // The kind applies to both delayers, but E never gets an owner.
  Delay(const char* kind, const std::vector<std::string>& settings, bool owned = false,
        const std::vector<std::string>& second = {}) {
    std::string lines;
    // For kind "INT", name "D" and the setting "timeout = 2.0" this appends o0 = obj(1, "D") and
    // then o0.timeout = 2.0. A kind that matches none of the three names becomes type 3, the bare
    // base.
    auto add = [&](const char* id, const char* name, const std::vector<std::string>& s) {
      const std::string k = kind;
      const s32 type = k == "VOID" ? 0 : k == "INT" ? 1 : k == "FLOAT" ? 2 : 3;
      lines += std::string(id) + " = obj(" + std::to_string(type) + ", \"" + name + "\")\n";
      for (const std::string& line : s) lines += std::string(id) + "." + line + "\n";
    };
    add("o0", "D", settings);
    if (!second.empty()) add("o1", "E", second);
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kClasses, lines)));
    recorder = SignalRecorder::Add(t);
    if (owned) {
      mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10);
      d()->SetOwner(mode->owner());
    }
    t.initialize();
    watch("D");
    if (!second.empty()) watch("E");
  }

  void watch(const char* name) {
    std::vector<std::string> signals = {"remainingTime"};
    // The bare base is watched without "output", so the signal is looked up first and asked for
    // only where it exists.
    if (t.object<VTTarget>(name)->FindSignal(Rv::PureString("output")) >= 0) signals.push_back("output");
    EXPECT_TRUE(recorder->Watch(t.object<VTTarget>(name), signals));
  }

  DelayerBase* d(const char* name = "D") { return t.object<DelayerBase>(name); }
  // The value must be written as s64 or f32; a plain int would be ambiguous between the two
  // overloads. Collecting right after the call gives an output sent from inside it the time of the
  // call.
  void input(s64 v, const char* name = "D") { TestTable::call(d(name), "input", v); collect(); }
  void input(f32 v, const char* name = "D") { TestTable::call(d(name), "input", v); collect(); }
  void slot(const char* slot, const char* name = "D") { TestTable::call(d(name), slot); collect(); }
  void slot(const char* slot, f32 v) { TestTable::call(d(), slot, v); collect(); }

  // Drains the recorder and gives each entry the current engine time. A test that acts on the
  // table without the helpers here has to call it itself.
  void collect() {
    for (const std::string& e : recorder->Take()) events.push_back({t.GetTime(), e});
  }
  void frame() {
    t.frame();
    collect();
  }
  // Frames until the engine time reaches until.
  void runTo(f32 until) {
    while (t.GetTime() < until - kSlack) frame();
  }
  // The events so far, emptied.
  std::vector<Event> take() {
    // The swap leaves the log empty, so a later take() in the same test returns only what happened
    // since.
    std::vector<Event> out;
    out.swap(events);
    return out;
  }

  // Declared before mode, so it is destroyed after it: the game mode is built on this table and
  // must not outlive it.
  TestTable t;
  SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  std::vector<Event> events;
};

// What came out, and when: at (an immediate send at that time) or in the
// first frame after at.
struct Expect {
  std::string what;
  f32 at;
  // True for a send from within a call, which must match at within kSlack; false for one that a
  // later frame brings.
  bool immediate = false;
};

// Compares in order, so the sequence of events is checked as well as their times.
void expectEvents(const std::vector<Event>& got, const std::vector<Expect>& want) {
  // A differing count leaves this helper before the loop could index past the shorter list; the
  // calling test itself goes on.
  ASSERT_EQ(got.size(), want.size()) << (got.empty() ? std::string("nothing") : got[0].what);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].what);
    EXPECT_EQ(got[i].what, want[i].what);
    if (want[i].immediate) {
      EXPECT_NEAR(got[i].time, want[i].at, kSlack);
    } else {
      // For at = 2.0 this accepts times from just above 1.999 to about 2.018: one frame late at
      // most, plus the slack on both sides.
      EXPECT_GT(got[i].time, want[i].at - kSlack);
      EXPECT_LE(got[i].time, want[i].at + kFrame + kSlack);
    }
  }
}

// --- Inputs.

TEST(Delayer, InputPoliciesForAnInputWhileADelayIsPending) {
  struct Case {
    std::vector<std::string> settings;
    std::vector<Expect> out;
  };
  // Input 5 comes at 0 and 7 at 1, with a timeout of 2. By default 7 replaces 5 and is due at 1 +
  // 2 = 3. With both flags set, ignoring wins: 5 keeps its time and 7 is lost.
  const Case cases[] = {
      {{}, {{"D.output(7)", 3.0f}}},
      {{"send_out_if_a_new_input_comming = True"}, {{"D.output(5)", 1.0f, true}, {"D.output(7)", 3.0f}}},
      {{"new_input_ignored = True"}, {{"D.output(5)", 2.0f}}},
      {{"new_input_ignored = True", "send_out_if_a_new_input_comming = True"}, {{"D.output(5)", 2.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.empty() ? std::string("no flag") : c.settings.back());
    std::vector<std::string> settings = c.settings;
    settings.push_back("timeout = 2.0");
    Delay x("INT", settings);
    x.input(s64(5));
    // In these tests state 0 is idle, 1 is a running delay and 2 is a paused one.
    EXPECT_EQ(x.d()->GetState(), 1);
    x.runTo(1.0f);
    x.input(s64(7));
    x.runTo(4.0f);
    expectEvents(x.take(), c.out);
    EXPECT_EQ(x.d()->GetState(), 0);
    // The held value goes back to 0 once it has been sent.
    EXPECT_EQ(*static_cast<DelayerINT*>(x.d())->GetData(), 0);
  }
}

TEST(Delayer, ZeroTimeoutSendsAtTheNextTimersPassAndNegativeIgnoresInputs) {
  Delay zero("FLOAT", {"timeout = 0.0"});
  zero.runTo(0.5f);
  zero.input(2.5f);
  // Even with no time to wait, the input call itself sends nothing; the output comes with the
  // following frame.
  EXPECT_EQ(zero.take().size(), 0u);
  zero.frame();
  expectEvents(zero.take(), {{"D.output(2.500)", 0.5f}});

  Delay negative("VOID", {"timeout = -1.0"});
  negative.slot("input");
  EXPECT_EQ(negative.d()->GetState(), 0);
  negative.runTo(3.0f);
  EXPECT_EQ(negative.take().size(), 0u);
  EXPECT_EQ(negative.d()->GetState(), 0);
}

// --- Pausing and continuing with the owner.

TEST(Delayer, PauseModesUnderAPausedAndContinuedOwner) {
  struct Case {
    // Carries its own quotes, because it is pasted into the skeleton text as a string literal.
    const char* mode;
    std::vector<Expect> out;
    s32 stateWhilePaused;
  };
  // Input 5 at 0 with timeout 3; paused at 2.5, continued at 4.
  const Case cases[] = {
      {"\"Cancel\"", {}, 0},
      {"\"Pause\"", {{"D.output(5)", 4.5f}}, 2},
      {"\"Restart\"", {{"D.output(5)", 7.0f}}, 2},
      {"\"Force\"", {{"D.output(5)", 2.5f, true}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Delay x("INT", {"timeout = 3.0", std::string("PauseMode = ") + c.mode}, true);
    x.mode->start();
    x.input(s64(5));
    x.runTo(2.5f);
    x.mode->pause();
    // The mode is driven directly, so nothing has collected yet. Without this the output of
    // "Force" would be stamped a frame later than 2.5 and fail as an immediate event.
    x.collect();
    EXPECT_EQ(x.d()->GetState(), c.stateWhilePaused);
    x.runTo(4.0f);
    x.mode->resume();
    x.collect();
    x.runTo(8.0f);
    expectEvents(x.take(), c.out);
    EXPECT_EQ(x.d()->GetState(), 0);
  }
}

TEST(Delayer, DefaultPauseModeIsCancel) {
  Delay x("VOID", {});
  EXPECT_EQ(*x.d()->GetPauseMode(), PauseModeList::kCancel);
  EXPECT_EQ(x.d()->GetTimer()->GetName(), Rv::PureString("D._Timer"));
}

TEST(Delayer, UltraForceSendsAPausedDelayForceDoesNotAndAnInputEndsThePause) {
  Delay x("INT", {"timeout = 2.0", "PauseMode = \"Pause\""}, true);
  x.mode->start();
  x.input(s64(5));
  x.runTo(0.5f);
  // Pauses only the delayer; its owner keeps running, which is why the later input is accepted.
  x.slot("pause");
  EXPECT_EQ(x.d()->GetState(), 2);
  x.slot("force");
  EXPECT_EQ(x.d()->GetState(), 2);
  x.slot("ultraForce");
  expectEvents(x.take(), {{"D.output(5)", 0.5f, true}});
  EXPECT_EQ(x.d()->GetState(), 0);
  x.slot("force");
  x.slot("ultraForce");
  EXPECT_EQ(x.take().size(), 0u);

  // An input while paused (the owner running) re-arms with the full timeout.
  x.input(s64(6));
  x.runTo(1.0f);
  x.slot("pause");
  // 8 takes the place of the held 6 and is due at 1 + 2 = 3.
  x.input(s64(8));
  EXPECT_EQ(x.d()->GetState(), 1);
  x.runTo(4.0f);
  expectEvents(x.take(), {{"D.output(8)", 3.0f}});
}

TEST(Delayer, InputsNeedARunningOwnerWhilePauseAndContSlotsStillWork) {
  Delay x("INT", {"timeout = 2.0", "PauseMode = \"Pause\""}, true);
  // The mode has not been started, so this input is dropped and the state stays idle.
  x.input(s64(1));
  EXPECT_EQ(x.d()->GetState(), 0);
  x.mode->start();
  x.input(s64(5));
  x.runTo(1.0f);
  x.mode->pause();
  EXPECT_FALSE(x.mode->running());
  EXPECT_EQ(x.d()->GetState(), 2);
  x.input(s64(6));
  EXPECT_EQ(x.d()->GetState(), 2);
  x.slot("cont");
  EXPECT_EQ(x.d()->GetState(), 1);
  x.slot("pause");
  EXPECT_EQ(x.d()->GetState(), 2);
  // The pause at 1.0 left 1 s. Continuing at 1.5 therefore sends 5 at 2.5, although the owner is
  // still paused.
  x.runTo(1.5f);
  x.slot("cont");
  x.runTo(3.0f);
  expectEvents(x.take(), {{"D.output(5)", 2.5f}});
  EXPECT_EQ(x.d()->GetState(), 0);
}

TEST(Delayer, SetTimeoutKeepsAPendingAlarmResetRestoresAndRemainingTime) {
  Delay x("INT", {"timeout = 2.0"});
  x.slot("getRemainingTime");
  x.input(s64(5));
  x.runTo(0.5f);
  x.slot("getRemainingTime");
  x.slot("setTimeout", 5.0f);
  x.runTo(2.5f);
  expectEvents(x.take(), {{"D.remainingTime(0.000)", 0.0f, true},
                          {"D.remainingTime(1.500)", 0.5f, true},
                          {"D.output(5)", 2.0f}});
  // The next input takes the new timeout; a reset brings back the first.
  x.input(s64(6));
  EXPECT_NEAR(x.d()->GetTimer()->Remaining(), 5.0f, kSlack);
  // The dropped input 6 would have been due at 2.5 + 5 = 7.5, so the run to 8 below would show it
  // if the reset had kept it.
  x.t.Reset();
  EXPECT_EQ(*x.d()->Gettimeout(), 2.0f);
  EXPECT_EQ(x.d()->GetState(), 0);
  x.runTo(8.0f);
  EXPECT_EQ(x.take().size(), 0u);
}

TEST(Delayer, MultiplyRemainingTimeStretchesARunningDelay) {
  Delay x("VOID", {"timeout = 2.0"});
  x.slot("input");
  x.runTo(1.0f);
  // At 1.0 there is 1 s left; a value of 1 makes it 2 s, moving the output from 2.0 to 3.0. The
  // value is thus not a plain factor, which would change nothing here.
  x.slot("multiplyRemainingTime", 1.0f);
  x.runTo(4.0f);
  expectEvents(x.take(), {{"D.output", 3.0f}});
}

// --- Re-entrancy.

TEST(Delayer, AReceiverOfOutputStartsANewFullDelay) {
  Delay x("INT", {"timeout = 1.0"});
  // Watching the timer too shows that each alarm comes before the output it causes.
  ASSERT_TRUE(x.recorder->Watch(x.d()->GetTimer(), std::vector<std::string>{"alarm"}));
  bool fed = false;
  x.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "D.output(5)" && !fed) {
      fed = true;
      // Calls the slot directly, because the input() helper would collect from the recorder while
      // it is still reporting an event.
      TestTable::call(x.d(), "input", s64(6));
    }
  };
  x.input(s64(5));
  x.runTo(3.0f);
  // The new delay starts in the frame after 1 s that sent the first.
  expectEvents(x.take(), {{"D._Timer.alarm", 1.0f}, {"D.output(5)", 1.0f}, {"D._Timer.alarm", 2.0f + kFrame},
                          {"D.output(6)", 2.0f + kFrame}});
  EXPECT_EQ(x.d()->GetState(), 0);
}

TEST(Delayer, ADelayerFeedingItselfRunsWarmFramesWithoutAllocating) {
  // Uses a bare table, since the event log of Delay would itself allocate.
  TestTable t;
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton(kClasses, "o0 = obj(1, \"D\")\no0.timeout = 0.1\n"
                                                     "o0.connect(\"output\", o0, \"input\")\n")));
  t.initialize();
  DelayerBase* d = t.object<DelayerBase>("D");
  TestTable::call(d, "input", s64(3));
  // Several rounds of the 0.1 s loop pass first, so that one-time allocations fall outside the
  // count.
  for (int f = 0; f < 60; ++f) t.frame();
  rvtest::AllocationCounter counter;
  for (int f = 0; f < 600; ++f) t.frame();
  EXPECT_EQ(counter.stop(), 0);
  // The loop is still alive, so the zero above does not come from a delayer that had stopped.
  EXPECT_EQ(d->GetState(), 1);
}

// --- Saved state.

TEST(Delayer, APendingDelaySurvivesSaveAndLoad) {
  Delay a("FLOAT", {"timeout = 2.0"});
  a.input(2.5f);
  a.runTo(0.5f);
  const std::string state = a.t.saveEngine();
  Delay b("FLOAT", {"timeout = 2.0"});
  ASSERT_TRUE(b.t.loadEngine(state));
  EXPECT_EQ(b.d()->GetState(), 1);
  a.runTo(3.0f);
  b.runTo(3.0f);
  expectEvents(a.take(), {{"D.output(2.500)", 2.0f}});
  // The loaded table ran no frames before the load, yet it sends at 2.0 as well: the engine time
  // came with the state.
  expectEvents(b.take(), {{"D.output(2.500)", 2.0f}});
  EXPECT_EQ(a.t.saveEngine(), b.t.saveEngine());
}

// The flag is set just around the save, so that ordinary frames run without it.
std::string hotseatSave(TestTable& t) {
  t.hotseat = true;
  const std::string state = t.saveEngine();
  t.hotseat = false;
  return state;
}

void hotseatRestore(TestTable& t, const std::string& state) {
  t.hotseat = true;
  std::vector<u8> bytes(state.begin(), state.end());
  DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
  // The final false keeps the current engine time, so a restored delay goes on from now with the
  // time it had left.
  EXPECT_TRUE(t.Load(in, true, false));
  t.hotseat = false;
}

TEST(Delayer, HotseatLeavesASkippingDelayerAndItsTimerRunning) {
  // D skips the exchange, E takes part: both pending from 0 with 2 s.
  Delay x("INT", {"timeout = 2.0", "skipHotseat = True"}, false, {"timeout = 2.0"});
  EXPECT_TRUE(*x.d()->GetTimer()->GetskipHotseat());
  x.input(s64(5));
  x.input(s64(7), "E");
  x.runTo(0.5f);
  const std::string player = hotseatSave(x.t);
  x.runTo(1.0f);
  hotseatRestore(x.t, player);
  // E has 1.5 s left again, D runs on.
  EXPECT_NEAR(x.d()->GetTimer()->Remaining(), 1.0f, kSlack);
  // E had 1.5 s left when saved at 0.5. Restored at 1.0, it ends at 2.5 instead of 2.0.
  EXPECT_NEAR(x.d("E")->GetTimer()->Remaining(), 1.5f, kSlack);
  x.runTo(3.0f);
  expectEvents(x.take(), {{"D.output(5)", 2.0f}, {"E.output(7)", 2.5f}});
}

// --- Mends.

TEST(Delayer, ABareBaseSendsNothingWhenItsDelayEndsOrIsForced) {
  Delay x("Base", {"timeout = 1.0"});
  // The bare base has no output, so the timer's alarm is the only sign that the delay ran out.
  ASSERT_TRUE(x.recorder->Watch(x.d()->GetTimer(), std::vector<std::string>{"alarm"}));
  x.d()->HandleInput(nullptr);
  EXPECT_EQ(x.d()->GetState(), 1);
  x.runTo(2.0f);
  expectEvents(x.take(), {{"D._Timer.alarm", 1.0f}});
  EXPECT_EQ(x.d()->GetState(), 0);
  x.d()->HandleInput(nullptr);
  x.slot("force");
  EXPECT_EQ(x.d()->GetState(), 0);
  // The second delay began at 2.0 and would have alarmed at 3.0; silence up to 4.0 shows that
  // "force" ended its timer too.
  x.runTo(4.0f);
  EXPECT_EQ(x.take().size(), 0u);
}

TEST(Delayer, AutoOnAndAutoOffAreLeftAloneByTheOwner) {
  Delay x("INT", {"timeout = 1.0", "AutoOn = True", "AutoOff = True"}, true);
  x.mode->start();
  EXPECT_TRUE(x.mode->running());
  // Starting the owner begins no delay despite AutoOn; only the input below does.
  EXPECT_EQ(x.d()->GetState(), 0);
  x.input(s64(5));
  x.runTo(2.0f);
  expectEvents(x.take(), {{"D.output(5)", 1.0f}});
  x.mode->stop();
  EXPECT_FALSE(x.mode->running());
  EXPECT_EQ(x.d()->GetState(), 0);
  EXPECT_TRUE(*x.d()->GetAutoOn());
  EXPECT_TRUE(*x.d()->GetAutoOff());
  EXPECT_EQ(x.take().size(), 0u);
}

}  // namespace
