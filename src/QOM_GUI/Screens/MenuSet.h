#pragma once
// Menu sets: the data-driven content of a menu screen. A set holds menus
// (lists of options, MenuOptions.h); activating one lays its active
// options out, in order, on the free widgets of the screen's pool, each on
// the first inactive widget its "Component" class accepts, moved onto the
// next numbered position dummy and bound to its option.
//
//   MenuSet = { Class = cGUIMenuSet FirstDummy = 1 DummyNum = 8 DummyNumP = 10
//               AlignCenter = 1 DummyNameFormat = "dummy_menu%n"
//               Menu = [ { Options = [ ... ] } { Options = [ ... ] } ] }
//
// Positions: from "FirstDummy"; with "AlignCenter" from FirstDummy +
// (N - the active options' sizes + 1) / 2 (truncated toward zero), N being
// "DummyNum" in the orientations 0 and 2 and "DummyNumP" in 1 and 3. An
// option takes "Size" positions; its dummy is "DummyNameFormat" with %n
// replaced by the position in at least two digits ("dummy_menu03"). An
// option without a free widget of its kind is left out and takes no
// position. Afterwards the interface's default focus is the pool's first
// widget.
//
// Bad input: a menu index outside the set goes back (the interface's
// NavBack(0)); an empty pool lays out nothing (logged once); events for a
// widget no option of the active menu holds do nothing; options refused by
// their loading checks (CheckOptions) are left out of their menus, one log
// line each naming the screen and the option.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class cBasicGUIComponent;
class cGUIMenuInterface;
class cGUIMenuOption;

class cGUIMenuList {
  GUI_ROOT_CLASS(cGUIMenuList)

 public:
  cGUIMenuList() = default;
  virtual ~cGUIMenuList();
  cGUIMenuList(const cGUIMenuList&) = delete;
  cGUIMenuList& operator=(const cGUIMenuList&) = delete;

  Rv::DynamicArray<cGUIMenuOption*> m_Options;
};

class cGUIMenuSet {
  GUI_ROOT_CLASS(cGUIMenuSet)

 public:
  using tWidgetPool = Rv::DynamicArray<cBasicGUIComponent*>;

  cGUIMenuSet() = default;
  virtual ~cGUIMenuSet();
  cGUIMenuSet(const cGUIMenuSet&) = delete;
  cGUIMenuSet& operator=(const cGUIMenuSet&) = delete;

  // Lays out and binds menu index (see above).
  void ActivateMenu(s32 index, s32 orientation, const tWidgetPool& pool);
  // Every option of the active menu reads its value, state and caption.
  void Refresh();
  // The first option of the active menu bound to the widget gets the event.
  void OnEvent(s32 widgetId, s32 event);
  // Runs the options' loading checks against the interface and leaves the
  // refused ones (and empty entries) out; the number left out.
  s32 CheckOptions(const Rv::PureString& screenName);

  void SetInterface(cGUIMenuInterface* menuInterface) { m_Interface = menuInterface; }
  cGUIMenuInterface* GetInterface() const { return m_Interface; }
  s32 GetActiveMenu() const { return m_ActiveMenu; }
  s32 GetMenuCount() const { return m_Menu.count(); }
  cGUIMenuList* GetMenu(s32 index) const { return index >= 0 && index < m_Menu.count() ? m_Menu[index] : nullptr; }
  // The dummy of the position (see above).
  Rv::String DummyName(s32 position) const;

  GUI_MEMBER(s8, FirstDummy, 0)
  GUI_MEMBER(s8, DummyNum, 0)
  GUI_MEMBER(s8, DummyNumP, 0)
  GUI_MEMBER(bool, AlignCenter, false)
  GUI_MEMBER(Rv::String, DummyNameFormat)
  Rv::DynamicArray<cGUIMenuList*> m_Menu;

 private:
  // The first widget of the pool that is inactive and that the option
  // takes (null: none).
  static cBasicGUIComponent* FreeWidget(const cGUIMenuOption& option, const tWidgetPool& pool);
  void PlaceWidget(cBasicGUIComponent* widget, s32 position);

  s32 m_ActiveMenu = -1;
  cGUIMenuInterface* m_Interface = nullptr;
  bool m_EmptyPoolLogged = false;
  bool m_NoModelLogged = false;
};
