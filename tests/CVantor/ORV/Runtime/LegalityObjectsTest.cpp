// The legality, achievement and high-score objects: their answers over the
// table's game type, legal state, tilt and operator menu, and the
// high-score decision over the table's list.
#include "TableRig.h"

#include "Runtime/LegalityObjects.h"

#include "BallManager/BallManager.h"
#include "Scoreboard/ScoreBoard.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"
#include "support/TableServiceDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::TestTable;
using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

// Each row gets a table of its own, so no tilt, legal state or setting carries over from the row
// before. The two objects are asked about the same state and their signals compared as one list,
// so a missing, doubled or swapped answer fails as well as a wrong one.
TEST(LegalityObjects, AnswersFollowGameTypeLegalStateTiltAndSettings) {
  const struct {
    ORVMultiplayerMode mode;
    s32 legalState;
    s64 tilt;
    s64 tiltLimit;
    bool factory;
    bool legal;         // LegalStateChecker
    bool achievements;  // AchievementAndTrophyBox
  } cases[] = {
      {0, 0, 0, 3, true, false, true},    // single play: achievements only
      {1, 0, 0, 3, true, true, false},    // online: counts, no achievements
      {-1, 0, 0, 3, true, true, false},   // side by side: the same
      {2, 0, 0, 3, true, false, false},   // hot seat: neither
      {3, 0, 0, 3, true, false, false},
      {4, 0, 0, 3, true, false, false},
      {0, 0, 2, 3, true, false, true},    // below the limit
      {1, 0, 2, 3, true, true, false},
      {0, 0, 3, 3, true, false, false},   // at the limit: tilted
      {1, 0, 3, 3, true, false, false},
      {0, 0, 99, 0, true, false, true},   // limit 0: never tilted
      {1, 0, 99, -1, true, true, false},
      {0, 3, 0, 3, true, false, false},   // any legal state but 0
      {1, 1, 0, 3, true, false, false},
      {0, 0, 0, 3, false, false, false},  // adjusted operator menu
      {1, 0, 0, 3, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " legal " + std::to_string(c.legalState) + " tilt " +
                 std::to_string(c.tilt) + "/" + std::to_string(c.tiltLimit) + (c.factory ? "" : " adjusted"));
    // The mode can only be given as the table is built; the other conditions are set on the
    // finished table, before either object is asked.
    TableRig rig(Singletons() + Obj("LegalStateChecker", "legal") + Obj("AchievementAndTrophyBox", "box"), c.mode);
    ASSERT_FALSE(rig.table->LoadFailed());
    rig.table->SetLegalState(c.legalState);
    rig.object<tabletest::RecNudgeManager>("nudge")->SetTilt(c.tilt);
    rig.object<tabletest::RecNudgeManager>("nudge")->SettiltLimit(c.tiltLimit);
    rig.object<tabletest::RecOperatorMenu>("menu")->factory = c.factory;
    // Both objects are watched before the first call, since their answers come as signals during
    // the calls and not as return values.
    rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*rig.table);
    recorder->Watch(rig.object<VTTarget>("legal"), "legal");
    recorder->Watch(rig.object<VTTarget>("box"), "box");
    TestTable::call(rig.object<VTTarget>("legal"), "getAvailabilityStatus");
    TestTable::call(rig.object<VTTarget>("box"), "getAvailabilityStatus");
    EXPECT_EQ(recorder->Take(), (Log{std::string("legal.availailityStatus(") + (c.legal ? "true" : "false") + ")",
                                     std::string("box.availailityStatus(") + (c.achievements ? "true" : "false") + ")"}));
  }
}

// A table that records the achievements its host is asked to earn.
class AchievementTable : public rvtest::GameTable, public rvtest::TableObjectDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  // Reads the flag at every call, so a test can adjust the menu between two awards on the same
  // table.
  bool OnFactorySettings() override { return factory; }
  void EarnAchievement(s32 slot) override { earned.push_back(slot); }
  bool factory = true;
  std::vector<s32> earned;
};

// Five calls go to the two objects and the list is compared once at the end, so an award that
// slips through any of the last three shows up as an extra slot. Each of those three changes one
// condition and puts the previous one back first, so a refusal has a single cause.
TEST(LegalityObjects, EarnedAwardsTheSlotOnlyWhileAchievementsCount) {
  AchievementTable t;
  t.nudge.tiltLimit = 3;
  // b's index is 4294967296 + 5, one past the 32-bit range plus the slot, so its low half is 5.
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"AchievementAndTrophyBox"}, "a = obj(0, \"a\")\nb = obj(0, \"b\")\n"
                                                                        "a.index = 4\nb.index = 4294967301\n")));
  t.initialize();
  VTTarget* a = t.object<VTTarget>("a");
  VTTarget* b = t.object<VTTarget>("b");
  TestTable::call(a, "earned");
  TestTable::call(b, "earned");  // the low 32 bits: slot 5
  t.factory = false;
  TestTable::call(a, "earned");
  t.factory = true;
  // With the limit at 3, a tilt of 3 is already tilted.
  t.nudge.tilt = 3;
  TestTable::call(a, "earned");
  t.nudge.tilt = 0;
  // The tilt is back at 0 here, so the second player alone stops the award.
  t.players = 2;
  TestTable::call(a, "earned");
  EXPECT_EQ(t.earned, (std::vector<s32>{4, 5}));
}

// A table with one player and a high-score list filled from the given scores. The recorder is
// added after the filling, so its log starts with the first question a test asks. hs and recorder
// point into the rig's table and are not deleted here.
struct ScoreRig {
  explicit ScoreRig(std::vector<s64> scores) : rig(Singletons() + Obj("HighScoreInterface", "hs")) {
    hs = rig.object<VTTarget>("hs");
    rig.object<BallManager>("bm")->OnstartGame(1);  // player 0 plays
    for (size_t i = 0; i < scores.size(); ++i) {
      VTUcs2 name;
      // Entry i is named by the letter 'A' + i, so an initial in the log tells which entry it came
      // from.
      name.Set(std::string(1, char('A' + i)).c_str());
      rig.table->AddLocalHighScore(name, scores[i], false);
    }
    recorder = rvtest::SignalRecorder::Add(*rig.table);
    recorder->Watch(hs, "hs");
  }
  // Sets the current player's score, asks about player 0 and hands back only the signals since the
  // last Take, so calls can follow each other on one rig.
  Log evaluate(u64 score) {
    rig.object<ScoreBoard>("score")->SetScore(static_cast<s64>(score));
    TestTable::call(hs, "evaluateHighScore", s64(0));
    return recorder->Take();
  }

  TableRig rig;
  VTTarget* hs = nullptr;
  rvtest::SignalRecorder* recorder = nullptr;
};

TEST(HighScoreInterface, AScoreEntersAShortListOrBeatsAnEntry) {
  {
    // Nine entries leave a place free, so even a score of 0 gets in.
    ScoreRig nine({900, 800, 700, 600, 500, 400, 300, 200, 100});
    EXPECT_EQ(nine.evaluate(0), (Log{"hs.inputInitial(0)"}));
  }
  // With ten entries the list is full and the lowest, 100, has to be beaten: an equal 100 stays
  // out and 101 enters.
  ScoreRig ten({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  EXPECT_EQ(ten.evaluate(100), (Log{"hs.notHighScore"}));
  EXPECT_EQ(ten.evaluate(101), (Log{"hs.inputInitial(0)"}));
  // A player who is none of the game's scores 0.
  TestTable::call(ten.hs, "evaluateHighScore", s64(3));
  EXPECT_EQ(ten.recorder->Take(), (Log{"hs.notHighScore"}));
  // Scores compare as unsigned values: a negative entry is above any score.
  ScoreRig negative({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  EXPECT_EQ(negative.evaluate(5000000000ull), (Log{"hs.notHighScore"}));
}

TEST(HighScoreInterface, EntriesByIndexAndNothingOutsideTheList) {
  {
    ScoreRig empty({});
    TestTable::call(empty.hs, "getNumOfHighScores");
    EXPECT_EQ(empty.recorder->Take(), (Log{"hs.numOfHighScores(0)"}));
  }
  ScoreRig two({700, 300});
  TestTable::call(two.hs, "getNumOfHighScores");
  // Only 0 and 1 are entries; the other indices must send no signal at all. 4294967296 has all its
  // low 32 bits zero, so an index cut to 32 bits would answer with entry 0 and log 700 and "A" a
  // second time.
  for (s64 i : {s64(-1), s64(0), s64(1), s64(2), s64(4294967296)}) {
    TestTable::call(two.hs, "getScore", i);
    TestTable::call(two.hs, "getInitial", i);
  }
  // reset changes no answer.
  TestTable::call(two.hs, "reset");
  TestTable::call(two.hs, "getNumOfHighScores");
  EXPECT_EQ(two.recorder->Take(), (Log{"hs.numOfHighScores(2)", "hs.score(700)", "hs.initial(\"A\")", "hs.score(300)",
                                       "hs.initial(\"B\")", "hs.numOfHighScores(2)"}));
}

// A table whose list holds 1000, 900, ..., 100 and whose second player
// scored 950; what the announcement asks of it is logged in order.
class HighScoreTable : public rvtest::GameTable, public rvtest::TableObjectDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  s32 GetHighScoreCount() override { return 10; }
  // Index 9 gives 100, the score to beat: player 1 with 950 enters, and player 0 with 0 does not.
  s64 GetHighScoreValue(s32 i) override { return 1000 - 100 * i; }
  u64 GetPlayerScore(s32 player) override { return player == 1 ? 950 : 0; }
  void HostPlayerChange(s32 player) override { calls.push_back("host(" + std::to_string(player) + ")"); }
};

// Writes into a log it does not own, so that its entries fall in order among the table's. The log
// has to outlive it.
struct PlayerHost final : VTInterface {
  explicit PlayerHost(std::vector<std::string>& log) : calls(log) {}
  void OnPlayerChange(int player) override { calls.push_back("interface(" + std::to_string(player) + ")"); }
  std::vector<std::string>& calls;
};

TEST(HighScoreInterface, AHighScoreMakesThePlayerCurrentBeforeAskingForInitials) {
  HighScoreTable t;
  t.multiPlayerIndex = 2;  // the player's colour on the display
  ASSERT_TRUE(t.parse(rvtest::makeSkeleton({"HighScoreInterface"}, "hs = obj(0, \"hs\")\n")));
  t.initialize();
  PlayerHost host(t.calls);
  // The instance is global and host lives on this stack frame, so the previous one is kept and put
  // back before the test ends.
  VTInterface* previous = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(t);
  recorder->Watch(t.object<VTTarget>("hs"), "hs");
  // Sends the signals into the table's own list, which makes the order between calls and signals
  // checkable.
  recorder->SetLog(&t.calls);
  // Drops whatever parsing and initialising logged.
  t.calls.clear();
  TestTable::call(t.object<VTTarget>("hs"), "evaluateHighScore", s64(1));
  TestTable::call(t.object<VTTarget>("hs"), "evaluateHighScore", s64(0));
  VTInterface::m_Instance = previous;
  // The colour is multiPlayerIndex, 2, and not the player's number, 1. Player 0's refused score
  // adds its signal only: no change of player goes with it.
  EXPECT_EQ(t.calls, (Log{"host(1)", "color(2)", "interface(1)", "hs.inputInitial(1)", "hs.notHighScore"}));
}

}  // namespace
