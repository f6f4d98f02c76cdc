#pragma once
// The menu interface: what the options of a menu set (MenuSet.h) ask of
// the screen that shows them, and through which they reach the screen's
// named functions and values.
//
// cGUIMenuInterface (abstract, "cGUIMenuInterface") carries the screen's
// few operations; tGUIMenuInterface<Screen> forwards each of them to the
// screen's member of the same name. An option naming a "Target" class acts
// on the interface object itself when it is of that class, otherwise on
// what the interface object offers of that class (FindTarget): a screen
// class whose options target it registers an interface class below its
// tGUIMenuInterface that yields the screen.
//
//   class cVolumeScreenInterface : public tGUIMenuInterface<cVolumeScreen> {
//     GUI_CLASS(cVolumeScreenInterface, cGUIMenuInterface)
//     cVolumeScreen* Screen() const { return m_Screen; }
//   };
//   GUI_REGISTER(cVolumeScreenInterface, "cVolumeScreenInterface") {
//     r.InterfaceCall<cVolumeScreen, &Self::Screen>();
//   }
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class cBasicGUIComponent;
class cGUIMenuOption;

class cGUIMenuInterface {
  GUI_ABSTRACT_ROOT_CLASS(cGUIMenuInterface)

 public:
  virtual ~cGUIMenuInterface() = default;

  virtual void SetDefaultFocused(cBasicGUIComponent* widget) = 0;
  // True when the option may go on online.
  virtual bool CheckOnline(cGUIMenuOption* option) = 0;
  // True when the current table may be started.
  virtual bool CheckTable() = 0;
  virtual void NavToScreen(const Rv::PureString& name, s32 param) = 0;
  virtual void NavBack(s32 param) = 0;
  virtual void StartGame(s32 playerCount) = 0;

  // The object an option of that target class acts on: this interface
  // object as that class, or what it offers of it; the null pair for a
  // class it neither is nor offers (and for no class).
  cObjectPtr FindTarget(const cClassRTIBase* target);
};

template <class Screen>
class tGUIMenuInterface : public cGUIMenuInterface {
 public:
  tGUIMenuInterface() = default;
  explicit tGUIMenuInterface(Screen* screen) : m_Screen(screen) {}

  void SetScreen(Screen* screen) { m_Screen = screen; }
  Screen* GetScreen() const { return m_Screen; }

  void SetDefaultFocused(cBasicGUIComponent* widget) override {
    if (m_Screen) m_Screen->SetDefaultFocused(widget);
  }
  bool CheckOnline(cGUIMenuOption* option) override { return m_Screen && m_Screen->CheckOnline(option); }
  bool CheckTable() override { return m_Screen && m_Screen->CheckTable(); }
  void NavToScreen(const Rv::PureString& name, s32 param) override {
    if (m_Screen) m_Screen->NavToScreen(name, param);
  }
  void NavBack(s32 param) override {
    if (m_Screen) m_Screen->NavBack(param);
  }
  void StartGame(s32 playerCount) override {
    if (m_Screen) m_Screen->StartGame(playerCount);
  }

 protected:
  Screen* m_Screen = nullptr;
};
