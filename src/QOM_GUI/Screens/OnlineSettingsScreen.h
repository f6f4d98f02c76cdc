#pragma once
// cOnlineSettingsScreen ("cOnlineSettingsScreen"): the video-chat switch.
// Its own widgets: the chooser "Root.Buttons.Chat" (id 2, "DISABLE" data 0,
// "ENABLE" data 1; right steps forward, left back) and the default button
// "Root.Buttons.Default" (id 3, chat on). A change goes to bit 0 of the
// profile's flag word at once; leaving by the back or home button requests
// a profile write and switches the chat handler (gAVCHandler) to match.
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/Types.h"

class cGUIChooser;

class cOnlineSettingsScreen : public cDelayedActivationScreen {
  GUI_CLASS(cOnlineSettingsScreen, cDelayedActivationScreen)

 public:
  enum eWidget : s32 { kChooserId = 2, kDefaultId = 3 };
  static constexpr u32 kChatFlag = 1u;

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnComponentEvent(s32 event, s32 id) override;
  void OnDefaultBack() override;
  void OnDefaultHome() override;

  cGUIChooser* Chooser() const;

 private:
  // The write request and the chat handler of a leave.
  void ApplyOnLeave();

  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_ClipArea;
};
