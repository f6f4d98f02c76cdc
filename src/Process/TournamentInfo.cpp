/*
 * Tests whether today's UTC date falls within a tournament's range of days, and registers the
 * tournament's properties by name.
 */
#include "Process/TournamentInfo.h"

#include "GUI/RTISystem/RTIProperties.h"

bool cTournamentInfo::IsOn() const {
  if (!m_From || !m_To) return false;
  const Rv::DateTime today = todayUtc();
  return *m_From <= today && *m_To >= today;
}

GUI_REGISTER(cTournamentInfo, "cTournamentInfo") {
  GUI_PROP(TableContextID);
  GUI_PROP(AllTimeLBID);
  GUI_PROP(LargeLBID);
  r.Prop("From", &Self::m_From);
  r.Prop("To", &Self::m_To);
}
