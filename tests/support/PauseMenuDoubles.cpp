#include "support/PauseMenuDoubles.h"

#include "GUI/RTISystem/RTIProperties.h"


GUI_REGISTER(rvtest::RecordingInGameOverlay, "cTestInGameLayer") {}
GUI_REGISTER(rvtest::RecordingInfoPaneLayer, "cTestInfoPaneLayer") {}
GUI_REGISTER(rvtest::RecordingLoadingScreen, "cTestLoadingScreen") {}

namespace rvtest {

void RecordingInGameOverlay::Activate(u32 flags) {
  calls.push_back("Activate " + std::to_string(flags));
  active = true;
}

void RecordingInGameOverlay::Deactivate(u32 flags) {
  calls.push_back("Deactivate " + std::to_string(flags));
  active = false;
}

void RecordingInGameOverlay::SetNotify(const Rv::PureUcs2& text, int mode) {
  std::string utf8;
  // Each UCS-2 unit is cut to one byte, so ASCII text comes through unchanged and a test should
  // send nothing else.
  for (s32 i = 0; i < text.length(); ++i) utf8.push_back(char(text.data()[i]));
  calls.push_back("SetNotify " + utf8 + " " + std::to_string(mode));
}

}  // namespace rvtest
