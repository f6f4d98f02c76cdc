/*
 * Picks the menu that fits the active table's install state and swaps it while the screen runs.
 * Activate fixes the table id, StartActivation computes and activates the first menu and only then
 * subscribes to the catalogue, and a later change event compares a fresh index with the stored
 * one. Deactivate, Deactivated and the destructor all drop the subscription.
 */
#include "QOM_GUI/Screens/TableScreen.h"

#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIEvents.h"

GUI_REGISTER(cTableScreen, "cTableScreen") {}

cTableScreen::~cTableScreen() { StopListening(); }

s32 cTableScreen::GetTableState(s32 contextId) {
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (!entry || !entry->IsInstalled()) return -1;
  return entry->IsUpdateAvailable() ? 1 : 0;
}

void cTableScreen::Listen() {
  // Dropping an earlier registration first keeps the handler registered once if the screen is
  // activated again without a deactivation.
  StopListening();
  gTableInfoHolder.ChangedEvent().RegisterEventHandler<cTableScreen, &cTableScreen::OnTIHDataStampEvent>(this);
  m_Listening = true;
}

void cTableScreen::StopListening() {
  if (!m_Listening) return;
  gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this);
  m_Listening = false;
}

void cTableScreen::Activate(s32 param) {
  cMenuScreen::Activate(param);
  m_TableID = gActiveTableID;
  m_LayoutInProgress = false;
}

void cTableScreen::StartActivation() {
  ActivateButtonLayer();
  PoseAnimAtEndOfIn();
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  m_MenuIndex = GetTableState(m_TableID);
  m_LayoutInProgress = true;
  if (cGUIMenuSet* set = GetMenuSet()) set->ActivateMenu(m_MenuIndex, GetOrientation(), GetWidgetPool());
  m_LayoutInProgress = false;
  m_PendingMenu = -1;
  m_ChangePending = false;
  Listen();
}

void cTableScreen::OnTIHDataStampEvent() {
  // m_MenuIndex is left as it was here, so a later event in the running phase still sees the
  // difference.
  if (!m_Screen || m_Screen->GetPhase() != GUI::cGUIScreen::kRunning) return;
  const s32 index = GetTableState(m_TableID);
  if (index == m_MenuIndex) return;
  m_MenuIndex = index;
  ActivateMenu(index);
}

void cTableScreen::Deactivate(s32 param) {
  StopListening();
  cMenuScreen::Deactivate(param);
  m_LayoutInProgress = false;
}

void cTableScreen::Deactivated() {
  StopListening();
  cMenuScreen::Deactivated();
  m_LayoutInProgress = false;
}

void cTableScreen::TriggerActivationEvent() {
  cPinballOnEnterScreenWithTableNameEvent event(m_Screen ? m_Screen->GetName() : Rv::PureString());
  event.Trigger();
}
