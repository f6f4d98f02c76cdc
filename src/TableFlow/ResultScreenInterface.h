#pragma once
// What the table host hands the single-game result screen at a game's end
// (the screen "ResultScreen" of the pause menu's screen layer): the game's
// finish process and the table's catalogue entry, then an empty event list
// before the screen is activated with kNewResult.
#include "Process/PinballFinishSingleGameProcess.h"
#include "Process/PlatformLib/ReferenceCounting.h"

#include "rv/Types.h"

struct TableInfo;

class cResultScreenInterface {
 public:
  static constexpr s32 kNewResult = 128;

  virtual ~cResultScreenInterface() = default;
  virtual void SetResult(const PlatformLib::RCOReference<cPinballFinishSingleGameProcess>& finish,
                         const TableInfo* table) = 0;
  virtual void ResetResultEvents() = 0;
};
