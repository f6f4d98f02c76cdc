// The stuck-ball watchdog in the game-flow table double: still balls
// escaping after the time-out, the exemptions, the aura, the smoothing
// (against a float32 model in numpy), the timer slots, and what it finds
// at load. A frame here is the engine time moving on, the timers' queue,
// then the watchdog, as in the table's frame.
#include "BallManager/StickBarrier.h"

#include "FlowTable.h"

#include "Ball/StickBarrierServices.h"
#include "Ball/VTBall.h"
#include "BallManager/BallManager.h"
#include "Elements/Arm.h"
#include "Elements/Button.h"
#include "Logic/Timer.h"

#include "support/AllocationCounter.h"
#include "support/BodyDoubles.h"
#include "support/Command.h"
#include "support/PhysicsMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using flowtest::FakeBallSensor;
using flowtest::Strings;

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

const Strings kTypes = {"FakeBallSensor", "BallSaver", "PlungerLauncher", "Launcher", "Ballout", "BallManager",
                        "Ball",           "Arm",       "Collider",        "StickBarrier", "PlungerLauncer_preNG"};

std::string obj(const std::string& cls, const std::string& id) {
  s32 index = 0;
  while (kTypes[size_t(index)] != cls) ++index;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

// The devices (ball house, plunger lane, saver, a launcher of the class,
// drain, ball manager "bm"), the balls 0 to n - 1, a flipper "flipper" on
// "bat", the colliders "post" (watched) and "wall" (not), the legal
// sensors "L1" to "L4", the aura "aura" and the watchdog "sb" over them.
std::string table(int balls = 1, const std::string& launcher = "PlungerLauncher", const std::string& lines = "") {
  std::string s = obj("FakeBallSensor", "house") + obj("FakeBallSensor", "lane") + obj("BallSaver", "saver") +
                  obj(launcher, "launcher") + "launcher.ballHouse = house\n" +
                  (launcher == "Launcher" ? "launcher.ballin_sensor = lane\n" : "") + obj("Ballout", "drain") +
                  obj("BallManager", "bm");
  for (int b = 0; b < balls; ++b) {
    const std::string n = std::to_string(b);
    s += obj("Ball", "b" + n) + "b" + n + ".index = " + n + "\nb" + n + ".Geometry = \"steel\"\n";
  }
  s += obj("Arm", "flipper") + "flipper.geometry = \"bat\"\n";
  s += obj("Collider", "post") + "post.geometry = \"post\"\npost.include_StickChecking = true\n";
  s += obj("Collider", "wall") + "wall.geometry = \"wall\"\n";
  for (const char* sensor : {"L1", "L2", "L3", "L4", "aura"}) s += obj("FakeBallSensor", sensor);
  s += obj("StickBarrier", "sb") + "sb.Aura = aura\n";
  for (int i = 1; i <= 4; ++i) s += "sb.LegalSensor_" + std::to_string(i) + " = L" + std::to_string(i) + "\n";
  return s + lines;
}

struct Watch {
  explicit Watch(const std::string& skeleton = table(), const std::function<void(Watch&)>& before = nullptr) {
    t.addBallModel("steel", {});
    const double lo[3] = {-0.01, -0.01, -0.01}, hi[3] = {0.01, 0.01, 0.01};
    for (const char* node : {"bat", "post", "wall"}) {
      meshes.push_back(rvtest::makeMesh(rvtest::boxTriangles(lo, hi)));
      t.setNodeShape(node, *meshes.back());
      t.addNode(node, Rv::Point3_float(0.0f, 0.0f, -1.0f));
    }
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kTypes, skeleton)));
    bm = t.object<BallManager>("bm");
    t.ballManager = bm;
    sb = t.object<StickBarrier>("sb");
    recorder = rvtest::SignalRecorder::Add(t);
    recorder->Watch(sb);
    if (bm) recorder->Watch(bm, Strings{"hideBall"});
    VTTarget* launcher = t.object<VTTarget>("launcher");
    for (const char* signal : {"autoLaunchNeed", "startBallCam"}) {
      if (launcher->FindSignal(Rv::PureString(signal)) >= 0) recorder->Watch(launcher, Strings{signal});
    }
    if (before) before(*this);
    t.initialize();
    for (s32 i = 0; i < t.GetBalls().count(); ++i) place(i, Rv::Point3_float(0.05f * f32(i), 0.02f, 0.3f));
  }

  Physics::Ball& ball(s32 i) { return *t.physicsBall(i); }
  rvtest::FakeSensor& sensor(const char* name) { return t.object<FakeBallSensor>(name)->sets(); }
  Physics::RigidBodyBase& body(const char* name) {
    VTTarget* object = t.object<VTTarget>(name);
    if (VTArm* arm = VTObjectPVP<VTArm>::Resolve(object)) return *arm->GetBody();
    return *VTObjectPVP<VTCollider>::Resolve(object)->GetBody();
  }
  void place(s32 i, const Rv::Point3_float& p) { ball(i).m_position = p; }

  void frame() {
    t.SetTime(t.GetTime() + kFrame);
    t.ProcessQueue(kVTProcessTimers, kFrame);
    if (stage) stage();
    sb->Process();
  }
  // Frames for the seconds; the times (from the start of the run) of the
  // frames that logged something.
  std::vector<f32> run(f32 seconds) {
    std::vector<f32> times;
    const f32 start = t.GetTime();
    for (s32 i = 0; i < s32(seconds / kFrame + 0.5f); ++i) {
      const size_t before = recorder->Log().size();
      frame();
      if (recorder->Log().size() != before) times.push_back(t.GetTime() - start);
    }
    return times;
  }
  Strings take() { return recorder->Take(); }

  std::vector<std::unique_ptr<Physics::Mesh>> meshes;  // outlive the table
  rvtest::GameTable t;
  BallManager* bm = nullptr;
  StickBarrier* sb = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
  std::function<void()> stage;
};

TEST(StickBarrier, ABallRestingForTheTimeOutEscapes) {
  struct Case {
    const char* launcher;
    const char* launcherSignal;
  };
  // The launcher's signal at the position of "autoLaunchNeed" is fired:
  // on a Launcher that is "startBallCam".
  for (const Case& c : {Case{"PlungerLauncher", "launcher.autoLaunchNeed"},
                        Case{"PlungerLauncer_preNG", "launcher.autoLaunchNeed"},
                        Case{"Launcher", "launcher.startBallCam"}}) {
    SCOPED_TRACE(c.launcher);
    Watch w(table(2, c.launcher));
    w.place(1, Rv::Point3_float(0.3f, 0.02f, 0.3f));
    w.stage = [&] {  // ball 1 keeps rolling
      w.ball(1).m_position.x += 0.01f;
    };
    const std::vector<f32> times = w.run(8.0f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GT(times[0], 7.0f);  // a few frames to come to rest, then 7 s
    EXPECT_LT(times[0], 7.4f);
    EXPECT_EQ(w.take(), (Strings{"sb.Escaped(0)", "bm.hideBall(0)", c.launcherSignal}));
  }
}

TEST(StickBarrier, WithoutAutoEscapeHandlingItReportsAgainEveryTimeOut) {
  Watch w(table(1, "PlungerLauncher", "sb.autoEscapeHandle = false\nsb.stickTimeOut = 2\n"));
  const std::vector<f32> times = w.run(9.0f);
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 2.0f);
    EXPECT_LE(times[i] - times[i - 1], 2.0f + 2.5f * kFrame);
  }
  EXPECT_EQ(w.take(), Strings(4, "sb.Escaped(0)"));
}

TEST(StickBarrier, BallsThatAreMeantToRestAreExempt) {
  struct Case {
    const char* what;
    std::function<void(Watch&)> hold;  // every frame
    bool escapes;
  };
  auto touching = [](const char* body) {
    return [body](Watch& w) { rvtest::setContacts(w.t.scene(), w.body(body), {rvtest::contactOf(w.ball(0), w.body(body), 0.1f)}); };
  };
  const Case cases[] = {
      {"in the third legal sensor", [](Watch& w) { w.sensor("L3").insideBalls = 1; }, false},
      {"in a legal sensor, another ball", [](Watch& w) { w.sensor("L1").insideBalls = 2; }, true},
      {"captured", [](Watch& w) { w.t.ball(0)->BallCaptured(true); }, false},
      {"on the flipper", touching("flipper"), false},
      {"against a watched collider", touching("post"), false},
      {"against a collider that is not watched", touching("wall"), true},
      {"a watched collider without a contact", [](Watch& w) { rvtest::setContacts(w.t.scene(), w.body("post"), {}); },
       true},
      {"physics off", [](Watch& w) { w.ball(0).m_active = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watch w(table(2));
    w.stage = [&] {
      c.hold(w);
      w.ball(1).m_position.x += 0.01f;  // ball 1 rolls
    };
    w.run(8.0f);
    EXPECT_EQ(w.take(), c.escapes ? (Strings{"sb.Escaped(0)", "bm.hideBall(0)", "launcher.autoLaunchNeed"}) : Strings{});
  }
  // The exemptions seen at initialization: the flipper's body and the
  // watched collider's, the four legal sensors.
  Watch w;
  EXPECT_EQ(w.sb->GetWatchedBodies().count(), 2);
  EXPECT_EQ(w.sb->GetWatchedBodies()[0], &w.body("flipper"));
  EXPECT_EQ(w.sb->GetWatchedBodies()[1], &w.body("post"));
  EXPECT_EQ(w.sb->GetLegalSensors().count(), 4);
}

TEST(StickBarrier, ALegalSensorCancelsTheTimerInEveryFrame) {
  Watch w;
  w.run(1.0f);
  Timer& timer = *w.sb->GetStickTimer(0);
  ASSERT_TRUE(timer.IsRunning());
  w.sensor("L2").insideBalls = 1;
  w.frame();
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.GetAlarmTime(), 0.0f);
  // Captured and released: the ball object cancels the timer through the
  // watchdog.
  w.sensor("L2").insideBalls = 0;
  w.frame();
  ASSERT_TRUE(timer.IsRunning());
  w.t.ball(0)->BallCaptured(true);
  EXPECT_FALSE(timer.IsRunning());
  w.t.ball(0)->BallCaptured(false);
  w.frame();
  ASSERT_TRUE(timer.IsRunning());
  w.t.ball(0)->BallCaptured(false);
  EXPECT_FALSE(timer.IsRunning());
}

TEST(StickBarrier, LeavingTheAuraEscapesAtOnceWhateverElseHolds) {
  struct Case {
    const char* what;
    std::function<void(Watch&)> state;
    Strings log;
  };
  const Strings escape = {"sb.Escaped(0)", "bm.hideBall(0)", "launcher.autoLaunchNeed"};
  const Case cases[] = {
      {"moving", [](Watch& w) { w.ball(0).m_position.x += 0.05f; }, escape},
      {"legal", [](Watch& w) { w.sensor("L4").insideBalls = 1; }, escape},
      {"captured", [](Watch& w) { w.t.ball(0)->BallCaptured(true); }, escape},
      {"on the flipper",
       [](Watch& w) { rvtest::setContacts(w.t.scene(), w.body("flipper"), {rvtest::contactOf(w.ball(0), w.body("flipper"), 0.1f)}); },
       escape},
      {"physics off", [](Watch& w) { w.ball(0).m_active = 0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watch w;
    w.run(0.5f);
    c.state(w);
    w.sensor("aura").leftBalls = 1;
    w.frame();
    EXPECT_EQ(w.take(), c.log);
  }
}

TEST(StickBarrier, SmoothingMatchesAFloat32Model) {
  // A ball that settles, jitters inside the threshold sphere, creeps, and
  // jumps; each frame the model says whether it stands still (its stick
  // timer then runs) or moves (the timer is cancelled).
  std::vector<Rv::Point3_float> path;
  u32 seed = 12345;
  auto noise = [&seed](float amplitude) {
    seed = seed * 1664525u + 1013904223u;
    return amplitude * (f32(seed >> 8) / f32(1u << 24) - 0.5f);
  };
  Rv::Point3_float p(0.1f, 0.02f, 0.3f);
  for (int i = 0; i < 400; ++i) {
    const float amplitude = i < 150 ? 0.003f : i < 250 ? 0.0f : 0.0004f;
    if (i >= 150 && i < 250) p.x += 0.0002f;  // creeping
    if (i == 300) p.z += 0.02f;               // a jump
    path.push_back(Rv::Point3_float(p.x + noise(amplitude), p.y + noise(amplitude), p.z + noise(amplitude)));
  }
  Watch w(table(1, "PlungerLauncher", "sb.stickTimeOut = 100\n"));
  std::string still;
  for (const Rv::Point3_float& q : path) {
    w.place(0, q);
    w.frame();
    still += w.sb->GetStickTimer(0)->IsRunning() ? '1' : '0';
  }
  std::ostringstream program;
  program << "import numpy as np\n"
             "f = np.float32\n"
             "path = [";
  char number[40];
  for (const Rv::Point3_float& q : path) {
    program << "(";
    for (float v : {q.x, q.y, q.z}) {
      std::snprintf(number, sizeof number, "%.9g,", double(v));
      program << number;
    }
    program << "),";
  }
  program << "]\n"
             "s = [f(0), f(0), f(0)]\n"
             "a = [f(0), f(0), f(0)]\n"
             "out = ''\n"
             "running = False\n"
             "for q in path:\n"
             "    s = [s[k] * f(0.7) + f(q[k]) * f(0.3) for k in range(3)]\n"
             "    d = [s[k] - a[k] for k in range(3)]\n"
             "    d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2]\n"
             "    if d2 > f(0.00001):\n"
             "        running = False\n"
             "        a = list(s)\n"
             "    else:\n"
             "        running = True\n"
             "    out += '1' if running else '0'\n"
             "print(out)\n";
  std::string expected = rvtest::runSystemPython(program.str());
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
  EXPECT_EQ(still, expected);
  // The run covers both kinds of frame, jitter included.
  EXPECT_NE(still.substr(30, 120).find('1'), std::string::npos);
  EXPECT_NE(still.find('0', 30), std::string::npos);
}

TEST(StickBarrier, TimerSlots) {
  Watch w(table(2));
  w.stage = [&] { w.ball(1).m_position.x += 0.01f; };
  w.run(1.0f);
  Timer& resting = *w.sb->GetStickTimer(0);
  Timer& rolling = *w.sb->GetStickTimer(1);
  ASSERT_TRUE(resting.IsRunning());
  ASSERT_FALSE(rolling.IsRunning());
  // Only running timers restart, from now.
  rvtest::TestTable::call(w.sb, "setStickTimeout", 2.0f);
  EXPECT_FLOAT_EQ(resting.Remaining(), 2.0f);
  EXPECT_FALSE(rolling.IsRunning());
  const std::vector<f32> times = w.run(3.0f);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], 2.0f, 2.5f * kFrame);
  w.take();
  // A number that names no ball does nothing.
  w.run(0.5f);
  ASSERT_TRUE(resting.IsRunning());
  for (s64 ball : {s64(-1), s64(2), s64(1) << 32}) rvtest::TestTable::call(w.sb, "resetBallStickTimer", ball);
  EXPECT_TRUE(resting.IsRunning());
  rvtest::TestTable::call(w.sb, "resetBallStickTimer", s64(0));
  EXPECT_FALSE(resting.IsRunning());
  // The timers are the watchdog's children, by name.
  EXPECT_EQ(w.t.FindObjectByID(Rv::PureString("sb_BallStickTimer1")), &rolling);
}

TEST(StickBarrier, OnlyThe32BallsOfTheBallSetsAreWatched) {
  // The ball manager refuses such a table; the watchdog on its own must
  // still keep to the 32 balls of its ball sets.
  std::string skeleton = table(34);
  const std::string manager = obj("BallManager", "bm");
  skeleton.erase(skeleton.find(manager), manager.size());
  Watch w(skeleton);
  ASSERT_EQ(w.t.GetBalls().count(), 34);
  ASSERT_EQ(w.sb->GetBallCount(), 34);
  w.sensor("aura").leftBalls = 0xFFFFFFFFu;
  w.frame();
  Strings expected;
  for (int i = 0; i < 32; ++i) expected.push_back("sb.Escaped(" + std::to_string(i) + ")");
  EXPECT_EQ(w.take(), expected);
  w.sensor("aura").leftBalls = 0;
  // An empty entry of the ball list is passed over.
  w.t.GetBalls()[1] = nullptr;
  w.sensor("aura").leftBalls = 3;
  w.frame();
  EXPECT_EQ(w.take(), Strings{"sb.Escaped(0)"});
  w.sensor("aura").leftBalls = 0;
  w.run(8.0f);
  Strings escaped = w.take();
  std::sort(escaped.begin(), escaped.end());
  expected.erase(expected.begin() + 1);  // not ball 1
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(escaped, expected);
}

TEST(StickBarrier, ItsFrameAllocatesNothing) {
  Watch w(table(8));
  w.stage = [&] {
    for (s32 i = 0; i < 4; ++i) w.ball(i).m_position.x += 0.01f;
    rvtest::setContacts(w.t.scene(), w.body("flipper"), {rvtest::contactOf(w.ball(5), w.body("flipper"), 0.1f)});
  };
  w.sensor("L1").insideBalls = 0x40;
  w.run(1.0f);
  rvtest::AllocationCounter counter;
  w.run(2.0f);
  EXPECT_EQ(counter.stop(), 0);
}

TEST(StickBarrier, ATableNeedsOne) {
  rvtest::GameTable without;
  EXPECT_TRUE(without.parse(rvtest::makeSkeleton(kTypes, obj("Collider", "c"))));
  EXPECT_EQ(FindStickBarrier(without), nullptr);
  try {
    RequireStickBarrier(without);
    ADD_FAILURE() << "a table without a watchdog was accepted";
  } catch (const Rv::LoadError& error) {
    EXPECT_EQ(error.error().code(), Rv::SysError::CorruptData);
    EXPECT_EQ(rvtest::toString(error.what()), "the table declares no \"StickBarrier\" (the stuck-ball watchdog)");
  }
  Watch w;
  EXPECT_EQ(&RequireStickBarrier(w.t), static_cast<StickBarrierServices*>(w.sb));
}

}  // namespace
