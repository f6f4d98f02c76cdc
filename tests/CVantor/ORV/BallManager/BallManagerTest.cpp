// The ball manager: games, players, balls and turns; the ball counts, the
// registration of the balls with the physics and the forwarding of the
// balls' contacts. The table is the game-flow table double; the ball
// manager's signals and what it asks of the table land in one log.
#include "BallManager/BallManager.h"

#include "FlowTable.h"
#include "GameCalls.h"

#include "Elements/Arm.h"

#include "support/AllocationCounter.h"
#include "support/PhysicsMeshes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using flowtest::Strings;

namespace {

// "BallContactLog": its slot "contact" keeps every contact it gets.
class BallContactLog : public VTTarget {
  VT_TARGET(BallContactLog, VTTarget)
  BallContactLog() { contacts.reserve(4096); }
  void Oncontact(const Physics::Contact& c) { contacts.push_back(c); }
  std::vector<Physics::Contact> contacts;
};

}  // namespace

VT_REGISTER(BallContactLog, "BallContactLog") { r.Slot("contact", &Self::Oncontact); }

namespace {

const Strings kTypes = {"FakeBallSensor", "BallSaver",  "PlungerLauncher", "Ballout",     "BallManager",
                        "StartSignal",    "Ball",       "BallContactLog",  "Arm"};

std::string obj(const std::string& cls, const std::string& id) {
  s32 index = 0;
  while (kTypes[size_t(index)] != cls) ++index;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

std::string ball(int number) {
  const std::string n = std::to_string(number);
  return "b" + n + " = obj(6, \"Ball " + n + "\")\nb" + n + ".index = " + n + "\nb" + n + ".Geometry = \"steel\"\n";
}

// The devices every table here holds: a ball house, a plunger lane, a
// saver, a plunger launcher, a drain, the ball manager "bm" and a start
// signal; then the given balls (numbers, in skeleton order) and lines.
std::string table(const std::vector<int>& balls = {0}, const std::string& lines = std::string()) {
  std::string s = obj("FakeBallSensor", "house") + obj("FakeBallSensor", "lane") + obj("BallSaver", "saver") +
                  obj("PlungerLauncher", "launcher") + "launcher.ballHouse = house\n" + obj("Ballout", "drain") +
                  obj("BallManager", "bm") + obj("StartSignal", "start");
  for (int b : balls) s += ball(b);
  return s + lines;
}

struct Game : balltest::GameCalls<Game> {
  // The table read, prepared and reset (the ball manager's InitialReset
  // included, as the table's reset runs it), the log emptied.
  explicit Game(const std::string& skeleton = table(), const std::function<void(Game&)>& before = nullptr,
                bool initialize = true) {
    t.addBallModel("steel", {});
    EXPECT_TRUE(t.parse(rvtest::makeSkeleton(kTypes, skeleton)));
    bm = t.object<BallManager>("bm");
    t.ballManager = bm;
    recorder = rvtest::SignalRecorder::Add(t);
    recorder->SetLog(&t.calls);
    recorder->Watch(bm);
    recorder->Watch(t.object<VTTarget>("drain"));
    recorder->Watch(t.object<VTTarget>("start"));
    t.onStart = [this] {
      t.Reset();
      bm->InitialReset();
      bm->Start();
    };
    if (before) before(*this);
    if (!initialize) return;
    t.initialize();
    bm->InitialReset();
    t.calls.clear();
  }

  // The first frame starts the table; then a game of that many players
  // with ball 0 in play.
  void startGame(s64 players = 1) {
    frame();
    t.ballsInPlay = 1;
    call("startGame", players);
    log();
  }

  rvtest::GameTable t;
  BallManager* bm = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(BallManager, ASingleBallGamePlaysThreeBallsAndReportsTheResult) {
  Game g;
  g.frame();
  EXPECT_EQ(g.log(), (Strings{"Start", "bm.hideBall(0)", "bm.StartStartGameGame", "cameraStart", "tiltDisableAll"}));
  EXPECT_TRUE(*g.bm->GetRun());
  g.t.ballsInPlay = 1;
  g.call("startGame", 1);
  EXPECT_EQ(g.log(), (Strings{"tiltEnableAll", "start.Start", "bm.playerSelected(0)", "color(-1)", "PlayerChanged(0)"}));
  EXPECT_EQ(g.t.gameBegins, 1);
  EXPECT_EQ(g.t.scoreBoard.logStarts, 1);
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(*g.bm->GetBallsLeft(), 3 - b);
    g.call("ballout", 0);
    EXPECT_EQ(g.log(), (Strings{"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout",
                                "bm.startBallOutGame"}));
    g.call("balloutFinished");
    g.frame();
    if (b < 2) {
      EXPECT_EQ(g.log(), (Strings{"bm.playerSelected(0)", "color(-1)", "PlayerChanged(0)"}));
    } else {
      EXPECT_EQ(g.log(), Strings{"bm.prepareGameOver"});
    }
  }
  EXPECT_EQ(*g.bm->GetBallsLeft(), 0);
  g.t.scoreBoard.score = 42000;
  g.t.scoreBoard.bestMinute = 15000;
  g.t.scoreBoard.speed = 12.9f;
  g.call("gameOverPrepared");
  EXPECT_EQ(g.log(), (Strings{"StopVibration", "ResetAllLights", "bm.gameOver"}));
  EXPECT_FALSE(*g.bm->GetRun());
  ASSERT_EQ(g.t.gameEnds.size(), 1u);
  EXPECT_EQ(g.t.gameEnds[0].maxScore, 42000u);
  EXPECT_EQ(g.t.gameEnds[0].bestMinuteScore, 15000u);
  EXPECT_EQ(g.t.gameEnds[0].scoreSpeed, 12);
  EXPECT_EQ(g.t.gameEnds[0].flag, 0);
  EXPECT_TRUE(g.t.hotseatGameEnds.empty());
  // While the table reports game over it stays stopped; then it restarts.
  g.t.gameOver = true;
  g.frame();
  EXPECT_EQ(g.log(), Strings{});
  g.t.gameOver = false;
  g.frame();
  EXPECT_EQ(g.log().front(), "Start");
}

TEST(BallManager, TwoBallsDrainingInOneFrameAreCountedOneAfterTheOther) {
  Game g;
  g.startGame();
  g.t.ballsInPlay = 0b11;  // a two-ball multiball, the set not yet updated
  g.call("ballout", 0);
  EXPECT_EQ(g.log(), (Strings{"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(1)"}));
  g.call("ballout", 1);
  EXPECT_EQ(g.log(), (Strings{"bm.hideBall(1)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout",
                              "bm.startBallOutGame"}));
  g.frame();
  EXPECT_EQ(*g.bm->GetActualyCalculatedBallsLeftOnThePlayfiled(), BallManager::kNoCount);
  EXPECT_EQ(g.bm->GetBallsLeftOnThePlayfield(), 2);
}

TEST(BallManager, ABallOutDependsOnTheSaverTheGameTheBallAndTheTilt) {
  struct Case {
    const char* name;
    std::function<void(Game&)> setup;  // after the game started (unless said)
    s64 ball;
    Strings expected;
    s32 playerChange;  // after the ball-out and, when the rules were asked, their answer
  };
  const Case cases[] = {
      {"saver on", [](Game& g) { rvtest::TestTable::call(g.t.object<VTTarget>("saver"), "saveBallOnce"); }, 0,
       {"bm.hideBall(0)", "bm.autoLaunchNeed"}, -1},
      {"no game", [](Game& g) { g.bm->SetBallsLeft(0); }, 0, {"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)"}, -1},
      {"no ball named", nullptr, -1, {"drain.ballout", "bm.startBallOutGame"}, 1},
      {"tilted",
       [](Game& g) {
         g.t.nudge.tiltLimit = 3;
         g.t.nudge.tilt = 3;
       },
       0, {"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout", "FullReset"}, 1},
      {"tilt limit 0",
       [](Game& g) {
         g.t.nudge.tiltLimit = 0;
         g.t.nudge.tilt = 9;
       },
       0, {"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout", "bm.startBallOutGame"}, 1},
      {"extra ball", [](Game& g) { g.bm->SetReached(1); }, 0,
       {"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout", "bm.startBallOutGame", "bm.shootAgain"},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.startGame();
    if (c.setup) c.setup(g);
    const s32 ballsLeft = *g.bm->GetBallsLeft();
    g.call("ballout", c.ball);
    Strings log = g.log();
    if (!log.empty() && log.back() == "bm.startBallOutGame") {
      g.call("balloutFinished");
      const Strings answer = g.log();
      log.insert(log.end(), answer.begin(), answer.end());
    }
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(*g.bm->GetPlayerChange(), c.playerChange);
    EXPECT_EQ(*g.bm->GetBallsLeft(), ballsLeft);
    EXPECT_EQ(*g.bm->GetPlayer(), 0);
  }
}

TEST(BallManager, AMultiplayBallOutTakesThePenaltyShareOfTheScore) {
  struct Case {
    s32 percent;
    u64 penalty;
    u64 score;
  };
  // Out-of-range percentages are taken as 0 and 100.
  const Case cases[] = {{10, 1234, 11111}, {250, 12345, 0}, {-5, 0, 12345}, {100, 12345, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Game g;
    g.startGame();
    g.t.gameMode = -1;
    g.t.penaltyPercent = c.percent;
    g.t.scoreBoard.score = 12345;
    g.call("ballout", 0);
    EXPECT_EQ(g.log(), (Strings{"bm.hideBall(0)", "bm.ballsLeftOnThePlayfield(0)", "drain.ballout",
                                "bm.penalty(" + std::to_string(c.penalty) + ")"}));
    EXPECT_EQ(g.t.scoreBoard.score, c.score);
    g.call("penaltyFinished");
    EXPECT_EQ(g.log(), Strings{"bm.startBallOutGame"});
    g.call("balloutFinished");
    EXPECT_EQ(*g.bm->GetBallsLeft(), 2);  // a multiplay game counts its balls here
  }
}

TEST(BallManager, PlayerScoresComeFromTheScoreBoardOrTheStoredScores) {
  Game g;
  g.t.players = 2;
  g.startGame(2);
  g.bm->SetStoredScore(0, 5000);
  g.bm->SetPlayer(1);
  g.t.scoreBoard.score = 7000;
  EXPECT_EQ(g.bm->GetMaxScore(), 7000u);
  EXPECT_EQ(g.bm->GetPlayerScore(0), 5000u);
  EXPECT_EQ(g.bm->GetPlayerScore(5), 0u);
  EXPECT_EQ(g.bm->GetPlayerScore(static_cast<u32>(-1)), 0u);
  g.t.scoreBoard.score = 3000;
  EXPECT_EQ(g.bm->GetMaxScore(), 5000u);
}

TEST(BallManager, PlayersAndBallsPerGameStayWithinWhatAGameCanPlay) {
  struct Case {
    s64 argument;
    s32 tablePlayers;
    s64 noBalls;
    s32 players;
    s32 ballsLeft;
  };
  const Case cases[] = {{1, 1, 3, 1, 3}, {7, 0, 3, 4, 3}, {1, 6, 5, 4, 5}, {2, 0, 0, 2, 1}, {1, 1, -4, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Game g;
    g.frame();
    g.t.players = c.tablePlayers;
    g.bm->SetnoBalls(c.noBalls);
    g.call("startGame", c.argument);
    EXPECT_EQ(*g.bm->GetPlayers(), c.players);
    EXPECT_EQ(*g.bm->GetBallsLeft(), c.ballsLeft);
  }
}

TEST(BallManager, AGameStartedFromTheStartSignalHasDeadFlippers) {
  // Kept as it is: Start raises StartStartGameGame before it switches
  // every Tiltable off, so a game that the rules start synchronously from
  // that signal begins with the flippers switched off.
  Game g;
  g.recorder->onEvent = [&](const std::string& entry) {
    if (entry == "bm.StartStartGameGame") g.call("startGame", 1);
  };
  g.frame();
  const Strings log = g.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[2], "bm.StartStartGameGame");
  EXPECT_EQ(log[3], "tiltEnableAll");
  EXPECT_EQ(log.back(), "tiltDisableAll");
}

TEST(BallManager, ATableWithoutAPartnerOrWithTooManyBallsIsRefused) {
  std::vector<int> tooMany;
  for (int i = 0; i < 33; ++i) tooMany.push_back(i);
  struct Case {
    std::string skeleton;
    std::function<void(Game&)> before;
    const char* what;
  };
  const Case cases[] = {
      {table({0}), [](Game& g) { g.t.scoreBoardPresent = false; }, "no score board"},
      {table({0}), [](Game& g) { g.t.nudgePresent = false; }, "no nudge manager"},
      {table({0}), [](Game& g) { g.t.cameraPresent = false; }, "no camera manager"},
      {obj("BallManager", "bm") + ball(0), nullptr, "no launcher"},
      {table(tooMany), nullptr, "more than 32 balls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(c.skeleton, c.before, false);
    try {
      g.t.initialize();
      ADD_FAILURE() << "the table was accepted";
    } catch (const Rv::LoadError& error) {
      const std::string what = rvtest::toString(error.what());
      EXPECT_NE(what.find("BallManager \"bm\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.what), std::string::npos) << what;
    }
  }
}

// --- Counting, registration and contacts.

TEST(BallManager, BallsOnThePlayfieldCountTheLaunchesStillToCome) {
  struct Case {
    s32 launchReq;
    s32 state;
    u32 house;
    s32 expected;
  };
  // One ball in play; the ball waiting in the plunger lane (state 2) is
  // one of the balls in play already.
  const Case cases[] = {{1, 2, 0, 1}, {1, 1, 0, 2}, {0, 2, 0, 1}, {2, 0, 0b10, 3}};
  for (const Case& c : cases) {
    Game g;
    g.startGame();
    auto* launcher = g.t.object<LauncherBase>("launcher");
    launcher->SetlaunchReq(c.launchReq);
    launcher->SetState(c.state);
    g.t.object<flowtest::FakeBallSensor>("house")->sets().insideBalls = c.house;
    g.t.ballsInPlay = 1 | c.house;
    EXPECT_EQ(g.bm->GetBallsLeftOnThePlayfield(), c.expected) << c.launchReq << " " << c.state;
  }
}

TEST(BallManager, BallsInGameAndOnTheTableFollowTheSetsAndTheBalls) {
  Game g(table({0, 1, 2}));
  g.startGame();
  g.t.ballsInPlay = 0b111;
  g.t.object<flowtest::FakeBallSensor>("house")->sets().insideBalls = 0b100;
  g.t.physicsBall(1)->m_ballCount = 3;  // stands for three balls
  g.t.physicsBall(0)->m_ballCount = 0;  // counts as none: 0 - 1 taken as -1
  EXPECT_EQ(g.bm->BallsInGame(), 3 - 1 + 2 - 1 + 0);
  g.t.ball(1)->BallCaptured(true);
  EXPECT_EQ(g.bm->BallsInTable(), 0b001u);
}

// The house sensor sees every ball parked in it, captured or not, while
// the balls in play are the balls that are not captured: a table that
// captures the balls it parks in the house would count them out of the
// game without having counted them in, fewer than no balls (the camera
// manager would take -1 for several balls). Balls in the house count
// nothing, captured or not.
TEST(BallManager, BallsCapturedInTheHouseLeaveNoFewerThanNoBallsInGame) {
  const std::vector<int> captured[] = {
      {0},     // the one ball of the game captured in the house
      {0, 1},  // both captured in it
      {1},     // ball 1 captured in it, ball 0 free in it
  };
  for (const std::vector<int>& c : captured) {
    Game g(table({0, 1}));
    g.startGame();
    for (int b : c) g.t.ball(b)->BallCaptured(true);
    // The table's balls in play are its free balls (the balls keep them).
    g.t.ballsInPlay = g.t.freeBalls;
    g.t.object<flowtest::FakeBallSensor>("house")->sets().insideBalls = 0b11;
    EXPECT_EQ(g.bm->BallsInGame(), 0) << c.size() << " captured, the first " << c[0];
  }
}

TEST(BallManager, BallsReachThePhysicsInNumberOrder) {
  Game g(table({2, 0, 1}));
  const auto& balls = g.t.scene().balls();
  ASSERT_EQ(balls.count(), 3);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(balls[i], g.t.physicsBall(i)) << i;
  // With a gap, ball 2 waits for a ball 1 that never comes.
  Game gap(table({0, 2}), nullptr, false);
  EXPECT_THROW(gap.t.initialize(), Rv::LoadError);
  ASSERT_EQ(gap.t.scene().balls().count(), 1);
  EXPECT_EQ(gap.t.scene().balls()[0], gap.t.physicsBall(0));
  EXPECT_EQ(gap.t.physicsBall(2), nullptr);
}

TEST(BallManager, AGameIsActiveAfterItsFirstSecondWhileABallMoves) {
  Game g;
  EXPECT_FALSE(g.bm->IsActive());  // not running
  g.startGame();
  Physics::Ball* ball = g.t.physicsBall(0);
  struct Case {
    f32 gameTime;
    f32 speed;
    bool active;
  };
  const Case cases[] = {{0.5f, 5.0f, false}, {0.999f, 1.0f, false}, {1.0f, 0.02f, true}, {2.0f, 0.019f, false}};
  for (const Case& c : cases) {
    g.t.gameTime = c.gameTime;
    ball->m_velocity = Rv::Vector3_float(c.speed, 0.0f, 0.0f);
    EXPECT_EQ(g.bm->IsActive(), c.active) << c.gameTime << " " << c.speed;
  }
}

TEST(BallManager, BallContactsReachConnectedBallsByVersionAndSwitch) {
  struct Case {
    s32 engineVersion;
    bool flag;
    bool forwarded;
  };
  const Case cases[] = {{3, false, true}, {4, false, false}, {4, true, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineVersion);
    // Ball 0's contacts are connected, ball 1's are not.
    Game g(table({0, 1}, obj("BallContactLog", "log") + "b0.connect(\"BallContact\", log, \"contact\")\n"));
    g.t.engineVersion = c.engineVersion;
    g.startGame();
    rvtest::TestTable::call(g.bm, "setBallsContactCalculation", c.flag);
    Physics::Ball* a = g.t.physicsBall(0);
    Physics::Ball* b = g.t.physicsBall(1);
    Physics::BallContact ab;
    ab.other = b;
    ab.normal = Rv::Vector3_float(1.0f, 0.0f, 0.0f);
    ab.depth = 0.25f;
    ab.approachSpeed = 3.0f;
    Physics::BallContact ba = ab;
    ba.other = a;
    a->m_ballContacts.add(ab);
    b->m_ballContacts.add(ba);
    g.bm->Process(1.0f / 60.0f);
    const auto& got = g.t.object<BallContactLog>("log")->contacts;
    if (!c.forwarded) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ball, b);
    EXPECT_EQ(got[0].body, nullptr);
    EXPECT_EQ(got[0].normal.x, 1.0f);
    EXPECT_EQ(got[0].squaredDistance, 0.25f);
    EXPECT_EQ(got[0].normalSpeed, 0.0f);
  }
}

TEST(BallManager, AFrameAllocatesNothingWith32Balls) {
  std::vector<int> balls;
  std::string lines = obj("BallContactLog", "log");
  for (int i = 0; i < 32; ++i) {
    balls.push_back(i);
    lines += "b" + std::to_string(i) + ".connect(\"BallContact\", log, \"contact\")\n";
  }
  Game g(table(balls, lines));
  g.startGame();
  g.t.ballsInPlay = 0xFFFFFFFFu;
  for (s32 i = 0; i < 32; ++i) {
    Physics::BallContact contact;
    contact.other = g.t.physicsBall((i + 1) % 32);
    g.t.physicsBall(i)->m_ballContacts.add(contact);
  }
  g.bm->Process(1.0f / 60.0f);  // warm
  g.t.object<BallContactLog>("log")->contacts.clear();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 60; ++i) {
    g.bm->Process(1.0f / 60.0f);
    (void)g.bm->BallsInGame();
    (void)g.bm->BallsInTable();
    (void)g.bm->IsActive();
  }
  EXPECT_EQ(counter.stop(), 0);
  EXPECT_EQ(g.t.object<BallContactLog>("log")->contacts.size(), 32u * 60u);
}

}  // namespace

namespace {

TEST(BallManager, ExtraBallsAreEarnedWithinTheLimitAndPlayedOneByOne) {
  Game g;
  g.t.extraBallBonus = 1;
  g.call("setExtraPerBall", s64(1));
  EXPECT_EQ(*g.bm->GetExtraPerBall(), 1);
  EXPECT_EQ(*g.bm->GetLimit(), 2);  // with the table's bonus
  EXPECT_TRUE(g.bm->ExtraReached());
  EXPECT_TRUE(g.bm->ExtraReached());
  EXPECT_FALSE(g.bm->ExtraReached());
  EXPECT_EQ(g.log(), (Strings{"bm.extraBall", "bm.extraBall"}));
  EXPECT_EQ(*g.bm->GetReached(), 2);
  g.bm->UsingExtra();
  g.bm->UsingExtra();
  g.bm->UsingExtra();
  EXPECT_EQ(g.log(), (Strings{"bm.shootAgain", "bm.shootAgain"}));
  // Every table reset starts the limit again from "ExtraPerBall".
  g.bm->SetReached(1);
  g.bm->InitialReset();
  EXPECT_EQ(*g.bm->GetLimit(), 1);
  EXPECT_EQ(*g.bm->GetReached(), 0);
}

TEST(BallManager, APictureInPictureChangeIsReportedOnceAfterTheFirstReset) {
  Game g(table(), nullptr, false);
  g.t.initialize();  // no InitialReset yet: the mode is not watched
  g.t.gameOver = true;  // and the table is not started
  g.t.pipMode = 2;
  g.bm->Process(0.01f);
  g.t.gameOver = false;
  g.t.pipMode = 3;  // the table's start (its reset) takes 3
  g.frame();
  g.t.pipMode = 1;
  g.frame();
  g.frame();
  Strings pip;
  for (const std::string& entry : g.log()) {
    if (entry.rfind("bm.PIP_Config_Changed", 0) == 0) pip.push_back(entry);
  }
  EXPECT_EQ(pip, Strings{"bm.PIP_Config_Changed(1)"});
}

TEST(BallManager, RegistersAfterTheBallSaversAndTheExtraBallHandler) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  s32 saver = -1, extra = -1, setup = -1, manager = -1, hotSeat = -1, ballout = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    if (types.GetRegistration(i) == &BallSaverNG::GetDescStatic) saver = i;
    if (types.GetRegistration(i) == &ExtraBallHandler::GetDescStatic) extra = i;
    if (types.GetRegistration(i) == &ScoreDisplaySetup::GetDescStatic) setup = i;
    if (types.GetRegistration(i) == &BallManager::GetDescStatic) manager = i;
    if (types.GetRegistration(i) == &HotSeatHandler::GetDescStatic) hotSeat = i;
    if (types.GetRegistration(i) == &BalloutBase::GetDescStatic) ballout = i;
  }
  ASSERT_GE(saver, 0);
  EXPECT_EQ(extra, saver + 1);
  // The score display setup sits between the extra-ball handler and the
  // ball manager; the hot-seat handler comes before the drains.
  EXPECT_EQ(setup, extra + 1);
  EXPECT_EQ(manager, setup + 1);
  EXPECT_EQ(ballout, hotSeat + 1);
}

}  // namespace

namespace {

TEST(BallManager, AStoppedTableStartsByItsGameMode) {
  struct Case {
    s32 mode;
    bool gameOver;
    bool multiplayStarted;
    Strings expected;  // of the first frame, up to the ball manager's start
  };
  const Case cases[] = {
      {0, false, false, {"Start", "bm.hideBall(0)", "bm.StartStartGameGame"}},
      {0, true, false, {}},
      {-1, false, false, {"Start", "bm.hideBall(0)", "bm.networkWaitingMessage", "bm.StartStartGameGame"}},
      {-1, true, true, {}},
      {1, true, true, {"Start", "bm.hideBall(0)", "bm.networkWaitingMessage", "bm.StartStartGameGame"}},
      {1, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Game g;
    g.t.gameMode = c.mode;
    g.t.gameOver = c.gameOver;
    g.t.multiplayStarted = c.multiplayStarted;
    g.frame();
    Strings log = g.log();
    if (log.size() > c.expected.size()) log.resize(c.expected.size());
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(*g.bm->GetRun(), !c.expected.empty());
  }
}

}  // namespace

namespace {

TEST(BallManager, TheEndOfAGameSwitchesTheFlippersOffAndTheGameModesDown) {
  const double lo[3] = {0.0, -0.01, -0.005}, hi[3] = {0.12, 0.01, 0.005};
  std::unique_ptr<Physics::Mesh> bat = rvtest::makeMesh(rvtest::boxTriangles(lo, hi));  // outlives the table
  Game g(table({0}, obj("Arm", "flipper") + "flipper.geometry = \"bat\"\n"), [&](Game& game) {
    game.t.setNodeShape("bat", *bat);
    game.t.addNode("bat", Rv::Point3_float(0.0f, 0.0f, 0.5f));
  });
  g.startGame();
  VTArm* flipper = g.t.object<VTArm>("flipper");
  ASSERT_TRUE(*flipper->GetEnabled());
  g.bm->PrepareGameOver();
  EXPECT_FALSE(*flipper->GetEnabled());
  EXPECT_EQ(g.log(), Strings{"bm.prepareGameOver"});
}

}  // namespace
