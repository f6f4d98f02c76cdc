// The ball manager interface: queries answered with its own signals before
// the slot returns, commands to the ball manager, launcher and ball saver.
#include "BallManager/BallManagerInterface.h"

#include "HotSeatTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using hotseat::Game;
using hotseat::Strings;

// Calls the interface's slots by name and compares the signals that come back, in order, with the
// expected text. Each test builds a game from the shared hot-seat table with this object added,
// puts the ball manager, score board or table into a given state, and sends its request through
// one helper that reads the log straight after the call. Commands are checked through the state
// they leave behind, and the last test runs the interface on a table without a ball manager.
const char* kInterface = "bmi = obj(13, \"bmi\")\n";

// The interface's signals (and the ball manager's "extraBall") of one slot
// call.
Strings ask(Game& g, const char* slot, const void* value = nullptr) {
  // Reading the log also empties it, so this first read drops whatever setup or earlier calls left
  // behind. The value travels as an untyped pointer, so the caller must point at exactly the type
  // the slot takes.
  g.log();
  rvtest::TestTable::call(g.t.object<VTTarget>("bmi"), slot, value);
  Strings out;
  for (const std::string& entry : g.log()) {
    // Comparing rfind at position 0 tests for a prefix. Other signals of the ball manager are left
    // out, so a test that expects an empty list says nothing about them.
    if (entry.rfind("bmi.", 0) == 0 || entry == "bm.extraBall" || entry.rfind("launcher.", 0) == 0) {
      out.push_back(entry);
    }
  }
  return out;
}

TEST(BallManagerInterface, EveryQueryAnswersAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Game&)> setup;
    const char* slot;
    s64 argument;
    Strings expected;
  };
  // The inner lambda captures by value because it is stored in the table of cases and runs after
  // this call has returned.
  auto players = [](s64 n, s32 current) {
    return [n, current](Game& g) {
      g.startGame(n);
      g.bm->SetPlayer(current);
    };
  };
  const Case cases[] = {
      {"all scores, player 1 current", [](Game& g) {
         // Player 0's score comes from the stored scores, but the current player's comes from the
         // score board, hence 640 for player 1.
         g.startGame(2);
         g.bm->SetPlayer(1);
         g.bm->SetStoredScore(0, 500);
         g.board->SetScore(640);
       }, "getAllPlayersScore", 0, {"bmi.PlayerScore(500)", "bmi.PlayerScore(640)"}},
      {"all scores, no players", [](Game&) {}, "getAllPlayersScore", 0, {}},
      {"extra balls", [](Game& g) {
         // Two extra balls per ball, one already reached and a limit of 0: the total is 2, one is
         // locked and none is available.
         g.bm->SetLimit(0);
         g.bm->SetReached(1);
         g.bm->SetExtraPerBall(2);
       }, "getExtraballAvailable", 0,
       {"bmi.extraballAvailable(false)", "bmi.totalExtraBalls(2)", "bmi.lockedExtraBalls(1)",
        "bmi.availableExtraBalls(0)"}},
      {"remaining balls, normal game", [](Game& g) { g.startGame(1); }, "getRemainingBalls", 0,
       {"bmi.remainingBalls(3)"}},
      {"remaining balls, multiplay 1", [](Game& g) {
         // In modes 1 and -1 the answer is the configured number of balls, 5, and not the 2 left.
         // Mode 2 answers with the balls left.
         g.t.gameMode = 1;
         g.bm->SetnoBalls(5);
         g.bm->SetBallsLeft(2);
       }, "getRemainingBalls", 0, {"bmi.remainingBalls(5)"}},
      {"remaining balls, multiplay -1", [](Game& g) {
         g.t.gameMode = -1;
         g.bm->SetnoBalls(5);
         g.bm->SetBallsLeft(2);
       }, "getRemainingBalls", 0, {"bmi.remainingBalls(5)"}},
      {"remaining balls, mode 2", [](Game& g) {
         g.t.gameMode = 2;
         g.bm->SetBallsLeft(2);
       }, "getRemainingBalls", 0, {"bmi.remainingBalls(2)"}},
      {"last player, one player", players(1, 0), "isLastPlayer", 0, {"bmi.lastPlayer(true)"}},
      {"last player, first of two", players(2, 0), "isLastPlayer", 0, {"bmi.lastPlayer(false)"}},
      {"hot seat, one", [](Game& g) { g.t.players = 1; }, "isHotSeatGame", 0, {"bmi.HotSeatGame(false)"}},
      {"hot seat, two", [](Game& g) { g.t.players = 2; }, "isHotSeatGame", 0, {"bmi.HotSeatGame(true)"}},
      {"multiplayer", [](Game& g) { g.t.gameMode = -1; }, "isMultiplayerGame", 0, {"bmi.MultiplayerGame(true)"}},
      {"no multiplayer", [](Game&) {}, "isMultiplayerGame", 0, {"bmi.MultiplayerGame(false)"}},
      {"player score -1", players(2, 0), "getPlayerScore", -1, {"bmi.PlayerScore(0)"}},
      {"player score Players", players(2, 0), "getPlayerScore", 2, {"bmi.PlayerScore(0)"}},
      {"player score, stored", [](Game& g) {
         g.startGame(2);
         g.bm->SetStoredScore(1, 77);
       }, "getPlayerScore", 1, {"bmi.PlayerScore(77)"}},
      {"players", players(3, 2), "getNumberOfPlayers", 0, {"bmi.NumberOfPlayers(3)"}},
      {"player", players(3, 2), "getActualPlayer", 0, {"bmi.ActualPlayer(2)"}},
      {"balls on the playfield", [](Game& g) { g.t.ballsInPlay = 3; }, "getBallsLeftOnThePlayfield", 0,
       {"bmi.ballsLeftOnThePlayfield(2)"}},
      {"saver status", [](Game&) {}, "getBallSaverStatus", 0, {"bmi.ballSaverStatus(false)"}},
      {"saver once", [](Game&) {}, "getBallSaver_Once", 0, {"bmi.ballSaver_Once(false)"}},
      {"saver time", [](Game&) {}, "getBallSaver_remainingTime", 0, {"bmi.ballSaver_remainingTime(0.000)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(hotseat::table(kInterface));
    // Zero leaves the number of players to startGame's argument. It must come before the setup,
    // since the hot-seat cases set this field themselves.
    g.t.players = 0;
    c.setup(g);
    g.t.calls.clear();
    EXPECT_EQ(ask(g, c.slot, &c.argument), c.expected);
  }
}

TEST(BallManagerInterface, CommandsReachTheBallManager) {
  Game g(hotseat::table(kInterface));
  const s64 balls = 2;
  EXPECT_EQ(ask(g, "setBallsNumberOfBallout", &balls), Strings{});
  EXPECT_EQ(*g.bm->GetBalloutAt(), 2);
  const bool off = false;
  // Starts as true so that the false below can only come from the slot call.
  g.t.dotmatrixVisible = true;
  ask(g, "setDotMatrixVisible", &off);
  EXPECT_FALSE(g.t.dotmatrixVisible);
}

TEST(BallManagerInterface, AnExtraBallIsAcceptedWhileTheLimitAllows) {
  Game g(hotseat::table(kInterface));
  g.bm->SetLimit(1);
  g.bm->SetReached(0);
  // Accepting moves one ball from the limit to the reached count, and the ball manager's signal
  // comes before the interface's answer. The second request finds a limit of 0, is denied and
  // changes neither count.
  EXPECT_EQ(ask(g, "extraBallReached"), (Strings{"bm.extraBall", "bmi.extraBallAccepted"}));
  EXPECT_EQ(*g.bm->GetLimit(), 0);
  EXPECT_EQ(*g.bm->GetReached(), 1);
  EXPECT_EQ(ask(g, "extraBallReached"), Strings{"bmi.extraBallDenied"});
  EXPECT_EQ(*g.bm->GetLimit(), 0);
  EXPECT_EQ(*g.bm->GetReached(), 1);
}

TEST(BallManagerInterface, SaverCommandsWorkOnBothSavers) {
  for (const char* saver : {"BallSaver", "BallSaverNG"}) {
    SCOPED_TRACE(saver);
    Game g(hotseat::table(kInterface, true, saver));
    g.t.players = 0;
    g.startGame(1);
    const f32 twenty = 20.0f;
    ask(g, "startBallSaver", &twenty);
    EXPECT_EQ(ask(g, "getBallSaverStatus"), Strings{"bmi.ballSaverStatus(true)"});
    // 120 frames take 2 seconds off the 20, so a frame lasts 1/60 s.
    for (int i = 0; i < 120; ++i) g.frame();
    EXPECT_EQ(ask(g, "getBallSaver_remainingTime"), Strings{"bmi.ballSaver_remainingTime(18.000)"});
    ask(g, "saveBallOff");
    if (std::string(saver) == "BallSaverNG") {
      // It switches off when the rules answer its "prepareOff".
      EXPECT_EQ(ask(g, "getBallSaverStatus"), Strings{"bmi.ballSaverStatus(true)"});
      // Stands in for the rules' answer. Without it this saver would still report true below,
      // while the other one is off as soon as saveBallOff returns.
      rvtest::TestTable::call(g.t.object<VTTarget>("saver"), "offReady");
    }
    EXPECT_EQ(ask(g, "getBallSaverStatus"), Strings{"bmi.ballSaverStatus(false)"});
    const f32 five = 5.0f;
    ask(g, "startBallSaverOnceAtTime", &five);
    EXPECT_EQ(ask(g, "getBallSaver_Once"), Strings{"bmi.ballSaver_Once(true)"});
    // No frame has run since the start, so the full 5 seconds remain.
    EXPECT_EQ(ask(g, "getBallSaver_remainingTime"), Strings{"bmi.ballSaver_remainingTime(5.000)"});
  }
}

TEST(BallManagerInterface, LaunchRequestsFireTheLaunchersSignalAtItsPosition) {
  struct Case {
    const char* launcher;
    const char* slot;
    Strings expected;
  };
  // The spellings of the slots and signals are the names the objects register, so they must be
  // kept letter for letter. The same request raises a different signal on each launcher, and the
  // manual one raises none on "Launcher".
  const Case cases[] = {
      {"PlungerLauncher", "launcANewBall", {"launcher.autoLaunchNeed"}},
      {"PlungerLauncher", "launcANewBall_manual", {"launcher.maunualLaunchNeed"}},
      {"Launcher", "launcANewBall", {"launcher.startBallCam"}},
      {"Launcher", "launcANewBall_manual", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.launcher << " " << c.slot);
    Game g(hotseat::table(kInterface, true, "BallSaver", c.launcher));
    // The launcher has to be watched here, or its signals would not reach the log and every row
    // would come back empty.
    g.recorder->Watch(g.t.object<VTTarget>("launcher"));
    EXPECT_EQ(ask(g, c.slot), c.expected);
  }
}

TEST(BallManagerInterface, WithoutABallManagerNothingAnswers) {
  rvtest::GameTable t;
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"BallManagerInterface"}, "bmi = obj(0, \"bmi\")\n")));
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(t);
  VTTarget* bmi = t.object<VTTarget>("bmi");
  recorder->Watch(bmi);
  t.initialize();
  const s64 one = 1;
  const f32 seconds = 3.0f;
  const bool on = true;
  // These slots are called without a value; those that take a number, a time or a switch follow
  // separately with an argument of the matching type.
  for (const char* slot : {"getBallSaverStatus", "getBallSaver_Once", "getBallSaver_remainingTime",
                           "startBallSaverOnce", "saveBallOff", "extraBallReached", "launcANewBall",
                           "launcANewBall_manual", "getNumberOfPlayers", "getBallsLeftOnThePlayfield",
                           "getActualPlayer", "getAllPlayersScore", "getExtraballAvailable", "isLastPlayer",
                           "isMultiplayerGame", "getRemainingBalls", "isHotSeatGame"}) {
    rvtest::TestTable::call(bmi, slot);
  }
  rvtest::TestTable::call(bmi, "getPlayerScore", one);
  rvtest::TestTable::call(bmi, "setBallsNumberOfBallout", one);
  rvtest::TestTable::call(bmi, "startBallSaver", seconds);
  rvtest::TestTable::call(bmi, "startBallSaverOnceAtTime", seconds);
  rvtest::TestTable::call(bmi, "setDotMatrixVisible", on);
  // One check at the end covers all the calls, because the recorder has been collecting since
  // before initialize.
  EXPECT_EQ(recorder->Take(), Strings{});
}

}  // namespace
