#pragma once
// Doubles for the game screens and the online services under the tablet
// layer handlers and the main menu:
// - RecordingOrientedScreenHandler ("cTestOrientedScreenHandler"): the GUI
//   rig's recording screen handler that also counts what the page routes to
//   a game screen (back, home, resolution) and says whether it needs the
//   online state (OnlineStateRequired = 1); Page is a property to show that
//   a configuration filled it.
// - RecordingOrientedScreen: a screen made by the tablet handler's screen
//   factory (installRecordingScreens) that keeps both movie names it was
//   given and the flags of each Activate.
// - MenuServicesDouble: the "online" switch, a start-tip record and counts of
//   the chat start and the avatar clean-up (install() / uninstall()).
#include "GUI/GUIScreen.h"
#include "QOM_GUI/Components/QOMMenuServices.h"
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"
#include "support/GuiScreenRig.h"

#include <string>
#include <vector>

namespace rvtest {

class RecordingOrientedScreenHandler : public RecordingScreenHandler, public cTabletScreenInterface {
  GUI_CLASS(RecordingOrientedScreenHandler, RecordingScreenHandler)

 public:
  void OnDefaultBack() override { ++backs; }
  void OnDefaultHome() override { ++homes; }
  void OnResolutionChanged() override { ++resolutions; }
  bool IsOnlineStateRequired() const override { return m_OnlineStateRequired; }

  GUI_MEMBER(bool, OnlineStateRequired, false)
  GUI_MEMBER(s32, Page, 0)
  s32 backs = 0, homes = 0, resolutions = 0;
};

class RecordingOrientedScreen : public GUI::cGUIScreen {
 public:
  RecordingOrientedScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name, const Rv::PureString& movie,
                          const Rv::PureString& moviePortrait, cQOMScreenLayer* layer);
  void Activate(u32 param) override;

  std::string movie, moviePortrait, shownMovie;
  std::vector<u32> activations;
};

// The tablet handlers make RecordingOrientedScreens from now on (the GUI
// screen of the orientation's movie after uninstallRecordingScreens).
void installRecordingScreens();
void uninstallRecordingScreens();

class MenuServicesDouble : public cQOMMenuServices {
 public:
  bool IsUserOnline() const override { return online; }
  bool GetStartTip(s32& id, s32& showCount, Rv::String& text) const override;
  void InitChat() override { ++chatStarts; }
  void ClearNonUsedAvatarTextures() override { ++avatarCleanUps; }

  void install() { SetQOMMenuServices(this); }
  void uninstall() { SetQOMMenuServices(nullptr); }

  bool online = true;
  bool hasTip = false;
  s32 tipId = 0, tipCount = 0;
  std::string tipText;
  s32 chatStarts = 0, avatarCleanUps = 0;
};

}  // namespace rvtest
