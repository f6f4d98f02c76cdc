#pragma once
// The online answers the table menus read (tournaments, friends'
// leaderboards, achievements), set by the test and installed while the
// double lives.
//
//   rvtest::TableMenuServicesDouble services;
//   services.unlocked = {301};
//   services.tournaments = {3};
//   services.board(17).m_HasData = true;     // leaderboard id 17
#include "QOM_GUI/Components/TableMenuServices.h"

#include <map>
#include <set>

namespace rvtest {

class TableMenuServicesDouble : public cTableMenuServices {
 public:
  TableMenuServicesDouble() { SetTableMenuServices(this); }
  ~TableMenuServicesDouble() override { SetTableMenuServices(nullptr); }

  bool HasTournament(s32 contextId) const override { return tournaments.count(contextId) != 0; }
  Rv::SharedPointer<cFriendsLBNode> GetLBData(s32 leaderboardId, f32 age) override {
    lastAge = age;
    auto found = boards.find(leaderboardId);
    return found == boards.end() ? Rv::SharedPointer<cFriendsLBNode>() : found->second;
  }
  bool IsAchievementUnlocked(s32 id) const override { return unlocked.count(id) != 0; }
  u32 GetAchievementStamp() const override { return stamp; }

  // The node of a leaderboard id (made on first use).
  cFriendsLBNode& board(s32 leaderboardId) {
    Rv::SharedPointer<cFriendsLBNode>& node = boards[leaderboardId];
    if (!node) node = Rv::SharedPointer<cFriendsLBNode>(new cFriendsLBNode());
    return *node;
  }

  std::set<s32> tournaments;
  std::set<s32> unlocked;
  std::map<s32, Rv::SharedPointer<cFriendsLBNode>> boards;
  u32 stamp = 0;
  f32 lastAge = 0;
};

}  // namespace rvtest
