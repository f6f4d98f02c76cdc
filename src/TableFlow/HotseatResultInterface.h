#pragma once
// What the table host hands the hot-seat result screen at a hot-seat
// game's end (the screen "HSResultScreen" of the pause menu's screen
// layer): the players with their scores, the highest player number first,
// before the screen is activated with 0.
#include "Table/TableEnvironment.h"

#include "rv/Types.h"

class cHotseatResultInterface {
 public:
  virtual ~cHotseatResultInterface() = default;
  // 2 to 4 entries; another count is refused (nothing is shown).
  virtual void SetPlayers(const Table::HotseatResult* entries, s32 count) = 0;
};
