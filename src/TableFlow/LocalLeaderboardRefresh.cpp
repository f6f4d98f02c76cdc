/*
 * Keeps one program-wide pointer, null until set and replaced by each later call, so readers must
 * test it.
 */
#include "TableFlow/LocalLeaderboardRefresh.h"

namespace TableFlow {

namespace {
LocalLeaderboardRefresh* s_refresh = nullptr;
}  // namespace

void setLocalLeaderboardRefresh(LocalLeaderboardRefresh* refresh) { s_refresh = refresh; }

LocalLeaderboardRefresh* localLeaderboardRefresh() { return s_refresh; }

}  // namespace TableFlow
