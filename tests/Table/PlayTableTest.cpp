// The playing table: holds and the resume countdown, trophies and
// achievements, games towards the result screens and the analytics,
// invalidation, competition notices and the factory-settings box.
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "support/TableHostDoubles.h"

#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rvtest::RecordingTableEnvironment;

// One floor node, drawn and collided with the same mesh. The contents of floor.obj come from the
// pair that Play hands to modelBytes along with this text, so the names in both places must match.
const char* kPlayfield = R"(
material m raw 0x5FF0 data 07000000
node root {
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
}
)";

// A table of the given game type, loaded with two trophies whose animation
// lasts one second; achievement slots 0 to 2 have ids 100 to 102.
struct Play {
  RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable* table = nullptr;

  explicit Play(s32 type = 0) {
    // gameType is shared by all tables, so it has to be set before the table is constructed. The
    // destructor puts it back to 0; otherwise a two-table test would change the tests that run
    // after it.
    Table::gameType = type;
    for (s32 i = 0; i < 3; ++i) info.systemAchievements[i] = 100 + i;
    info.contextId = 7;
    info.name = Rv::Ucs2("Test");
    table = new Table::PlayTable(&info, env);
    EXPECT_TRUE(rvtest::loadModel(table->playfield(), rvtest::modelBytes(kPlayfield, {{"floor.obj", rvtest::kFloorObj}})));
    EXPECT_TRUE(rvtest::loadModel(table->trophyModel(),
                                  rvtest::modelBytes("node t {\n  node trophy_01 {\n  }\n  node trophy_02 {\n  }\n}\n"),
                                  "trophy.rvm"));
    EXPECT_TRUE(rvtest::loadTrophyAnimation(table->trophyAnimation()));
    // Initialization comes last, once the playfield, the trophy model and the trophy animation are
    // all loaded.
    table->initialize();
  }
  ~Play() {
    // The table was made with info and env, so it is deleted here in the body, while both members
    // still exist.
    delete table;
    Table::gameType = 0;
  }
  Table::PlayTable& t() { return *table; }
};

TEST(PlayTable, CountdownShowsThreeTwoOneAndALaunchPressEndsIt) {
  Play p;
  p.t().startCountdown();
  struct Shown {
    s32 counter;
    s32 value;
  };
  std::vector<Shown> shown;
  // 192 frames from 191 down to 0, and the frame that ends it at 0.
  for (s32 i = 0; i < 193; ++i) {
    // The countdown runs by calls of process, not by seconds: the 193 calls of 0.01 s add up to
    // less than two seconds.
    EXPECT_FALSE(p.t().process(0.01f, 1.0f)) << "held while counting down";
    shown.push_back({p.t().countdown(), p.t().delayedPauseValue()});
  }
  for (const Shown& s : shown) {
    // Each number stays for 64 frames: 191 to 128 show 3, 127 to 64 show 2, 63 to 0 show 1. The
    // ended countdown gives -1 for both counter and value.
    const s32 expected = s.counter >= 128 ? 3 : (s.counter >= 64 ? 2 : (s.counter >= 0 ? 1 : -1));
    EXPECT_EQ(s.value, expected) << s.counter;
  }
  EXPECT_EQ(shown.front().counter, 191);
  EXPECT_EQ(shown.back().counter, -1);
  EXPECT_TRUE(p.t().process(0.01f, 1.0f));

  // A launch press ends it at once: the frame steps, and the press is gone.
  p.t().startCountdown();
  // One held frame first, so that the press arrives in a countdown that is already running.
  p.t().process(0.01f, 1.0f);
  p.env.launchPresses[0] = 1;
  EXPECT_TRUE(p.t().process(0.01f, 1.0f));
  EXPECT_EQ(p.t().countdown(), -1);
  // The press is used up by ending the countdown, so the same press cannot launch a ball as well.
  EXPECT_EQ(p.env.launchPresses[0], 0);
  EXPECT_EQ(p.t().delayedPauseValue(), -1);
}

TEST(PlayTable, HoldsAndPausesStopTheTableAndItsSounds) {
  Play p;
  EXPECT_TRUE(p.t().process(0.01f, 1.0f));
  EXPECT_FALSE(p.t().soundsHeld());
  // A message box holds a running game; the countdown then follows.
  p.t().gameBegin_(true);
  p.env.messageBox = true;
  EXPECT_FALSE(p.t().process(0.01f, 1.0f));
  EXPECT_TRUE(p.t().soundsHeld());
  EXPECT_EQ(p.env.voices.paused[0], 1);
  EXPECT_EQ(p.env.voices.paused[1], 1);
  // A held frame already sets the countdown to its start, so the full 192 frames follow once the
  // hold is over.
  EXPECT_EQ(p.t().countdown(), 191);
  EXPECT_EQ(p.t().delayedPauseValue(), -1);  // not shown while held
  p.env.messageBox = false;
  p.env.pause = true;
  EXPECT_FALSE(p.t().process(0.01f, 1.0f));
  // Pausing during the countdown opens the menu, and the frame is still held.
  EXPECT_EQ(p.env.pauseMenuOpened, 1);
  p.env.pause = false;
  p.env.active = false;  // an inactive engine ends the countdown
  EXPECT_TRUE(p.t().process(0.01f, 1.0f));
  EXPECT_FALSE(p.t().soundsHeld());
  // Two held frames were followed by one resume for each of the two voice groups, so pausing and
  // resuming stay paired.
  EXPECT_EQ(p.env.voices.resumed[0], 1);
  EXPECT_EQ(p.env.voices.resumed[1], 1);
  // Of the four calls of process, the first came before gameBegin_ and two were held. Just the
  // last one counts as play time.
  EXPECT_FLOAT_EQ(p.t().playTime(), 0.01f);
}

TEST(PlayTable, ATrophyHoldsEvenATwoTableGameAndDropsASecondOne) {
  Play p(-1);
  p.t().playAchievementAnimation(1);
  p.t().playAchievementAnimation(0);  // dropped: one is shown
  EXPECT_EQ(p.t().trophyShown(), 1);
  // A single sound shows that the dropped trophy did not even start.
  EXPECT_EQ(p.env.guiSounds, std::vector<std::string>{"trophy"});
  // Slots count from 0 and the node names from 01, so slot 1 shows trophy_02.
  EXPECT_TRUE(p.t().trophyModel().findSpaceByName("trophy_02")->isVisible());
  EXPECT_FALSE(p.t().trophyModel().findSpaceByName("trophy_01")->isVisible());
  s32 held = 0;
  while (!p.t().process(0.1f, 1.0f) && held < 100) ++held;
  // Ten steps of 0.1 s are held and the next one runs the table. The limit of 100 in the loop ends
  // the test if the trophy would stay for good.
  EXPECT_EQ(held, 10);  // one second of animation
  EXPECT_EQ(p.t().trophyShown(), -1);
  EXPECT_FALSE(p.t().trophyModel().findSpaceByName("trophy_02")->isVisible());
}

TEST(PlayTable, AchievementsCountOnceAndOnlyInSinglePlayGamesThatCount) {
  {
    Play p;
    p.t().gameBegin_(true);
    p.t().achievementEarned(1);
    // Trophy over, then the same slot again: no second unlock or animation.
    for (s32 i = 0; i < 20; ++i) p.t().process(0.1f, 1.0f);
    // The environment's list is emptied, yet the second call below adds no unlock: the table goes
    // by its own record of what was earned.
    p.env.unlocked.clear();
    p.t().achievementEarned(1);
    EXPECT_EQ(p.env.unlocks, std::vector<s32>{101});
    EXPECT_EQ(p.env.guiSounds.size(), 1u);
    // The record is a bit mask by slot: slot 1 gives 1 << 1 = 2.
    EXPECT_EQ(p.t().earnedAchievements(), 2u);
    // A slot beyond the trophies is ignored.
    p.t().achievementEarned(5);
    EXPECT_EQ(p.env.unlocks.size(), 1u);
  }
  {
    Play p(2);  // hot seat
    p.t().achievementEarned(0);
    EXPECT_TRUE(p.env.unlocks.empty());
  }
  {
    Play p;
    p.t().gameBegin_(true);
    p.t().invalidateGame(1);
    p.t().achievementEarned(0);
    EXPECT_TRUE(p.env.unlocks.empty());
    // An invalidated game gets neither the unlock nor the animation.
    EXPECT_EQ(p.t().trophyShown(), -1);
  }
}

TEST(PlayTable, MetricBuckets) {
  struct Case {
    s64 value;
    s64 base;
    const char* text;
  };
  // The buckets start at 0 to base and then double: for base 10 they are 0 - 10, 10 - 20, 20 - 40,
  // 40 - 80. The upper bound belongs to its bucket, so 200000 is still in 100000 - 200000 and 10
  // in 0 - 10.
  for (const Case c : {Case{250000, 100000, "200000 - 400000"}, Case{200000, 100000, "100000 - 200000"},
                       Case{100000, 100000, "0 - 100000"}, Case{0, 100000, "0 - 100000"}, Case{10, 10, "0 - 10"},
                       Case{11, 10, "10 - 20"}, Case{45, 10, "40 - 80"}}) {
    Rv::String text;
    Table::PlayTable::calculateMetricValue(c.value, 0, c.base, text);
    EXPECT_EQ(text, Rv::PureString(c.text)) << c.value;
  }
}

TEST(PlayTable, AGameEndGoesToTheResultScreenAndTheAnalytics) {
  Play p;
  p.t().gameBegin_(true);
  for (s32 i = 0; i < 95; ++i) p.t().process(0.1f, 1.0f);  // 9.5 s
  p.t().gameEnd(250000, 0, 45, 0, false);
  EXPECT_FALSE(p.t().gameRunning());
  EXPECT_TRUE(p.t().gameEnded());
  ASSERT_EQ(p.env.results.size(), 2u);
  EXPECT_EQ(p.env.results[0], "result 7 250000 0");
  // The 9.5 s played are reported as 10, and the 45 is the third argument of gameEnd.
  EXPECT_EQ(p.env.results[1], "ended 250000 10 45");
  ASSERT_EQ(p.env.metrics.size(), 1u);
  // The same buckets as in MetricBuckets: base 100000 puts the score 250000 into 200000 - 400000,
  // and base 10 puts the speed 45 into 40 - 80.
  EXPECT_EQ(p.env.metrics[0], "Test SinglePlay GameEnd|Score=200000 - 400000|Time=0 - 10|ScoreSpeed=40 - 80");

  // A hot-seat end lists the players from the last down; other counts are
  // refused.
  EXPECT_TRUE(p.t().endHotseatGame(3, 10, 20, 30, 40));
  // With three players the fourth score, 40, is left out.
  EXPECT_EQ(p.env.results.back(), "hotseat 3:30 2:20 1:10");
  EXPECT_EQ(p.env.metrics.back(), "Local Hotseat GameEnd");
  EXPECT_FALSE(p.t().endHotseatGame(5, 1, 2, 3, 4));
  EXPECT_FALSE(p.t().endHotseatGame(1, 1, 2, 3, 4));
}

TEST(PlayTable, TwoTablesKeepScoreAndInvalidationAtANewGame) {
  for (s32 type : {0, 1, -1}) {
    SCOPED_TRACE(type);
    Play p(type);
    p.t().gameBegin_(true);
    p.env.score = 5000;
    p.t().process(0.01f, 1.0f);
    p.t().setNBalls(2);
    p.t().invalidateGame(1);
    p.t().gameEnd(5000, 0, 1, 1, false);
    p.t().gameBegin_(true);
    // Type 0 starts afresh, with no score, no balls and reason -1. Types 1 and -1 carry 5000, 2
    // and 1 over into the next game.
    const bool kept = type != 0;
    EXPECT_EQ(p.t().score(), kept ? 5000 : 0);
    EXPECT_EQ(p.t().balls(), kept ? 2 : 0);
    EXPECT_EQ(p.t().invalidationReason(), kept ? 1 : -1);
    EXPECT_TRUE(p.t().gameRunning());
    // Play time starts again for all three types, even where the score is kept.
    EXPECT_EQ(p.t().playTime(), 0.0f);
  }
}

TEST(PlayTable, InvalidationNoticesShowOnceAndNotForReasonTwo) {
  for (s32 reason : {1, 2, 3}) {
    SCOPED_TRACE(reason);
    Play p;
    p.env.notifyReady = true;
    p.t().gameBegin_(true);
    p.t().invalidateGame(reason);
    p.t().invalidateGame(reason);
    // The environment hears of both calls; it is the notice to the player that is held to one.
    EXPECT_EQ(p.env.invalidations, (std::vector<s32>{reason, reason}));
    p.t().SetCompetitionInfo();
    p.t().SetCompetitionInfo();
    if (reason == 2) {
      EXPECT_TRUE(p.env.notices.empty());
    } else {
      const std::string n = std::to_string(reason);
      // A notice is two text keys, ending in _0 and _1, joined by a line break.
      EXPECT_EQ(p.env.notices,
                std::vector<std::string>{"CH_INVALIDATED_CAUSE_" + n + "_0\nCH_INVALIDATED_CAUSE_" + n + "_1"});
    }
  }
}

TEST(PlayTable, CompetitionNoticesCongratulateOrName) {
  Play p;
  p.env.notifyReady = true;
  // The first number of a competition picks the wording: 4 leads to the OPPONENT_ALLTIME keys and
  // 1 to the OWN_WEEKLY keys below.
  p.env.competitions = {{4, 1000, 900, "Ann", "weekly"}, {1, 3000000, 2999000, "Bob", "x"}};
  p.t().gameBegin_(true);
  p.env.score = 1500;
  p.t().process(0.01f, 1.0f);
  p.env.beaten = 0;
  p.t().SetCompetitionInfo();
  ASSERT_EQ(p.env.notices.size(), 1u);
  EXPECT_EQ(p.env.notices[0], "CH_CONG_OPPONENT_ALLTIME_0\nCH_CONG_OPPONENT_ALLTIME_1");
  // With nothing beaten (-1), the notice is about the next competition, here index 1.
  p.env.beaten = -1;
  p.env.next = 1;
  p.t().SetCompetitionInfo();
  ASSERT_EQ(p.env.notices.size(), 2u);
  EXPECT_EQ(p.env.notices[1], "CH_ATTEMPT_OWN_WEEKLY_0\nCH_ATTEMPT_OWN_WEEKLY_1");
  // Reaching the current competition's target ends it.
  p.env.current = 1;
  // Exactly the target of competition 1: reaching it is enough, it need not be passed.
  p.env.score = 3000000;
  p.t().process(0.01f, 1.0f);
  p.t().SetCompetitionInfo();
  EXPECT_EQ(p.env.current, -1);
}

TEST(PlayTable, TheFactoryBoxWaitsForTheLoadAndShowsOnce) {
  Play p;
  p.env.changing = true;
  p.t().ActivateFactorySettingsWarningWindow();
  // The request is kept while the load goes on, and the first frame after it shows the box.
  EXPECT_TRUE(p.t().factoryWarningPending());
  p.t().process(0.01f, 1.0f);
  EXPECT_EQ(p.env.factoryBoxes, 0);
  p.env.changing = false;
  p.t().process(0.01f, 1.0f);
  EXPECT_EQ(p.env.factoryBoxes, 1);
  EXPECT_FALSE(p.t().factoryWarningPending());
  // A second request on the same table shows no further box.
  p.t().ActivateFactorySettingsWarningWindow();
  p.t().process(0.01f, 1.0f);
  EXPECT_EQ(p.env.factoryBoxes, 1);
}

}  // namespace
