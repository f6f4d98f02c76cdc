// The ball manager's score texts on the dot-matrix display: the messages
// that a score display setup names, built and queued at every rebuild, and
// the players, ball, points and feedback texts as the game goes on.
#include "HotSeatTable.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

using hotseat::Game;
using hotseat::Strings;

// The length is passed along, so the copy does not rely on a terminating zero.
std::string str(const VTStr& s) { return std::string(s.data(), size_t(s.length())); }

// The first frame starts the table; the display's log is then emptied and
// a game of that many players starts.
void startGame(Game& g, s64 players) {
  // The frame has to come before the display's log is emptied: the table's start may write to it,
  // and the tests compare only what the new game queues.
  g.frame();
  g.display.clear();
  g.log();
  g.t.ballsInPlay = 1;
  g.call("startGame", players);
}

TEST(ScoreTexts, TheRebuildQueuesTheMessagesOfTheGame) {
  struct Case {
    s64 players;
    bool spec;
    s32 mode;
    Strings display;
    std::string playersText;
  };
  // The feedback messages, best and speed, are queued only with the feedback on, a single player
  // and game mode 0. Failing any one of these gives the plain list.
  const Strings full = {"Clear", "AddMsg(best)", "AddMsg(speed)", "AddMsg(points)", "AddMsg(balls)",
                        "AddMsg(players)", "On"};
  const Strings plain = {"Clear", "AddMsg(points)", "AddMsg(balls)", "AddMsg(players)", "On"};
  const Case cases[] = {
      {1, true, 0, full, ""},
      {1, false, 0, plain, ""},
      {2, true, 0, plain, "Player 1"},
      {1, true, 1, plain, ""},  // a multiplay game shows no feedback
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.players << " players, spec " << c.spec << ", mode " << c.mode);
    Game g;
    g.t.gameMode = c.mode;
    g.t.players = 0;  // the game's own number of players
    // Set before the game starts, because the rebuild at the start decides which messages are
    // queued.
    g.bm->SetDetailedScoreFeedback(c.spec);
    startGame(g, c.players);
    EXPECT_EQ(g.display, c.display);
    EXPECT_EQ(g.text("players"), c.playersText);
    EXPECT_EQ(g.text("balls"), "Ball 1");
    // Every runtime message stays until it is cleared.
    EXPECT_TRUE(g.dmi->Queued("points")->timerCleared);
  }
}

TEST(ScoreTexts, EveryRebuildIsBracketedBySetupSignals) {
  Game g;
  g.t.players = 0;
  startGame(g, 1);
  // The setup's two signals come before the player selection, so the messages are already in place
  // when the selection writes the player and the ball.
  EXPECT_EQ(g.log(), (Strings{"tiltEnableAll", "setup.setupActivating", "setup.setupActivated",
                               "bm.playerSelected(0)", "color(-1)", "PlayerChanged(0)"}));
}

TEST(ScoreTexts, TheBallNumberCountsUpAndThePointsShowFromTheNextFrame) {
  Game g;
  g.t.players = 0;
  startGame(g, 1);
  EXPECT_EQ(g.text("balls"), "Ball 1");
  // A score of 0 shows nothing until the next frame.
  EXPECT_EQ(g.text("points"), "");
  g.frame();
  EXPECT_EQ(g.text("points"), "0");
  g.board->SetScore(1234567);
  g.frame();
  EXPECT_EQ(g.text("points"), "1,234,567");
  g.loseBall();
  g.frame();
  EXPECT_EQ(g.text("balls"), "Ball 2");
  g.loseBall();
  g.frame();
  // The number shown is the balls of a game minus BallsLeft plus 1: here 3 - 1 + 1 = 3.
  EXPECT_EQ(g.text("balls"), "Ball 3");
  // A new setup in force rebuilds with the score shown at once.
  g.bm->SetupTXT();
  // No frame has run since SetupTXT: a score other than 0 is written by the rebuild itself.
  EXPECT_EQ(g.text("points"), "1,234,567");
}

TEST(ScoreTexts, ThePlayerSelectionWritesThePlayerAndTheBall) {
  // The next player of a hot-seat game plays the same round.
  Game g;
  g.t.players = 0;
  startGame(g, 2);
  EXPECT_EQ(g.text("players"), "Player 1");
  g.loseBall();
  g.frame();
  EXPECT_EQ(g.text("players"), "Player 2");
  // BallsLeft has not changed within the round, so the second player also sees ball 1.
  EXPECT_EQ(g.text("balls"), "Ball 1");

  // The ball number in 32 bits, never below 0, also with no ball left.
  struct Case {
    s64 balls;
    s32 ballsLeft;
    std::string text;
  };
  // Traced through balls - ballsLeft + 1: 3 - 0 + 1 = 4; 1 - 5 + 1 = -3, shown as 0; and
  // 0x100000003 keeps only its low 32 bits, 3, giving 3 - 1 + 1 = 3.
  const Case cases[] = {{3, 0, "Ball 4"}, {1, 5, "Ball 0"}, {0x100000003LL, 1, "Ball 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g.bm->SetnoBalls(c.balls);
    g.bm->SetBallsLeft(c.ballsLeft);
    g.bm->SelectPlayer(0);
    EXPECT_EQ(g.text("balls"), c.text);
  }
}

TEST(ScoreTexts, FeedbackTextsAreEmptiedForOneFrameWhenSwitchedOff) {
  Game g;
  g.t.players = 0;
  g.bm->SetDetailedScoreFeedback(true);
  startGame(g, 1);
  // The speed is cut to a whole number, not rounded: 12.9 is shown as 12.
  g.board->speed = 12.9f;
  g.board->bestMinute = 345;
  g.frame();
  EXPECT_EQ(g.text("speed"), "Speed: 12");
  EXPECT_EQ(g.text("best"), "Best: 345");
  g.bm->SetDetailedScoreFeedback(false);
  EXPECT_EQ(g.text("speed"), "");
  EXPECT_EQ(g.text("best"), "");
  // The switch empties the texts but leaves their messages queued, so the next frame writes them
  // again. Only a rebuild takes them off the display.
  g.frame();
  EXPECT_EQ(g.text("speed"), "Speed: 12");
  EXPECT_EQ(g.text("best"), "Best: 345");
  // The next rebuild leaves them out.
  g.bm->SetupTXT();
  EXPECT_EQ(g.dmi->Queued("speed"), nullptr);
  EXPECT_EQ(g.dmi->Queued("best"), nullptr);
}

TEST(ScoreTexts, TextsAreLocalizedOnlyWhenTheTableAndTheHostBothSaySo) {
  struct Case {
    bool tableSwitch;
    bool hostEnabled;
    std::string expected;
  };
  const Case cases[] = {
      {true, true, "Spieler 1"}, {false, true, "Player 1"}, {true, false, "Player 1"}, {false, false, "Player 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tableSwitch << " " << c.hostEnabled);
    Game g;
    // Both switches are set before the game starts, since the player's text is written then. Two
    // players are needed because a game of one leaves that text empty.
    g.t.SetLocalize(c.tableSwitch);
    g.host.localizationEnabled = c.hostEnabled;
    g.t.players = 0;
    startGame(g, 2);
    EXPECT_EQ(g.text("players"), c.expected);
  }
}

TEST(ScoreTexts, SetActivePutsAnotherSetupInForce) {
  // The second setup shares the players and balls templates, has a points message of its own and
  // names no feedback messages.
  Game g(hotseat::table(
      "lone = obj(9, \"lone\")\nsetup2 = obj(7, \"setup2\")\n"
      "setup2.pointsMsg = lone\nsetup2.playersMsg = players\nsetup2.ballsLeftMsg = balls\n"));
  g.t.players = 0;
  startGame(g, 1);
  g.log();
  g.display.clear();
  rvtest::TestTable::call(g.t.object<VTTarget>("setup2"), "setActive");
  EXPECT_EQ(*g.bm->GetScoreDisplaySetup(), g.t.object<ScoreDisplaySetup>("setup2"));
  EXPECT_EQ(g.log(), (Strings{"setup2.setupActivating", "setup2.setupActivated"}));
  EXPECT_EQ(g.display, (Strings{"Clear", "AddMsg(lone)", "AddMsg(balls)", "AddMsg(players)", "On"}));
}

TEST(ScoreTexts, ATableWithoutDisplayPlaysWithoutTexts) {
  Game g(hotseat::table("", false));
  g.t.players = 0;
  startGame(g, 2);
  // Two players with three balls each make six turns, so the game is over after the last one.
  for (int turn = 0; turn < 6; ++turn) {
    g.loseBall();
    g.frame();
  }
  const Strings log = g.log();
  // An empty log must stop the test here, since back() needs at least one entry.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "bm.prepareGameOver");
  EXPECT_EQ(g.bm->GetTextMessage(BallManager::kPointsText), nullptr);
}

TEST(ScoreTexts, ASetupWithoutARequiredMessageIsRefusedAtLoad) {
  for (const char* missing : {"pointsMsg", "playersMsg", "ballsLeftMsg"}) {
    SCOPED_TRACE(missing);
    hotseat::HotSeatTable t;
    std::string lines = "s = obj(0, \"s\")\nm = obj(1, \"m\")\n";
    for (const char* p : {"pointsMsg", "playersMsg", "ballsLeftMsg"}) {
      // Both properties that are set share the one template "m", so the missing property is the
      // only thing wrong with the table.
      if (std::string(p) != missing) lines += std::string("s.") + p + " = m\n";
    }
    ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"ScoreDisplaySetup", "TextTemplateDouble"}, lines)));
    try {
      t.initialize();
      // Reached only when initialize returns without throwing, that is, when the incomplete setup
      // was accepted.
      ADD_FAILURE() << "loaded";
    } catch (const Rv::LoadError& e) {
      const std::string what = rvtest::toString(e.what());
      EXPECT_NE(what.find("ScoreDisplaySetup \"s\""), std::string::npos) << what;
    }
  }
}

TEST(ScoreTexts, TheDisplayPositionIsAnEnumerationOfLabels) {
  DotmatrixPositionPVP provider;
  EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString("TopRight")), 2);
  EXPECT_EQ(str(provider.ToString(nullptr, 2)), "\"TopRight\"");
  // The smallest 32-bit integer marks a label that is not in the list. It is written as a
  // difference because 2147483648 does not fit an int literal.
  EXPECT_EQ(provider.ParseValue(nullptr, Rv::PureString("Middle")), -2147483647 - 1);
  EXPECT_EQ(str(provider.GetParseMessage()),
            "Invalid enum value : Middle\nEnum definition:\n"
            "StringListProvider([\"TopLeft\", \"TopCenter\", \"TopRight\", \"BottomLeft\", \"BottomRight\"])");
  // Starts at 0, so that the 255 below must have been written by SaveValue. The value 7 lies
  // outside the five labels (0 to 4).
  u8 byte = 0;
  DataBufferIOHandler out(&byte, 1);
  provider.SaveValue(out, 7, 16);
  EXPECT_EQ(byte, 255);
}

TEST(ScoreTexts, AFrameWithAllThreeTextsAllocatesNothing) {
  Game g;
  g.t.players = 0;
  g.bm->SetDetailedScoreFeedback(true);
  startGame(g, 1);
  g.board->speed = 1234.5f;
  g.board->bestMinute = 98765;
  g.board->SetScore(123456789);
  // Some frames run first, so that whatever is allocated once for the texts is not counted.
  for (int i = 0; i < 3; ++i) g.frame();
  rvtest::AllocationCounter counter;
  for (int i = 0; i < 10; ++i) {
    // The score changes on each pass, so the points text has to be written anew every time; an
    // unchanged text would prove little.
    g.board->SetScore(123456789 + u64(i) * 1000);
    // Only the ball manager is run, so allocations elsewhere in a table's frame do not count.
    g.bm->Process(1.0f / 60.0f);
  }
  // The counter is stopped before the texts are compared, since building those strings may
  // allocate.
  EXPECT_EQ(counter.stop(), 0);
  // The last pass has i = 9: 123456789 + 9000 = 123465789.
  EXPECT_EQ(g.text("points"), "123,465,789");
  EXPECT_EQ(g.text("speed"), "Speed: 1234");
}

}  // namespace
