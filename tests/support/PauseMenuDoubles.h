#pragma once
// Recording stand-ins for what the pause menu finds by name in its
// configuration, registered under test names:
// - RecordingInGameOverlay ("cTestInGameLayer"): the in-game overlay; notes
//   each call ("Activate 0", "SetNotify hello 2", ...) and answers the
//   notification queries with `windowReady` and `counterActive`;
// - RecordingInfoPaneLayer ("cTestInfoPaneLayer"): notes each Deactivate's
//   flags;
// - RecordingLoadingScreen ("cTestLoadingScreen"): a screen handler that
//   keeps the flow objects it is given;
// - ExitSessionRecorder: the session's exit trigger, counting its events.
// The pause screens are the GUI rig's recording screen handlers.
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "QOM_GUI/Components/InfoPaneInterface.h"
#include "QOM_GUI/Components/LoadingScreenInterface.h"
#include "support/GuiQuietLayer.h"
#include "support/GuiScreenRig.h"

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class RecordingInGameOverlay : public QuietLayerCalls<GUI::cGUILayer>, public cInGameLayerInterface {
  GUI_CLASS(RecordingInGameOverlay, GUI::cGUILayer)

 public:
  bool IsActive() const override { return active; }
  bool HandleInput() const override { return false; }
  void OnResolutionChanged() override {}

  void Activate(u32 flags) override;
  void Deactivate(u32 flags) override;
  void PreRenderTableGUI() override { calls.push_back("PreRenderTableGUI"); }
  bool IsNotifyWindowRdy() override { return windowReady; }
  bool IsNotifyCounterActive() override { return counterActive; }
  void SetNotify(const Rv::PureUcs2& text, int mode) override;
  void ResetNotify() override { calls.push_back("ResetNotify"); }
  void OnResetTable() override { calls.push_back("OnResetTable"); }

  bool active = false;
  bool windowReady = true;
  bool counterActive = true;
  std::vector<std::string> calls;
};

class RecordingInfoPaneLayer : public GuiQuietLayer, public cInfoPaneInterface {
  GUI_CLASS(RecordingInfoPaneLayer, GuiQuietLayer)

 public:
  void Deactivate(u32 flags) override { deactivations.push_back(flags); }
  std::vector<u32> deactivations;
};

class RecordingLoadingScreen : public RecordingScreenHandler, public cLoadingScreenInterface {
  GUI_CLASS(RecordingLoadingScreen, RecordingScreenHandler)

 public:
  void SetGFObject(GameFlowObject* object) override { given.emplace_back(object); }
  std::vector<std::unique_ptr<GameFlowObject>> given;
};

struct ExitSessionRecorder {
  static inline int events = 0;
  static void trigger() { ++events; }
};

}  // namespace rvtest
