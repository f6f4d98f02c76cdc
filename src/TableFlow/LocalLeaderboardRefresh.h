#pragma once
// The refresh of the local scores that the table host asks for at the end
// of every single and hot-seat game (Table::TableEnvironment::
// refreshLocalLeaderboard). The table flow sits below the screens, so the
// screens put their answer in place (the info-pane layer's "LocalLBPane")
// when the program starts; without one the call does nothing.
#include "rv/Types.h"

namespace TableFlow {

class LocalLeaderboardRefresh {
 public:
  virtual ~LocalLeaderboardRefresh() = default;
  // The local scores of the table with the context id are shown anew.
  virtual void refreshLocalLeaderboard(s32 contextId) = 0;
};

// Not owned; null takes it away.
void setLocalLeaderboardRefresh(LocalLeaderboardRefresh* refresh);
LocalLeaderboardRefresh* localLeaderboardRefresh();

}  // namespace TableFlow
