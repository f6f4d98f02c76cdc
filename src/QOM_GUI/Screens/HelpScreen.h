#pragma once
// cHelpScreen ("cHelpScreen"): three buttons that open the collection's
// "BookScreen" with a book of the GUI's string table:
//
//   0 "Root.Buttons.HTP"      how to play  HTP_GENERAL_..        "HOWTOPLAY" left
//   1 "Root.Buttons.Credits"  credits      CREDITS_SCROLLING_..  "CREDITS"   centred
//   2 "Root.Buttons.About"    about        ABOUT_..              "ABOUT"     left
//
// The pictures come from the GUI graphics package. Only a press (event 0)
// opens a book. The pad moves down how to play, credits, about, home and
// round again; back leads up to about and down to how to play; home and
// back are each other's left and right. The screen's own links are used,
// so automatic navigation is off unless the configuration turns it on.
//
//   Help = { Handler = { Class = cHelpScreen TitleKey = "HELP" } Movie = "help.cfg" }
#include "GUI/GUIRVMovieNodeOwner.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/Types.h"

class cHelpScreen : public cDelayedActivationScreen {
  GUI_CLASS(cHelpScreen, cDelayedActivationScreen)

 public:
  enum eId : s32 { kHowToPlayId = 0, kCreditsId = 1, kAboutId = 2, kBackId = 3 };

  cHelpScreen();

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  void Deactivate(s32 param) override { cDelayedActivationScreen::Deactivate(param); }
  void OnComponentEvent(s32 event, s32 id) override;

 private:
  // SetInfo on the collection's "BookScreen" and forward to it (nothing,
  // logged, without a book screen there).
  void OpenBook(const char* prefix, const char* titleKey, s32 hAlign, s32 vAlign);

  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_ClipArea;
};
