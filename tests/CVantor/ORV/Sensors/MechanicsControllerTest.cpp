// Mechanism controllers: requests and their queue, arrival reports and
// their order on the player, the state stack, two game modes sharing the
// toy, cross-fades, status answers, saved games and hot-seat restores, and
// the controller interface.
#include "MechanicsRig.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Sensors/MechanicsController.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using mechtest::Strings;

namespace {

// Stands for "no state" in both GetNext() and GetPaused_State(). State 0 is a real state, so
// neither value can be tested against zero.
constexpr s64 kUnset = MechanicsController::kUnset;

// The toy of the mechanism tests ("m", MechanicsRig.h) with the
// controllers "c" (game mode "mode", priority 10) and "c2" ("high", 20) in
// place of the manual ones. Type indices: 0 MechanicsBase, 2
// MechanicsController, 3 MechanicsControllerInterface, 4 ArrayFLOATX4.
class ControllerRig {
 public:
  // Before the table is initialized, hook sees the objects with their
  // owners set (c without one when ownerless). Without watch the recorder
  // logs nothing (its log allocates).
  explicit ControllerRig(const std::string& lines = std::string(), bool start = true,
                         const std::function<void(ControllerRig&)>& hook = nullptr, bool ownerless = false,
                         bool watch = true) {
    toy = &t.addToy("toy");
    EXPECT_TRUE(t.addAnimation("toy.rva", mechtest::toyAnimation()));
    // The extra lines follow the shared mechanism script, so a test's "c.speed = 0.5" or "m.state
    // = 2" is applied to objects that the script has already set up.
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(
        {"MechanicsBase", "MechanicsBaseX16", "MechanicsController", "MechanicsControllerInterface", "ArrayFLOATX4"},
        std::string(mechtest::kMechanism) + lines)));
    recorder = rvtest::SignalRecorder::Add(t);
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10, recorder);
    high = std::make_unique<rvtest::FakeGameMode>(t, "high", 20, recorder);
    m = t.object<MechanicsBase>("m");
    c = t.object<MechanicsController>("c");
    c2 = t.object<MechanicsController>("c2");
    // Null unless the test's lines create "i", hence the check before it is watched. A test that
    // uses the interface has to declare it in its script.
    i = t.object<MechanicsControllerInterface>("i");
    if (!ownerless) c->SetOwner(mode->owner());
    c2->SetOwner(high->owner());
    if (watch) {
      recorder->Watch(m);
      // The controllers are watched by an explicit list of names under a fixed prefix. A signal
      // missing from controllerSignals() would not reach the log, so a new one must be added there
      // before a test can expect it.
      EXPECT_TRUE(recorder->Watch(c, controllerSignals(), "c"));
      EXPECT_TRUE(recorder->Watch(c2, controllerSignals(), "c2"));
      if (i) recorder->Watch(i);
    }
    if (hook) hook(*this);
    t.initialize();
    if (start) mode->start();
    // Drops whatever initialization and the start of the mode have signalled, so a test's first
    // take() holds only what its own steps caused.
    take();
  }

  static std::vector<std::string> controllerSignals() {
    std::vector<std::string> names = {"stateReached", "stateReady", "reportedState",
                                      "clipTime",     "isPlaying",  "isStopped"};
    for (int s = 0; s < 8; ++s) names.push_back("stateReached_" + std::to_string(s));
    return names;
  }

  // Value 0 tells which clip the toy has played: 0 at the end of state 0's clip, 1 at the end of
  // state 1's and 2 at the end of state 3's, which starts from 1.
  float pose() const { return toy->value(0); }
  AnimationPlayer& player() { return *m->GetPlayer(); }
  // The frame counts in the tests rest on 0.125 s per frame (three frames give a clip time of
  // 0.375). At speed 1 the clips of states 0 and 1 take eight frames and that of state 3 takes
  // four; speed 2 halves these counts.
  void frames(int n) {
    for (int k = 0; k < n; ++k) t.frame(mechtest::kFrame);
  }
  // The objects' signals since the last take (the game modes' left out).
  Strings take() {
    Strings out;
    for (const std::string& e : recorder->Take()) {
      // rfind with position 0 matches a prefix only, so entries of the mechanism "m." stay while
      // those of "mode." go.
      if (e.rfind("mode.", 0) != 0 && e.rfind("high.", 0) != 0) out.push_back(e);
    }
    return out;
  }
  void call(VTTarget* object, const char* slot) { rvtest::TestTable::call(object, slot); }
  // T is deduced from the argument and passed on as it is: a plain 3 would arrive as an int, so
  // callers write s64(3) for states and 2.0f for speeds.
  template <class T>
  void call(VTTarget* object, const char* slot, const T& value) {
    rvtest::TestTable::call(object, slot, value);
  }

  // Declared before the game modes, which are built from it: members are destroyed in reverse
  // order, so the modes go first and the table last.
  rvtest::TestTable t;
  rvtest::TestTable::Toy* toy = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  std::unique_ptr<rvtest::FakeGameMode> high;
  MechanicsBase* m = nullptr;
  MechanicsController* c = nullptr;
  MechanicsController* c2 = nullptr;
  MechanicsControllerInterface* i = nullptr;
};

// The three signals of a state reached by playing its clip, in the order the controller sends
// them: arrival("c", 1) is c.stateReached(1), c.stateReady(1), c.stateReached_1. A state entered
// without a clip sends stateReady alone, so those cases spell it out.
Strings arrival(const std::string& who, s64 s) {
  const std::string n = std::to_string(s);
  return {who + ".stateReached(" + n + ")", who + ".stateReady(" + n + ")", who + ".stateReached_" + n};
}

// Joins expected logs. The left list is taken by value, so the caller's copy is unchanged. A bare
// braced list cannot be an operand, which is why the expectations write Strings{...} around each
// part.
Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case runs its steps on a fresh rig, then compares the whole signal log, the state of the
// mechanism and the speed the player holds. An extra or misplaced signal fails the case just as a
// missing one does.
TEST(MechanicsController, Requests) {
  struct Case {
    const char* name;
    bool start;
    std::function<void(ControllerRig&)> steps;
    Strings log;
    s64 state;
    f32 speed;  // the mechanism's
  };
  const Case cases[] = {
      {"enterState(1) at rest in 0: reported when the clip ends", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         EXPECT_TRUE(r.c->IsEnabled());
         // One frame short of the eight that the clip takes: the controller must still be waiting
         // here, and the next frame brings the arrival.
         r.frames(7);
         EXPECT_TRUE(r.c->IsEnabled());
         r.frames(1);
       },
       Strings{"m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1), 1, 1.0f},
      {"a request while the toy moves waits, and is asked for on arrival", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         r.frames(2);
         // Six frames of the clip remain, so the request cannot go out yet. Only one request can
         // wait: 3 overwrites 5, and 5 never shows in the log.
         r.call(r.c, "enterState", s64(5));
         r.call(r.c, "enterState", s64(3));  // replaces 5
         EXPECT_EQ(*r.c->GetNext(), 3);
         EXPECT_EQ(r.m->GetState(), 1);
         // Completes the eight frames of state 1. The waiting 3 is asked for in the frame of the
         // arrival, so the queue is empty again before the next four frames play its clip.
         r.frames(6);
         EXPECT_EQ(*r.c->GetNext(), kUnset);
         r.frames(4);
       },
       Strings{"m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1) +
           Strings{"m.enteringState(3)", "m.AnimFinished(3)"} + arrival("c", 3),
       3, 1.0f},
      {"asking for the state the toy heads to clears the waiting request", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         r.frames(2);
         r.call(r.c, "enterState", s64(3));
         r.call(r.c, "enterState", s64(1));
         EXPECT_EQ(*r.c->GetNext(), kUnset);
         // Six frames finish state 1 and four more would have played state 3, so twelve are enough
         // to show that the cleared request does not come back.
         r.frames(12);
       },
       Strings{"m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1), 1, 1.0f},
      {"the state held at rest: only stateReady", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(0));
         r.frames(8);
       },
       {"c.stateReady(0)"}, 0, 1.0f},
      {"a state whose clip the toy last finished: only stateReady", true,
       [](ControllerRig& r) {
         // States 0 and 6 share a clip. The toy rests at its end, so the state changes to 6
         // without any movement, and the mechanism announces nothing.
         r.call(r.c, "enterState", s64(6));
         r.frames(8);
       },
       {"c.stateReady(6)"}, 6, 1.0f},
      {"a clipless state: only stateReady", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(2));
         // Without a clip there is no arrival to wait for: the controller has already reported and
         // is idle before any frame runs.
         EXPECT_FALSE(r.c->IsEnabled());
         r.frames(8);
       },
       {"c.stateReady(2)"}, 2, 1.0f},
      {"the numbered slots", true,
       [](ControllerRig& r) {
         r.call(r.c, "enterState_3");
         r.frames(8);
         r.call(r.c, "enterState_4");
         r.call(r.c, "rewind_1");
         r.frames(8);
       },
       Strings{"m.enteringState(3)", "m.AnimFinished(3)"} + arrival("c", 3) +
           Strings{"c.stateReady(4)", "m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1),
       1, 1.0f},
      {"the speed goes to the toy with each request", true,
       [](ControllerRig& r) {
         r.call(r.c, "setSpeed", 2.0f);
         r.call(r.c, "enterState", s64(1));
         // At speed 2 the eight-frame clip ends after four, so the arrival in the log also shows
         // that the speed reached the player.
         r.frames(4);
       },
       Strings{"m.SpeedSetted(2.000)", "m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1), 1, 2.0f},
      {"while the owner does not run requests are dropped, the speed stored", false,
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         r.call(r.c, "rewind", s64(1));
         r.call(r.c, "rewind_withBlend", s64(1));
         r.call(r.c, "gotoState", s64(3));
         r.call(r.c, "enterState_3");
         r.call(r.c, "rewind_3");
         r.call(r.c, "popState");
         r.call(r.c, "setSpeed", 2.0f);
         r.frames(8);
         EXPECT_EQ(*r.c->Getspeed(), 2.0f);
         EXPECT_FALSE(r.c->IsEnabled());
         EXPECT_EQ(r.take(), Strings{});
         // Starting the mode replays none of the dropped requests. The log gets its one
         // enteringState(1) from the call that follows, preceded by the speed stored while the
         // mode was not running.
         r.mode->start();
         r.call(r.c, "enterState", s64(1));
       },
       {"m.SpeedSetted(2.000)", "m.enteringState(1)"}, 1, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerRig r(std::string(), c.start);
    c.steps(r);
    EXPECT_EQ(r.take(), c.log);
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_EQ(r.player().m_speed, c.speed);
  }
}

TEST(MechanicsController, FramesThatReportAndChainRequestsAllocateNothing) {
  ControllerRig r(std::string(), true, nullptr, false, false);
  // One request to its end first: the first frame that drops a member of
  // the controllers' queue sets up the queue's scratch.
  r.call(r.c, "enterState", s64(3));
  r.frames(4);
  r.call(r.c, "enterState", s64(1));
  // Puts the toy in motion before counting starts, so that the next request has to wait and the
  // counted frames cover an arrival that chains into another state.
  r.frames(1);
  rvtest::AllocationCounter counter;
  r.call(r.c, "enterState", s64(3));
  for (int k = 0; k < 10; ++k) r.call(r.c, "pushState");  // the stack's storage is kept
  // Seven frames are left of state 1 and state 3 takes four, so both arrivals fall within these
  // twelve frames.
  r.frames(12);
  r.call(r.c, "gotoState", s64(0));
  // The pushes were made while the mechanism was in state 1, so this asks for 1 from state 0 and
  // plays a full eight-frame clip under the counter. One of the ten entries is used up, leaving
  // nine.
  r.call(r.c, "popState");
  r.frames(12);
  // Counting ends here, before the remaining checks, so that nothing they allocate is included.
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(r.m->GetState(), 1);
  EXPECT_EQ(r.c->GetStack()->count(), 9);
  EXPECT_FALSE(r.c->IsEnabled());
}

// A target on the mechanism's player between the mechanism and the
// controller, logging the state it finds.
struct Between : AnimFinishedNotificationTarget {
  // Keeps references to the mechanism and the log, so both must outlive the target.
  Between(MechanicsBase& m, Strings& log) : m(m), log(log) {}
  bool NeedAnimNotification() override { return true; }
  void AnimFinished(bool) override {
    // The state and the moving flag are read at the moment of the notification, which reveals
    // whether the mechanism has already gone on to a state of its own by then.
    log.push_back("t20(" + std::to_string(m.GetState()) + (m.Changeing() ? ",moving)" : ",rest)"));
  }
  MechanicsBase& m;
  Strings& log;
};

TEST(MechanicsController, IsToldAfterTheMechanismAndTheOtherTargetsOfThePlayer) {
  ControllerRig r;
  Strings log;
  // The recorder now writes to the same list as the extra target, so the order between signals and
  // notifications can be compared directly.
  r.recorder->SetLog(&log);
  // Registered after the controller, sorted before it.
  Between between(*r.m, log);
  r.t.RegisterAnimFinished(r.player(), 20, between);
  r.call(r.c, "enterState", s64(1));
  r.frames(2);
  // The mechanism chains a state of its own: the controller waits on.
  r.m->EnterState(3);
  // The clip of 1 ends here, but the mechanism starts 3 before the targets after it are told. The
  // target therefore logs "t20(3,moving)", and the controller finds the toy still moving, reports
  // nothing for state 1 and stays enabled.
  r.frames(6);
  EXPECT_EQ(log, (Strings{"m.enteringState(1)", "m.AnimFinished(1)", "m.enteringState(3)", "t20(3,moving)"}));
  EXPECT_TRUE(r.c->IsEnabled());
  log.clear();
  r.frames(4);
  EXPECT_EQ(log, (Strings{"m.AnimFinished(3)", "t20(3,rest)"} + arrival("c", 3)));
  EXPECT_FALSE(r.c->IsEnabled());
}

TEST(MechanicsController, TheStackKeepsTheLastTenStates) {
  ControllerRig r;
  // Pushes 0 to 7, then 0, 1 and 2: eleven entries for ten places, so the first 0 falls off the
  // bottom.
  for (s64 k = 0; k < 11; ++k) {
    r.call(r.c, "gotoState", k % 8);
    r.call(r.c, "pushState");
  }
  EXPECT_EQ(r.take(), Strings{});  // jumps report nothing
  const std::vector<s32> kept = {1, 2, 3, 4, 5, 6, 7, 0, 1, 2};
  ASSERT_EQ(r.c->GetStack()->count(), 10);
  for (s32 k = 0; k < 10; ++k) EXPECT_EQ((*r.c->GetStack())[k], kept[size_t(k)]) << k;
  // The latest is asked for and removed.
  r.call(r.c, "gotoState", s64(0));
  r.call(r.c, "popState");
  // The top entry is 2, a state without a clip, so the request is answered at once. The next one
  // down, 1, has a clip and starts the toy moving.
  EXPECT_EQ(r.take(), Strings{"c.stateReady(2)"});
  EXPECT_EQ(r.c->GetStack()->count(), 9);
  r.call(r.c, "popState");
  EXPECT_EQ(r.take(), Strings{"m.enteringState(1)"});
  // Dropped while the mode is paused, removed all the same.
  r.mode->pause();
  // The entry leaves the stack although the request is dropped: eight become seven, and the
  // mechanism stays in 1. A paused mode's pop therefore loses that state for good.
  r.call(r.c, "popState");
  EXPECT_EQ(r.c->GetStack()->count(), 7);
  EXPECT_EQ(r.m->GetState(), 1);
  r.mode->resume();
  r.take();
  // Empty: nothing.
  for (int k = 0; k < 7; ++k) r.call(r.c, "popState");
  r.frames(8);
  r.take();
  r.call(r.c, "popState");
  r.frames(8);
  EXPECT_EQ(r.take(), Strings{});
  EXPECT_EQ(r.c->GetStack()->count(), 0);
}

TEST(MechanicsController, AHigherModeParksTheToyAndTheLowerOneTakesItBack) {
  ControllerRig r("c.pausedState = 0\n");
  r.call(r.c, "setSpeed", 2.0f);
  r.call(r.c, "enterState", s64(1));
  r.frames(4);
  r.take();
  // The higher mode starts: the lower one is paused, the toy parked in 0,
  // and the higher mode's controller reports the parking's arrival.
  r.high->start();
  EXPECT_FALSE(r.mode->running());
  // Two names that are easily mixed up: pausedState, set in the script, is where the toy is
  // parked, while Paused_State is the state remembered for the continue. Here the toy goes to 0
  // and 1 is remembered.
  EXPECT_EQ(*r.c->GetPaused_State(), 1);
  EXPECT_EQ(r.m->GetState(), 0);
  // c2 has asked for nothing. It waits because its mode started while the toy was already moving
  // to the parking state.
  EXPECT_TRUE(r.c2->IsEnabled());
  EXPECT_FALSE(r.c->IsEnabled());
  // Parking still runs at the lower mode's speed of 2, so the eight-frame clip is over after four.
  // The higher mode's own speed reaches the toy only with its first request.
  r.frames(4);
  // The clip of 0 is the one of 6 too, which the mechanism reports.
  EXPECT_EQ(r.take(), (Strings{"m.enteringState(0)", "m.AnimFinished(6)"} + arrival("c2", 0)));
  EXPECT_FLOAT_EQ(r.pose(), 0.0f);
  // The higher mode plays at its own speed; the paused one's requests go.
  r.call(r.c, "enterState", s64(1));
  r.call(r.c2, "enterState", s64(3));
  r.frames(4);
  EXPECT_EQ(r.take(), (Strings{"m.SpeedSetted(1.000)", "m.enteringState(3)", "m.AnimFinished(3)"} + arrival("c2", 3)));
  // It stops: the lower mode asks for its state again, at its speed.
  r.high->stop();
  EXPECT_EQ(*r.c->GetPaused_State(), kUnset);
  r.frames(4);
  EXPECT_EQ(r.take(), (Strings{"m.SpeedSetted(2.000)", "m.enteringState(1)", "m.AnimFinished(1)"} + arrival("c", 1)));
  EXPECT_FLOAT_EQ(r.pose(), 1.0f);
}

// The cases differ in whether a parking state is set, whether the continue is automatic and
// whether the toy is still moving to the parking state when the higher mode stops.
TEST(MechanicsController, PauseAndContinueVariants) {
  struct Case {
    const char* name;
    const char* lines;
    bool stopWhileParking;
    s64 pausedAfterStop;
    Strings afterStop;  // the signals of the frames after the stop
    s64 state;
    f32 speed;
  };
  const Case cases[] = {
      {"no parking state: the toy stays", "", false, kUnset, Strings{"c.stateReady(1)"}, 1, 2.0f},
      {"pauseAutoCountinue off: parked and kept", "c.pausedState = 0\nc.pauseAutoCountinue = False\n", false, 1,
       Strings{}, 0, 0.5f},
      // Continued while the toy still moves to 0: the request waits, the
      // speed is the lower mode's at once.
      {"continued while parking", "c.pausedState = 0\n", true, kUnset,
       Strings{"m.AnimFinished(6)"} + arrival("c", 0) + Strings{"m.enteringState(1)", "m.AnimFinished(1)"} +
           arrival("c", 1),
       1, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerRig r(c.lines);
    r.call(r.c, "setSpeed", 2.0f);
    r.call(r.c, "enterState", s64(1));
    r.frames(4);
    r.high->start();
    // Goes to the player at once since the higher mode is running. When the lower mode does not
    // continue by itself, 0.5 is the speed that remains after the stop.
    r.call(r.c2, "setSpeed", 0.5f);
    // At speed 0.5 the eight-frame parking clip needs sixteen frames, just enough to bring the toy
    // to rest. Skipping them leaves it in motion at the stop.
    if (!c.stopWhileParking) r.frames(16);
    r.take();
    r.high->stop();
    EXPECT_EQ(*r.c->GetPaused_State(), c.pausedAfterStop);
    // Checked before any frame runs: a continuing mode sets its speed right away, even where its
    // request still has to wait for the parking to end.
    EXPECT_EQ(r.player().m_speed, c.speed);
    // In the last case the parking clip and the clip of state 1 now both run at speed 2, four
    // frames each, so eight frames cover both arrivals.
    r.frames(8);
    Strings log = r.take();
    // The speed signal of the continue is left out of the comparison; the player's speed has been
    // checked above.
    if (!log.empty() && log[0].rfind("m.SpeedSetted", 0) == 0) log.erase(log.begin());
    EXPECT_EQ(log, c.afterStop);
    EXPECT_EQ(r.m->GetState(), c.state);
  }
}

TEST(MechanicsController, APauseRemembersTheWaitingRequest) {
  ControllerRig r;
  r.call(r.c, "enterState", s64(1));
  r.frames(2);
  r.call(r.c, "enterState", s64(3));
  r.high->start();
  // The waiting 3 takes precedence over 1, the state the toy is heading to. It moves from the
  // queue to the remembered state, so nothing is left in the queue during the pause.
  EXPECT_EQ(*r.c->GetPaused_State(), 3);
  EXPECT_EQ(*r.c->GetNext(), kUnset);
  // Continued while the toy still moves to 1: 3 waits for the arrival.
  r.high->stop();
  EXPECT_EQ(*r.c->GetNext(), 3);
  r.take();
  // Six frames remain of state 1 and state 3 takes four, which makes exactly ten.
  r.frames(10);
  EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(1)"} + arrival("c", 1) +
                       Strings{"m.enteringState(3)", "m.AnimFinished(3)"} + arrival("c", 3)));
}

TEST(MechanicsController, RewindsAndTheirCrossFades) {
  struct Case {
    const char* name;
    bool array;
    const char* slot;
    s64 asked;
    s64 state;
    bool playing;
    f32 rate;  // the player's cross-fade rate (100 / seconds)
  };
  const Case cases[] = {
      {"rewind: no cross-fade", true, "rewind", 1, 1, true, 0.0f},
      {"rewind of the current state plays it again", true, "rewind", 0, 0, true, 0.0f},
      {"rewind beyond the states: the last", true, "rewind", 200, 7, false, 0.0f},
      {"rewind below 0: state 0", true, "rewind", -5, 0, true, 0.0f},
      {"the state's element", true, "rewind_withBlend", 1, 1, true, 400.0f},
      {"an element of 0: no cross-fade", true, "rewind_withBlend", 3, 3, true, 0.0f},
      {"an unset element: blendTime", true, "rewind_withBlend", 0, 0, true, 200.0f},
      {"an element beyond the array's size: blendTime", true, "rewind_withBlend", 6, 6, true, 200.0f},
      {"no array: blendTime", false, "rewind_withBlend", 1, 1, true, 200.0f},
      {"rewind_withBlend beyond the states: the last", true, "rewind_withBlend", 200, 7, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerRig r(std::string("m.blendTime = 0.5\nb = obj(4, \"b\")\nb.Item1 = 0.25\nb.Item3 = 0\n") +
                    (c.array ? "c.customBlend = b\n" : ""));
    // Beyond the size of 4, where the array's storage still reaches.
    r.t.object<ArrayBase>("b")->SetItemAsFloat(6, 0.125f);
    // A request left waiting, so that each case also shows that a rewind clears the queue.
    r.c->SetNext(3);
    r.call(r.c, c.slot, c.asked);
    EXPECT_EQ(*r.m->Getstate(), c.state);
    EXPECT_EQ(*r.c->GetNext(), kUnset);
    EXPECT_TRUE(r.c->IsEnabled());
    EXPECT_EQ(r.player().m_playing, c.playing);
    EXPECT_EQ(r.player().m_crossFadeRate, c.rate);
    r.take();
    // State 7 plays no clip, so there is no arrival to check for the cases clamped to it.
    if (!c.playing) continue;
    r.frames(8);
    // The clip of 0 belongs to 6 as well.
    const s64 clipState = c.state == 0 ? 6 : c.state;
    EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(" + std::to_string(clipState) + ")"} + arrival("c", c.state)));
    EXPECT_FALSE(r.c->IsEnabled());
  }
}

TEST(MechanicsController, GotoStateJumpsAndClears) {
  for (s64 asked : {s64(1), s64(200)}) {
    SCOPED_TRACE(asked);
    ControllerRig r;
    r.call(r.c, "enterState", s64(3));
    // Sets up both things the jump has to cancel: a toy in motion towards 3 and a request waiting
    // behind it.
    r.c->SetNext(1);
    r.take();
    r.call(r.c, "gotoState", asked);
    // 200 is clamped to the last state, 7.
    EXPECT_EQ(*r.m->Getstate(), asked == 1 ? 1 : 7);
    EXPECT_EQ(*r.c->GetNext(), kUnset);
    EXPECT_FALSE(r.c->IsEnabled());
    EXPECT_FALSE(r.player().m_playing);
    r.frames(8);
    EXPECT_EQ(r.take(), Strings{});
  }
}

TEST(MechanicsController, StatusStateAndClipTimeAnswers) {
  struct Case {
    const char* name;
    const char* lines;
    std::function<void(ControllerRig&)> before;
    Strings answers;  // getAnimationStatus, reportState, getClipTime
  };
  const Case cases[] = {
      {"at rest", "", [](ControllerRig&) {}, {"c.isStopped", "c.reportedState(0)", "c.clipTime(1.000)"}},
      {"before any clip: clip time 0", "m.state = 2\n", [](ControllerRig&) {},
       {"c.isStopped", "c.reportedState(2)", "c.clipTime(0.000)"}},
      {"waiting", "",
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         // Three frames of 0.125 s at speed 1 give the expected clip time of 0.375.
         r.frames(3);
       },
       {"c.isPlaying", "c.reportedState(1)", "c.clipTime(0.375)"}},
      {"a request waits, nothing moves", "", [](ControllerRig& r) { r.c->SetNext(3); },
       {"c.isPlaying", "c.reportedState(0)", "c.clipTime(1.000)"}},
      {"another party plays the toy", "",
       [](ControllerRig& r) {
         // Asks the mechanism directly, past the controller. The controller has no request of its
         // own here, yet it must answer isPlaying because the toy moves.
         r.m->EnterState(3);
         r.frames(1);
       },
       {"c.isPlaying", "c.reportedState(3)", "c.clipTime(0.125)"}},
      // Answers do not ask the owner.
      {"the owner paused", "",
       [](ControllerRig& r) {
         r.call(r.c, "enterState", s64(1));
         r.mode->pause();
         r.frames(8);
       },
       {"c.isStopped", "c.reportedState(1)", "c.clipTime(1.000)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerRig r(c.lines);
    c.before(r);
    // Removes the signals of the preparation, leaving exactly the three answers in the order they
    // are asked for.
    r.take();
    r.call(r.c, "getAnimationStatus");
    r.call(r.c, "reportState");
    r.call(r.c, "getClipTime");
    EXPECT_EQ(r.take(), c.answers);
  }
}

TEST(MechanicsController, AnAllocationWhileTheToyMovesReportsItsArrival) {
  for (bool detect : {true, false}) {
    SCOPED_TRACE(detect ? "detection" : "no detection");
    ControllerRig r(detect ? "" : "c.allocateTimeAnimDetection = False\n", false);
    // No mode is running yet, so this movement starts without the controller. Whether it notices
    // the toy moving when its mode starts depends on allocateTimeAnimDetection.
    r.m->EnterState(1);
    r.mode->start();
    EXPECT_EQ(r.c->IsEnabled(), detect);
    r.frames(8);
    EXPECT_EQ(r.take(), (Strings{"m.enteringState(1)", "m.AnimFinished(1)"} + (detect ? arrival("c", 1) : Strings{})));
    // At rest nothing is waited for.
    r.mode->stop();
    r.mode->start();
    EXPECT_FALSE(r.c->IsEnabled());
  }
}

TEST(MechanicsController, ResetRestoresTheConfiguredController) {
  ControllerRig r("c.speed = 0.5\n");
  r.call(r.c, "setSpeed", 2.0f);
  r.call(r.c, "pushState");
  r.call(r.c, "enterState", s64(1));
  // State 1 is still playing, so 3 waits. The reset thus finds a changed speed, a filled stack, an
  // active wait, a queued request and a remembered state, and must clear them all.
  r.call(r.c, "enterState", s64(3));
  r.c->SetPaused_State(2);
  r.t.Reset();
  EXPECT_EQ(*r.c->Getspeed(), 0.5f);
  EXPECT_EQ(r.c->GetStack()->count(), 0);
  EXPECT_EQ(*r.c->GetNext(), kUnset);
  EXPECT_EQ(*r.c->GetPaused_State(), kUnset);
  EXPECT_FALSE(r.c->IsEnabled());
}

TEST(MechanicsController, TheStackIsSavedFromVersionEleven) {
  for (u32 version : {10u, 11u}) {
    SCOPED_TRACE(version);
    ControllerRig a;
    a.call(a.c, "pushState");
    a.call(a.c, "gotoState", s64(3));
    a.call(a.c, "pushState");
    // Saved with either version. It shows that loading an older save did restore the controller
    // and left out only the stack.
    a.c->SetpausedState(4);
    a.t.SetSaveVersion(version);
    const std::string saved = a.t.saveEngine();
    ControllerRig b;
    // Gives the loading table an entry of its own. With version 10 this single 0 must survive;
    // with version 11 it must be replaced by the two saved entries, not added to them.
    b.call(b.c, "pushState");
    b.t.SetSaveVersion(version);
    ASSERT_TRUE(b.t.loadEngine(saved));
    EXPECT_EQ(*b.c->GetpausedState(), 4);
    if (version < 11) {
      // Not in the save: the loading table keeps its own.
      ASSERT_EQ(b.c->GetStack()->count(), 1);
      EXPECT_EQ((*b.c->GetStack())[0], 0);
    } else {
      ASSERT_EQ(b.c->GetStack()->count(), 2);
      EXPECT_EQ((*b.c->GetStack())[1], 3);
    }
  }
}

TEST(MechanicsController, ASavedGameMidMoveContinuesAlike) {
  ControllerRig a;
  ControllerRig b;
  a.call(a.c, "enterState", s64(1));
  a.frames(3);
  a.call(a.c, "enterState", s64(3));
  a.call(a.c, "pushState");
  const std::string saved = a.t.saveState();
  ASSERT_TRUE(b.t.loadState(saved));
  EXPECT_EQ(*b.c->GetNext(), 3);
  EXPECT_TRUE(b.c->IsEnabled());
  // Saving again right after the load must give identical data, so no part of the saved state is
  // lost or altered on the way in.
  EXPECT_EQ(b.t.saveState(), saved);
  a.take();
  b.take();
  // Five frames are left of state 1 and four belong to state 3, so twelve frames compare the
  // chained move and some frames at rest. Comparing after each frame shows where the two tables
  // first differ.
  for (int k = 0; k < 12; ++k) {
    a.frames(1);
    b.frames(1);
    EXPECT_EQ(b.t.saveState(), a.t.saveState()) << "frame " << k;
  }
  const Strings reports = Strings{"m.AnimFinished(1)"} + arrival("c", 1) +
                          Strings{"m.enteringState(3)", "m.AnimFinished(3)"} + arrival("c", 3);
  EXPECT_EQ(a.take(), reports);
  EXPECT_EQ(b.take(), reports);
}

TEST(MechanicsController, AHotSeatRestoreAsksAgainForAWaitingRequest) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipHotseat" : "restored");
    ControllerRig r(skip ? "m.skipHotseat = True\n" : "");
    r.call(r.c, "enterState", s64(1));
    r.frames(2);
    r.call(r.c, "enterState", s64(3));
    r.t.hotseat = true;
    const std::string player = r.t.saveEngine();
    r.t.hotseat = false;
    // The other player's game leaves the toy at rest in 0.
    r.frames(12);
    r.call(r.c, "gotoState", s64(0));
    r.take();
    r.t.hotseat = true;
    ASSERT_TRUE(r.t.loadEngine(player));
    r.t.hotseat = false;
    // The flag on the mechanism covers its controller as well: the toy stays where the other
    // player left it and the saved request is not taken up.
    if (skip) {
      EXPECT_EQ(*r.c->GetNext(), kUnset);
      EXPECT_EQ(r.m->GetState(), 0);
      EXPECT_EQ(r.take(), Strings{});
      continue;
    }
    // The mechanism was put back into 1 first, then the request went out.
    EXPECT_EQ(r.m->GetState(), 3);
    EXPECT_TRUE(r.m->Changeing());
    EXPECT_EQ(*r.c->GetNext(), kUnset);
    EXPECT_FLOAT_EQ(r.pose(), 1.0f);  // the start of "up"
    r.take();
    r.frames(4);
    EXPECT_EQ(r.take(), (Strings{"m.AnimFinished(3)"} + arrival("c", 3)));
  }
}

// Two identical tables get the same steps, one through the controller and the other through the
// interface. After each step the signals, the state and the cross-fade rate must agree.
TEST(MechanicsController, TheInterfaceMirrorsTheController) {
  const std::string lines = "m.blendTime = 0.5\ni = obj(3, \"i\")\ni.controller = c\n";
  ControllerRig direct(lines);
  ControllerRig via(lines);
  struct Step {
    const char* slot;
    s64 value;  // -1: none
    int frames;
  };
  // The frames after each step place the next one on purpose. The second enterState finds three of
  // eight frames played and waits; the nine frames that follow finish state 1 (five) and state 3
  // (four). The later rewind to 0 interrupts a clip after two frames.
  const Step steps[] = {
      {"enterState", 1, 0},          {"getAnimationStatus", -1, 3}, {"getClipTime", -1, 0},
      {"enterState", 3, 0},          {"reportState", -1, 9},        {"getAnimationStatus", -1, 0},
      {"rewind", 1, 2},              {"rewind_withBlend", 0, 0},    {"getAnimationStatus", -1, 8},
      {"gotoState", 200, 0},         {"reportState", -1, 0},        {"getAnimationStatus", -1, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.slot);
    for (ControllerRig* r : {&direct, &via}) {
      // The two pointers have different types, so one is cast to the common base to give the
      // conditional a single type.
      VTTarget* target = r == &direct ? static_cast<VTTarget*>(r->c) : r->i;
      if (s.value < 0) {
        r->call(target, s.slot);
      } else {
        r->call(target, s.slot, s.value);
      }
      r->frames(s.frames);
    }
    Strings fromInterface;
    for (std::string e : via.take()) {
      // Only the prefix is rewritten, so an answer sent under the interface's name compares equal
      // to the controller's own. A signal sent by both would appear twice and fail the comparison.
      if (e.rfind("i.", 0) == 0) e = "c." + e.substr(2);
      fromInterface.push_back(e);
    }
    EXPECT_EQ(fromInterface, direct.take());
    EXPECT_EQ(*via.m->Getstate(), *direct.m->Getstate());
    EXPECT_EQ(via.player().m_crossFadeRate, direct.player().m_crossFadeRate);
  }
}

TEST(MechanicsController, WithoutOwnerMechanismOrControllerNothingHappens) {
  struct Case {
    const char* name;
    const char* lines;
    bool ownerless;
    const char* target;  // whose slots are called
    const char* reported;
    Strings answers;
  };
  const Case cases[] = {
      // Answers do not ask the owner.
      {"a controller without an owner", "", true, "c", "no game mode",
       {"c.isStopped", "c.reportedState(0)", "c.clipTime(1.000)"}},
      {"a controller without a mechanism", "c.Resource = None\n", false, "c", "no mechanism", {}},
      {"an interface without a controller", "i = obj(3, \"i\")\n", false, "i", "no mechanism controller", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the rig: the message is written while the rig is being built, and
    // exactly one is expected per case.
    rvtest::LogCapture log(log_mechanics_controller);
    ControllerRig r(c.lines, true, nullptr, c.ownerless);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(c.reported), std::string::npos) << log.messages[0];
    VTTarget* target = r.t.object<VTTarget>(c.target);
    // State 3 has a clip, so a request that got through would show as a changed state or a playing
    // toy.
    for (const char* slot : {"enterState", "rewind", "rewind_withBlend", "gotoState"}) r.call(target, slot, s64(3));
    for (const char* slot : {"getAnimationStatus", "reportState", "getClipTime"}) r.call(target, slot);
    // The interface case leaves out the stack, the speed and the numbered slots; these are called
    // on the controller alone.
    if (target == r.c) {
      r.call(r.c, "pushState");
      r.call(r.c, "popState");
      r.call(r.c, "setSpeed", 2.0f);
      r.call(r.c, "enterState_1");
    }
    r.frames(8);
    // Only the controller without an owner answers, since its mechanism is there to be asked. The
    // other two cases must stay silent.
    EXPECT_EQ(r.take(), c.answers);
    EXPECT_EQ(r.m->GetState(), 0);
    EXPECT_FALSE(r.player().m_playing);
  }
}

}  // namespace
