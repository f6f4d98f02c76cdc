#pragma once
// cTournamentInfo: a tournament on a table's leaderboards between two days
// (both included), as a data package could describe it.
#include "Game/Date.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Types.h"

class cTournamentInfo {
  GUI_ROOT_CLASS(cTournamentInfo)

 public:
  virtual ~cTournamentInfo() = default;

  // Today's UTC date lies on or after From and on or before To (false
  // while either is missing).
  bool IsOn() const;

  GUI_MEMBER(s32, TableContextID, -1)
  GUI_MEMBER(s32, AllTimeLBID, -1)
  GUI_MEMBER(s32, LargeLBID, -1)
  cDate* m_From = nullptr;
  cDate* m_To = nullptr;
};
