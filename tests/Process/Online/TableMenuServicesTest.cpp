// The table menus' view of the online layer: a friends board asked for
// through the menus' services is the holder's, mirrored into the node the
// icons read once its rows come (and again when the player's score
// changes them, not otherwise); the achievements and their version are
// the achievement handler's; a table without a running tournament has
// none.
#include "LeaderboardTestSupport.h"

#include "Process/OnlineTableMenuServices.h"
#include "Process/PinballAchievementHandler.h"

namespace leaderboardtest {
namespace {

class TableMenuServicesTest : public LeaderboardFixture {
 protected:
  void TearDown() override {
    cPinballAchievementHandler::Destroy();
    LeaderboardFixture::TearDown();
  }
  OnlineTableMenuServices services;
};

TEST_F(TableMenuServicesTest, AFriendsBoardIsMirroredWhenItsRowsChange) {
  FriendsLBInfoHolder& holder = *FriendsLBInfoHolder::Get();
  ASSERT_TRUE(stepUntil([&] { return holder.GetState() == PlatformLib::PS_Work; }, 10));
  signIn("4321", "Ann", "8 9");
  board(100, {{4321, 7000}, {8, 5000}, {9, 3000}});
  Rv::SharedPointer<cFriendsLBNode> node = services.GetLBData(100, 300);
  ASSERT_TRUE(node);
  EXPECT_FALSE(node->m_HasData);
  EXPECT_EQ(node->m_OwnIndex, -1);
  EXPECT_EQ(services.GetLBData(100, 300).get(), node.get()) << "one node a board";
  const u32 before = node->m_Stamp;
  RCOReference<FriendsLBInfoHolder::FriendLBNode> source = holder.GetLBData(100, -1);
  ASSERT_TRUE(stepUntil([&] { return source->m_Data != nullptr; }, 600));
  EXPECT_EQ(node->m_Stamp, before) << "not before the next refresh";
  services.Refresh();
  EXPECT_TRUE(node->m_HasData);
  EXPECT_EQ(node->m_EntryCount, 3);
  EXPECT_EQ(node->m_OwnIndex, 0);
  EXPECT_EQ(node->m_FirstScore, 7000);
  EXPECT_EQ(node->m_Stamp, before + 1);
  services.Refresh();
  EXPECT_EQ(node->m_Stamp, before + 1) << "unchanged rows, same stamp";
  // The player's new local score changes the rows in place.
  nettest::fakeNow() += 1.0;
  holder.UpdateNode(100, 9000);
  services.Refresh();
  EXPECT_EQ(node->m_FirstScore, 9000);
  EXPECT_EQ(node->m_Stamp, before + 2);
}

TEST_F(TableMenuServicesTest, AchievementsAndTournamentsAreTheOnlineLayers) {
  cPinballAchievementHandler* handler = cPinballAchievementHandler::Get();
  EXPECT_FALSE(services.IsAchievementUnlocked(5));
  const u32 stamp = services.GetAchievementStamp();
  handler->SetUnlocked(5);
  EXPECT_TRUE(services.IsAchievementUnlocked(5));
  EXPECT_NE(services.GetAchievementStamp(), stamp);
  EXPECT_FALSE(services.HasTournament(3)) << "no data package, no tournament";
  steps(30);  // the unlock's report runs out
}

}  // namespace
}  // namespace leaderboardtest
