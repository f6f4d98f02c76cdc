// Launchers: requests, the plunger launchers' call-and-report cycle, the
// Launcher's frame step by step, its time-out timer across table resets,
// and the tables refused for a missing partner.
#include "FlowTable.h"

#include "support/LoadErrors.h"

#include "rv/ErrorHandler.h"

#include <gtest/gtest.h>

namespace {

using flowtest::devices;
using flowtest::FlowTable;
using flowtest::line;
using flowtest::Strings;

// The step handed straight to Process, also used to foresee whether an alarm falls within the
// coming frame.
constexpr f32 kFrame = 1.0f / 60.0f;

// A launcher "ln" of the class with the ball house and the plunger lane,
// and a BallSaver with a default time of 10 s.
struct LauncherTable : FlowTable {
  // Only the "Launcher" class is given a ballin_sensor; the plunger launchers work from the ball
  // house alone. Extra lines come last, so they can refer to "ln" and set its properties.
  explicit LauncherTable(const char* cls, const std::string& lines = std::string())
      : FlowTable(devices("BallSaver", line(cls, "ln") + "ln.ballHouse = house\nsaver.defaultTime = 10\n" +
                                           (std::string(cls) == "Launcher" ? "ln.ballin_sensor = lane\n" : "") +
                                           lines)) {
    // Empties the recorder, so that a test sees only the signals it causes itself.
    signals();
  }
  LauncherBase& ln() { return *get<LauncherBase>("ln"); }
  Launcher& launcher() { return *get<Launcher>("ln"); }
  Timer& timer() { return *launcher().GetTimeOutTimer(); }
  // The qualified name is required: inside this struct a plain call would find this member and not
  // the table's function.
  void call(const char* slot) { rvtest::TestTable::call(&ln(), slot); }
  void expectState(s32 state, s32 requests, bool automatic) {
    EXPECT_EQ(ln().State(), state);
    EXPECT_EQ(*ln().GetlaunchReq(), requests);
    EXPECT_EQ(*ln().GetAutoLaunch(), automatic);
  }
};

TEST(Launchers, RequestsStopAtFiveAndSetTheLaunchKind) {
  for (const char* cls : {"PlungerLauncher", "PlungerLauncer_preNG", "Launcher"}) {
    SCOPED_TRACE(cls);
    LauncherTable l(cls);
    // Six requests leave five. At the limit a further request still sets the launch kind, which is
    // why launchManual gives (0, 5, false) below. Requests alone send no signal and leave the
    // state at 0.
    for (int i = 0; i < 6; ++i) l.call("launchAuto");
    l.expectState(0, 5, true);
    l.call("launchManual");
    l.expectState(0, 5, false);
    l.call("launchAuto");
    EXPECT_TRUE(*l.ln().GetAutoLaunch());
    EXPECT_TRUE(l.signals().empty());
    // Initialize (the ball manager's, at every table reset) clears them.
    l.ln().Initialize();
    l.expectState(0, 0, false);
  }
}

TEST(Launchers, AnswerTheLaunchKindWithTheirSecondSignal) {
  for (const char* cls : {"PlungerLauncher", "Launcher"}) {
    for (bool automatic : {false, true}) {
      SCOPED_TRACE(std::string(cls) + (automatic ? " auto" : " manual"));
      LauncherTable l(cls, line("FlagProbe", "probe"));
      flowtest::FlagProbe* probe = l.get<flowtest::FlagProbe>("probe");
      // The connection goes by the signal's index, not its name. Index 1 carries the launch kind
      // in both classes, although the Launcher names it "ballLaunchedManualy" and the
      // PlungerLauncher "AutoLaunch".
      ASSERT_TRUE(VTTarget::Connect(&l.ln(), 1, probe, 0, 0));
      l.call(automatic ? "launchAuto" : "launchManual");
      l.call("getAutoLaunch");
      // The comparison with a list of one also proves that a single getAutoLaunch is answered
      // exactly once.
      EXPECT_EQ(probe->flags, std::vector<bool>{automatic});
      EXPECT_EQ(rvtest::toString(l.ln().GetSignal(1).name),
                std::string(cls) == "Launcher" ? "ballLaunchedManualy" : "AutoLaunch");
    }
  }
}

TEST(PlungerLauncher, CallsOneBallPerCycle) {
  LauncherTable l("PlungerLauncher");
  // insideBalls is a bit mask with one bit for each ball, so 0b11 counts as two balls and 0b10
  // further down as one.
  l.sensor("house").insideBalls = 0b11;
  EXPECT_EQ(l.ln().BallsInHouse(), 2);
  l.call("launchAuto");
  l.call("launchAuto");
  // The first frame calls a ball and goes to state 1; the second must not call another, although
  // two requests are pending. A request is used up by ballLaunched, not by the call, so the count
  // is still 2 here.
  l.frame();
  l.frame();
  EXPECT_EQ(l.signals(), (Strings{"ln.prepareBall"}));
  l.expectState(1, 2, true);
  l.call("ballPrepared");
  l.call("ballPrepared");  // a repeated report keeps state 2
  l.expectState(2, 2, true);
  l.sensor("house").insideBalls = 0b10;
  l.call("ballLaunched");
  // Back in state 0 with one request left, the launcher starts its next cycle in the following
  // frame.
  l.expectState(0, 1, true);
  l.frame();
  EXPECT_EQ(l.signals(), (Strings{"ln.prepareBall"}));
  // No ball in the house: nothing is called.
  l.call("ballPrepared");
  // This takes the last request. The new one made below then meets an empty house, so the launcher
  // stays in state 0.
  l.call("ballLaunched");
  l.sensor("house").insideBalls = 0;
  l.call("launchAuto");
  l.frame();
  EXPECT_TRUE(l.signals().empty());
  // ballPrepared outside states 1 and 2 changes nothing.
  l.call("ballPrepared");
  EXPECT_EQ(l.ln().State(), 0);
}

TEST(PlungerLauncher, AManualLaunchStartsTheSaverOrAsksTheTableTo) {
  struct Case {
    const char* cls;
    int requests;
    Strings signals;
    s32 requestsAfter;
  };
  // The count never goes below zero: a launch reported without a request leaves it at 0, and one
  // reported with 2 pending leaves 1.
  const Case cases[] = {
      // Even with no request pending, the saver starts once.
      {"PlungerLauncher", 0, {"saver.on"}, 0},
      {"PlungerLauncher", 2, {"saver.on"}, 1},
      // The older one asks the table, and only when a request was pending.
      {"PlungerLauncer_preNG", 0, {}, 0},
      {"PlungerLauncer_preNG", 2, {"ln.startBallSaverAfterLaunch"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.requests));
    LauncherTable l(c.cls);
    for (int i = 0; i < c.requests; ++i) l.call("launchManual");
    // State 2 is set by hand to stand at "ball prepared" without running the call cycle first.
    l.ln().SetState(2);
    l.call("ballLaunched");
    EXPECT_EQ(l.signals(), c.signals);
    l.expectState(0, c.requestsAfter, false);
    // The saver's once flag is expected exactly in the rows where the launcher itself turns the
    // saver on.
    EXPECT_EQ(*l.get<BallSaverBase>("saver")->GetOnce(), c.signals == Strings{"saver.on"});
    // After an automatic launch the saver is left alone.
    l.call("launchAuto");
    l.call("ballLaunched");
    EXPECT_TRUE(l.signals().empty());
  }
}

// --- Launcher: one frame's steps from a staged start.

struct Step {
  // The letters in the labels tell which steps of Process a row is about. Going by the rows, A
  // handles a ball leaving the lane, B launches a waiting ball, C launches again when a ball
  // enters the lane, and D handles the time-out. They run in that order within one frame.
  const char* what;
  // Before the frame.
  s32 state;
  s32 requests;
  bool automatic;
  bool handleRollBack;
  bool timerRunning;
  // Has a meaning only together with timerRunning; otherwise no alarm is set at all.
  bool timerFires;  // the time-out expires in this frame
  // The four sensor values are bit masks of balls: the house's content, then the lane's content
  // and the balls that entered and left it in this frame.
  u32 house;
  u32 laneInside;
  u32 laneEntered;
  u32 laneLeft;
  // After it.
  int launches;
  s32 stateAfter;
  // Process never takes a request off the count one by one: B2 raises none to 1, C sets the count
  // to 1 whatever it was, and the other rows keep it.
  s32 requestsAfter;
  // Becomes true in the rows where C launches, even from a manual start: the relaunch of a
  // returning ball is automatic. B2 alone keeps the kind.
  bool automaticAfter;
  // 0 idle, 1 running as it was, 2 restarted for the time-out, 3 fired
  // and left alone.
  int timerAfter;
};

// The first row, read through: state 0, no request, a ball just entered the lane. B2 launches it,
// makes one request and goes to state 2 with the time-out started; C then sees the same ball
// entering and launches once more, so there are 2 launches and the kind is automatic. With a ball
// only resting there, as in the second row, C does not act and there is 1 launch.
const Step kSteps[] = {
    {"B2+C: a ball enters with no request", 0, 0, false, true, false, false, 0, 1, 1, 0, 2, 2, 1, true, 2},
    {"B2: a ball rests with no request", 0, 0, false, true, false, false, 0, 1, 0, 0, 1, 2, 1, false, 2},
    {"B1 needs a sequence under way", 0, 1, false, true, false, false, 1, 1, 0, 0, 0, 0, 1, false, 0},
    {"B1: the next ball from the house", 3, 1, false, true, true, false, 1, 0, 0, 0, 1, 1, 1, false, 0},
    {"B1 from state 2", 2, 1, true, true, false, false, 1, 1, 0, 0, 1, 1, 1, true, 0},
    {"A: the ready ball leaves", 2, 1, false, true, false, false, 0, 0, 0, 1, 0, 3, 1, false, 2},
    {"A: a called ball leaves", 1, 1, false, true, true, false, 1, 0, 0, 1, 0, 0, 1, false, 0},
    {"A skips B", 2, 1, false, true, false, false, 1, 0, 0, 1, 0, 3, 1, false, 2},
    {"C: a rolled-back ball, empty house", 3, 1, false, true, true, false, 0, 1, 1, 0, 1, 3, 1, true, 1},
    {"C: requests pending become one", 2, 4, false, true, false, false, 0, 1, 1, 0, 1, 2, 1, true, 0},
    {"C not in state 1", 1, 1, false, true, false, false, 0, 1, 1, 0, 0, 1, 1, false, 0},
    {"D: time-out with the ball in the lane", 3, 1, false, true, true, true, 0, 1, 0, 0, 0, 3, 1, false, 2},
    {"D: time-out with the lane empty", 3, 1, false, true, true, true, 0, 0, 0, 0, 0, 0, 1, false, 0},
    {"no roll-back: leaving", 2, 1, false, false, false, false, 0, 0, 0, 1, 0, 2, 1, false, 0},
    {"no roll-back: re-entering", 3, 1, false, false, true, false, 0, 1, 1, 0, 0, 3, 1, false, 1},
    {"no roll-back: time-out", 3, 1, false, false, true, true, 0, 0, 0, 0, 0, 3, 1, false, 3},
};

TEST(Launcher, OneFrameRunsItsStepsInOrder) {
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.what);
    LauncherTable l("Launcher");
    Launcher& ln = l.launcher();
    // The state is staged through the setters, so each row starts alone on a fresh table and no
    // row depends on the one before.
    ln.SetState(s.state);
    ln.SetlaunchReq(s.requests);
    ln.SetAutoLaunch(s.automatic);
    ln.SethandleRollBack(s.handleRollBack);
    // A delta of 0 expires at the next run of the timers, while 1 s outlasts the single frame.
    if (s.timerRunning) l.timer().OnsetAlarmDelta(s.timerFires ? 0.0f : 1.0f);
    // Kept to tell a timer that was left running from one restarted with the same delay: only the
    // first still has this alarm time.
    const f32 alarmBefore = l.timer().GetAlarmTime();
    l.t.frame();  // the timers run before the ball manager
    // The sensors are filled only after the table's frame, so that these balls are first met by
    // the direct call of Process and the steps run on them once.
    l.sensor("house").insideBalls = s.house;
    l.sensor("lane").insideBalls = s.laneInside;
    l.sensor("lane").enteredBalls = s.laneEntered;
    l.sensor("lane").leftBalls = s.laneLeft;
    ln.Process(kFrame);
    // Builds a list of that many equal entries, so the check covers the number of launches and the
    // absence of any other signal.
    EXPECT_EQ(l.signals(), Strings(static_cast<size_t>(s.launches), "ln.launch"));
    l.expectState(s.stateAfter, s.requestsAfter, s.automaticAfter);
    switch (s.timerAfter) {
      case 0:
        EXPECT_FALSE(l.timer().IsRunning());
        break;
      case 1:
        EXPECT_TRUE(l.timer().IsRunning());
        EXPECT_EQ(l.timer().GetAlarmTime(), alarmBefore);
        break;
      case 2:
        EXPECT_TRUE(l.timer().IsRunning());
        EXPECT_FALSE(l.timer().IsAlarmed());
        // The delay is 1 s because the table lines do not set launchTimeOut.
        EXPECT_NEAR(l.timer().GetAlarmTime(), l.t.GetTime() + 1.0f, 1e-5f);
        break;
      default:
        // With handleRollBack off the alarm goes off but Process does not react: the timer stays
        // alarmed and the state stays 3.
        EXPECT_TRUE(l.timer().IsAlarmed());
    }
  }
}

TEST(Launcher, ARolledBackBallIsRelaunchedAndWatchedAgain) {
  LauncherTable l("Launcher", "ln.launchTimeOut = 0.5\n");
  Launcher& ln = l.launcher();
  rvtest::FakeSensor& lane = l.sensor("lane");
  // A ball rests in the lane: it is launched, and leaves.
  l.call("launchManual");
  // State 1 is staged by hand, since ballPrepared is ignored in state 0.
  ln.SetState(1);
  l.call("ballPrepared");
  EXPECT_EQ(l.signals(), (Strings{"ln.startBallCam"}));
  l.call("launchButtonPressed");
  EXPECT_EQ(l.signals(), (Strings{"ln.launch", "ln.ballLaunchedManualy", "saver.on"}));
  lane.leftBalls = 1;
  l.frame();
  EXPECT_EQ(ln.State(), 3);
  // It rolls back in and stays: relaunched, and the time-out restarts
  // rather than ending the sequence.
  lane.leftBalls = 0;
  // Both masks are set: entering is what triggers the relaunch, and the ball still inside is what
  // later makes the time-out restart.
  lane.enteredBalls = lane.insideBalls = 1;
  l.frame();
  EXPECT_EQ(l.signals(), (Strings{"ln.launch"}));
  lane.enteredBalls = 0;
  // The launch began as manual; the relaunch has turned it automatic and kept the one request.
  l.expectState(3, 1, true);
  for (int i = 0; i < 60; ++i) {
    // Worked out before the frame, because the frame itself moves the alarm. The 60 frames last
    // one second, long enough for the 0.5 s time-out to expire with the ball still in the lane;
    // each time the alarm must be 0.5 s ahead again.
    const bool fires = l.timer().GetAlarmTime() < l.t.GetTime() + kFrame;
    l.frame();
    if (fires) {
      EXPECT_NEAR(l.timer().GetAlarmTime(), l.t.GetTime() + 0.5f, 1e-5f);
    }
  }
  EXPECT_EQ(ln.State(), 3);
  // Restarting the time-out sends nothing: the ball is launched again only when it enters the
  // lane, not at each expiry.
  EXPECT_TRUE(l.signals().empty());
  // The launch is reported: state 0, the time-out idle.
  l.call("ballLaunched");
  // The report uses up the one request. The kind stays automatic until another request sets it.
  l.expectState(0, 0, true);
  EXPECT_FALSE(l.timer().IsRunning());
}

TEST(Launcher, ThePreparedBallIsLaunchedOrShownByTheLaunchKind) {
  for (bool automatic : {true, false}) {
    LauncherTable l("Launcher");
    l.call(automatic ? "launchAuto" : "launchManual");
    l.call("ballPrepared");  // state 0: ignored
    l.call("launchButtonPressed");
    EXPECT_TRUE(l.signals().empty());
    l.launcher().SetState(1);
    // In state 1 the launch kind decides: an automatic ball is launched at once, while a manual
    // one only gets the ball camera and waits for the button. Both end in state 2.
    l.call("ballPrepared");
    EXPECT_EQ(l.signals(), (Strings{automatic ? "ln.launch" : "ln.startBallCam"}));
    EXPECT_EQ(l.ln().State(), 2);
  }
}

// --- The time-out timer and the table's life cycle.

TEST(Launcher, KeepsOneTimeOutTimerAcrossTableResets) {
  // Returns the number of objects and the saved engine state after that many resets. Equal results
  // for 5 and 1 show that resets pile up neither timers nor saved data.
  auto afterResets = [](int resets) {
    LauncherTable l("Launcher");
    for (int i = 0; i < resets; ++i) {
      l.launcher().SetState(3);
      // The timer must be running here, or the check after Initialize would prove nothing.
      l.timer().OnsetAlarmDelta(1.0f);
      // The ball manager reinitializes the launcher at every reset; its
      // Initialize alone leaves the timer idle.
      l.launcher().Initialize();
      EXPECT_FALSE(l.timer().IsRunning());
      l.t.Reset();
      l.launcher().Initialize();
    }
    // The launcher's timer is found under the launcher's own name with "._Timer" added. The cast
    // gives both sides the same base type for the comparison.
    EXPECT_EQ(l.t.FindObjectByID(Rv::PureString("ln._Timer")), static_cast<VTTarget*>(&l.timer()));
    return std::make_pair(l.t.GetObjectCount(), l.t.saveEngine());
  };
  EXPECT_EQ(afterResets(5), afterResets(1));
}

TEST(Launcher, MadeInsideTheInitializePassItsTimerIsInitializedOnce) {
  // The maker creates the launcher "late" while the table is being initialized, so its timer joins
  // a pass already under way and could be reached twice.
  FlowTable f(devices("BallSaver", line("LauncherMaker", "maker")));
  Launcher* late = f.get<Launcher>("late");
  ASSERT_NE(late, nullptr);
  Timer* timer = late->GetTimeOutTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(f.t.FindObjectByID(Rv::PureString("late._Timer")), static_cast<VTTarget*>(timer));
  // Each initialization of a timer enters it once for the after-load fix-up.
  const void* self = static_cast<VTProcessableBase*>(timer);
  int entries = 0;
  for (s32 i = 0; i < f.t.GetPostLoadCallbacks().count(); ++i) {
    if (f.t.GetPostLoadCallbacks()[i].object() == self) ++entries;
  }
  EXPECT_EQ(entries, 1);
  // And it works.
  late->SetState(2);
  f.sensor("lane").leftBalls = 1;
  f.frame();
  EXPECT_EQ(late->State(), 3);
  f.sensor("lane").leftBalls = 0;
  f.run(1.1f);
  EXPECT_EQ(late->State(), 0);
}

TEST(Launchers, ATableWithoutTheirPartnersIsRefused) {
  struct Refusal {
    std::string lines;
    const char* names;
    const char* says;
  };
  // The first three tables have a saver but lack one property of the launcher. The last two set
  // the properties but are put together without devices(), so no saver exists.
  const Refusal cases[] = {
      {devices("BallSaver", line("PlungerLauncher", "pl")), "PlungerLauncher \"pl\"", "\"ballHouse\""},
      {devices("BallSaver", line("Launcher", "ln") + "ln.ballin_sensor = lane\n"), "Launcher \"ln\"", "\"ballHouse\""},
      {devices("BallSaver", line("Launcher", "ln") + "ln.ballHouse = house\n"), "Launcher \"ln\"", "\"ballin_sensor\""},
      {line("FakeBallSensor", "house") + line("PlungerLauncer_preNG", "pl") + "pl.ballHouse = house\n",
       "PlungerLauncer_preNG \"pl\"", "no ball saver"},
      {line("FakeBallSensor", "house") + line("FakeBallSensor", "lane") + line("Launcher", "ln") +
           "ln.ballHouse = house\nln.ballin_sensor = lane\n",
       "Launcher \"ln\"", "no ball saver"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.lines);
    FlowTable f(c.lines, nullptr, false);
    // The table is initialized inside refusalOf, which turns the load error into text. The message
    // must name the class, the object and what is lacking.
    const std::string what = rvtest::refusalOf([&] { f.t.initialize(); });
    EXPECT_NE(what.find(c.names), std::string::npos) << what;
    EXPECT_NE(what.find(c.says), std::string::npos) << what;
  }
}

}  // namespace
