#pragma once
// The leaderboard tests on the local game service and the stand-in game
// server: board files, a signed-in player, the leaderboard-result events of
// `net` recorded, and a table catalogue of the test's own.
#include "NetTestSupport.h"

#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/LeaderboardReads.h"

#include "rv/StdString.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace leaderboardtest {

using PlatformLib::RCOReference;
using PlatformLib::ScoreboardCache;

// Messages holding a text.
inline std::size_t logged(const rvtest::LogCapture& logs, const std::string& text) {
  std::size_t n = 0;
  for (const std::string& m : logs.messages) n += m.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// One leaderboard-result event as it came.
struct ResultRecord {
  void* reader = nullptr;
  sLBDataInfo info;
  std::vector<PlatformLib::OnlineID> players;
  int rows = -1;
};

struct ResultLog {
  void onResult(void* reader, const sLBDataInfo& info, ScoreboardCache* cache) {
    ResultRecord r;
    r.reader = reader;
    r.info = info;
    if (info.m_Players) r.players.assign(info.m_Players, info.m_Players + info.m_PlayerCount);
    r.rows = cache ? cache->GetCount() : -1;
    records.push_back(r);
  }
  std::vector<ResultRecord> records;
};

class LeaderboardFixture : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    std::filesystem::create_directories(folder + "/boards");
    net.GetLeaderboardResults().RegisterEventHandler<ResultLog, &ResultLog::onResult>(&results);
  }
  void TearDown() override {
    FriendsLBInfoHolder::Destroy();
    FriendsLBInfoHolder::m_ProfileUpdated = false;
    net.GetLeaderboardResults().UnregisterEventHandler(&results);
    gTableInfoHolder.Clear();
    clearTableInfo();
    NetFixture::TearDown();
  }

  // "<id> <score>" lines of a platform board.
  void board(long long id, const std::vector<std::pair<long long, long long>>& rows) {
    std::string text;
    for (const auto& [player, score] : rows) text += std::to_string(player) + " " + std::to_string(score) + "\n";
    write("boards/" + Rv::toStdString(GameCenter::convertLB(id)) + ".txt", text);
  }
  // Players 1..n with scores 100 * id.
  void boardOf(long long id, int n) {
    std::vector<std::pair<long long, long long>> rows;
    for (int p = 1; p <= n; ++p) rows.push_back({p, 100LL * p});
    board(id, rows);
  }

  // Signs the player of player.cfg in through the game service.
  void signIn(const std::string& id = "4321", const std::string& alias = "Ann", const std::string& friends = "8 9 10") {
    write("player.cfg", "authenticated 1\nid " + id + "\nalias " + alias + "\nfriends " + friends + "\n");
    service().open(folder);
    cAppleRankingSystemHandler::Init();
    ASSERT_TRUE(stepUntil([] { return net.IsUserOnline(); }));
  }

  // The stand-in server started and the player 4321 "Ann" signed in and
  // connected, the friends (ids separated by spaces) known to the server;
  // the player's server id.
  unsigned int connectWithFriends(const std::string& friends = "8") {
    startServer();
    signIn("4321", "Ann", friends);
    EXPECT_TRUE(stepUntil([&] { return connectionState() == 4; }));
    if (!net.GetGameServer()) return 0;
    const unsigned int me = net.GetGameServer()->GetServerUserId();
    // The service's friends list goes to the server once it is connected.
    const std::size_t count = std::count(friends.begin(), friends.end(), ' ') + 1;
    EXPECT_TRUE(stepUntil([&] { return server.friendsOf(me).size() == count; }));
    return me;
  }

  // A catalogue of installed tables (context id, all-time board), in this
  // menu order.
  void catalogue(const std::vector<std::pair<int, int>>& tables) {
    clearTableInfo();
    for (std::size_t i = 0; i < tables.size(); ++i) {
      TableInfo& t = tableInfo.add();
      t.contextId = tables[i].first;
      t.leaderboardAllTime = tables[i].second;
      t.guiIndex = static_cast<s32>(i);
    }
    gTableInfoHolder.Init();
  }

  template <class Reader>
  bool finish(const RCOReference<Reader>& reader, int maxFrames = 3000) {
    return stepUntil([&] { return reader->IsFinished(); }, maxFrames);
  }

  ResultLog results;
};

}  // namespace leaderboardtest
