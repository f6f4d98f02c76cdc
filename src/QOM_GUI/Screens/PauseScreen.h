#pragma once
// cPauseScreen ("cPauseScreen"): the menu a paused table shows, for the
// pause menu's three entries (GameType 0 "PauseScreen", 1
// "MultiPauseScreen", -1 "SSPauseScreen"). Menu buttons on
// "Root.Buttons.*", appearing by their delays inside
// "Root.Buttons.ClipArea", the first one focused:
//
//   GameType -1  0 Resume 0.05, 1 Restart 0.10, 3 Statistics 0.15
//   GameType 1   0 Resume 0.05, 3 Statistics 0.10
//   otherwise    2 RuleSheet 0.05, 0 Resume 0.10, 1 Restart 0.15,
//                3 Statistics 0.20, 4 OpMenu 0.25
//
// and the shortcuts 7 Options, 8 Trophy, 9 Leaderboards, 10 DashBoard on
// "Root.Shortcuts.*" (the dashboard comes with the screen only from the
// platform's system version 6.0 on), laid out in a row in
// "Root.Shortcuts.Area" (component 6, UseLayout; shown in landscape only).
//
//   PauseScreen = { Handler = { Class = cPauseScreen GameType = 0 } Movie = "pause_screen.cfg" }
//
// Restart and the operator menu ask first while a game is in progress
// ("RESTARTGAME_REALLY" YES / GUI_NO, "OP_MENU_WARNING" CONTINUE /
// MBCANCEL); the rule sheet fills the collection's "TableGuide" with the
// active table's pages HTP_<SHORT NAME>_.. and opens it only when there is
// a page; the dashboard asked offline shows "GO_ONLINE" first. Back (GUI
// buttons 1 and 12) resumes the game, home (3) leaves for the main menu;
// a home request blocks every button until the next update, so a back of
// the same frame does not act after it.
#include "GUI/GUIRVMovieNodeOwner.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class cGUIMsgBoxProcess;

class cPauseScreen : public cDelayedActivationScreen {
  GUI_CLASS(cPauseScreen, cDelayedActivationScreen)

 public:
  enum eId : s32 {
    kResumeId = 0,
    kRestartId = 1,
    kRuleSheetId = 2,
    kStatisticsId = 3,
    kOpMenuId = 4,
    kHomeId = 5,
    kAreaId = 6,
    kOptionsId = 7,
    kTrophyId = 8,
    kLeaderboardsId = 9,
    kDashboardId = 10,
    kHelpId = 11,
  };
  // The system version from which the dashboard shortcut comes with the
  // screen.
  static constexpr s32 kDashboardMajorVersion = 6;

  void OnInitialize(Rv::LoadRepository& load) override;
  void Activate(s32 param) override;
  void StartActivation() override;
  void OnUpdate(f32 dt) override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;
  void OnDefaultBack() override;
  void OnDefaultHome() override;

  void OnRestartTable(cGUIMsgBoxProcess* box);
  void OnStartOpMenu(cGUIMsgBoxProcess* box);
  void SigninCB_Leaderboard(bool signedIn);

  bool IsInputBlocked() const { return m_InputBlocked; }
  // Whether a system version string ("5.1", "6.0.2") is 6.0 or later.
  static bool DashboardAutoActivated(const Rv::PureString& version);

  GUI_MEMBER(s32, GameType, 0)
  GUI_MEMBER(bool, UseLayout, true)
  GUI_MEMBER(s8, Padding, 0)
  GUI_MEMBER(s8, HAlign, 1)

 private:
  void OpenRuleSheet();

  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_ClipArea;
  bool m_InputBlocked = false;
};
