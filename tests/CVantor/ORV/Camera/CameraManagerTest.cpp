// The camera manager over the camera table double: the view button and the
// special view, the modes and the followed ball, the stored choice, the
// cameras it applies and the camera requests.
#include "Camera/CameraManager.h"

#include "Logic/Timer.h"
#include "Sensors/Nudge.h"

#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/RCOReference.h"

#include "Physics/PhysicsBall.h"

#include "support/AllocationCounter.h"
#include "support/CameraDoubles.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include "rv/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const Strings kClasses = {"CameraManager", "CameraManagerNG", "Camera", "CameraRequestProbe", "CameraDMIProbe",
                          "NudgeManager",  "Ball"};

std::string obj(const std::string& cls, const std::string& id) {
  size_t index = 0;
  while (index < kClasses.size() && kClasses[index] != cls) ++index;
  EXPECT_LT(index, kClasses.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

// Camera cN at index N with the nodes "cN.c", "cN.bl", "cN.tl", "cN.bc",
// "cN.tc" and the display-name key "CAM_N".
std::string camera(int n) {
  const std::string id = "c" + std::to_string(n);
  std::string s = obj("Camera", id) + id + ".index = " + std::to_string(n) + "\n";
  s += id + ".cameraName = \"CAM_" + std::to_string(n) + "\"\n";
  const char* props[] = {"centerDummy", "bottomLimitDummy", "topLimitDummy", "bottomCamera", "topCamera"};
  const char* nodes[] = {"c", "bl", "tl", "bc", "tc"};
  for (int i = 0; i < 5; ++i) s += id + "." + props[i] + " = \"" + id + "." + nodes[i] + "\"\n";
  return s;
}

std::string single(int ball, int cam, bool immediately = false) {
  const std::string c = "c" + std::to_string(cam);
  return "single " + std::to_string(ball) + " " + c + ".c " + c + ".bl " + c + ".tl " + c + ".bc " + c + ".tc " +
         (immediately ? "1" : "0");
}

struct Rig {
  // The manager "cm" of that class with Actual 0, the nudge manager, the
  // cameras c0 to c2, the requests "req" and "req2", the display interface
  // "dmi", the balls b0 to b<balls-1>, then the lines; before runs ahead
  // of the table's initialization.
  explicit Rig(const std::string& manager = "CameraManager", const std::string& lines = "", int balls = 2,
               const std::function<void(Rig&)>& before = nullptr, bool watch = true) {
    t.addBallModel("steel", {});
    std::string s = obj(manager, "cm") + "cm.Actual = 0\n" + obj("NudgeManager", "nudge");
    for (int i = 0; i < 3; ++i) s += camera(i);
    s += obj("CameraRequestProbe", "req") + obj("CameraRequestProbe", "req2") + obj("CameraDMIProbe", "dmi");
    for (int b = 0; b < balls; ++b) {
      const std::string n = std::to_string(b);
      s += obj("Ball", "b" + n) + "b" + n + ".index = " + n + "\nb" + n + ".Geometry = \"steel\"\n";
    }
    EXPECT_TRUE(t.build(kClasses, s + lines));
    cm = t.manager();
    req = t.object<rvtest::CameraRequestProbe>("req");
    req2 = t.object<rvtest::CameraRequestProbe>("req2");
    if (watch) {
      req->log = req2->log = &t.views;
      t.object<rvtest::CameraDMIProbe>("dmi")->log = &t.views;
      recorder = rvtest::SignalRecorder::Add(t);
      recorder->SetLog(&t.views);
      recorder->Watch(cm);
      recorder->Watch(req);
      recorder->Watch(req2);
    }
    if (before) before(*this);
    t.initialize();
    for (s32 b = 0; b < balls; ++b) {
      ball(b).m_active = 1;
      ball(b).m_velocity = Rv::Vector3_float(0.0f, 0.0f, 0.0f);
    }
  }

  Physics::Ball& ball(s32 n) { return *t.physicsBall(n); }
  Strings take() {
    Strings out;
    out.swap(t.views);
    return out;
  }
  // Frames every 0.05 s from the engine time on until time t.
  void runUntil(f32 until) {
    for (f32 now = t.GetTime() + 0.05f; now <= until + 1e-4f; now += 0.05f) t.frameAt(now);
  }
  PermanentStorageGroup& group() { return *t.storage.GetSettings(Rv::PureString("camera")); }
  NudgeManager* nudge() { return t.object<NudgeManager>("nudge"); }

  rvtest::CameraTable t;
  CameraManager* cm = nullptr;
  rvtest::CameraRequestProbe* req = nullptr;
  rvtest::CameraRequestProbe* req2 = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(CameraManager, InitializeAndResetApplyTheStoredChoice) {
  Rig r;
  ASSERT_NE(r.cm, nullptr);
  EXPECT_NE(r.t.FindObjectByID(Rv::PureString("CameraManager(cm).changeTimer")), nullptr);
  ASSERT_EQ(r.cm->GetCameras().count(), 3);
  EXPECT_EQ(r.cm->CameraAt(2)->GetManager(), r.cm);
  EXPECT_EQ(r.group().GetCount(), 1);
  // The initialization's reset, then the table's: each releases the
  // requests, shows the stored camera and switches picture-in-picture off;
  // EnableFreeCam ends up set whatever the skeleton said.
  const Strings reset = {"cm.enabled", single(0, 0), "pipOff"};
  Strings twice = reset;
  twice.insert(twice.end(), reset.begin(), reset.end());
  EXPECT_EQ(r.take(), twice);
  EXPECT_TRUE(*r.cm->GetEnableFreeCam());
  // The default camera: 7 for this table engine.
  EXPECT_EQ(CameraManager::GetDefaultCamera(), 7);
  EXPECT_EQ(CameraManager::DefaultCameraFor(1, 6), 5);
  EXPECT_EQ(CameraManager::DefaultCameraFor(2, 6), 0);
  Rig fresh("CameraManager", "cm.Actual = 7\ncm.EnableFreeCam = false\n");
  EXPECT_EQ(*fresh.cm->GetActual(), 7);
  EXPECT_TRUE(*fresh.cm->GetEnableFreeCam());
  EXPECT_EQ(fresh.take(), (Strings{"cm.enabled", "pipOff", "cm.enabled", "pipOff"}));  // no camera 7
}

// --- The view button: frames of (engine time, held) and what Process
// answers, then the log of signals and host calls.
struct Press {
  f32 time;
  bool held;
  bool answer;
};

struct ButtonCase {
  const char* name;
  const char* manager;
  std::function<void(Rig&)> setup;
  std::vector<Press> frames;
  Strings log;
};

TEST(CameraManager, ViewButtonTimelines) {
  const f32 press = 1.0f;
  const f32 threshold = press + 0.3f;  // the default threshold, in engine time
  const f32 before = std::nextafter(threshold, 0.0f);
  const std::string pressed = "cm.ps3_specialViewPressed";
  const auto request = [](s32 mode) {
    return [mode](Rig& r) {
      r.req->SetdisableChange(mode);
      r.cm->ActiveCamera(r.req);
    };
  };
  const auto multiball = [](Rig& r) {
    r.t.ballsInGame = 2;
    rvtest::TestTable::call(r.cm, "forceSetMulticam");
  };
  const std::vector<ButtonCase> cases = {
      {"short press", "CameraManager", nullptr,
       {{press, true, true}, {1.1f, true, true}, {1.2f, false, true}}, {pressed, "cm.cameraJustPressed"}},
      {"hold of exactly the threshold", "CameraManager", nullptr,
       {{press, true, true}, {before, true, true}, {threshold, true, false}, {2.0f, true, false}, {2.1f, false, true}},
       {pressed, "cm.ps3_specialViewActivated", "cm.ps3_specialViewDeactivated", single(0, 0)}},
      {"free view switched off", "CameraManager",
       [](Rig& r) { rvtest::TestTable::call(r.cm, "EnableFreeCam", false); },
       {{press, true, true}, {2.0f, true, true}, {2.1f, false, true}}, {pressed, "cm.cameraJustPressed"}},
      {"operator menu", "CameraManager", [](Rig& r) { r.t.operatorMenu = true; },
       {{press, true, true}, {1.1f, false, true}}, {pressed}},
      {"multiball", "CameraManager", multiball, {{press, true, true}, {1.1f, false, true}},
       {pressed, "cm.changeNotAllowed"}},
      {"multiball, NG", "CameraManagerNG", multiball, {{press, true, true}, {1.1f, false, true}},
       {pressed, "cm.cameraJustPressedMultiball"}},
      {"request True", "CameraManager", request(kCameraDisableTrue), {{press, true, true}, {1.1f, false, true}},
       {pressed, "cm.changeNotAllowed"}},
      {"request platform default", "CameraManagerNG", request(kCameraDisablePlatformDefault),
       {{press, true, true}, {1.1f, false, true}}, {pressed, "cm.changeNotAllowed"}},
      {"request False", "CameraManager", request(kCameraDisableFalse), {{press, true, true}, {1.1f, false, true}},
       {pressed, "cm.cameraJustPressed"}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.manager);
    if (c.setup) c.setup(r);
    r.t.frameAt(0.5f);
    r.take();
    for (const Press& p : c.frames) {
      r.t.viewButton = p.held;
      EXPECT_EQ(r.t.frameAt(p.time), p.answer) << "at " << p.time;
    }
    EXPECT_EQ(r.take(), c.log);
  }
}

TEST(CameraManager, SpecialViewDrawsTheDisplayAndEndsThroughTheRequest) {
  Rig r("CameraManager", "cm.camDMI = dmi\n");
  r.cm->ActiveCamera(r.req);
  r.t.viewButton = true;
  r.t.frameAt(1.0f);
  r.take();
  EXPECT_FALSE(r.t.frameAt(1.5f));
  EXPECT_FALSE(r.t.frameAt(1.6f));
  // The present buffer is cleared before the interface draws (the probe
  // leaves a dot of 3 behind each time).
  EXPECT_EQ(r.take(), (Strings{"cm.ps3_specialViewActivated", "dmi.process", "dmi.display(0)", "dmi.process",
                               "dmi.display(0)"}));
  // While it runs, EnableFreeCam does not change.
  rvtest::TestTable::call(r.cm, "EnableFreeCam", false);
  EXPECT_TRUE(*r.cm->GetEnableFreeCam());
  EXPECT_FALSE(r.nudge()->GetDisableTimer()->IsRunning());
  r.t.viewButton = false;
  EXPECT_TRUE(r.t.frameAt(1.7f));
  EXPECT_EQ(r.take(), (Strings{"cm.ps3_specialViewDeactivated", "req.Activate(0)"}));
  EXPECT_TRUE(r.nudge()->GetDisableTimer()->IsRunning());
}

TEST(CameraManager, ResetDuringTheSpecialViewEndsItSilently) {
  Rig r;
  r.t.viewButton = true;
  r.t.frameAt(1.0f);
  EXPECT_FALSE(r.t.frameAt(1.5f));
  r.take();
  r.t.Reset();
  EXPECT_FALSE(r.cm->IsSpecialView());
  r.t.viewButton = false;
  EXPECT_TRUE(r.t.frameAt(0.1f));
  for (const std::string& entry : r.take()) EXPECT_NE(entry, "cm.ps3_specialViewDeactivated");
  EXPECT_FALSE(r.nudge()->GetDisableTimer()->IsRunning());
}

// --- Modes and balls.

TEST(CameraManager, ModeFromBallsInGameAndBalloutAt) {
  struct Case {
    s32 n;
    s32 k;
    s64 mode;
    bool chosen;
  };
  const Case cases[] = {{1, 0, 0, true},  {1, -1, 0, true}, {2, 1, 0, true}, {0, -1, 0, true}, {0, 0, 0, false},
                        {3, 3, 0, false}, {2, 0, 1, false}, {3, 1, 1, false}, {1, 2, 1, false}, {0, 2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k);
    Rig r;
    r.ball(1).m_velocity = Rv::Vector3_float(0.0f, 0.0f, 1.0f);
    r.t.ballsInGame = c.n;
    r.t.balloutAt = c.k;
    r.runUntil(2.5f);
    EXPECT_EQ(*r.cm->GetCameraMode(), c.mode);
    EXPECT_EQ(r.cm->GetTrackedBall(), c.chosen ? 1 : 0);
  }
}

TEST(CameraManager, ModeChangesOnlyAfterTheChangeTimeout) {
  // Multiball and back within changeTimeout: nothing changes.
  {
    Rig r;
    r.t.ballsInGame = 2;
    r.runUntil(0.9f);
    r.t.ballsInGame = 1;
    r.runUntil(3.0f);
    EXPECT_EQ(*r.cm->GetCameraMode(), 0);
    for (const std::string& entry : r.take()) EXPECT_EQ(entry.find("fixed"), std::string::npos) << entry;
  }
  // A lasting change: applied in the frame after the timer fired.
  Rig r;
  r.t.ballsInGame = 2;
  Timer* timer = r.cm->GetChangeTimer();
  f32 now = 0.0f;
  int frames = 0;
  while (!timer->IsAlarmed() && frames++ < 100) r.t.frameAt(now += 0.05f);
  ASSERT_TRUE(timer->IsAlarmed());
  EXPECT_GE(now, 1.0f);
  EXPECT_EQ(*r.cm->GetCameraMode(), 0);
  r.take();
  r.t.frameAt(now += 0.05f);
  EXPECT_EQ(*r.cm->GetCameraMode(), 1);
  EXPECT_EQ(r.take(), (Strings{"fixed Camera_01 0"}));
  // And back to the single-ball view after another changeTimeout.
  r.t.ballsInGame = 1;
  r.runUntil(now + 1.0f);
  EXPECT_EQ(*r.cm->GetCameraMode(), 1);
  r.runUntil(now + 1.2f);
  EXPECT_EQ(*r.cm->GetCameraMode(), 0);
  EXPECT_EQ(r.take(), (Strings{single(0, 0)}));
}

TEST(CameraManager, FollowsTheHighestMovingFreeBall) {
  struct BallState {
    bool active;
    f32 speed;
    bool captured;
    bool legal;
  };
  const BallState moving{true, 0.021f, false, false};
  const BallState slow{true, 0.019f, false, false};
  struct Case {
    const char* name;
    BallState balls[4];
    s32 tracked;
  };
  const Case cases[] = {
      {"all moving", {moving, moving, moving, moving}, 3},
      {"captured", {moving, moving, moving, {true, 1.0f, true, false}}, 2},
      {"legal sensor", {moving, moving, {true, 1.0f, false, true}, {true, 1.0f, true, false}}, 1},
      {"inactive and slow", {moving, {true, 1.0f, false, true}, slow, {false, 1.0f, false, false}}, 0},
      {"none: stays", {slow, slow, slow, slow}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("CameraManager", "", 4);
    r.t.ballsInGame = 1;
    r.ball(2).m_velocity = Rv::Vector3_float(0.0f, 0.0f, 1.0f);
    r.t.frameAt(0.05f);
    ASSERT_EQ(r.cm->GetTrackedBall(), 2);
    r.take();
    r.t.legalBalls = 0;
    for (s32 i = 0; i < 4; ++i) {
      const BallState& b = c.balls[i];
      r.ball(i).m_active = b.active ? 1 : 0;
      r.ball(i).m_velocity = Rv::Vector3_float(0.0f, b.speed, 0.0f);
      r.t.ball(i)->BallCaptured(b.captured);
      if (b.legal) r.t.legalBalls |= 1u << i;
    }
    r.t.frameAt(0.1f);
    EXPECT_EQ(r.cm->GetTrackedBall(), c.tracked);
    const Strings shown = r.take();
    if (c.tracked != 2) {
      EXPECT_EQ(shown, (Strings{single(c.tracked, 0)}));
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
  // A request in force keeps the tracked ball.
  Rig r("CameraManager", "", 4);
  r.t.ballsInGame = 1;
  r.cm->ActiveCamera(r.req);
  r.ball(3).m_velocity = Rv::Vector3_float(0.0f, 0.0f, 1.0f);
  r.runUntil(1.0f);
  EXPECT_EQ(r.cm->GetTrackedBall(), 0);
}

// --- The stored choice.

TEST(CameraManager, SelectStoresAndShowsTheChoice) {
  Rig r;
  r.take();
  r.cm->Select(2);
  EXPECT_EQ(r.take(), (Strings{"cm.selected(\"CAM_2\")", single(0, 2)}));
  EXPECT_EQ(r.group()[0].AsInt(), 2);
  // Under a request that forbids changes: stored, shown after it ends.
  r.cm->ActiveCamera(r.req);
  r.take();
  r.cm->Select(1);
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(r.group()[0].AsInt(), 1);
  r.cm->EnableChange();
  r.cm->UpdateCamera(false);
  EXPECT_EQ(r.take(), (Strings{"req.deactivated", "cm.enabled", single(0, 1)}));
  // An index that names no camera is stored and shows nothing.
  r.cm->Select(9);
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(r.group()[0].AsInt(), 9);
  // A negative stored choice falls back to the default camera.
  r.group()[0].SetInteger(-4);
  r.t.Reset();
  EXPECT_EQ(*r.cm->GetActual(), 7);
}

TEST(CameraManager, HotseatGamesAndTheMultiballChoice) {
  // The base manager always stores; NG stores nothing in a hot-seat game
  // of two or more players.
  for (const char* manager : {"CameraManager", "CameraManagerNG"}) {
    SCOPED_TRACE(manager);
    Rig r(manager);
    r.t.players = 2;
    r.cm->Select(1);
    EXPECT_EQ(*r.cm->GetActual(), 1);
    EXPECT_EQ(r.group()[0].AsInt(), std::string(manager) == "CameraManager" ? 1 : 0);
  }
  Rig r("CameraManagerNG", "c1.MultiballCamera = true\n");
  CameraManagerNG* ng = static_cast<CameraManagerNG*>(r.cm);
  ASSERT_EQ(r.group().GetCount(), 2);
  r.take();
  // A multiball camera is the multiball choice.
  ng->Select(1);
  // In single-ball mode it is the single-ball choice too.
  EXPECT_EQ(*ng->GetActualMulti(), 1);
  EXPECT_EQ(*ng->GetActual(), 1);
  EXPECT_EQ(r.group()[1].AsInt(), 1);
  EXPECT_EQ(r.group()[0].AsInt(), 1);
  EXPECT_EQ(r.take(), (Strings{"cm.defaultMulti(1)", "cm.selected(\"CAM_1\")", single(0, 1), "cm.singleCameraSelected(1)"}));
  // In multiball mode a multiball camera is the multiball choice only.
  rvtest::TestTable::call(ng, "setDefaulSingleCameraIndex", s64(2));
  ng->SetCameraMode(1);
  rvtest::TestTable::call(ng, "setDefaultMultiCam", s64(0));
  ng->Select(1);
  EXPECT_EQ(*ng->GetActualMulti(), 1);
  EXPECT_EQ(*ng->GetActual(), 2);
  r.take();
  // The slot takes the low 32 bits, sign-extended.
  rvtest::TestTable::call(ng, "setDefaultMultiCam", s64(0x1FFFFFFFEll));
  EXPECT_EQ(*ng->GetActualMulti(), -2);
  r.t.players = 3;
  rvtest::TestTable::call(ng, "setDefaultMultiCam", s64(2));
  EXPECT_EQ(r.group()[1].AsInt(), -2);
  // A camera that is not listed counts as no multiball camera.
  r.t.players = 1;
  ng->SetCameraMode(0);
  ng->Select(7);
  EXPECT_EQ(*ng->GetActual(), 7);
  EXPECT_EQ(*ng->GetActualMulti(), 2);
}

TEST(CameraManager, StoredChoiceSurvivesTheStorageAndSavedGames) {
  RCOReference<DataBuffer> block;
  {
    Rig r("CameraManagerNG");
    r.cm->Select(2);
    rvtest::TestTable::call(r.cm, "setDefaultMultiCam", s64(1));
    ASSERT_TRUE(r.t.storage.Save(16, block));
  }
  // The table loads the storage after the objects' Initialize and before
  // their PostInitialize.
  Rig r("CameraManagerNG", "", 2, [&](Rig& rig) {
    rig.t.AddToLoadRepository("", "");
    rig.t.PreInitialize();
    rig.t.InitializeGeometry();
    rig.t.Initialize();
    EXPECT_TRUE(rig.t.storage.Load(block));
  });
  EXPECT_EQ(*r.cm->GetActual(), 2);
  EXPECT_EQ(*static_cast<CameraManagerNG*>(r.cm)->GetActualMulti(), 1);
  r.take();
  r.cm->Start();
  EXPECT_EQ(r.take(), (Strings{"cm.defaultMulti(1)", "cm.default(2)"}));

  // Saved games: the mode and the choice come back, shown at once.
  rvtest::TestTable::call(r.cm, "forceSetMulticam");
  const std::string state = r.t.saveEngine();
  Rig back("CameraManagerNG");
  back.take();
  ASSERT_TRUE(back.t.loadEngine(state));
  EXPECT_EQ(*back.cm->GetCameraMode(), 1);
  EXPECT_EQ(back.take(), (Strings{"cm.defaultMulti(1)", single(0, 1, true), "cm.multiCameraSelected(1)"}));
}

// --- The cameras applied, and the requests.

TEST(CameraManager, UpdateCameraByManagerAndTable) {
  struct Case {
    const char* name;
    const char* manager;
    std::function<void(Rig&)> setup;
    Strings log;
  };
  const auto underRequest = [](Rig& r) { r.cm->ActiveCamera(r.req); };
  const auto multiballCamera = [](s32 version) {
    return [version](Rig& r) {
      r.t.engineVersion = version;
      r.cm->GetCameras()[1]->SetMultiballCamera(true);
      rvtest::TestTable::call(r.cm, "setDefaultMultiCam", s64(1));
      r.cm->SetCameraMode(1);
    };
  };
  const auto sideBySide = [](Rig& r) {
    r.t.gameMode = -1;
    r.cm->ActiveCamera(r.req);
  };
  const std::vector<Case> cases = {
      {"request, base", "CameraManager", underRequest, {"req.deactivated"}},
      {"request, NG", "CameraManagerNG", underRequest, {single(0, 0), "req.deactivated", "cm.singleCameraSelected(0)"}},
      {"multiball camera, version 3", "CameraManagerNG", multiballCamera(3), {"fixed c1.tc 0", "cm.multiCameraSelected(1)"}},
      {"multiball camera, version 2", "CameraManagerNG", multiballCamera(2), {single(0, 1), "cm.multiCameraSelected(1)"}},
      {"multiball mode, base", "CameraManager", [](Rig& r) { r.cm->SetCameraMode(1); }, {"fixed Camera_01 0"}},
      {"other mode, base", "CameraManager", [](Rig& r) { r.cm->SetCameraMode(2); }, {}},
      {"side by side, base", "CameraManager", sideBySide, {"fixed split 0", "req.deactivated"}},
      {"side by side, NG", "CameraManagerNG", sideBySide, {"fixed split 0", "cm.splitScreenCameraSelected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.manager, "cm.SplitScreenFixedCamera = \"split\"\n");
    if (c.setup) c.setup(r);
    r.take();
    r.cm->UpdateCamera(false);
    EXPECT_EQ(r.take(), c.log);
    EXPECT_EQ(*r.cm->GetActiveCamera(), nullptr);
  }
}

TEST(CameraManager, RequestsComeIntoAndGoOutOfForce) {
  Rig r;
  r.take();
  r.cm->ActiveCamera(r.req);
  r.cm->ActiveCamera(r.req2);
  r.cm->EnableChange();
  r.cm->EnableChange();
  EXPECT_EQ(r.take(), (Strings{"req.activated", "cm.disabled", "req.deactivated", "req2.activated", "cm.disabled",
                               "req2.deactivated", "cm.enabled", "cm.enabled"}));
  // A saved game with a request in force re-activates it (not at once in
  // a hot-seat change).
  r.cm->ActiveCamera(r.req);
  r.take();
  r.t.hotseat = true;
  r.cm->PostLoad();
  r.t.hotseat = false;
  r.cm->OnSplitScreenModeChanged();
  EXPECT_EQ(r.take(), (Strings{"req.Activate(0)", "req.Activate(1)"}));
  // Slots: the side-by-side answer, the forced multiball mode, the NG
  // camera re-initialization and split-screen camera.
  r.t.gameMode = -1;
  rvtest::TestTable::call(r.cm, "getSplitScreenMode");
  EXPECT_EQ(r.take(), (Strings{"cm.splitScreenMode(true)"}));
  Rig ng("CameraManagerNG", "c2.MultiballCamera = true\n");
  ng.take();
  VTUcs2 left;
  left.Set("left");
  rvtest::TestTable::call(ng.cm, "setSplitScreenFxdCamera_ULRTRAHACK", left);
  EXPECT_EQ(ng.take(), (Strings{"fixed left 0"}));
  EXPECT_EQ(rvtest::toString(*ng.cm->GetSplitScreenFixedCamera()), "left");
  rvtest::TestTable::call(ng.cm, "reInitializeCameras");
  EXPECT_EQ(ng.cm->GetCameras().count(), 0);  // plain cameras ask for no multiball part
}

TEST(CameraManager, CameraWithANegativeIndexIsLeftOut) {
  rvtest::LogCapture log(log_cameras);
  Rig r("CameraManager", obj("Camera", "neg") + "neg.index = -1\n" + obj("Camera", "far") + "far.index = 5000\n");
  EXPECT_EQ(r.cm->GetCameras().count(), 3);
  EXPECT_EQ(r.t.object<VTCamera>("neg")->GetManager(), nullptr);
  int reports = 0;
  for (const std::string& m : log.messages) {
    if (m.find("Camera neg left out") != std::string::npos || m.find("Camera far left out") != std::string::npos) {
      ++reports;
    }
  }
  EXPECT_EQ(reports, 2);
}

// The frame's two calls with 32 balls, through presses, the special view,
// mode changes and ball changes, allocate nothing.
TEST(CameraManager, FramesAllocateNothing) {
  Rig r("CameraManagerNG", "cm.camDMI = dmi\n", 32, nullptr, false);
  r.t.record = false;
  auto run = [&](f32 from) {
    f32 now = from;
    for (int frame = 0; frame < 200; ++frame) {
      now += 0.05f;
      r.t.viewButton = (frame / 20) % 2 == 0;
      r.t.ballsInGame = (frame / 30) % 2 == 0 ? 1 : 2;
      for (s32 b = 0; b < 32; ++b) {
        r.ball(b).m_velocity = Rv::Vector3_float(0.0f, (b + frame) % 7 == 0 ? 1.0f : 0.0f, 0.0f);
      }
      r.t.frameAt(now);
    }
    return now;
  };
  const f32 now = run(0.0f);
  rvtest::AllocationCounter counter;
  run(now);
  EXPECT_EQ(counter.stop(), 0);
}

}  // namespace
