/*
 * Hands out preset control values while logging which were asked for, and turns the log into text.
 */
#include "support/InputDoubles.h"

namespace rvtest {

namespace {

// Indexed by the setting's value, so the order must follow Game::ControlSetting.
const char* const kNames[Game::kControlSettingCount] = {"arms",     "nudge",    "analogLaunch", "launch",
                                                        "view",     "extra",    "screenLayout"};

}  // namespace

u8 RecordingControllerSettings::controlSetting(Game::ControlSetting which) {
  // Reads past the 32nd are counted but not kept.
  if (reads < kKept) kept[reads] = which;
  ++reads;
  return values[u8(which)];
}

std::string RecordingControllerSettings::order() const {
  std::string text;
  for (int i = 0; i < reads && i < kKept; ++i) {
    if (!text.empty()) text += ' ';
    text += kNames[u8(kept[i])];
  }
  return text;
}

void RecordingControllerSettings::clearReads() {
  reads = 0;
  sensitivityReads = 0;
}

}  // namespace rvtest
