/*
 * Publishes the menu events' getters as named properties on their class descriptors and resolves
 * the table names that two of the events report. Both of those getters go through catalogueName,
 * which turns a context id into a catalogue name at the moment of reading, so a listener gets the
 * table current at that time, not one captured when the event was made.
 */
#include "QOM_GUI/Components/GUIEvents.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"

namespace {

Rv::PureUcs2 emptyText() {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) return holder->GetEmptyText();
  return Rv::PureUcs2();
}

// The catalogue keeps its entries for the program's life, so the name
// outlives the reference.
Rv::PureUcs2 catalogueName(s32 contextId) {
  // The -1 that stands for no table ends here as the empty text, without a catalogue search.
  if (contextId < 0) return emptyText();
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (!entry) return emptyText();
  return entry->GetName();
}

}  // namespace

GUI_REGISTER(cOpenDashboardMenuEvent, "cOpenDashboardMenuEvent") {}

GUI_REGISTER(cPinballOnEnterScreenEvent, "cPinballOnEnterScreenEvent") {
  r.Function("ScreenName", &Self::GetScreenName);
}

GUI_REGISTER(cPinballOnEnterScreenWithTableNameEvent, "cPinballOnEnterScreenWithTableNameEvent") {
  r.Function("ActiveTableName", &Self::GetActiveTableName);
}

GUI_REGISTER(cPinballOnEnterScreenWithParamEvent, "cPinballOnEnterScreenWithParamEvent") {
  r.Function("Param", &Self::GetParam);
}

GUI_REGISTER(cPinballStartOPMenuEvent, "cPinballStartOPMenuEvent") {
  r.Function("ActiveTableName", &Self::GetActiveTableName);
}

cPinballStartOPMenuEvent::TableSource cPinballStartOPMenuEvent::s_TableSource = nullptr;

Rv::PureUcs2 cPinballOnEnterScreenWithTableNameEvent::GetActiveTableName() { return catalogueName(gActiveTableID); }

Rv::PureUcs2 cPinballStartOPMenuEvent::GetActiveTableName() {
  return catalogueName(s_TableSource ? s_TableSource() : -1);
}
