// The demo table's start takes its friends' standing: the table's
// all-time board (from its own description) is queued once with the
// friends leaderboards while a player is signed in, and the table keeps
// the node while it is loaded.
#include "DemoFixture.h"
#include "DemoPlayer.h"

#include "Process/FriendsLBInfoHolder.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/PlatformLib/ProcessManager.h"

namespace flowtest {
namespace {

class DemoFriends : public DemoTableFixture {
 protected:
  void SetUp() override {
    DemoTableFixture::SetUp();
    info.leaderboardAllTime = demoDescription().leaderboardAllTime;
    openDemoPlayer();
    holder = FriendsLBInfoHolder::Get();
    cAppleRankingSystemHandler::Init();
    for (int i = 0; i < 20 && !(net.IsUserOnline() && holder->m_ActiveState == FriendsLBInfoHolder::AS_Working); ++i) {
      online();
    }
  }
  void TearDown() override {
    FriendsLBInfoHolder::Destroy();
    FriendsLBInfoHolder::m_ProfileUpdated = false;
    for (int i = 0; i < 4; ++i) online();
    closeDemoPlayer();
    DemoTableFixture::TearDown();
  }
  static void online() {
    PlatformLib::gProcessManager.Update();
    GameCenter::service().deliver();
    net.Update();
  }
  int queued(int board) const {
    int n = 0;
    for (s32 i = 0; i < holder->m_UpdateList.count(); ++i) n += holder->m_UpdateList[i] == board ? 1 : 0;
    return n;
  }

  FriendsLBInfoHolder* holder = nullptr;
};

TEST_F(DemoFriends, TheTableStartQueuesItsBoardOnce) {
  ASSERT_NE(info.leaderboardAllTime, -1) << "the demo table names its board";
  ASSERT_TRUE(net.IsUserOnline());
  ASSERT_EQ(holder->GetState(), PlatformLib::PS_Work);
  TableFlow::GameFlowObject_Table* flow = load();
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->friendsNode());
  EXPECT_EQ(flow->friendsNode()->m_BoardID, info.leaderboardAllTime);
  EXPECT_EQ(queued(info.leaderboardAllTime), 1);
  EXPECT_TRUE(flow->friendsNode()->IsHeld());
  holder->GetLBData(info.leaderboardAllTime, FriendsLBInfoHolder::kRefreshAge);
  EXPECT_EQ(queued(info.leaderboardAllTime), 1);
  EXPECT_EQ(holder->m_UpdateList.count(), 1);
}

}  // namespace
}  // namespace flowtest
