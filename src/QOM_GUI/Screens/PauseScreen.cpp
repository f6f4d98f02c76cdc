/*
 * Runs the menu of a paused table: it builds the buttons for the game type, then turns their
 * presses into navigation, a restart, the operator menu or a return to play. OnInitialize creates
 * the components from the constant tables below, and StartActivation shows them. Component events
 * and raw button events meet in OnDefaultBack and OnDefaultHome, which share m_InputBlocked.
 * Choices that would end a running game go through a message box whose first button calls back
 * into this class, so the screen's work continues in those callbacks.
 */
#include "QOM_GUI/Screens/PauseScreen.h"

#include "Events/MetricSystem.h"
#include "Events/TableEvents.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Screens/BookScreenInterface.h"
#include "QOM_GUI/Screens/ScreenNodes.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "rv/EmbeddedString.h"

#include <charconv>

GUI_REGISTER(cPauseScreen, "cPauseScreen") {
  GUI_PROP(GameType);
  GUI_PROP(UseLayout);
  GUI_PROP(Padding);
  GUI_PROP(HAlign);
}

using PlatformLib::RCOReference;
using Rv::PureString;

namespace {

struct sPauseButton {
  s32 m_Id;
  const char* m_Path;
  f32 m_Delay;
};

// The order matters: OnInitialize treats entry 3 as the dashboard and loops over exactly four
// entries, and the landscape row follows the same order.
constexpr sPauseButton kShortcuts[] = {{cPauseScreen::kOptionsId, "Root.Shortcuts.Options", 0.05f},
                                       {cPauseScreen::kTrophyId, "Root.Shortcuts.Trophy", 0.10f},
                                       {cPauseScreen::kLeaderboardsId, "Root.Shortcuts.Leaderboards", 0.15f},
                                       {cPauseScreen::kDashboardId, "Root.Shortcuts.DashBoard", 0.20f}};

constexpr sPauseButton kSplitScreenMenu[] = {{cPauseScreen::kResumeId, "Root.Buttons.Resume", 0.05f},
                                             {cPauseScreen::kRestartId, "Root.Buttons.Restart", 0.10f},
                                             {cPauseScreen::kStatisticsId, "Root.Buttons.Statistics", 0.15f}};
constexpr sPauseButton kHotSeatMenu[] = {{cPauseScreen::kResumeId, "Root.Buttons.Resume", 0.05f},
                                         {cPauseScreen::kStatisticsId, "Root.Buttons.Statistics", 0.10f}};
constexpr sPauseButton kSingleMenu[] = {{cPauseScreen::kRuleSheetId, "Root.Buttons.RuleSheet", 0.05f},
                                        {cPauseScreen::kResumeId, "Root.Buttons.Resume", 0.10f},
                                        {cPauseScreen::kRestartId, "Root.Buttons.Restart", 0.15f},
                                        {cPauseScreen::kStatisticsId, "Root.Buttons.Statistics", 0.20f},
                                        {cPauseScreen::kOpMenuId, "Root.Buttons.OpMenu", 0.25f}};

struct sMenu {
  const sPauseButton* m_Buttons;
  s32 m_Count;
};

// The count is deduced from the array, so a row added to a menu table is picked up without a
// second edit. The pointer stays valid because the tables have static storage.
template <s32 N>
constexpr sMenu MenuOf(const sPauseButton (&buttons)[N]) {
  return {buttons, N};
}

sMenu MenuFor(s32 gameType) {
  if (gameType == -1) return MenuOf(kSplitScreenMenu);
  if (gameType == 1) return MenuOf(kHotSeatMenu);
  // Game type 0 and every value other than -1 and 1 get the full five-button menu.
  return MenuOf(kSingleMenu);
}

// The screen's own metric calls. The metric system takes them and sends
// nothing: analytics records come only from the listeners of the table
// events (the confirmed restart's as "Table Restart" through
// cPinballRestartTableEvent); entering the guide or the statistics raises
// no table event, so it leaves no record.
void Metric(const char* name) { gMetricSystem.AddMetricEvent(PureString(name)); }

// A box whose second button only closes it.
void AskFirst(const char* textKey, const char* yesKey, cGUIMsgBoxProcess::tFunction yes, const char* noKey) {
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString(textKey), 4, 1, 0, nullptr));
  box->AddFunction(PureString(yesKey), 0, yes);
  box->AddFunction(PureString(noKey), 1, cGUIMsgBoxProcess::tFunction());
}

void PlayFailed() {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kFailed));
}

}  // namespace

// Only the leading number counts. "6.0.2" parses as 6 and passes, "5.1" gives 5 and fails, and
// "10.3" gives 10 and passes, which a plain text comparison would get wrong. An empty, non-numeric
// or overflowing version sets the error and counts as too old.
bool cPauseScreen::DashboardAutoActivated(const PureString& version) {
  s32 major = 0;
  const char* begin = version.data();
  const char* end = begin + version.length();
  const auto [next, error] = std::from_chars(begin, end, major);
  static_cast<void>(next);
  return error == std::errc() && major >= kDashboardMajorVersion;
}

void cPauseScreen::SetupNodes() {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_AnimNode, movie, "Root.Anim");
  BindScreenNode(m_ClipArea, movie, "Root.Buttons.ClipArea");
}

void cPauseScreen::OnInitialize(Rv::LoadRepository&) {
  Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  // Must run before the menu buttons are made, since they take m_ClipArea in their constructor.
  SetupNodes();
  cButtonSetButton* shortcuts[4] = {};
  for (s32 i = 0; i < 4; ++i) {
    shortcuts[i] = new cButtonSetButton(m_Group, movie, PureString(kShortcuts[i].m_Path), kShortcuts[i].m_Id,
                                        kShortcuts[i].m_Delay);
  }
  const std::string& version = GameCenter::service().systemVersion();
  if (!DashboardAutoActivated(PureString(version.data(), s32(version.size())))) {
    // The button is still created and still joins the layout row below; only its enabled flag is
    // cleared.
    shortcuts[3]->SetFlag(GUI::cGUIComponent::kEnabled, false);
  }
  if (m_UseLayout) {
    GUI::cGUILayoutLinear* layout = NewLinearLayout(0, 1, m_HAlign, m_Padding, true);
    auto* area = new cGUIAreaLayoutComponent(m_Group, movie, PureString("Root.Shortcuts.Area"), kAreaId, layout);
    // Disabled here because StartActivation activates the area by its id, and only in landscape.
    area->SetFlag(GUI::cGUIComponent::kEnabled, false);
    for (cButtonSetButton* button : shortcuts) layout->AddObject(&button->GetLayoutObject());
  }
  const sMenu menu = MenuFor(m_GameType);
  for (s32 i = 0; i < menu.m_Count; ++i) {
    auto* button = new cMenuButtonComponent(m_Group, movie, PureString(menu.m_Buttons[i].m_Path), menu.m_Buttons[i].m_Id,
                                            menu.m_Buttons[i].m_Delay, m_ClipArea, true);
    // The focus goes to whichever button is first in the table: RuleSheet for the single game,
    // Resume for the other two. Reordering a table therefore moves the default focus.
    if (i == 0 && m_Layout) m_Layout->SetDefault(&button->GetNavigationNode());
  }
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cPauseScreen::Activate(s32 param) {
  // A home request may leave the flag set if no update follows it, so each activation starts with
  // input open.
  m_InputBlocked = false;
  cDelayedActivationScreen::Activate(param);
  ActivateInfoPane();
}

void cPauseScreen::StartActivation() {
  ActivateButtonLayer();
  ShowScreenClipEnd(m_AnimNode, m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>(), "in");
  const s32 orientation = GetOrientation();
  // The component test covers a layout area that was not created, as OnInitialize makes it only
  // when UseLayout is set.
  if (m_UseLayout && (orientation == 0 || orientation == 2) && m_Group->GetComponent(kAreaId)) {
    m_Group->ActivateComponent(kAreaId);
  }
}

// This ends the block that OnDefaultHome starts, so it lasts until the next update.
void cPauseScreen::OnUpdate(f32) { m_InputBlocked = false; }

void cPauseScreen::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  switch (id) {
    case kResumeId:
      OnDefaultBack();
      break;
    case kRestartId:
      // With no game to lose the restart runs at once. Otherwise it waits for the YES button,
      // which arrives in OnRestartTable.
      if (NeedRestartWarning()) {
        AskFirst("RESTARTGAME_REALLY", "YES",
                 cGUIMsgBoxProcess::tFunction::create<cPauseScreen, &cPauseScreen::OnRestartTable>(this), "GUI_NO");
      } else {
        RestartTable(true);
      }
      break;
    case kRuleSheetId:
      OpenRuleSheet();
      break;
    case kStatisticsId:
      Metric("Enter statistics");
      m_Collection->NavForward(PureString("StatisticsScreen"), 0, 0);
      break;
    case kOpMenuId:
      if (NeedRestartWarning()) {
        AskFirst("OP_MENU_WARNING", "CONTINUE",
                 cGUIMsgBoxProcess::tFunction::create<cPauseScreen, &cPauseScreen::OnStartOpMenu>(this), "MBCANCEL");
      } else {
        StartOpMenu();
      }
      break;
    case kHomeId:
      OnDefaultHome();
      break;
    case kOptionsId:
      m_Collection->NavForward(PureString("OptionsScreen"), 0, 0);
      break;
    case kTrophyId:
      m_Collection->NavForward(PureString("TrophyScreen"), 0, 0);
      break;
    case kLeaderboardsId:
      // A true result opens the leaderboards straight away. Otherwise the move is left to
      // SigninCB_Leaderboard, which makes it only if the sign-in succeeded.
      if (net.ForceSignInIfNeeded(Rv::Delegate<void(bool)>::create<cPauseScreen, &cPauseScreen::SigninCB_Leaderboard>(this))) {
        m_Collection->NavForward(PureString("LBScreen"), 0, 0);
      }
      break;
    case kDashboardId:
      if (!net.IsUserOnline()) {
        // The box does not end the case: the dashboard is opened and its event triggered whether
        // the user is online or not.
        const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString("GO_ONLINE"), 0, 1, 0, nullptr));
        box->AddFunction(PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
      }
      cAppleRankingSystemHandler::OpenDashboard();
      cOpenDashboardMenuEvent().Trigger();
      break;
    case kHelpId:
      m_Collection->NavForward(PureString("HelpScreen"), 0, 0);
      break;
    default:
      break;
  }
}

void cPauseScreen::OpenRuleSheet() {
  Metric("Enter table guide");
  GUI::cGUIScreen* screen = m_Collection ? m_Collection->GetScreenByName(PureString("TableGuide")) : nullptr;
  // A "TableGuide" screen whose handler is not a book gives null here and is reported below like a
  // missing screen.
  auto* book = screen ? dynamic_cast<cBookScreenInterface*>(screen->GetHandler()) : nullptr;
  Rv::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(gActiveTableID);
  // A table started directly (not from a collection) leaves no active
  // table: the one played is the active one.
  const TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
  if (!table && flow) table = gTableInfoHolder.FindTableInfoPtrByContextID(flow->info().contextId);
  if (!book || !table) {
    // If both are missing, only the missing book is reported, since it is tested first.
    GUI::log_gui.write(Rv::logError, "pause screen: %n; no rule sheet is opened",
                       PureString(book ? "the active table has no catalogue entry" : "the collection has no \"TableGuide\""));
    return;
  }
  Rv::EmbeddedString<128> prefix;
  prefix.format(PureString("HTP_%n"), table->GetShortName());
  // Upper-cases the text in place inside the prefix buffer, so prefix.view() already returns the
  // result: short name "abc" gives "HTP_abc", then "HTP_ABC".
  Rv::PureStaticString(prefix.writableData(), prefix.length()).toUpperCase();
  book->SetInfo(PureString(""), prefix.view(), StringTable::sInstance, PureString("RULESHEET"), 2, 2);
  // The page count is read only after SetInfo has given the book this table's prefix. No null test
  // of m_Collection is needed, because the book was found through it.
  if (book->GetPageCount() >= 1) {
    m_Collection->NavForward(PureString("TableGuide"), 0, 0);
  } else {
    GUI::log_gui.write(Rv::logInfo, "pause screen: the table has no rule-sheet pages \"%n_..\"", prefix.view());
  }
}

void cPauseScreen::OnRestartTable(cGUIMsgBoxProcess*) {
  Metric("Restart table");
  // Raised only on this confirmed path; a restart that needed no warning calls RestartTable
  // directly.
  cPinballRestartTableEvent().Trigger();
  RestartTable(true);
}

void cPauseScreen::OnStartOpMenu(cGUIMsgBoxProcess*) { StartOpMenu(); }

void cPauseScreen::SigninCB_Leaderboard(bool signedIn) {
  // The answer arrives through a callback, so the collection is tested again here.
  if (signedIn && m_Collection) m_Collection->NavForward(PureString("LBScreen"), 0, 0);
}

bool cPauseScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Returning true consumes the event, so nothing further handles it while a home request is
  // pending.
  if (m_InputBlocked) return true;
  // Held events are passed on unhandled, so keeping a button down does not trigger back or home
  // again.
  if (event.m_Kind & GUI::sButtonEventData::kHeld) return false;
  if (event.m_Button == 1 || event.m_Button == 12) {
    OnDefaultBack();
    return true;
  }
  if (event.m_Button == 3) {
    OnDefaultHome();
    return true;
  }
  return false;
}

void cPauseScreen::OnDefaultBack() {
  // Tested here as well because the Resume button calls this method directly, without passing
  // through OnButtonEvent.
  if (m_InputBlocked) return;
  // The kFailed sound serves as the sound of closing the menu; nothing has gone wrong here.
  PlayFailed();
  DeactivatePauseMenu();
}

void cPauseScreen::OnDefaultHome() {
  // Set before the base call, so a back request raised while the home request is being handled is
  // already ignored.
  m_InputBlocked = true;
  cDelayedActivationScreen::OnDefaultHome();
}
