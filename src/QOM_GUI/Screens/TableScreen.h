#pragma once
// cTableScreen ("cTableScreen", below cMenuScreen): the menu of one table,
// opened from the main menu for the active table. Its menu set holds a
// menu per state of the table, and the screen shows the one that fits:
//
//   state of the table                                  menu
//   no catalogue entry, or only a preview (not installed)  -1: back
//   installed, an update available                       1
//   installed, no update                                 0
//
//   TableScreen = { Handler = { Class = cTableScreen CustomInterface = cMenuScreenInterface
//                               MenuSet = { Class = cGUIMenuSet Menus = [ ... ] } }
//                   Movie = table_screen.cfg MovieP = table_screen_p.cfg }
//
// The table is the active one at the screen's activation and stays so
// until the next one. While the screen runs, every change of the
// catalogue's data computes the menu again; another index changes the
// menu (its widgets out, then the new menu in), the same one changes
// nothing. Changes during the activation or the deactivation are ignored.
// The enter-screen event is cPinballOnEnterScreenWithTableNameEvent.
#include "QOM_GUI/Screens/MenuScreen.h"

#include "rv/Types.h"

class cTableScreen : public cMenuScreen {
  GUI_CLASS(cTableScreen, cMenuScreen)

 public:
  cTableScreen() = default;
  ~cTableScreen() override;

  void Activate(s32 param) override;
  void StartActivation() override;
  void Deactivate(s32 param) override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void TriggerActivationEvent() override;

  // The menu index of the table (see above).
  static s32 GetTableState(s32 contextId);

  s32 GetTableID() const { return m_TableID; }
  s32 GetMenuIndex() const { return m_MenuIndex; }
  bool IsListening() const { return m_Listening; }

 private:
  void OnTIHDataStampEvent();
  void Listen();
  void StopListening();

  s32 m_TableID = -1;
  s32 m_MenuIndex = -1;
  bool m_Listening = false;
};
