/*
 * Runs the shared life cycle of the game screens and gives them their common services. Activate
 * resets the claims on the surrounding layer, OnPreActivate is repeated until it holds what the
 * screen needs and then shows title, background and layer buttons, and Deactivated undoes the
 * claims. While a screen runs, component events, focus moves and shortcut clicks arrive through
 * callbacks bound in OnPostInitialize. Changes between tables and the main menu hand a new flow
 * object to the loading screen. Layers, handlers and tables are looked up at the time of use and
 * tested for null, since a screen can exist without them.
 */
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "Events/TableEvents.h"
#include "Game/GameConfig.h"
#include "Game/GameFlow.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/HotSeatMetaGame.h"
#include "Process/PinballAVCHandler.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/LoadingScreenInterface.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/PauseMenuObject.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/GuiPauseMenu.h"

GUI_REGISTER(cDelayedActivationScreen, "cDelayedActivationScreen") {
  GUI_PROP(LockMenuSpot);
  GUI_PROP(LockInfoPaneSpot);
  GUI_PROP(LockScreen);
  GUI_PROP(TableNameToTitle);
  GUI_PROP(UseBackButton);
  GUI_PROP(UseHomeButton);
  GUI_PROP(DisableTooltip);
  GUI_PROP(OnlineStateRequired);
  GUI_PROP(HandleAVC);
  GUI_PROP(UseAutoNav);
  GUI_PROP(StartBGChangeASAP);
  GUI_PROP(BGState);
  r.Setter("TitleKey", &Self::SetTitleKey);
  GUI_PROP(ButtonSetAreaName);
}

using Rv::PureString;

namespace {

// The returned pointer is borrowed from holder, so the caller's holder must live as long as the
// pointer is used. The result is null when no layer has the name or the layer is of another class.
template <class T>
T* LayerByName(const char* name, Rv::SharedPointer<GUI::cGUILayer>& holder) {
  holder = GUI::gGUI.GetGUILayerByName(PureString(name));
  return dynamic_cast<T*>(holder.get());
}

// The component's auto-navigation part, through its class (the object as
// its class knows it: the whole object).
cQOMAutoNavInterfaceBase* AutoNavOf(GUI::cGUIComponent* component) {
  if (!component) return nullptr;
  // The cast to void* gives the start of the most derived object, which is what GetClass()
  // describes. A plain cGUIComponent pointer may point at a base part inside it, at another
  // address.
  return cObjectPtr(dynamic_cast<void*>(component), component->GetClass()).GetInterface<cQOMAutoNavInterfaceBase>();
}

void PlaySound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

}  // namespace

// --- Framework steps.

void cDelayedActivationScreen::OnPostInitialize() {
  if (m_Group) {
    m_Group->SetEventDelegate(
        GUI::cGUIComponentGroup::EventDelegate::create<cDelayedActivationScreen,
                                                       &cDelayedActivationScreen::MyComponentCallback>(this));
  }
  // With UseAutoNav off the layout keeps the links a screen set by hand, which the fixed chain of
  // cControlsScreen depends on.
  if (m_UseAutoNav && m_Layout) {
    m_Layout->SetNavigationFunction(&Navigate, this);
    for (s32 i = 0; m_Group && i < m_Group->GetComponentCount(); ++i) {
      if (cQOMAutoNavInterfaceBase* nav = AutoNavOf(m_Group->GetComponentByIndex(i))) nav->SetNavigationLayout(m_Layout);
    }
  }
  m_HomeNode.m_Available = m_UseHomeButton ? 1 : 0;
  m_BackNode.m_Available = m_UseBackButton ? 1 : 0;
  m_ButtonSet.m_Delegate = cButtonLayer::cButtonSet::Delegate::create<cDelayedActivationScreen,
                                                                      &cDelayedActivationScreen::ShortcutButtonCallback>(this);
  BindButtonArea();
  m_ActivationEventSent = false;
  SetupNodes();
}

void cDelayedActivationScreen::Activate(s32 param) {
  m_ActivationParam = param;
  // A spot the screen does not ask for counts as held from the start, so OnPreActivate claims just
  // the wanted ones. With the defaults the menu spot starts as not held and the info-pane spot as
  // held. m_ScreenHeld starts false in both cases because OnPreActivate tests m_LockScreen itself.
  m_MenuSpotHeld = !m_LockMenuSpot;
  m_InfoPaneSpotHeld = !m_LockInfoPaneSpot;
  m_ScreenHeld = false;
  if (cTabletScreenLayerHandler* handler = LayerHandler()) {
    // Clears what the former screen left in the title and tooltip, since the wait for the spots
    // can be long and ShowTitle runs only after it.
    handler->HideTitle(false);
    handler->HideTooltip(false);
    if (!m_UseBackButton) handler->HideBackButton();
    if (!m_UseHomeButton) handler->HideHomeButton();
  }
  if (m_LockInfoPaneSpot) DeactivateInfoPanel();
  // This condition and the one in OnPreActivate exclude each other on m_StartBGChangeASAP, so the
  // background is changed either before the wait for the spots or after it, not twice.
  if (m_StartBGChangeASAP && param != kKeepState) {
    if (cTabletScreenLayerHandler* handler = LayerHandler()) handler->ChangeBGState(m_BGState);
  }
}

bool cDelayedActivationScreen::OnPreActivate(f32) {
  // Outside a screen layer there is nothing to claim.
  cQOMScreenLayer* layer = ScreenLayer();
  // A claim that succeeds is remembered and kept while the others are awaited. If the menu spot is
  // granted and the info-pane spot refused, the next call tries the info-pane spot alone.
  if (!m_MenuSpotHeld) m_MenuSpotHeld = !layer || layer->LockRightMenuSpot(this);
  if (!m_InfoPaneSpotHeld) m_InfoPaneSpotHeld = !layer || layer->LockInfoPaneSpot(this);
  if (!m_ScreenHeld) m_ScreenHeld = !m_LockScreen || !layer || layer->LockScreen(this);
  if (!m_MenuSpotHeld || !m_InfoPaneSpotHeld || !m_ScreenHeld) return false;

  // From here on everything needed is held, and the call ends in true. Work that must not show
  // while the screen still waits belongs below this point.
  if (!m_LockInfoPaneSpot) ActivateInfoPane();
  cTabletScreenLayerHandler* handler = LayerHandler();
  if (handler && !m_StartBGChangeASAP && m_ActivationParam != kKeepState) handler->ChangeBGState(m_BGState);
  ShowTitle();
  if (handler && m_UseBackButton) handler->ShowBackButton(&m_BackNode);
  if (handler && m_UseHomeButton) handler->ShowHomeButton(&m_HomeNode);
  // The flag pairs this DisableDisplay with one EnableDisplay in Deactivated, even if m_HandleAVC
  // changes in between.
  if (!m_HandleAVC && !m_DisplayDisabled) {
    gAVCHandler.DisableDisplay();
    m_DisplayDisabled = true;
  }
  // Deactivated clears this flag unless its parameter was kKeepState, so coming back from such a
  // pause finds it set and skips the event.
  if (!m_ActivationEventSent) {
    m_ActivationEventSent = true;
    TriggerActivationEvent();
  }
  return true;
}

// Replaces the parameter of the activation. Deactivated reads it later, so the value given here
// decides whether the next activation sends its event.
void cDelayedActivationScreen::Deactivate(s32 param) { m_ActivationParam = param; }

void cDelayedActivationScreen::Deactivated() {
  ReleaseSpots();
  // Only the display this activation turned off is turned on again.
  if (m_DisplayDisabled) {
    gAVCHandler.EnableDisplay();
    m_DisplayDisabled = false;
  }
  if (m_ActivationParam != kKeepState) m_ActivationEventSent = false;
}

// The unlocks are sent whatever the held flags say, so the layer can also get one for a spot this
// screen never locked; passing this tells it who is asking.
void cDelayedActivationScreen::ReleaseSpots() {
  if (cQOMScreenLayer* layer = ScreenLayer()) {
    layer->UnlockRightMenuSpot(this);
    layer->UnlockInfoPaneSpot(this);
    layer->UnlockScreen(this);
  }
  m_MenuSpotHeld = m_InfoPaneSpotHeld = m_ScreenHeld = false;
}

void cDelayedActivationScreen::OnOrientationChanged(s32 orientation) {
  // The base handles the change first, so the area is then looked up in the movie the screen has
  // afterwards. A node kept from before could belong to another movie.
  cOrientedScreenHandler::OnOrientationChanged(orientation);
  BindButtonArea();
}

void cDelayedActivationScreen::BindButtonArea() {
  // Invalidating first means that every way out without a node leaves the area invalid, and
  // ActivateButtonLayer then passes null for it.
  m_ButtonArea.Invalidate();
  if (m_ButtonSetAreaName.isEmpty() || !m_Screen) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  cGUIRVMovieNode* node = movie ? movie->GetNode(m_ButtonSetAreaName) : nullptr;
  if (node) {
    m_ButtonArea.Set(movie, node);
  } else if (!m_AreaLogged) {
    m_AreaLogged = true;
    GUI::log_gui.write(Rv::logError, "screen \"%n\": its movie has no button area \"%n\"; the bar takes its own",
                       m_Screen->GetName(), m_ButtonSetAreaName);
  }
}

// --- Title and tooltip.

void cDelayedActivationScreen::SetTitleKey(const Rv::String& key) {
  // A key of exactly 64 bytes still fits; one of 65 is refused. The former key is cleared too, so
  // the screen does not go on showing a title that no longer matches its settings.
  if (key.length() > kTitleKeyCapacity) {
    m_TitleKey.set(PureString());
    GUI::log_gui.write(Rv::logError, "TitleKey \"%n\" is longer than %n bytes; the screen has no title key", key,
                       kTitleKeyCapacity);
    return;
  }
  m_TitleKey.set(key);
}

void cDelayedActivationScreen::ShowTitle() {
  cTabletScreenLayerHandler* handler = LayerHandler();
  if (!handler) return;
  const StringTable* strings = StringTable::sInstance;
  // A title key wins over the table name even when there is no string table. In that case nothing
  // is set, and the title stays as Activate left it.
  if (m_TitleKey.length() > 0) {
    if (strings) handler->SetTitle(strings->getData(m_TitleKey.view()), 0);
    return;
  }
  if (!m_TableNameToTitle || gActiveTableID == -1) return;
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  if (!entry) return;
  // An entry that can be started, or that belongs to no group, shows its own name as it is. Others
  // show their package, whose name is a string-table key and must be looked up first.
  if (entry->IsStartable() || entry->m_Group == cTableInfoBase::kNoGroup) {
    handler->SetTitle(entry->GetName(), 0);
  } else if (strings) {
    handler->SetTitle(strings->getData(entry->GetPackageName()), 0);
  }
}

void cDelayedActivationScreen::SetTitle(const Rv::PureUcs2& text, s32 number) {
  if (cTabletScreenLayerHandler* handler = LayerHandler()) handler->SetTitle(text, number);
}

void cDelayedActivationScreen::HideTitle(bool force) {
  if (cTabletScreenLayerHandler* handler = LayerHandler()) handler->HideTitle(force);
}

void cDelayedActivationScreen::MyComponentCallback(s32 event, s32 componentId) {
  // The tooltip is set before the event goes on to OnComponentEvent, so a subclass can still
  // replace it there.
  if (event == kFocusEvent && !m_DisableTooltip) SetTooltip(componentId);
  OnComponentEvent(event, componentId);
}

void cDelayedActivationScreen::SetTooltip(s32 componentId) {
  cTabletScreenLayerHandler* handler = LayerHandler();
  if (!handler) return;
  GUI::cGUIComponent* component = m_Group ? m_Group->GetComponent(componentId) : nullptr;
  if (auto* basic = dynamic_cast<cBasicGUIComponent*>(component)) {
    handler->SetTooltip(basic->GetTooltip());
  } else {
    // An unknown id or a component without a tooltip of its own must not leave the text of the
    // component focused before.
    handler->HideTooltip(false);
  }
}

// --- Info pane, button layer, loading mark.

void cDelayedActivationScreen::ActivateInfoPane() const {
  Rv::SharedPointer<GUI::cGUILayer> holder;
  if (auto* pane = LayerByName<cInfoPaneLayer>("InfoPane", holder)) pane->Activate(0);
}

void cDelayedActivationScreen::DeactivateInfoPanel() const {
  Rv::SharedPointer<GUI::cGUILayer> holder;
  if (auto* pane = LayerByName<cInfoPaneLayer>("InfoPane", holder)) pane->Deactivate(0);
}

// Appends one entry; the bar does not show it until ActivateButtonLayer is called. m_Count is both
// the number of entries and the next free index: with three entries the new one goes to index 3
// and the count becomes 4, after which further calls return false.
bool cDelayedActivationScreen::AddShortcutButton(s8 button, const Rv::PureString& caption, bool touch, bool noIcon) {
  if (m_ButtonSet.m_Count >= kShortcutCapacity) {
    if (!m_ShortcutsLogged) {
      m_ShortcutsLogged = true;
      GUI::log_gui.write(Rv::logError, "screen \"%n\": more than %n shortcut buttons; \"%n\" and later are left out",
                         m_Screen ? m_Screen->GetName() : PureString(), kShortcutCapacity, caption);
    }
    return false;
  }
  m_ButtonSet.SetEntry(m_ButtonSet.m_Count, button, caption, touch, noIcon);
  ++m_ButtonSet.m_Count;
  return true;
}

void cDelayedActivationScreen::ActivateButtonLayer() { ActivateButtonLayer(m_ButtonSet); }

void cDelayedActivationScreen::ActivateButtonLayer(cButtonLayer::cButtonSet& set) {
  Rv::SharedPointer<GUI::cGUILayer> holder;
  if (auto* bar = LayerByName<cButtonLayer>("ButtonLayer", holder)) {
    // The buttons are exchanged before the bar is activated, so it does not come up with the set
    // of the screen before. Each call passes the area anew, as an orientation change may have
    // bound another node.
    bar->ChangeButtons(set, m_ButtonArea.IsValid() ? &m_ButtonArea : nullptr);
    bar->Activate(0);
  }
}

void cDelayedActivationScreen::DeactivateButtonLayer() {
  Rv::SharedPointer<GUI::cGUILayer> holder;
  if (auto* bar = LayerByName<cButtonLayer>("ButtonLayer", holder)) bar->Deactivate(0);
}

void cDelayedActivationScreen::OnStartLoad() {
  if (cTabletScreenLayerHandler* handler = LayerHandler()) handler->OnStartLoad();
}

void cDelayedActivationScreen::OnLoadEnd() {
  if (cTabletScreenLayerHandler* handler = LayerHandler()) handler->OnLoadEnd();
}

void cDelayedActivationScreen::OnShortcutButtonEven(s32 event, s32 kind) {
  // A click is passed on as a button event through the collection, so screens handle the bar and
  // the real buttons in one place. Clicks that come while the screen is not yet running, or no
  // longer, are dropped.
  if (event != 0 || !m_Screen || m_Screen->GetPhase() != GUI::cGUIScreen::kRunning || !m_Collection) return;
  static constexpr s32 kCodes[] = {0, 1, 3, 2};
  // Must come before kCodes is read, which has entries for 0 to 3 only.
  if (kind < 0 || kind > 3) return;
  GUI::sButtonEventData button;
  button.m_Kind = 0;
  button.m_Controller = 0;
  button.m_Button = kCodes[kind];
  m_Collection->OnButtonEvent(button);
}

void cDelayedActivationScreen::TriggerActivationEvent() {
  cPinballOnEnterScreenEvent event(m_Screen ? m_Screen->GetName() : PureString());
  event.Trigger();
}

// --- Navigation.

GUI::cGUINavigationNode* cDelayedActivationScreen::Navigate(void* self, GUI::cGUINavigationNode* current,
                                                            const Rv::Vector2_float& direction) {
  // The layout stores a plain function and an untyped pointer. The cast is right only because
  // OnPostInitialize passes this as a cDelayedActivationScreen*; with two base classes, a pointer
  // to one of the bases could hold another address.
  return static_cast<cDelayedActivationScreen*>(self)->DoNavigation(current, direction);
}

void cDelayedActivationScreen::AddCandidate(tQOMAutoNavList& candidates, cQOMAutoNavInterfaceBase* entry) {
  if (!candidates.isFull()) {
    candidates.add(entry);
  } else if (!m_NavigationLogged) {
    m_NavigationLogged = true;
    GUI::log_gui.write(Rv::logError, "screen \"%n\": more than %n navigation candidates; the rest are left out",
                       m_Screen ? m_Screen->GetName() : PureString(), kQOMAutoNavListCapacity);
  }
}

void cDelayedActivationScreen::WeighButton(cGUIMultiScreenButton::cScreenNavNode& node, bool use,
                                           GUI::cGUINavigationNode* current, cQOMAutoNavInterfaceBase*& owner, tQOMAutoNavList& candidates) {
  // The back and home buttons belong to the layer and are not found in m_Group, so DoNavigation
  // weighs them separately. A null m_Button or a switched-off use flag leaves the button out
  // entirely.
  cGUIMultiScreenButton* button = node.m_Button;
  if (!use || !button) return;
  cQOMAutoNavInterfaceBase& nav = button->GetAutoNav();
  // The button with the focus is the owner, over an owner found before.
  if (button->IsFocused() || current == &button->GetNavigationNode()) {
    owner = &nav;
  } else if (node.m_Available && button->IsNavigationActive()) {
    AddCandidate(candidates, &nav);
  }
}

// Finds the entry that has the focus and collects the possible targets, then lets the focused
// entry pick one by direction. With three active single-entry buttons, the second focused, and
// both layer buttons available, the second is the owner and the other four are candidates.
GUI::cGUINavigationNode* cDelayedActivationScreen::DoNavigation(GUI::cGUINavigationNode* current,
                                                                const Rv::Vector2_float& direction) {
  cQOMAutoNavInterfaceBase* owner = nullptr;
  tQOMAutoNavList candidates;
  for (s32 i = 0; m_Group && i < m_Group->GetComponentCount(); ++i) {
    GUI::cGUIComponent* component = m_Group->GetComponentByIndex(i);
    cQOMAutoNavInterfaceBase* nav = AutoNavOf(component);
    if (!nav) continue;
    tQOMAutoNavList entries;
    // One component may add several entries, so each is compared with the current node by itself.
    nav->AddTo(entries);
    for (cQOMAutoNavInterfaceBase* entry : entries) {
      GUI::cGUINavigationNode* node = entry->GetNavNode();
      // The owner is taken even if its component is inactive, so the focus can still move away
      // from it. It does not become a candidate, which keeps it from being its own target.
      if (node && node == current) {
        owner = entry;
      } else if (component->IsActive() && node && node->IsNavigationActive()) {
        AddCandidate(candidates, entry);
      }
    }
  }
  WeighButton(m_BackNode, m_UseBackButton, current, owner, candidates);
  WeighButton(m_HomeNode, m_UseHomeButton, current, owner, candidates);
  // Without an owner there is no starting point to measure the direction from, so no target is
  // given.
  return owner ? owner->DoNavigation(candidates, direction) : nullptr;
}

// --- Back and home.

void cDelayedActivationScreen::OnDefaultBack() {
  // With a single entry in the history there is no earlier screen to return to, so neither the
  // move nor the sound happens.
  if (!m_Collection || m_Collection->GetHistory().count() < 2) return;
  m_Collection->NavBack(1, 0, 0);
  PlaySound(cGUISFX::kFailed);
}

void cDelayedActivationScreen::OnDefaultHome() {
  // Leaving the table from the pause menu asks the player first.
  if (IsPauseMenu()) {
    ConfirmExitToMainMenu();
    return;
  }
  if (!m_Collection || m_Collection->GetHistory().count() < 2) return;
  m_Collection->NavBackToEntryPoint(0, 0);
  PlaySound(cGUISFX::kHome);
}

// --- The current table.

cQOMScreenLayer* cDelayedActivationScreen::ScreenLayer() const { return dynamic_cast<cQOMScreenLayer*>(m_Collection); }

// Null when the collection is not a screen layer or its handler is of another kind. The lookup is
// repeated at each call, so callers do not rely on an earlier result.
cTabletScreenLayerHandler* cDelayedActivationScreen::LayerHandler() const {
  cQOMScreenLayer* layer = ScreenLayer();
  return layer ? dynamic_cast<cTabletScreenLayerHandler*>(layer->GetHandler()) : nullptr;
}

cGUIPauseMenuObject* cDelayedActivationScreen::PauseMenuObject() {
  // Null unless a table flow object exists and its pause menu is a GuiPauseMenu, so callers test
  // the result before use.
  TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
  auto* menu = flow ? dynamic_cast<TableFlow::GuiPauseMenu*>(flow->pauseMenu()) : nullptr;
  return menu ? &menu->menu() : nullptr;
}

bool cDelayedActivationScreen::IsPauseMenu() const {
  cQOMScreenLayer* layer = ScreenLayer();
  return layer && layer->IsPauseMenu();
}

bool cDelayedActivationScreen::OnResumeGame() const {
  cPinballResumeGameEvent().Trigger();
  // The result is the same in all cases and does not tell whether the event was handled.
  return true;
}

void cDelayedActivationScreen::RestartTable(bool closeMenu) const {
  // The menu is closed after the restart was requested, and also when there is no flow object to
  // restart.
  if (TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance) flow->Restart();
  if (closeMenu) DeactivatePauseMenu();
}

void cDelayedActivationScreen::DeactivatePauseMenu() const {
  if (cGUIPauseMenuObject* menu = PauseMenuObject()) menu->OnDeactivatePauseMenu();
}

bool cDelayedActivationScreen::NeedRestartWarning() const {
  VTTable* table = QOMGui::playedTable(0);
  // A warning makes sense only while a game is being played: without a table, without a host or
  // with no game running there is no progress to lose.
  return table && table->GetHost() && table->IsGameRunning();
}

void cDelayedActivationScreen::StartOpMenu() const {
  cPinballStartOPMenuEvent().Trigger();
  // The event before this and the closing of the pause menu after it happen even if no table is
  // there.
  if (VTTable* table = QOMGui::playedTable(0)) table->OpenOperatorMenu();
  DeactivatePauseMenu();
}

// StopTableGuide is the counterpart and has to follow: it shows the table's own display again,
// which is hidden here, and clears the guide mark in the pause menu.
void cDelayedActivationScreen::StartTableGuide() {
  VTTable* table = QOMGui::playedTable(0);
  if (!table) return;
  table->HowToPlayStart();
  if (Table::PlayTable* host = table->GetHost()) host->HideTableGUI();
  if (cGUIPauseMenuObject* menu = PauseMenuObject()) menu->SetTableGuideActive(true);
}

void cDelayedActivationScreen::SetActiveGuidePage(s32 page) {
  if (VTTable* table = QOMGui::playedTable(0)) table->HowToPlayPage(page);
}

void cDelayedActivationScreen::StopTableGuide() {
  VTTable* table = QOMGui::playedTable(0);
  if (!table) return;
  table->HowToPlayFinish();
  if (Table::PlayTable* host = table->GetHost()) host->ShowTableGUI();
  if (cGUIPauseMenuObject* menu = PauseMenuObject()) {
    // Undoes whatever SetTableViewport set while the guide was up, so the table gets its usual
    // area back.
    menu->ResetTableViewport();
    menu->SetTableGuideActive(false);
  }
}

void cDelayedActivationScreen::SetTableViewport(s32 x, s32 y, s32 width, s32 height) {
  if (cGUIPauseMenuObject* menu = PauseMenuObject()) menu->SetTableViewport(x, y, width, height);
}

// --- Starting and leaving tables.

bool cDelayedActivationScreen::CheckTableVersion(s32 tableIndex) const {
  if (tableIndex == -1) return false;
  // An index past the list is told by ChangeToGame.
  if (tableIndex < 0 || tableIndex >= tableInfo.count()) return true;
  // A table made for exactly the present game version may start; only a higher version brings up
  // the box.
  if (tableInfo[tableIndex].appVersion <= gGameConfig.m_GameVersion) return true;
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString("PATCH_REQUIRED"), 1, 1, 0, nullptr));
  // The button has an empty callback, because the start was already refused and nothing more is to
  // be done.
  box->AddFunction(PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
  return false;
}

void cDelayedActivationScreen::ChangeToGame(s32 tableIndex, s32 playerCount, bool) {
  if (!CheckTableVersion(tableIndex)) return;
  if (tableIndex < 0 || tableIndex >= tableInfo.count()) {
    GUI::log_gui.write(Rv::logError, "no installed table at index %n (of %n): nothing is started", tableIndex,
                       tableInfo.count());
    return;
  }
  // One player plays the single game (type 0); more take turns (hot seat,
  // the type is their count).
  const s32 gameType = playerCount > 1 ? playerCount : 0;
  // Until release() below hands it over, the flow object is owned here, so a failing setMetaInfo
  // deletes it on return. The game type passed is 0 or at least 2: one player gives 0, three
  // players give 3.
  auto flow = std::make_unique<TableFlow::GameFlowObject_Table>();
  if (!flow->setMetaInfo(tableIndex, gameType, PureString("table.rvm"), PureString("score.rvm"))) {
    GUI::log_gui.write(Rv::logError, "the table at index %n cannot be started for %n players", tableIndex,
                       playerCount);
    return;
  }
  if (playerCount > 1) flow->setMetaGame(std::make_unique<cHotSeatMetaGame>());
  ChangeThroughLoadingScreen(flow.release());
}

bool cDelayedActivationScreen::ChangeThroughLoadingScreen(GameFlowObject* next) {
  // Takes ownership at once, so each return of false deletes the object and the caller must not
  // touch it again. release() is called just at the two points where another owner takes over.
  std::unique_ptr<GameFlowObject> object(next);
  const PureString name("LoadingScreen");
  GUI::cGUIScreen* screen = m_Collection ? m_Collection->GetScreenByName(name) : nullptr;
  // A change under way already: nothing more.
  if (screen && screen->IsActive()) return false;
  auto* loading = screen ? dynamic_cast<cLoadingScreenInterface*>(screen->GetHandler()) : nullptr;
  if (!loading) {
    if (!m_LoadingScreenLogged) {
      m_LoadingScreenLogged = true;
      GUI::log_gui.write(Rv::logError, "screen \"%n\": its collection has no loading screen \"%n\"; the flow changes at once",
                         m_Screen ? m_Screen->GetName() : PureString(), name);
    }
    // Without a loading screen there is no active screen to show that a change is under way, so
    // the game flow itself is asked; a second object must not push out the first.
    if (gameFlow.isChanging()) return false;
    gameFlow.changeTo(static_cast<GameFlowObject*>(object.release()));
    return true;
  }
  // The object is handed over before the move, so the loading screen has it by the time it is
  // activated.
  loading->SetGFObject(object.release());
  m_Collection->NavForward(name, 0, 0);
  return true;
}

void cDelayedActivationScreen::ConfirmExitToMainMenu() {
  TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
  // Without a flow object the type is 0, which skips the question below, and the missing engine
  // then leads to leaving at once.
  const s32 type = flow ? flow->gameType() : 0;
  if (flow && (type == 1 || type == -1)) {
    AskExitToMainMenu("REALLYWANTEXITTOMAINMENU");
    return;
  }
  VTTable* engine = flow ? flow->table(0) : nullptr;
  if (!engine || !engine->GetHost()) {
    OnExitToMainMenu_Yes(nullptr);
    return;
  }
  // flow cannot be null here, since the engine came from it. A running game that is not over
  // counts as progress, and so does a saved state after the game is over; a finished game without
  // one is left with no question.
  const bool progressLost = (!engine->IsGameOver() && engine->IsGameRunning()) || flow->hasSavedState();
  if (progressLost) {
    AskExitToMainMenu("EXITGAME_PROGRESSLOST");
  } else {
    OnExitToMainMenu_Yes(nullptr);
  }
}

void cDelayedActivationScreen::AskExitToMainMenu(const char* textKey) {
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString(textKey), 4, 1, 0, nullptr));
  // The callback is bound to this handler, so the handler must still exist when the player answers
  // the box. Cancel has an empty callback and changes nothing here.
  box->AddFunction(PureString("CONTINUE"), 0,
                   cGUIMsgBoxProcess::tFunction::create<cDelayedActivationScreen,
                                                        &cDelayedActivationScreen::OnExitToMainMenu_Yes>(this));
  box->AddFunction(PureString("MBCANCEL"), 1, cGUIMsgBoxProcess::tFunction());
}

void cDelayedActivationScreen::OnExitToMainMenu_Yes(cGUIMsgBoxProcess*) {
  // The box can be answered after another change has begun, so this is tested at the answer and
  // not when the question is asked. The box argument is unused, which is why direct calls may pass
  // null.
  if (gameFlow.isChanging()) return;
  ChangeToMainMenu();
  PlaySound(cGUISFX::kHome);
}

void cDelayedActivationScreen::ChangeToMainMenu() {
  if (!TableFlow::GameFlowObject_Table::m_Instance) {
    // With no table loaded the main menu is already the running flow, so moving within the
    // collection is enough.
    if (m_Collection) m_Collection->NavToEntryPoint(PureString("CollectionScreen"), 0, 0);
    return;
  }
  // The exit event depends on the object being accepted. A request refused because a change is
  // under way returns false, and the event is not sent again.
  if (ChangeThroughLoadingScreen(new cGUIMainMenuGameFlowObject(nullptr, nullptr, false))) {
    cPinballExitSessionEvent().Trigger();
  }
}
