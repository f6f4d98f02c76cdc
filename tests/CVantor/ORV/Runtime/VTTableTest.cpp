// The table engine instance: skeleton choice, identity, the frame's fixed
// order and gating, reset, the game bracket and the legal state.
#include "TableRig.h"

#include "Runtime/VTTable.h"

#include "Ball/VTBall.h"
#include "Ball/Vacuum.h"
#include "BallManager/BallManager.h"
#include "Game/PlatformFunctions.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "rv/SimpleMemoryFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Strings = std::vector<std::string>;

namespace {

// The length is passed explicitly, so the copy does not depend on a terminating zero in the engine
// string.
std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// The entries of log that are in keep, in order.
Strings only(const Strings& log, const Strings& keep) {
  Strings out;
  for (const std::string& e : log) {
    // Every match is kept, so an entry logged twice comes out twice. Comparing the result with a
    // list therefore checks the count of each entry as well as the order.
    if (std::find(keep.begin(), keep.end(), e) != keep.end()) out.push_back(e);
  }
  return out;
}

// --- Skeleton choice.

TEST(TableSkeleton, TheFirstCandidateThatExistsIsTaken) {
  // With 300 filler characters the full candidate path is well over 300 long. The last case
  // expects it back whole, so a path cut to a shorter buffer would fail.
  const std::string longPath = "tables/" + std::string(300, 'x');
  struct Case {
    const char* what;
    std::string platform;
    std::string common;
    Strings files;
    std::string expected;
  };
  // Together the cases give the order of search: the platform folder before the common one, and
  // within a folder skeleton.bvt, then skeleton.dbvt, then skeleton_00.py. The files of the "no
  // candidate" case are near misses: one lies outside the VT folder and the other lacks the _00,
  // so the answer is an empty string.
  const Case cases[] = {
      {"platform binary beats platform text", "p", "c", {"p/VT/skeleton.bvt", "p/VT/skeleton_00.py"}, "p/VT/skeleton.bvt"},
      {"platform text beats common binary", "p", "c", {"p/VT/skeleton_00.py", "c/VT/skeleton.bvt"}, "p/VT/skeleton_00.py"},
      {"debug binary between the two", "p", "c", {"p/VT/skeleton.dbvt", "p/VT/skeleton_00.py"}, "p/VT/skeleton.dbvt"},
      {"common binary alone", "p", "c", {"c/VT/skeleton.bvt", "c/VT/skeleton_00.py"}, "c/VT/skeleton.bvt"},
      {"no candidate", "p", "c", {"p/skeleton.bvt", "c/VT/skeleton.py"}, ""},
      {"a long path as given", longPath, "c", {longPath + "/VT/skeleton_00.py"}, longPath + "/VT/skeleton_00.py"},
  };
  for (const Case& c : cases) {
    Rv::SimpleMemoryFileSystem files;
    const char byte = 0;
    // One zero byte is content enough here, because the choice is made by which paths exist and
    // not by what the files hold.
    for (const std::string& f : c.files) files.addFile(Rv::PureString(f.data(), s32(f.size())), &byte, 1);
    const Rv::String chosen = VTTable::ChooseSkeleton(files, Rv::PureString(c.platform.data(), s32(c.platform.size())),
                                                      Rv::PureString(c.common.data(), s32(c.common.size())));
    EXPECT_EQ(str(chosen), c.expected) << c.what;
  }
}

TEST(TableSkeleton, TheTextSkeletonIsParsedAndWithoutOneOnlyTheDisplayExists) {
  // The last argument false leaves out the initialization, which other tests then do with
  // rig.initialize(). What is found below therefore exists from construction alone.
  TableRig rig(Singletons(), 0, false);
  EXPECT_EQ(str(rig.table->GetSkeletonPath()), "tables/rig/game/VT/skeleton_00.py");
  EXPECT_NE(rig.object<VTTarget>("bm"), nullptr);
  EXPECT_NE(rig.display(), nullptr);

  Rv::SimpleMemoryFileSystem empty;
  Rv::FileSystem* before = Rv::fileSystem;
  // The skeleton search goes through the global file system, so an empty one makes every candidate
  // missing.
  Rv::fileSystem = &empty;
  {
    // The table gets the addresses of env and info. Both are declared before it in this scope, so
    // they are destroyed after it.
    rvtest::RecordingTableEnvironment env;
    TableInfo info;
    info.basePath.set(Rv::PureString("nowhere/"));
    VTTable bare(&info, 0, 1, &env);
    EXPECT_TRUE(bare.GetSkeletonPath().isEmpty());
    // The single object is the display, which exists without a skeleton. The count is asserted
    // first because the next line reads index 0.
    ASSERT_EQ(bare.GetObjectCount(), 1);
    EXPECT_EQ(str(bare.GetObject(0)->GetName()), "DotMatrix");
    // Without its singletons the table is refused, naming all eight.
    bare.Initialize();
    ASSERT_TRUE(bare.LoadFailed());
    for (const char* name : {"StickBarrier", "BallManager", "CameraManager", "NudgeManager", "OperatorMenu",
                             "SettingsHandler", "ScoreBoard", "TablePyhicsDescriptor"}) {
      EXPECT_NE(str(bare.LoadFailure()).find(name), std::string::npos) << name;
    }
    bare.Shutdown();
  }
  Rv::fileSystem = before;
}

// --- Identity and the multiplayer modes.

TEST(TableIdentity, TheIdNamesEngineDeviceAndGodMode) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  // applePlatform is a global shared with the other tests, so its value is kept here and put back
  // at the end. It picks the device part of the id: 0 gives TABLET and 1 gives PHONE.
  const int platform = applePlatform;
  applePlatform = 0;
  rig.table->SetGodMode(true);
  EXPECT_EQ(str(rig.table->GetID()), "Test_TABLET_STD_GOD");
  EXPECT_EQ(rig.table->GetPlatform(), 5);
  applePlatform = 1;
  // Clearing god mode must take the _GOD suffix off again, so the id follows the current flag and
  // is not fixed when the table is built.
  rig.table->SetGodMode(false);
  EXPECT_EQ(str(rig.table->GetID()), "Test_PHONE_STD");
  applePlatform = platform;
}

TEST(TableIdentity, TheMultiplayerModeGivesGameModeAndPlayers) {
  struct Case {
    ORVMultiplayerMode mode;
    s32 gameMode;
    s32 players;
    ORVGameMode reported;
  };
  // From mode 2 upward the mode is itself the number of players: mode 3 is a hot-seat game for
  // three with game mode 0. Below that the modes are special: -1 is side by side and has no
  // players of its own, 0 is the single game and 1 the online game, each with one player.
  for (const Case& c : {Case{-1, -1, 0, kORVGameSideBySide}, Case{0, 0, 1, kORVGameSingle}, Case{1, 1, 1, kORVGameOnline},
                        Case{2, 0, 2, kORVGameHotseat}, Case{3, 0, 3, kORVGameHotseat}, Case{4, 0, 4, kORVGameHotseat}}) {
    TableRig rig(Singletons(), c.mode, false);
    EXPECT_EQ(rig.table->GetGameMode(), c.gameMode) << c.mode;
    EXPECT_EQ(rig.table->GetPlayerCount(), c.players) << c.mode;
    EXPECT_EQ(rig.table->GetORVGameMode(), c.reported) << c.mode;
  }
}

// --- Initialization.

TEST(TableInitialize, AMissingSingletonRefusesTheTableByName) {
  // Each pass leaves exactly one of the eight singletons out of the skeleton, so every one of them
  // is shown to be required on its own.
  for (const char* missing : {"stick", "bm", "camera", "nudge", "menu", "settings", "score", "physics"}) {
    TableRig rig(Singletons({missing}));
    ASSERT_TRUE(rig.table->LoadFailed()) << missing;
    // A refused table runs nothing.
    rig.take();
    // The log was emptied just before, so any entry found afterwards would come from this frame or
    // from the reset. The frame counter must stay at 0 too.
    rig.frame();
    rig.table->Reset();
    EXPECT_TRUE(rig.take().empty()) << missing;
    EXPECT_EQ(rig.table->GetFrameCount(), 0);
  }
  TableRig rig;
  EXPECT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
}

TEST(TableInitialize, ShotCorrectorsAreSortedByPriority) {
  // The correctors are declared with the largest priority first, so a list left in declaration
  // order would fail. Reading the priorities as unsigned would fail as well, since vneg would then
  // come last instead of first.
  TableRig rig(Singletons() + Obj("Vacuum", "v3") + "v3.priority = 3\n" + Obj("Vacuum", "v1") + "v1.priority = 1\n" +
               Obj("Vacuum", "vneg") + "vneg.priority = 4294967295\n");
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  Strings order;
  for (Vacuum* v : rig.table->GetVacuums()) order.push_back(str(v->GetName()));
  // The low 32 bits, signed: 4294967295 is -1.
  EXPECT_EQ(order, (Strings{"vneg", "v1", "v3"}));
}

// --- The frame.

std::string AllQueues() {
  std::string lines;
  // Queues 0 to 8 get one probe each, named p0 to p8. The full frame log compared in
  // ObjectsRunInTheFixedOrder has entries for q0 and q2 to q7 but none for q1 or q8.
  for (int q = 0; q <= 8; ++q) lines += Obj("QueueProbe" + std::to_string(q), "p" + std::to_string(q));
  return lines + Obj("DelayedCallVOID", "dc") + Obj("RigDisplayProbe", "dmi");
}

struct FrameRig : TableRig {
  FrameRig() : TableRig(Singletons() + AllQueues()) {
    recorder = rvtest::SignalRecorder::Add(*table);
    // The recorder writes into the same log as the rig's probes. Signals and object runs thus form
    // one sequence, and their order relative to each other can be compared.
    recorder->SetLog(&log);
    recorder->Watch(object<VTTarget>("dc"), Strings{"delayedCall"});
  }
  // One frame in which the timer probe asks for the delayed call.
  Strings frame() {
    // Entries left from earlier frames or from setup are dropped, so the returned list belongs to
    // this frame alone.
    take();
    // The call is requested anew before every frame, which is why each log returned from here ends
    // with dc.delayedCall.
    rvtest::TestTable::call(object<VTTarget>("dc"), "call");
    // The qualified name is needed: this method hides the one in the base, and a plain frame()
    // would call itself without end.
    TableRig::frame();
    return take();
  }
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(TableFrame, ObjectsRunInTheFixedOrder) {
  FrameRig rig;
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  rig.frame();  // the first frame starts the game
  rig.table->GetVTController().InjectGesture(0.5f, 0.5f, 1.0f);
  const Strings log = rig.frame();
  EXPECT_EQ(log, (Strings{"camera", "camera.balls", "nudge", "q5", "q7", "q6", "nudge.process", "stick", "q4", "q0",
                          "q2", "q3", "display", "dc.delayedCall"}));
  EXPECT_EQ(rig.table->GetFrameCount(), 2);

  // Without a gesture no nudge; with the menu open it runs in place of
  // queue 5 and the display does not run.
  rig.object<tabletest::RecOperatorMenu>("menu")->open = true;
  // A gesture is injected here as well, yet the expected log has no "nudge" entry. With the menu
  // open the gesture does not lead to a nudge, while nudge.process still runs at its usual place.
  rig.table->GetVTController().InjectGesture(0.5f, 0.5f, 1.0f);
  EXPECT_EQ(rig.frame(), (Strings{"camera", "camera.balls", "menu", "q7", "q6", "nudge.process", "stick", "q4", "q0",
                                  "q2", "q3", "dc.delayedCall"}));
}

TEST(TableFrame, TheDisplayRunsBetweenTheSampleInterfacesAndTheDelayedCalls) {
  FrameRig rig;
  ASSERT_FALSE(rig.table->LoadFailed());
  // The delayed call sees the display's frame already run.
  std::vector<s32> seen;
  rig.take();
  // The callback runs while the frame is still going on, so rig.log holds just what was logged up
  // to the signal. A count of 1 means the display came before the delayed call; 0 would mean it
  // came after.
  rig.recorder->onEvent = [&](const std::string&) {
    seen.push_back(s32(std::count(rig.log.begin(), rig.log.end(), std::string("display"))));
  };
  rig.frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 1);
}

TEST(TableFrame, TheScoreBoardsAwardOfTheFrameIsClearedAtItsEnd) {
  FrameRig rig;
  rig.frame();
  // BestAward returns a reference, so the test can plant an award directly. The frame before has
  // already started the game, which leaves only an ordinary frame to clear the value.
  rig.table->BestAward() = 5000;
  rig.frame();
  EXPECT_EQ(rig.table->BestAward(), 0u);
}

TEST(TableFrame, ACameraThatRefusesFreezesTheTableAndStopsTheMotors) {
  FrameRig rig;
  rig.frame();
  rig.object<tabletest::RecCameraManager>("camera")->answer = false;
  // The duration of one second is far longer than the single frame that follows. A motor at 0
  // afterwards was therefore stopped by the refusing camera and not by its timer running out.
  rig.table->GetVTController().SetLeftVibration(1.0f, 1.0f);
  rig.frame();
  EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 0);
  // In side-by-side play the camera is not asked.
  TableRig sideBySide(Singletons(), -1);
  sideBySide.take();
  sideBySide.frame();
  const Strings log = sideBySide.take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "camera"), 0);
}

TEST(TableFrame, AFrameThatDoesNotStepCommitsOnceAndRunsNoObject) {
  FrameRig rig;
  rig.frameStepped(true);
  rig.take();
  const s32 commits = rig.table->CommitCount();
  // The stepped frame must have left the storage dirty, or the commit counted below would have no
  // cause. Of the two frames without a step only one commits, as the storage is clean after that.
  ASSERT_TRUE(rig.table->IsStorageDirty());
  rig.frameStepped(false);
  rig.frameStepped(false);
  EXPECT_EQ(rig.table->CommitCount(), commits + 1);
  EXPECT_FALSE(rig.table->IsStorageDirty());
  const Strings log = rig.take();
  // The prologue's camera still runs; no object of a queue does.
  for (const std::string& e : log) EXPECT_TRUE(e == "camera" || e == "OnResumed") << e;
}

TEST(TableFrame, PauseHooksFollowTheChangesOfStepping) {
  FrameRig rig;
  rig.take();
  const Strings keep = {"OnPaused", "OnResumed"};
  // Going over to stepped frames logs OnPaused, and the first frame without a step logs OnResumed.
  // Only a change of the argument gives an entry, so repeating the same value logs nothing.
  rig.frameStepped(true);
  EXPECT_EQ(only(rig.take(), keep), (Strings{"OnPaused"}));
  rig.frameStepped(true);
  EXPECT_EQ(only(rig.take(), keep), Strings{});
  rig.frameStepped(false);
  EXPECT_EQ(only(rig.take(), keep), (Strings{"OnResumed"}));
  rig.frameStepped(false);
  EXPECT_EQ(only(rig.take(), keep), Strings{});
}

TEST(TableFrame, OfTwoActingShotCorrectorsOnlyTheLowerPriorityActs) {
  // Two lanes, a ball on each about 2 degrees off its head: each corrector
  // would turn its ball; the frame stops after the first that acts.
  for (bool leftFirst : {true, false}) {
    // The right corrector stays at priority 3 while the left one has 1 or 5, so each gets its turn
    // as the lower. The left one is declared first in both passes, which shows that priority
    // decides and not declaration order.
    const std::string lanes = Obj("Vacuum", "left") + "left.Head = \"head0\"\nleft.Tail = \"tail0\"\n" +
                              "left.processEnabled = True\nleft.priority = " + (leftFirst ? "1" : "5") + "\n" +
                              Obj("Vacuum", "right") + "right.Head = \"head1\"\nright.Tail = \"tail1\"\n" +
                              "right.processEnabled = True\nright.priority = 3\n" + Obj("Ball", "b0") +
                              "b0.index = 0\nb0.Geometry = \"ball.rvm\"\n" + Obj("Ball", "b1") +
                              "b1.index = 1\nb1.Geometry = \"ball.rvm\"\n";
    // Initialization is held back until the playfield with the head and tail nodes and the ball
    // model are loaded.
    TableRig rig(Singletons() + lanes, 0, false);
    ASSERT_TRUE(rig.loadPlayfield("material m raw 0x5FF0 data 00000000\nnode root {\n"
                                  "  node head0 {\n    translate 0 0 1\n  }\n  node tail0 {\n  }\n"
                                  "  node head1 {\n    translate 5 0 1\n  }\n  node tail1 {\n    translate 5 0 0\n  }\n}\n"));
    ASSERT_TRUE(rig.loadBallModel("ball.rvm"));
    rig.initialize();
    ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
    ASSERT_EQ(rig.table->GetBalls().count(), 2);
    rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
    recorder->SetLog(&rig.log);
    recorder->Watch(rig.object<VTTarget>("left"), Strings{"corrected"});
    recorder->Watch(rig.object<VTTarget>("right"), Strings{"corrected"});
    for (int n = 0; n < 2; ++n) {
      Physics::Ball* ball = rig.table->GetBalls()[n]->GetPhysicsBall();
      ASSERT_NE(ball, nullptr);
      // Ball n sits in lane n, 0.028 beside the line and 0.8 short of the head at z = 1. The angle
      // to the head is atan(0.028 / 0.8), about 2 degrees, while the velocity points straight
      // along z.
      ball->m_position = Rv::Point3_float(5.0f * float(n) + 0.028f, 0.0f, 0.2f);
      ball->m_velocity = Rv::Vector3_float(0.0f, 0.0f, 3.0f);
    }
    rig.take();
    rig.frameStepped(true);
    EXPECT_EQ(only(rig.take(), {"left.corrected(0)", "right.corrected(1)"}),
              (Strings{leftFirst ? "left.corrected(0)" : "right.corrected(1)"}));
  }
}

TEST(TableFrame, ABallHitAboveTheLimitVibratesTheRightMotor) {
  TableRig rig(Singletons() + Obj("Ball", "b0") + "b0.index = 0\nb0.Geometry = \"ball.rvm\"\n" +
                   "physics.BallCollisionNudgeLimit = 1.5\n",
               0, false);
  ASSERT_TRUE(rig.loadBallModel("ball.rvm"));
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  Physics::Ball* ball = rig.table->GetBalls()[0]->GetPhysicsBall();
  ASSERT_NE(ball, nullptr);
  for (f32 impact : {1.5f, 1.6f}) {
    // Both motors start each pass at 0, so the values read below can only come from this frame's
    // impact.
    rig.table->GetVTController().StopVibration();
    ball->m_largestImpactSpeed = impact;
    rig.frameStepped(true);
    // The limit itself does not count: an impact of 1.5 leaves the motor at 0, and 1.6 sets it.
    // 3277 is the motor value of strength 0.05, since 0.05 * 65535 = 3276.75 is rounded to the
    // nearest step.
    EXPECT_EQ(rig.table->GetVTController().RightMotor(), impact > 1.5f ? 3277 : 0) << impact;
    EXPECT_EQ(rig.table->GetVTController().LeftMotor(), 0);
  }
}

// --- Reset and the game bracket.

TEST(TableReset, StepsRunInOrder) {
  FrameRig rig;
  rig.recorder->Watch(rig.object<VTTarget>("bm"), Strings{"RESET"});
  rig.take();
  const s32 commits = rig.table->CommitCount();
  // The buffer is filled with a value other than 0, so that the clearing done by the reset can be
  // seen.
  std::fill(std::begin(rig.device.presentBuffer), std::end(rig.device.presentBuffer), u8(3));
  // God mode is switched on only to show that the reset drops it, which the last check reads from
  // the id.
  rig.table->SetGodMode(true);
  rig.table->Reset();
  const Strings log = rig.take();
  // The list serves as filter and as expected result. It thus fixes the order of these four steps
  // and that each happens once, while other entries in the log are ignored.
  const Strings keep = {"stick.reset", "reset.p0", "settings.apply", "bm.RESET"};
  EXPECT_EQ(only(log, keep), keep);
  // The display device's present buffer is cleared to 0.
  EXPECT_EQ(std::count(std::begin(rig.device.presentBuffer), std::end(rig.device.presentBuffer), u8(0)),
            std::ssize(rig.device.presentBuffer));
  EXPECT_EQ(rig.table->CommitCount(), commits + 1);
  EXPECT_EQ(rig.table->GetTime(), 0.0f);
  // The reset commits once and still ends with the storage marked dirty, so a reset table has
  // something left to commit.
  EXPECT_TRUE(rig.table->IsStorageDirty());
  EXPECT_EQ(str(rig.table->GetID()).find("_GOD"), std::string::npos);
}

TEST(TableGames, BeginEndAndRestartReachTheInterface) {
  TableRig rig(Singletons(), 3);
  rig.take();
  rig.table->GameBegin();
  rig.table->HotseatGameEnd(3, 1, 2, 3, 0);
  rig.table->Restart();
  EXPECT_EQ(only(rig.take(), {"OnGameStart(2,3)", "OnGameEnd(2)", "OnGameRestart"}),
            (Strings{"OnGameStart(2,3)", "OnGameEnd(2)", "OnGameRestart"}));
}

// --- The legal state.

TEST(TableLegalState, OnlyTheFirstChangeToOneOrTwoInvalidates) {
  TableRig rig;
  // The states 2, 2, 3, 3 give a single report of 2. The repeated 2 is no change, and the move to
  // 3 is a change but is not reported.
  rig.table->SetLegalState(2);
  rig.table->SetLegalState(2);
  rig.table->SetLegalState(3);
  rig.table->SetLegalState(3);
  EXPECT_EQ(rig.env.invalidations, (std::vector<s32>{2}));
  rig.table->Reset();
  EXPECT_EQ(rig.table->GetLegalState(), 0);
  // The state is made non-zero again so that the clearing by GameBegin is visible; the reset
  // before had already put it to 0.
  rig.table->SetLegalState(1);
  rig.table->GameBegin();
  EXPECT_EQ(rig.table->GetLegalState(), 0);
}

TEST(TableLegalState, TheSlowMotionInputSlowsTheTableAndWithdrawsTheGame) {
  TableRig rig;
  rig.frame();
  rig.table->GetVTController().m_LegalityFlag = true;
  rig.frameStepped(true);
  EXPECT_FLOAT_EQ(rig.table->GetTimeScale(), 0.1f);
  EXPECT_EQ(rig.table->GetLegalState(), 1);
  rig.table->GetVTController().m_LegalityFlag = false;
  // With the flag off, the scale climbs by 0.02 a frame from 0.1. After 44 frames it is 0.1 + 44 *
  // 0.02 = 0.98.
  for (int i = 0; i < 44; ++i) rig.frameStepped(true);
  EXPECT_NEAR(rig.table->GetTimeScale(), 0.98f, 1e-4f);
  // One more step brings the sum to about 1, and the second frame covers the rounding of the added
  // floats. The exact comparison shows that the scale is held at 1 and does not go past it.
  rig.frameStepped(true);
  rig.frameStepped(true);
  EXPECT_EQ(rig.table->GetTimeScale(), 1.0f);
  EXPECT_EQ(rig.env.invalidations, (std::vector<s32>{1}));
}

TEST(TableLegalState, TheRuleNeverActsInAHotSeatGameOrWithTheMenuOpen) {
  for (int setup = 0; setup < 2; ++setup) {
    // Setup 0 is a hot-seat game for two with the menu closed, and setup 1 a single game with the
    // menu open. Each condition alone must keep the rule from acting, although the flag stays set
    // for all three frames.
    TableRig rig(Singletons(), setup == 0 ? 2 : 0);
    if (setup == 1) rig.object<tabletest::RecOperatorMenu>("menu")->open = true;
    rig.table->GetVTController().m_LegalityFlag = true;
    for (int i = 0; i < 3; ++i) rig.frameStepped(true);
    EXPECT_EQ(rig.table->GetTimeScale(), 1.0f) << setup;
    EXPECT_EQ(rig.table->GetLegalState(), 0) << setup;
  }
}

TEST(TableLegalState, AGameEndOffTheFactorySettingsCountsAsTwoUnlessForced) {
  for (bool forced : {false, true}) {
    // Mode 1 is the forced case. The menu reports settings off the factory values in both passes,
    // so the mode alone makes the difference between state 0 and state 2.
    TableRig rig(Singletons(), forced ? 1 : 0);
    rig.object<tabletest::RecOperatorMenu>("menu")->factory = false;
    rig.table->GameEnd(100, 10, 1, 0);
    EXPECT_EQ(rig.table->GetLegalState(), forced ? 0 : 2) << forced;
  }
}

}  // namespace
