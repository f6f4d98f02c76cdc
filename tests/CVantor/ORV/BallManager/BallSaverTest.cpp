// Ball savers: on for a time or for one save, the table's save-time
// factor, the switch-off handshake of BallSaverNG, and what a table reset
// leaves of them.
#include "FlowTable.h"

#include <gtest/gtest.h>

namespace {

using flowtest::FlowTable;
using flowtest::line;
using flowtest::Strings;

struct SaverTable : FlowTable {
  explicit SaverTable(const char* cls, const std::string& lines = std::string())
      : FlowTable(line(cls, "saver") + lines) {
    signals();
  }
  BallSaverBase& saver() { return *get<BallSaverBase>("saver"); }
  Timer& timer() { return *saver().GetSaveTimer(); }
  // A ball drains: whether it was saved, and the signals it gave.
  std::pair<bool, Strings> drain() {
    const bool saved = saver().Save();
    return {saved, signals()};
  }
};

const std::pair<bool, Strings> kNotSaved{false, {}};

TEST(BallSaver, ATimeOfZeroSavesUntilTheNextFrame) {
  SaverTable s("BallSaver", "saver.defaultTime = 10\n");
  s.saver().OnsaveBall();  // SaveBall(0): the timer's least delay
  EXPECT_EQ(s.signals(), (Strings{"saver.on"}));
  EXPECT_TRUE(s.saver().BallSaverIsOn());
  EXPECT_EQ(s.drain(), (std::pair<bool, Strings>{true, {"saver.ballSaved"}}));
  s.frame();
  EXPECT_EQ(s.signals(), (Strings{"saver.off"}));
  EXPECT_FALSE(s.saver().BallSaverIsOn());
  EXPECT_EQ(s.drain(), kNotSaved);
}

TEST(BallSaver, OneSaveEndsWithTheFirstDrain) {
  SaverTable s("BallSaver", "saver.defaultTime = 10\n");
  s.saver().OnsaveBallOnce();
  EXPECT_EQ(s.signals(), (Strings{"saver.on"}));
  EXPECT_TRUE(*s.saver().GetOnce());
  s.run(3.0f);
  EXPECT_TRUE(s.signals().empty());
  EXPECT_EQ(s.drain(), (std::pair<bool, Strings>{true, {"saver.ballSaved", "saver.off"}}));
  EXPECT_FALSE(*s.saver().GetOnce());
  EXPECT_FALSE(s.timer().IsRunning());
  s.run(1.0f);
  EXPECT_EQ(s.drain(), kNotSaved);
}

TEST(BallSaver, OneSaveWhileRunningOnlyReplacesTheTime) {
  SaverTable s("BallSaver");
  s.saver().SaveBall(20.0f);
  s.run(2.0f);
  s.saver().SaveBallOnce(5.0f);
  EXPECT_EQ(s.signals(), (Strings{"saver.on"}));  // no second "on"
  EXPECT_FALSE(*s.saver().GetOnce());
  EXPECT_NEAR(s.timer().Remaining(), 5.0f, 1e-4f);
  // Every drain within those 5 seconds is saved; the saver stays on.
  for (int i = 0; i < 3; ++i) {
    s.run(1.0f);
    EXPECT_EQ(s.drain(), (std::pair<bool, Strings>{true, {"saver.ballSaved"}}));
  }
  s.run(2.1f);
  EXPECT_EQ(s.signals(), (Strings{"saver.off"}));
  EXPECT_EQ(s.drain(), kNotSaved);
}

TEST(BallSaver, EveryTimeIsScaledByTheTablesFactor) {
  struct Case {
    f32 factor;
    f32 given;
    f32 timerSeconds;  // as the timer counts it (0 counts as its least delay)
  };
  const Case cases[] = {{1.0f, 8.0f, 8.0f}, {0.5f, 8.0f, 4.0f}, {0.0f, 8.0f, Timer::kLeastDelay}};
  for (const char* cls : {"BallSaver", "BallSaverNG"}) {
    for (const Case& c : cases) {
      for (bool once : {false, true}) {
        SCOPED_TRACE(std::string(cls) + " factor " + std::to_string(c.factor) + (once ? " once" : ""));
        SaverTable s(cls);
        s.t.ballSaveTimeFactor = c.factor;
        once ? s.saver().SaveBallOnce(c.given) : s.saver().SaveBall(c.given);
        if (c.factor == 0.0f && std::string(cls) == "BallSaverNG") {
          // Nothing is shorter than no time left: the timer is not started.
          EXPECT_FALSE(s.timer().IsRunning());
          continue;
        }
        EXPECT_NEAR(s.timer().GetAlarmTime() - s.t.GetTime(), c.timerSeconds, 1e-5f);
      }
    }
  }
  // With a factor of 0 the BallSaver is on until the next frame only.
  SaverTable s("BallSaver");
  s.t.ballSaveTimeFactor = 0.0f;
  s.saver().SaveBallOnce(30.0f);
  EXPECT_TRUE(s.saver().BallSaverIsOn());
  s.frame();
  EXPECT_EQ(s.signals(), (Strings{"saver.on", "saver.off"}));
  EXPECT_FALSE(s.saver().BallSaverIsOn());
}

TEST(BallSaver, ATableResetDisarmsAOneSaveLeftFromTheLastGame) {
  SaverTable s("BallSaver", "saver.defaultTime = 10\n");
  s.saver().OnsaveBallOnce();
  s.signals();
  s.t.Reset();  // the next game
  EXPECT_FALSE(*s.saver().GetOnce());
  EXPECT_FALSE(s.saver().BallSaverIsOn());
  EXPECT_EQ(s.drain(), kNotSaved);
  EXPECT_TRUE(s.signals().empty());
}

// --- BallSaverNG.

TEST(BallSaverNG, NoTimeMeansTheDefaultTime) {
  SaverTable s("BallSaverNG", "saver.defaultTime = 10\n");
  s.saver().OnsaveBall();
  EXPECT_EQ(s.signals(), (Strings{"saver.on"}));
  EXPECT_EQ(static_cast<BallSaverNG&>(s.saver()).State(), 1);
  EXPECT_NEAR(s.timer().Remaining(), 10.0f, 1e-4f);
  s.run(9.9f);
  EXPECT_TRUE(s.signals().empty());
  s.run(0.2f);
  EXPECT_EQ(s.signals(), (Strings{"saver.prepareOff"}));
}

TEST(BallSaverNG, ARunningTimeIsNeverShortened) {
  SaverTable s("BallSaverNG");
  s.saver().SaveBall(20.0f);
  s.run(2.0f);
  const f32 alarm = s.timer().GetAlarmTime();
  s.saver().SaveBall(5.0f);
  EXPECT_EQ(s.timer().GetAlarmTime(), alarm);
  EXPECT_NEAR(s.timer().Remaining(), 18.0f, 0.02f);
  EXPECT_EQ(s.signals(), (Strings{"saver.on", "saver.on"}));
  // A longer one replaces it; a one-save while on changes nothing else.
  s.saver().SaveBallOnce(30.0f);
  EXPECT_NEAR(s.timer().Remaining(), 30.0f, 1e-4f);
  EXPECT_FALSE(*s.saver().GetOnce());
  EXPECT_TRUE(s.signals().empty());
}

TEST(BallSaverNG, SwitchingOffSavesUntilOffReady) {
  SaverTable s("BallSaverNG");
  BallSaverNG& ng = static_cast<BallSaverNG&>(s.saver());
  ng.SaveBall(1.0f);
  ng.OnoffReady();  // not switching off: nothing
  EXPECT_EQ(ng.State(), 1);
  s.run(1.05f);
  EXPECT_EQ(s.signals(), (Strings{"saver.on", "saver.prepareOff"}));
  EXPECT_EQ(ng.State(), 2);
  EXPECT_TRUE(ng.BallSaverIsOn());
  EXPECT_EQ(s.drain(), (std::pair<bool, Strings>{true, {"saver.ballSaved"}}));
  EXPECT_EQ(ng.State(), 2);
  ng.SlotHandleroffReady();
  EXPECT_EQ(s.signals(), (Strings{"saver.off"}));
  EXPECT_EQ(ng.State(), 0);
  EXPECT_EQ(s.drain(), kNotSaved);

  // A one-save ends at its drain, without "prepareOff".
  ng.SaveBallOnce(10.0f);
  EXPECT_EQ(s.drain(), (std::pair<bool, Strings>{true, {"saver.on", "saver.ballSaved", "saver.off"}}));
  EXPECT_FALSE(s.timer().IsRunning());
}

TEST(BallSaverNG, WithoutOffReadyTheExpiryAnnouncesTheSwitchOffAgain) {
  SaverTable s("BallSaverNG");
  s.saver().SaveBall(2.0f);
  s.saver().SlotHandlersaveBallOff();
  EXPECT_EQ(s.signals(), (Strings{"saver.on", "saver.prepareOff"}));
  s.run(2.1f);
  EXPECT_EQ(s.signals(), (Strings{"saver.prepareOff"}));
  EXPECT_EQ(static_cast<BallSaverNG&>(s.saver()).State(), 2);
}

TEST(BallSaverNG, InitializeAndResetSwitchItOffSilently) {
  SaverTable s("BallSaverNG");
  BallSaverNG& ng = static_cast<BallSaverNG&>(s.saver());
  for (bool reset : {false, true}) {
    ng.SaveBallOnce(5.0f);
    ASSERT_EQ(ng.State(), 1);
    ASSERT_TRUE(*ng.GetOnce());
    s.signals();
    reset ? s.t.Reset() : ng.Initialize();
    EXPECT_EQ(ng.State(), 0);
    EXPECT_FALSE(*ng.GetOnce());
    EXPECT_TRUE(s.signals().empty());
  }
}

}  // namespace
