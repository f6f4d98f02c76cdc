// The build's demo table (demo.rvp) loaded through the flow manager from
// the game's file system, and played: its balls, flippers, bumpers,
// targets, watchdog and tilt, the scripted game of
// tests/fixtures/demo/game_input.txt, both skeleton forms, and copies of
// the table with their skeletons changed or damaged (folders beside the
// package in the build folder).
#include "DemoFixture.h"

#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

#include "BallManager/BallManager.h"
#include "Elements/Arm.h"
#include "Engine/DataBufferIOHandler.h"
#include "Game/Controller.h"
#include "Game/GameLog.h"
#include "Game/InputScript.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsSceneNode.h"
#include "Table/PlayTable.h"
#include "Runtime/ORVInterface.h"
#include "Sensors/Nudge.h"

#include "rv/FileSystem_General.h"
#include "rv/FlowManager.h"
#include "rv/LoadRepository.h"
#include "rv/Rvp.h"
#include "rv/TypeInfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "support/TestPaths.h"

namespace flowtest {
namespace {

// A table the catalogue found in the library folder has an absolute base
// path: it loads all the same (textures, models, skeleton, music), and the
// path is trusted only while its flow object lives.
TEST_F(DemoTable, ATableUnderAnAbsoluteBasePathLoads) {
  const std::string base = std::filesystem::current_path().string() + "/demo.rvp|";
  ASSERT_EQ(base[0], '/');
  TableFlow::GameFlowObject_Table* flow = load(Rv::PureString(base.c_str()));
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  EXPECT_EQ(flow->table(0)->GetBalls().count(), 1);
  EXPECT_TRUE(Rv::LoadRepository::isSafeName(Rv::PureString((base + "table.rvm").c_str())));
  EXPECT_FALSE(Rv::LoadRepository::isSafeName(Rv::PureString((base + "../x.rvp|table.rvm").c_str())));
  for (int i = 0; i < 10; ++i) flow->process(1.0f / 60.0f);
  manager.removeCurrent();
  EXPECT_FALSE(Rv::LoadRepository::isSafeName(Rv::PureString((base + "table.rvm").c_str())));
}

TEST_F(DemoGame, ItsFramesAllocateNothing) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  EXPECT_EQ(table->GetBalls().count(), 1);
  for (int i = 0; i < 60; ++i) flow->process(1.0f / 60.0f);
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 600; ++i) flow->process(1.0f / 60.0f);
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_GT(table->GetHost()->frameNumber(), 600u);
  // Its English texts came with it.
  const Rv::PureUcs2 title = tableStringTable_eng.getData(Rv::PureString("DEMO_TITLE"));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title.data()), size_t(title.length())), u"Demo");
}

// The game the table plays by itself: it starts one frame after the table,
// the ball waits in the ball house at the foot of the plunger lane, the
// launch button fires it up the lane, the slanted wall at the top turns it
// onto the playfield, it rolls down into the outhole and the next ball is
// served at the lane's foot; the third ball out ends the game.
TEST_F(DemoGame, ItsBallsAreLaunchedAndDrainUntilTheGameEnds) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  auto* manager = dynamic_cast<BallManager*>(&table->GetBallManager());
  ASSERT_NE(manager, nullptr);
  Controller::Node idle;
  Controller::Node launch;
  launch.m_launchButton = 1;
  launch.m_launchValue = 1.0f;
  table->GetVTController().SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  const auto ball = [&] { return table->FindPhysicsBall(0); };
  ASSERT_NE(ball(), nullptr);

  for (s32 served = 0; served < 3; ++served) {
    SCOPED_TRACE(served);
    // Parked at the lane's foot, at rest, and ready for the launch.
    frames(90);
    EXPECT_TRUE(*manager->GetRun());
    EXPECT_EQ(*manager->GetBallsLeft(), 3 - served);
    EXPECT_EQ(manager->GetLauncher()->State(), 2);
    const Rv::Point3_float rest = ball()->m_position;
    EXPECT_NEAR(rest.x, 0.225f, 0.005f);
    EXPECT_NEAR(rest.z, 0.4865f, 0.005f);
    frames(30);
    EXPECT_NEAR(ball()->m_position.z, rest.z, 1e-4f) << "the parked ball moved by itself";

    table->GetVTController().SetInputRecord(&launch);
    frames(2);
    table->GetVTController().SetInputRecord(&idle);
    frames(20);
    // Up the lane.
    EXPECT_LT(ball()->m_position.z, rest.z - 0.2f);
    EXPECT_EQ(manager->GetLauncher()->State(), 0);
    // Over the top onto the playfield, left of the lane, and down into the
    // outhole; the next ball (or the game's end) follows.
    f32 leftmost = ball()->m_position.x;
    for (int i = 0; i < 600 && *manager->GetBallsLeft() == 3 - served && *manager->GetRun(); ++i) {
      frames(1);
      leftmost = std::min(leftmost, ball()->m_position.x);
    }
    EXPECT_LT(leftmost, 0.19f);
    EXPECT_TRUE(*manager->GetBallsLeft() == 2 - served || !*manager->GetRun());
  }
  frames(30);
  EXPECT_FALSE(*manager->GetRun());
}

// Each flipper swings all the way up while its button is held, the other
// one stays down, and both are down again after the release.
TEST_F(DemoGame, ItsFlippersSwingOnTheirButtons) {
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->loaded()) << (parts.failures.empty() ? "" : parts.failures[0]);
  VTTable* table = flow->table(0);
  auto* manager = dynamic_cast<BallManager*>(&table->GetBallManager());
  VTArm* arms[2] = {dynamic_cast<VTArm*>(table->FindObjectByID(Rv::PureString("left flipper"))),
                    dynamic_cast<VTArm*>(table->FindObjectByID(Rv::PureString("right flipper")))};
  ASSERT_TRUE(manager && arms[0] && arms[1]);
  ASSERT_TRUE(arms[0]->GetBody() && arms[1]->GetBody());
  const auto raised = [&](s32 side) { return arms[side]->GetBody()->m_angle / arms[side]->GetBody()->m_maxAngle; };
  Controller::Node idle;
  Controller::Node held[2];
  held[0].m_leftButton = 1;
  held[0].m_leftPressure = 1.0f;
  held[1].m_rightButton = 1;
  held[1].m_rightPressure = 1.0f;
  VTController& controller = table->GetVTController();
  controller.SetInputRecord(&idle);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) flow->process(1.0f / 60.0f);
  };
  frames(90);
  ASSERT_TRUE(*manager->GetRun());
  for (s32 side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    controller.SetInputRecord(&held[side]);
    frames(10);
    EXPECT_GT(raised(side), 0.9f);
    EXPECT_NEAR(raised(1 - side), 0.0f, 1e-3f);
    controller.SetInputRecord(&idle);
    frames(30);
    EXPECT_NEAR(raised(0), 0.0f, 1e-3f);
    EXPECT_NEAR(raised(1), 0.0f, 1e-3f);
  }
}


using ::Game::Control;

bool endsWith(const Rv::String& text, const std::string& tail) {
  const std::string t(text.data(), size_t(text.length()));
  return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

// The package holds the skeleton in both forms, and the table reads the
// binary one; a copy with the text form alone builds the same table: the
// engine saves are the same when loaded and again after the scripted game.
TEST_F(DemoGame, BothSkeletonFormsBuildTheSameTable) {
  std::vector<u8> loaded[2];
  std::vector<u8> played[2];
  const std::string bases[2] = {"./demo.rvp|", variant("text skeleton", nullptr)};
  const char* read[2] = {"/VT/skeleton.bvt", "/VT/skeleton_00.py"};
  for (s32 form = 0; form < 2; ++form) {
    SCOPED_TRACE(read[form]);
    Run g = play(Rv::PureString(bases[form].c_str()), gameScript());
    ASSERT_NE(g.flow, nullptr);
    EXPECT_TRUE(endsWith(g.table->GetSkeletonPath(), read[form]));
    loaded[form] = save(*g.table);
    g.frames(600);
    played[form] = save(*g.table);
    EXPECT_GT(g.score(), 0u);
    manager.removeCurrent();
  }
  EXPECT_GT(loaded[0].size(), 36u);
  EXPECT_TRUE(loaded[0] == loaded[1]);
  EXPECT_TRUE(played[0] == played[1]);
  EXPECT_FALSE(loaded[0] == played[0]);
}

// The scripted game shows what the table is for: the ball is served at the
// foot of the plunger lane and plunged, a bumper scores, the flip sends the
// ball back up (the same script without it plays otherwise), three balls
// drain and the game's end reaches the runtime's host with the score.
TEST_F(DemoGame, TheScriptedGameServesPlungesScoresFlipsAndEndsAfterThreeBalls) {
  const ScriptedInput script = gameScript();
  Run g = play(Rv::PureString("./demo.rvp|"), script);
  ASSERT_NE(g.flow, nullptr);
  g.frames(99);
  ASSERT_TRUE(*g.manager->GetRun());
  EXPECT_TRUE(g.parked());
  EXPECT_EQ(g.manager->GetLauncher()->State(), 2);
  g.frames(21);
  EXPECT_LT(g.ball().m_position.z, 0.2f) << "not plunged";

  // To the end, noting the awards, the drains and where the ball was.
  std::vector<u64> awards;
  std::vector<s32> ballsLeft{*g.manager->GetBallsLeft()};
  std::vector<Rv::Point3_float> path;
  for (s32 i = 0; i < 3000 && *g.manager->GetRun(); ++i) {
    const u64 before = g.score();
    g.frames(1);
    if (g.score() != before) awards.push_back(g.score() - before);
    if (*g.manager->GetBallsLeft() != ballsLeft.back()) ballsLeft.push_back(*g.manager->GetBallsLeft());
    path.push_back(g.ball().m_position);
  }
  EXPECT_FALSE(*g.manager->GetRun());
  EXPECT_EQ(ballsLeft, (std::vector<s32>{3, 2, 1, 0}));
  EXPECT_NE(std::find(awards.begin(), awards.end(), 100u), awards.end()) << "no bumper scored";
  ASSERT_EQ(host.ends.size(), 1u);
  EXPECT_EQ(u64(host.ends[0]), g.score());
  EXPECT_GT(g.score(), 1000u);
  manager.removeCurrent();

  // Without the flip the first ball goes another way from the flip on.
  const s64 flip = script.firstPress(Control::RightFlipper);
  ASSERT_GT(flip, 120);
  g = play(Rv::PureString("./demo.rvp|"), script.without(Control::RightFlipper));
  ASSERT_NE(g.flow, nullptr);
  g.frames(120);
  f32 apart = 0.0f;
  for (size_t i = 0; i < 200 && i < path.size(); ++i) {
    g.frames(1);
    const Rv::Point3_float& a = path[i];
    const Rv::Point3_float& b = g.ball().m_position;
    if (g.frame <= flip) {
      ASSERT_NEAR(a.z, b.z, 1e-5f) << "apart before the flip, frame " << g.frame;
    }
    apart = std::max(apart, std::fabs(a.z - b.z));
  }
  EXPECT_GT(apart, 0.2f);
}

// The scripted game's frames, with their bumper, target and slingshot hits,
// awards, flips, drains and the display events of the launches and the
// bumper hits, allocate nothing once the table runs: the messages, timers
// and texts an event shows were made when the table loaded.
TEST_F(DemoGame, TheScriptedGamesFramesAllocateNothing) {
  Run g = play(Rv::PureString("./demo.rvp|"), gameScript());
  ASSERT_NE(g.flow, nullptr);
  g.frames(60);
  std::vector<s64> launches;
  ::Game::InputScript script;
  ASSERT_TRUE(script.load((std::string(RV_SOURCE_DIR) + "/tests/fixtures/demo/game_input.txt").c_str()));
  for (const ::Game::InputEvent& e : script.events()) {
    if (e.control == Control::Launch && !e.down) launches.push_back(e.frame);
  }
  ASSERT_EQ(launches.size(), 3u);
  // To just before the third ball drains.
  s32 bumperHits = 0;
  s32 launchFrames = 0;
  for (s32 i = 0; i < 860; ++i) {
    const s64 frame = g.frame;
    const u64 before = g.score();
    rvtest::AllocationCounter counter;
    g.frames(1);
    const s64 allocations = counter.stop();
    launchFrames += std::find(launches.begin(), launches.end(), frame) != launches.end() ? 1 : 0;
    // A bumper's hit is the one award of 100.
    bumperHits += g.score() - before == 100 ? 1 : 0;
    EXPECT_EQ(allocations, 0) << "frame " << frame;
  }
  EXPECT_EQ(launchFrames, 3);
  EXPECT_GT(bumperHits, 1);
  EXPECT_GT(g.score(), 1000u);
  EXPECT_EQ(*g.manager->GetBallsLeft(), 1);
}

// The traps of the demo's skeleton: each behaviour the skeleton's comments
// ask for holds on the table as built and is lost when the trap's lines are
// undone in a copy.
TEST_F(DemoGame, EachSkeletonTrapUndoneLosesItsBehaviour) {
  // Whether the ball's first bumper hit scored (it comes 40 frames after
  // the launch).
  // (A bumper's hit is the one award of 100: the launch, the lane's exit
  // and the slingshots score otherwise.)
  const auto bumperScores = [](Run& g) {
    g.input.press(Control::Launch, 100);
    for (s32 i = 0; i < 160; ++i) {
      const u64 before = g.score();
      g.frames(1);
      if (g.score() - before == 100) return true;
    }
    return false;
  };
  // Whether the ball waiting for its launch stays in the lane's foot for
  // ten seconds.
  const auto parkedBallWaits = [](Run& g) {
    g.frames(60);
    return !g.until(600, [&] { return !g.parked(); });
  };
  // Whether the left flipper swings up on its button in the game.
  const auto flipperSwings = [](Run& g) {
    g.frames(90);
    g.input.press(Control::LeftFlipper, g.frame, 10);
    g.frames(10);
    return g.raised("left flipper") > 0.9f;
  };
  // Whether a target scored (the ball's first pass hits the third one).
  const auto targetScores = [](Run& g) {
    g.input.press(Control::Launch, 100);
    for (s32 i = 0; i < 200; ++i) {
      const u64 before = g.score();
      g.frames(1);
      if (g.score() - before == 500) return true;
    }
    return false;
  };
  // Whether the launcher serves the ball for its launch.
  const auto ballServed = [](Run& g) {
    g.frames(90);
    return g.manager->GetLauncher()->State() == 2;
  };
  struct Trap {
    const char* name;
    std::function<void(std::string&)> undo;
    std::function<bool(Run&)> holds;
  };
  const Trap traps[] = {
      {"bumpers without their processing", dropLines({"bumper1.originalProcessEnabled", "bumper1.processEnabled",
                                                      "bumper2.originalProcessEnabled", "bumper2.processEnabled",
                                                      "bumper3.originalProcessEnabled", "bumper3.processEnabled"}),
       bumperScores},
      {"bumpers without a hit clip",
       dropLines({"bumper1.Animation", "bumper2.Animation", "bumper3.Animation", "bumper1.Clipname",
                  "bumper2.Clipname", "bumper3.Clipname"}),
       bumperScores},
      {"no legal places for the watchdog", dropLines({"stick.LegalSensor_"}), parkedBallWaits},
      {"flipper buttons without a pressure limit", dropLines({"flipperButtons.pressureLimit"}), flipperSwings},
      {"flipper buttons without processing", dropLines({"flipperButtons.processEnabled"}), flipperSwings},
      {"the game started in the frame of the start",
       replace("bm.connect(\"StartStartGameGame\", startDelay, \"get\")",
               "bm.connect(\"StartStartGameGame\", onePlayer, \"get\")"),
       flipperSwings},
      {"the targets' game mode never activated", dropLines({"playerSelected.connect(\"Signal2\""}), targetScores},
      {"one signal connected to two slots",
       replace("bm.connect(\"playerSelected\", playerSelected, \"input\")",
               "bm.connect(\"playerSelected\", launcher, \"launchManual\")\n"
               "bm.connect(\"playerSelected\", targetsMode, \"activate\")"),
       ballServed},
  };
  for (const Trap& trap : traps) {
    SCOPED_TRACE(trap.name);
    for (bool undone : {false, true}) {
      const std::string base = undone ? variant(trap.name, trap.undo) : std::string("./demo.rvp|");
      Run g = play(Rv::PureString(base.c_str()));
      ASSERT_NE(g.flow, nullptr);
      EXPECT_EQ(trap.holds(g), !undone) << (undone ? "undone" : "as built");
      manager.removeCurrent();
    }
  }
}

// A ball stuck where nothing frees it (behind the deflector at the top of
// the lane, in the corner it makes with the right wall) rests there for the
// watchdog's 7 seconds, then escapes: it is parked at the lane's foot and
// fired up the lane again.
TEST_F(DemoGame, ABallStuckInADeadCornerEscapesAfterSevenSecondsAndIsRelaunched) {
  ScriptedInput input;
  input.press(Control::Launch, 100);
  Run g = play(Rv::PureString("./demo.rvp|"), input);
  ASSERT_NE(g.flow, nullptr);
  g.frames(110);
  g.ball().m_position = Rv::Point3_float(0.235f, 0.0135f, -0.47f);
  g.ball().m_velocity = Rv::Vector3_float();
  g.ball().m_angularVelocity = Rv::Vector3_float();
  g.frames(30);
  const Rv::Point3_float stuck = g.ball().m_position;
  EXPECT_GT(stuck.x, 0.2f);
  EXPECT_LT(stuck.z, -0.38f);
  const s64 rest = g.frame;
  // Still there after 6.5 seconds; gone (parked, and fired at once) within
  // the eighth.
  g.frames(390);
  EXPECT_NEAR(g.ball().m_position.x, stuck.x, 1e-3f);
  EXPECT_NEAR(g.ball().m_position.z, stuck.z, 1e-3f);
  ASSERT_TRUE(g.until(60, [&] { return std::fabs(g.ball().m_position.z - stuck.z) > 0.01f; }));
  const f32 seconds = f32(g.frame - rest) / 60.0f;
  EXPECT_GT(seconds, 6.5f);
  EXPECT_LT(seconds, 7.6f);
  EXPECT_NEAR(g.ball().m_position.x, 0.225f, 0.01f);
  EXPECT_GT(g.ball().m_position.z, 0.3f);
  g.frames(20);
  EXPECT_NEAR(g.ball().m_position.x, 0.225f, 0.01f);
  EXPECT_LT(g.ball().m_position.z, 0.0f) << "not fired up the lane";
  EXPECT_TRUE(*g.manager->GetRun());
  EXPECT_EQ(*g.manager->GetBallsLeft(), 3);
}

// The walls' material throws the ball's wall sparks: a ball sent along
// the left wall and into it at a slant spawns them where it slips, and a
// second after it left the wall every spark has died. The floor throws
// none.
TEST_F(DemoGame, AScriptedWallHitSpawnsTheCollisionSparksAndTheyAreGoneASecondLater) {
  ScriptedInput input;
  input.press(Control::Launch, 100);
  Run g = play(Rv::PureString("./demo.rvp|"), input);
  ASSERT_NE(g.flow, nullptr);
  g.frames(110);
  Physics::Ball& ball = g.ball();
  ASSERT_NE(ball.m_materialEmitters[11].emitter, nullptr) << "the walls' material has no emitter";
  EXPECT_EQ(ball.m_materialEmitters[2].emitter, nullptr) << "the floor's material throws sparks";
  Physics::ParticleEmitter& sparks = *ball.m_materialEmitters[11].emitter;
  EXPECT_EQ(std::string(sparks.node().name().data(), size_t(sparks.node().name().length())), "wall_sparks");
  EXPECT_FALSE(sparks.isRunning()) << "sparks before any wall hit";
  // Upwards in the middle of the table, drifting left into the wall.
  ball.m_position = Rv::Point3_float(-0.2f, 0.0135f, 0.0f);
  ball.m_velocity = Rv::Vector3_float(-0.6f, 0.0f, -1.2f);
  ball.m_angularVelocity = Rv::Vector3_float();
  ASSERT_TRUE(g.until(30, [&] { return sparks.isRunning(); })) << "the wall hit threw no sparks " << ball.m_materialEmitters[11].threshold << " " << ball.m_position.x << " " << ball.m_position.z << " fx " << g.table->GetHost()->arcadeFxFlags();
  EXPECT_LT(ball.m_position.x, -0.2f);
  // Off the wall again, at rest in the middle: no new sparks.
  g.frames(2);
  ball.m_position = Rv::Point3_float(0.0f, 0.0135f, -0.2f);
  ball.m_velocity = Rv::Vector3_float();
  ball.m_angularVelocity = Rv::Vector3_float();
  const s64 left = g.frame;
  ASSERT_TRUE(g.until(60, [&] { return !sparks.isRunning(); }));
  EXPECT_LE(g.frame - left, 60);
  g.frames(30);
  EXPECT_FALSE(sparks.isRunning());
}

// Three strong nudges while the ball is on the playfield tilt the table:
// the flippers are dead until the tilted ball has drained, and swing again
// for the next ball.
TEST_F(DemoGame, ScriptedNudgesTiltTheFlippersDeadUntilTheNextBall) {
  ScriptedInput input;
  input.press(Control::Launch, 100);
  for (s64 frame : {150, 160, 170}) input.press(Control::NudgeLeft, frame, 2);
  Run g = play(Rv::PureString("./demo.rvp|"), input);
  ASSERT_NE(g.flow, nullptr);
  auto* nudge = dynamic_cast<NudgeManager*>(g.table->FindObjectByID(Rv::PureString("nudge")));
  ASSERT_NE(nudge, nullptr);
  // The ball waiting in the lane's foot is not on the playfield, nor on
  // the table for the score board; launched, it is both.
  g.frames(90);
  EXPECT_EQ(g.manager->GetBallsLeftOnThePlayfield(), 0);
  EXPECT_EQ(g.table->BallsInTable(), 0u);
  g.frames(60);
  EXPECT_EQ(g.manager->GetBallsLeftOnThePlayfield(), 1);
  EXPECT_EQ(g.table->BallsInTable(), 1u);
  EXPECT_EQ(*nudge->GetTilt(), 0);
  g.frames(30);
  EXPECT_EQ(*nudge->GetTilt(), 3);
  EXPECT_TRUE(*nudge->GetControllerTiltActivated());
  g.input.press(Control::LeftFlipper, g.frame, 10);
  g.frames(10);
  EXPECT_LT(g.raised("left flipper"), 0.05f) << "a flipper swung on a tilted table";
  // The tilted ball drains; the next one waits in the lane, and the
  // flippers are alive again.
  ASSERT_TRUE(g.until(900, [&] { return *g.manager->GetBallsLeft() == 2; }));
  g.frames(60);
  EXPECT_EQ(*nudge->GetTilt(), 0);
  EXPECT_TRUE(g.parked());
  g.input.press(Control::LeftFlipper, g.frame, 10);
  g.frames(10);
  EXPECT_GT(g.raised("left flipper"), 0.9f);
}

// A damaged package is refused with its reason, and the game goes on: the
// demo table loads and plays after it.
TEST_F(DemoGame, DamagedPackagesAreRefusedWithTheirReasonAndTheGameGoesOn) {
  struct Damage {
    const char* name;
    std::string base;
    const char* reason;
  };
  const Damage damages[] = {
      {"a truncated binary skeleton",
       variant("truncated skeleton", nullptr, [](std::string& bytes) { bytes.resize(bytes.size() / 2); }),
       "skeleton"},
      {"no nudge manager", variant("no nudge manager", dropLines({"nudge"})), "NudgeManager"},
      {"a slingshot without its hit clip", variant("slingshot without clip", dropLines({"leftSling.Animation"})),
       "slingshot"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    parts.failures.clear();
    // Why, from where it is told: the table's refusal while it is made is
    // logged, a later one is handed to the parts in the first frame.
    rvtest::LogCapture log(::Game::log_game);
    Attempt a = attempt(Rv::PureString(d.base.c_str()));
    if (a.flow) {
      EXPECT_FALSE(a.flow->loaded());
      a.flow->process(1.0f / 60.0f);
    }
    std::string why = a.failure;
    for (const std::string& m : log.messages) why += "\n" + m;
    for (const std::string& f : parts.failures) why += "\n" + f;
    EXPECT_NE(why.find(d.reason), std::string::npos) << why;
    if (manager.current()) manager.removeCurrent();
  }
  Run g = play();
  ASSERT_NE(g.flow, nullptr);
  g.frames(120);
  EXPECT_TRUE(*g.manager->GetRun());
  EXPECT_TRUE(g.parked());
}

}  // namespace
}  // namespace flowtest
