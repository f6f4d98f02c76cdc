#pragma once
// cMenuScreen ("cMenuScreen", below cDelayedActivationScreen): the handler
// of every menu-like screen. Its movie holds a pool of numbered widgets,
// its configuration a menu set (MenuSet.h) that lays its menus out on
// them; the menu options act on the screen through its menu interface.
//
//   Options = { Handler = { Class = cMenuScreen CustomInterface = cMenuScreenInterface
//                           MenuSet = { Class = cGUIMenuSet ... } }
//               Movie = "options.cfg" }
//
// The pool, in this order, each series up to its first missing number
// ("Root.Buttons.Menu01" .. "Menu09", then "Menu010"): menu buttons on
// "Root.Buttons.Menu0<n>" (ids 0, 1, ...), then choosers on
// "Root.Buttons.Chooser0<n>" (right steps forward, left back, the confirm
// button forward too) and sliders on "Root.Buttons.Slider0<n>" (right and
// left, steps of 0.01), each with the pool's size as id and an appear
// delay of 0.05 s times n - 1. None is activated with the screen's group:
// the menu set activates the ones it places. At most 127 widgets.
//
// Each activation shows the screen's "Root.Anim" at the end of its "in"
// clip and lays out menu 0. ActivateMenu(i) lets the widgets play out and
// then lays out menu i (a request while one is pending replaces its index:
// one layout). "ForceDefaultFocused" moves the focus to the pool's first
// widget on such a change.
//
// What the options call: the functions "NavToScreen" (name, param: the
// collection's NavForward), "NavToBookScreen" (a cBookScreenOpenParams:
// fills the handler of "BookScreen", or of "TableGuide" with the active
// table's pages, a cBookScreenInterface, and goes there; a table guide
// without pages is not opened) and "IsSideChangeDisabled" (true in the
// pause menu); "ForceSide" is registered and does nothing. Through the menu
// interface: the online check (the online layer's sign-in message when the
// player is not online), the active table's version check, going back
// (OnDefaultBack) and StartGame(n) (the active table for n players).
//
// cMenuScreenInterface ("cMenuScreenInterface"): the menu interface to
// name in "CustomInterface" for options whose "Target" is cMenuScreen: it
// yields its screen. Without "CustomInterface" the screen's built-in
// interface yields no targets. A "CustomInterface" that is no menu
// interface of a menu screen is refused (logged) and the built-in one
// serves; so is a screen without a "MenuSet" (logged; nothing is laid out).
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "QOM_GUI/Screens/MenuInterface.h"
#include "QOM_GUI/Screens/MenuSet.h"

#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cBasicGUIComponent;
class cBookScreenInterface;
class cGUIMenuOption;
class cMenuScreen;

class cMenuScreenInterface : public tGUIMenuInterface<cMenuScreen> {
  GUI_CLASS(cMenuScreenInterface, cGUIMenuInterface)
};

class cMenuScreen : public cDelayedActivationScreen {
  GUI_CLASS(cMenuScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kMaxWidgets = 127;
  static constexpr f32 kWidgetDelay = 0.05f;

  cMenuScreen();
  ~cMenuScreen() override;

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnUpdate(f32 dt) override;
  void OnComponentEvent(s32 event, s32 widgetId) override;

  // Requests the change to that menu; true.
  bool ActivateMenu(s32 index);

  // --- What the menu interface forwards.
  void SetDefaultFocused(cBasicGUIComponent* widget);
  bool CheckOnline(cGUIMenuOption* option);
  bool CheckTable();
  void NavToScreen(Rv::PureString name, s32 param);
  void NavBack(s32 param);
  void StartGame(s32 playerCount);

  // --- Functions of the options.
  void NavToBookScreen(cObjectPtr params);
  bool IsSideChangeDisabled(const Rv::PureString& name);

  void SetMenuSet(cGUIMenuSet* set);
  void SetCustomInterface(const Rv::PureString& className);
  cGUIMenuSet* GetMenuSet() const { return m_MenuSet; }
  cGUIMenuInterface* GetMenuInterface() const { return m_MenuSet ? m_MenuSet->GetInterface() : nullptr; }
  cGUIMenuInterface* GetCustomInterface() const { return m_Custom; }
  const cGUIMenuSet::tWidgetPool& GetWidgetPool() const { return m_Pool; }
  bool IsMenuChangePending() const { return m_ChangePending; }
  s32 GetPendingMenu() const { return m_PendingMenu; }
  s32 GetPlayerCount() const { return m_PlayerCount; }
  const cGUIRVMovieNodeOwner& GetAnimNode() const { return m_Anim; }

  GUI_MEMBER(bool, ForceDefaultFocused, false)
  GUI_MEMBER(s32, ForceSide, 0)

 protected:
  void PoseAnimAtEndOfIn();
  // Set while a menu is laid out at the start of an activation.
  bool m_LayoutInProgress = false;
  s32 m_PendingMenu = -1;
  bool m_ChangePending = false;

 private:
  // One widget series of the pool ("Root.Buttons.<name>0<n>").
  template <class Make>
  void AddSeries(const char* name, Make make);
  // The handler of that collection screen as a book (null, logged, when
  // it is none).
  cBookScreenInterface* BookScreen(const char* name);

  cGUIMenuSet* m_MenuSet = nullptr;
  tGUIMenuInterface<cMenuScreen> m_BuiltIn{this};
  cObjectPtr m_CustomObject;
  cGUIMenuInterface* m_Custom = nullptr;
  cGUIMenuSet::tWidgetPool m_Pool;
  cGUIRVMovieNodeOwner m_Anim;
  s32 m_PlayerCount = 0;
  bool m_PoolLogged = false;
};
