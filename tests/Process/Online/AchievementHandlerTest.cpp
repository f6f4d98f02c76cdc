// The achievement handler on the local game service: ids asked about are
// checked a second after sign-in, one at a time; unlocks are recorded at
// once and reported once per player; what is earned offline is reported at
// the next sign-in. Also the sign-in's analytics record.
#include "NetTestSupport.h"

#include "Process/PinballAchievementHandler.h"
#include "Process/TextureManager.h"

#include "platform/Analytics.h"

#include <algorithm>

namespace nettest {
namespace {

class AchievementTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    Rv::Platform::Analytics::instance().reset();
    handler = cPinballAchievementHandler::Get();
    handler->m_Event.RegisterEventHandler<AchievementTest, &AchievementTest::unlocked>(this);
  }
  void TearDown() override {
    handler->m_Event.UnregisterEventHandler(this);
    cPinballAchievementHandler::Destroy();
    Rv::Platform::Analytics::instance().reset();
    NetFixture::TearDown();
  }
  void unlocked(int id) { events.push_back(id); }

  // The player of player.cfg signed in, with the achievements the service
  // lists; the handler's list reloaded.
  void signIn(const std::string& listed, const std::string& extra = "") {
    write("player.cfg", "authenticated 1\nid 4321\nalias Ann\n" + extra);
    write("achievements.txt", listed);
    service().open(folder);
    online.initRanking();
    ASSERT_TRUE(stepUntil([] { return net.IsUserOnline() && GameCenter::achievements(); }));
  }
  int reportsOf(const char* identifier) const {
    const Rv::DynamicArray<Rv::String>* list = GameCenter::achievements();
    int n = 0;
    for (s32 i = 0; list && i < list->count(); ++i) n += (*list)[i] == Rv::PureString(identifier) ? 1 : 0;
    return n;
  }
  std::string fileLines() { return rvtest::readFile(folder + "/achievements.txt"); }

  cPinballAchievementHandler* handler = nullptr;
  std::vector<int> events;
};

TEST_F(AchievementTest, AnIdAskedAboutIsCheckedASecondAfterSignIn) {
  EXPECT_FALSE(handler->IsAchivementUnlocked(7));
  ASSERT_EQ(handler->m_Achievements.count(), 1);
  EXPECT_FALSE(handler->IsAchivementUnlocked(8));
  signIn("QB_ACH_7\n");
  EXPECT_EQ(handler->m_UserID, 4321);
  // The delay runs on the process manager's clock: nothing is checked in
  // the first half second.
  steps(30);
  EXPECT_EQ(handler->m_CheckIndex, 0);
  EXPECT_FALSE(handler->IsAchivementUnlocked(7));
  const int before = handler->m_Version;
  ASSERT_TRUE(stepUntil([&] { return handler->m_CheckIndex == 2; }));
  EXPECT_TRUE(handler->IsAchivementUnlocked(7));
  EXPECT_FALSE(handler->IsAchivementUnlocked(8));
  EXPECT_EQ(handler->m_Version, before + 2) << "one raise per finished check";
  EXPECT_TRUE(events.empty()) << "a check is no unlock";

  // A repeated sign-in notice of the same player keeps flags and position;
  // an id appended later is checked when the index reaches it.
  net.OnUserLoggedIn(4321, "Ann");
  EXPECT_TRUE(handler->IsAchivementUnlocked(7));
  EXPECT_EQ(handler->m_CheckIndex, 2);
  EXPECT_FALSE(handler->IsAchivementUnlocked(9));
  steps(4);
  EXPECT_EQ(handler->m_CheckIndex, 3);
  // Signing out clears every flag.
  const int beforeReset = handler->m_Version;
  net.OnUserLoggedOut(4321);
  EXPECT_EQ(handler->m_UserID, PlatformLib::kNoOnlineID);
  EXPECT_FALSE(handler->IsAchivementUnlocked(7));
  EXPECT_EQ(handler->m_CheckIndex, 0);
  EXPECT_EQ(handler->m_Version, beforeReset + 1);
}

TEST_F(AchievementTest, UnlockingTwiceRaisesTwiceAndReportsOnce) {
  signIn("");
  ASSERT_TRUE(stepUntil([&] { return handler->m_Delay <= 0.0f; }));
  const int version = handler->m_Version;
  const s32 processes = PlatformLib::gProcessManager.GetNewProcessCount();
  handler->SetUnlocked(7);
  handler->SetUnlocked(7);
  EXPECT_EQ(PlatformLib::gProcessManager.GetNewProcessCount(), processes + 2) << "two unlock processes";
  EXPECT_EQ(handler->m_Version, version + 2);
  EXPECT_EQ(events, (std::vector<int>{7}));
  EXPECT_TRUE(handler->IsAchivementUnlocked(7));
  ASSERT_TRUE(stepUntil([&] { return reportsOf("QB_ACH_7") > 0; }));
  steps(10);
  EXPECT_EQ(reportsOf("QB_ACH_7"), 1) << "the service saw one report";
  EXPECT_NE(fileLines().find("QB_ACH_7"), std::string::npos);
}

TEST_F(AchievementTest, ACheckEndingWithAnErrorLeavesTheFlagAndMovesOn) {
  handler->IsAchivementUnlocked(7);
  handler->IsAchivementUnlocked(8);
  signIn("QB_ACH_7\nQB_ACH_8\n");
  ASSERT_TRUE(stepUntil([&] { return static_cast<bool>(handler->m_Check); }));
  EXPECT_EQ(handler->m_Check->m_AchievementID, 7);
  handler->m_Check->SetError(5);
  ASSERT_TRUE(stepUntil([&] { return handler->m_CheckIndex == 2; }));
  EXPECT_FALSE(handler->IsAchivementUnlocked(7)) << "not asked again for this player";
  EXPECT_TRUE(handler->IsAchivementUnlocked(8));
}

TEST_F(AchievementTest, AnOfflineUnlockIsReportedAtTheNextSignIn) {
  handler->SetUnlocked(9);
  EXPECT_TRUE(handler->IsAchivementUnlocked(9));
  steps(4);
  signIn("QB_ACH_3\n");
  ASSERT_TRUE(stepUntil([&] { return fileLines().find("QB_ACH_9") != std::string::npos; }));
  // The reload after sign-in cleared the flag; the check takes the
  // service's answer, which now holds the report.
  ASSERT_TRUE(stepUntil([&] { return handler->m_CheckIndex == 1; }));
  EXPECT_TRUE(handler->IsAchivementUnlocked(9));
  EXPECT_EQ(reportsOf("QB_ACH_9"), 1);
}

TEST_F(AchievementTest, TheSignInRecordCountsTheFriends) {
  struct Case {
    const char* service;
    const char* friends;
    const char* count;
  };
  for (const Case& c : {Case{"", "friends 8 9 10\n", "3"}, Case{"error friends -1009\n", "friends 8 9\n", "0"}}) {
    SCOPED_TRACE(c.count);
    Rv::Platform::Analytics::instance().reset();
    write("service.cfg", c.service);
    signIn("", c.friends);
    const auto& recent = Rv::Platform::Analytics::instance().recent();
    ASSERT_TRUE(stepUntil([&] { return !recent.empty(); }));
    EXPECT_EQ(recent.back().name, "User authenticated in Game Center");
    EXPECT_EQ(recent.back().params,
              (Rv::Platform::Analytics::Params{{"Friends number", c.count}}));
  }
}

}  // namespace
}  // namespace nettest
