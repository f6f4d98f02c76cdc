#pragma once
// cDelayedActivationScreen ("cDelayedActivationScreen"): the base of every
// game screen handler. A screen activated through it stays in
// pre-activation, invisible and without input, until it holds the spots of
// its screen layer it asks for (the right-hand menu spot, the info-pane
// spot, the whole screen; a spot held by another handler waits for its
// release, with no time-out). Then, once per activation: the info pane,
// the background state, the title, the layer's back and home buttons, the
// chat display and the enter-screen event (cPinballOnEnterScreenEvent with
// the screen's name). Deactivated gives the spots and the chat display
// back.
//
//   Options = { Handler = { Class = cOptionsScreen TitleKey = "OPTIONS"
//                           LockInfoPaneSpot = 1 ButtonSetAreaName = "Root.Buttons" }
//               Movie = "options.cfg" }
//
// The activation parameter 255 (kKeepState) keeps the background state at
// activation, and after a deactivation with it the next activation sends
// no second enter-screen event.
//
// Keys (defaults): LockMenuSpot (1), LockInfoPaneSpot (0), LockScreen (0),
// TableNameToTitle (0; without a title key the active table's catalogue
// name), UseBackButton (1), UseHomeButton (1), DisableTooltip (0),
// OnlineStateRequired (0), HandleAVC (0; without it the chat display is
// off while the screen is shown), UseAutoNav (1), StartBGChangeASAP (0),
// BGState (0), TitleKey (a string-table key of at most 64 bytes; a longer
// one is refused with a log line and the screen has no title key),
// ButtonSetAreaName (the node of the screen's movie bounding the button
// layer's shortcut buttons; a path the movie lacks is logged once and the
// bar takes its own area).
//
// Shortcut buttons: subclasses add up to four entries (AddShortcutButton;
// more are logged once and left out) and show them (ActivateButtonLayer);
// a click of the bar's button of kind 0, 1, 2 or 3 reaches the current
// screen as the GUI button 0, 1, 3 or 2 while this screen runs.
//
// Automatic navigation (UseAutoNav): the screen's navigation layout asks
// DoNavigation, which moves from the focused component's auto-navigation
// interface to the best of the active navigable components, the layer's
// back button and its home button (at most 256 candidates; more are
// logged once and left out).
//
// The table operations (pause menu, restart, operator menu, table guide,
// table viewport) act on the current table flow object and are called
// only while a table is loaded.
//
// Starting and leaving tables (through the collection's "LoadingScreen",
// a cLoadingScreenInterface):
// - ChangeToGame(i, n): i an index of the installed tables (tableInfo;
//   -1: nothing). A table that needs a newer game (its "appVersion=" above
//   gGameConfig's GameVersion) shows "PATCH_REQUIRED" (MBOK) and starts
//   nothing; an index past the list is logged and starts nothing. Else a
//   new table flow object for the table, game type n for a hot-seat game of
//   n > 1 players (with a cHotSeatMetaGame) and 0 for one player, goes to
//   the loading screen, and the collection moves forward to it.
// - Home in the pause menu asks first: game type 1 or -1
//   "REALLYWANTEXITTOMAINMENU"; without a table loaded the table is left
//   at once; a game in progress or a saved table state held
//   "EXITGAME_PROGRESSLOST"; else at once. The boxes answer "CONTINUE"
//   (leave) or "MBCANCEL".
// - OnExitToMainMenu_Yes: nothing while the game flow changes; else
//   ChangeToMainMenu and the home sound.
// - ChangeToMainMenu: with a table flow object, a new main-menu flow
//   object goes to the loading screen, the collection moves to it and the
//   session's exit event fires (once: asked again while the loading
//   screen is up, nothing happens); without one, to "CollectionScreen"
//   from the entry point.
// Without a loading screen in the collection the flow object goes to the
// game flow at once (logged once).
#include "QOM_GUI/Components/ButtonLayer.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMAutoNavInterface.h"
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"
#include "QOM_GUI/Screens/OrientedScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/EmbeddedString.h"
#include "rv/Point2.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"
#include "rv/Types.h"

class GameFlowObject;
class cGUIMsgBoxProcess;
class cGUIPauseMenuObject;
class cLoadingScreenInterface;
class cQOMScreenLayer;

namespace GUI {
class cGUINavigationNode;
}

class cDelayedActivationScreen : public cOrientedScreenHandler, public cTabletScreenInterface {
  GUI_CLASS(cDelayedActivationScreen, cOrientedScreenHandler)

 public:
  static constexpr s32 kTitleKeyCapacity = 64;
  // The activation parameter that keeps the state (see above).
  static constexpr s32 kKeepState = 255;
  static constexpr s32 kShortcutCapacity = cButtonLayer::kButtonCount;
  // The component event of a focus gained.
  static constexpr s32 kFocusEvent = 1;

  // --- Framework steps.
  void OnPostInitialize() override;
  void Activate(s32 param) override;
  bool OnPreActivate(f32 dt) override;
  void Deactivate(s32 param) override;
  void Deactivated() override;
  void OnOrientationChanged(s32 orientation) override;
  void SetupNodes() override {}

  // --- What the tablet layer handler asks of a running game screen.
  void OnDefaultBack() override;
  void OnDefaultHome() override;
  void OnResolutionChanged() override {}
  bool IsOnlineStateRequired() const override { return m_OnlineStateRequired; }

  // A click of the button layer (event 0) of a shortcut kind.
  virtual void OnShortcutButtonEven(s32 event, s32 kind);
  virtual void TriggerActivationEvent();

  // --- Title, tooltip, info pane, button layer, loading mark.
  void SetTitleKey(const Rv::String& key);
  Rv::PureString GetTitleKey() const { return m_TitleKey.view(); }
  void SetTitle(const Rv::PureUcs2& text, s32 number);
  void HideTitle(bool force);
  void SetTooltip(s32 componentId);
  void ActivateInfoPane() const;
  void DeactivateInfoPanel() const;
  // Entry m_ButtonSet.m_Count; false (logged once) when four are there.
  bool AddShortcutButton(s8 button, const Rv::PureString& caption, bool touch, bool noIcon = false);
  void ActivateButtonLayer();
  void ActivateButtonLayer(cButtonLayer::cButtonSet& set);
  void DeactivateButtonLayer();
  void OnStartLoad();
  void OnLoadEnd();

  // --- Callbacks.
  void MyComponentCallback(s32 event, s32 componentId);
  GUI::cGUINavigationNode* DoNavigation(GUI::cGUINavigationNode* current, const Rv::Vector2_float& direction);
  void ShortcutButtonCallback(s32 event, s32 kind) { OnShortcutButtonEven(event, kind); }

  // --- The current table's operations.
  bool IsPauseMenu() const;
  bool OnResumeGame() const;
  void RestartTable(bool closeMenu) const;
  void DeactivatePauseMenu() const;
  bool NeedRestartWarning() const;
  void StartOpMenu() const;
  void StartTableGuide();
  void SetActiveGuidePage(s32 page);
  void StopTableGuide();
  void SetTableViewport(s32 x, s32 y, s32 width, s32 height);

  // --- Starting and leaving tables (see above).
  void ChangeToGame(s32 tableIndex, s32 playerCount, bool unused = false);
  bool CheckTableVersion(s32 tableIndex) const;
  void ChangeToMainMenu();
  void OnExitToMainMenu_Yes(cGUIMsgBoxProcess* box);

  // --- State.
  s32 GetActivationParam() const { return m_ActivationParam; }
  bool IsMenuSpotHeld() const { return m_MenuSpotHeld; }
  bool IsInfoPaneSpotHeld() const { return m_InfoPaneSpotHeld; }
  bool IsScreenHeld() const { return m_ScreenHeld; }
  bool IsActivationEventSent() const { return m_ActivationEventSent; }
  cGUIMultiScreenButton::cScreenNavNode& GetHomeNode() { return m_HomeNode; }
  cGUIMultiScreenButton::cScreenNavNode& GetBackNode() { return m_BackNode; }
  cButtonLayer::cButtonSet& GetButtonSet() { return m_ButtonSet; }
  const cGUIRVMovieNodeOwner& GetButtonArea() const { return m_ButtonArea; }

  GUI_MEMBER(bool, LockMenuSpot, true)
  GUI_MEMBER(bool, LockInfoPaneSpot, false)
  GUI_MEMBER(bool, LockScreen, false)
  GUI_MEMBER(bool, TableNameToTitle, false)
  GUI_MEMBER(bool, UseBackButton, true)
  GUI_MEMBER(bool, UseHomeButton, true)
  GUI_MEMBER(bool, DisableTooltip, false)
  GUI_MEMBER(bool, OnlineStateRequired, false)
  GUI_MEMBER(bool, HandleAVC, false)
  GUI_MEMBER(bool, UseAutoNav, true)
  GUI_MEMBER(bool, StartBGChangeASAP, false)
  GUI_MEMBER(s32, BGState, 0)
  GUI_MEMBER(Rv::String, ButtonSetAreaName)

 protected:
  // The screen layer and its tablet handler (null outside one).
  cQOMScreenLayer* ScreenLayer() const;
  cTabletScreenLayerHandler* LayerHandler() const;
  // The current table's pause menu object (null without one).
  static cGUIPauseMenuObject* PauseMenuObject();
  // Home in the pause menu: asks before the table is left.
  void ConfirmExitToMainMenu();

  cButtonLayer::cButtonSet m_ButtonSet;

 private:
  void BindButtonArea();
  void ShowTitle();
  // The button's auto-navigation part as DoNavigation weighs it.
  void WeighButton(cGUIMultiScreenButton::cScreenNavNode& node, bool use, GUI::cGUINavigationNode* current,
                   cQOMAutoNavInterfaceBase*& owner, tQOMAutoNavList& candidates);
  void AddCandidate(tQOMAutoNavList& candidates, cQOMAutoNavInterfaceBase* entry);
  void ReleaseSpots();
  void AskExitToMainMenu(const char* textKey);
  // The flow object handed to the collection's loading screen, which the
  // collection moves to; false when the loading screen is up already
  // (the object is deleted).
  bool ChangeThroughLoadingScreen(GameFlowObject* next);
  static GUI::cGUINavigationNode* Navigate(void* self, GUI::cGUINavigationNode* current,
                                           const Rv::Vector2_float& direction);

  Rv::EmbeddedString<kTitleKeyCapacity> m_TitleKey;
  bool m_MenuSpotHeld = false;
  bool m_InfoPaneSpotHeld = false;
  bool m_ScreenHeld = false;
  s32 m_ActivationParam = 0;
  bool m_ActivationEventSent = false;
  // Whether this activation turned the chat display off.
  bool m_DisplayDisabled = false;
  cGUIMultiScreenButton::cScreenNavNode m_HomeNode;
  cGUIMultiScreenButton::cScreenNavNode m_BackNode;
  cGUIRVMovieNodeOwner m_ButtonArea;
  bool m_AreaLogged = false;
  bool m_ShortcutsLogged = false;
  bool m_NavigationLogged = false;
  bool m_LoadingScreenLogged = false;
};
