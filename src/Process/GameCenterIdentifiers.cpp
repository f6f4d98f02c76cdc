// The identifiers registered with the platform game service for the
// game's fixed leaderboards and achievements: one table of each.
#include "Process/GameCenter.h"

namespace {

struct FixedBoard {
  long long id;
  const char* word;
};

// Board 978836 is the total score, 978876 the derived (wizard) board.
constexpr FixedBoard kBoards[] = {
    {978836, "TOTALSCORE"}, {978846, "HIGHSCORE"},  {978856, "WEEKLY"},   {978866, "MONTHLY"},
    {978876, "WIZARD"},     {1016507, "CLASSIC"},   {1045767, "HARBOUR"}, {1070887, "CASTLE"},
    {1168907, "ORBIT"},     {1177877, "JUNGLE"},    {1177887, "DESERT"},  {1177897, "GLACIER"},
    {1207947, "VOLCANO"},   {1207957, "CIRCUS"},    {1207967, "RACEWAY"}, {1208407, "CARNIVAL"},
};

struct FixedGroup {
  long long ids[3];  // members 1, 2, 3
  const char* word;
};

// The position within ids decides the number in the identifier, so reordering the three ids of a
// group would rename its achievements.
constexpr FixedGroup kGroups[] = {
    {{1352442, 1352462, 1352482}, "ROOKIE"},    {{1352502, 1352512, 1352522}, "COMBO"},
    {{1352552, 1352572, 1352582}, "MULTIBALL"}, {{1417862, 1417882, 1417892}, "JACKPOT"},
    {{1465332, 1465342, 1465352}, "RAMPS"},     {{1504472, 1504482, 1504502}, "BUMPERS"},
    {{1677602, 1677622, 1677632}, "SPINNER"},   {{1717922, 1717932, 1717942}, "SKILLSHOT"},
    {{1719832, 1719842, 1719852}, "EXTRABALL"}, {{1719892, 1719902, 1719912}, "MISSION"},
    {{1720202, 1720212, 1720222}, "LOOPS"},     {{1720232, 1720242, 1720252}, "TARGETS"},
    {{1720262, 1720272, 1720282}, "MARATHON"},  {{1720622, 1720632, 1720642}, "CHAMPION"},
};

// Both counts are fixed at compile time: a row added or lost by accident stops the build, and a
// deliberate change has to update the number here.
static_assert(sizeof kBoards / sizeof kBoards[0] == 16);
static_assert(sizeof kGroups / sizeof kGroups[0] == 14);

}  // namespace

// Searches the table and falls back to the number itself: 978846 gives "QB_LB_HIGHSCORE", while 5,
// which has no row, gives "QB_LB_5".
Rv::String GameCenter::convertLB(long long id) {
  Rv::String out;
  for (const FixedBoard& board : kBoards) {
    if (board.id == id) {
      out.format(Rv::PureString("QB_LB_%n"), Rv::PureString(board.word));
      return out;
    }
  }
  out.format(Rv::PureString("QB_LB_%n"), id);
  return out;
}

// The member index counts from 0 and the identifier from 1: 1352462 is found at index 1 of the
// first group and gives "QB_ACH_ROOKIE_2". An id in no group keeps its number, so 5 gives
// "QB_ACH_5".
Rv::String GameCenter::convertACH(long long id) {
  Rv::String out;
  for (const FixedGroup& group : kGroups) {
    for (int member = 0; member < 3; ++member) {
      if (group.ids[member] == id) {
        out.format(Rv::PureString("QB_ACH_%n_%n"), Rv::PureString(group.word), member + 1);
        return out;
      }
    }
  }
  out.format(Rv::PureString("QB_ACH_%n"), id);
  return out;
}

int GameCenter::convertLBForOwnServer(long long id) {
  // The negation of the id's low 32 bits.
  const unsigned int low = static_cast<unsigned int>(static_cast<unsigned long long>(id));
  // Unsigned subtraction wraps, so no value overflows: -7 has the low bits 0xFFFFFFF9, and 0 minus
  // that is 7.
  return static_cast<int>(0u - low);
}
