#pragma once
// A recording stand-in for the neighbours of the table host
// (Table::TableEnvironment): the engine's score, the GUI's pause menu,
// message boxes, notices and result screens, the controller's inputs, the
// audio manager's voice types, the profile, the achievement handler, the
// analytics and the friend competitions. Inputs are plain fields the test
// sets; what the host asked is recorded, allocation-free in a frame (the
// records are sized at construction).
#include "Table/TableEnvironment.h"

#include <functional>
#include <string>
#include <vector>

namespace rvtest {

class RecordingTableEnvironment : public Table::TableEnvironment {
 public:
  RecordingTableEnvironment();

  // --- Inputs.
  s64 score = 0;
  bool active = true;
  bool changing = false;
  bool messageBox = false;
  bool pauseHolds = false;
  bool pauseShown = false;
  bool pause = false;
  bool notifyReady = false;
  // Launch presses waiting per controller.
  int launchPresses[2] = {0, 0};
  s32 steps[2] = {0, 0};
  Rv::Vector3_float accel;
  s32 orientation = 0;
  bool arcade[2] = {false, false};
  std::vector<s32> unlocked;  // achievement ids the handler has
  // The competitions: the current one (index, -1 none), the one the score
  // beat and the next one to beat (-1 none each).
  std::vector<Table::Competition> competitions;
  s32 current = -1;
  s32 beaten = -1;
  s32 next = -1;

  // --- Records.
  struct Voices {
    int paused[2] = {0, 0};
    int resumed[2] = {0, 0};
    int killed[2] = {0, 0};
  } voices;
  // Sound calls in order: "pause 0", "kill 0", ...
  std::vector<std::string> soundCalls;
  int vibrationZeroed = 0;
  int pauseMenuOpened = 0;
  int factoryBoxes = 0;
  int resets = 0;
  std::vector<s32> unlocks;
  std::vector<std::string> guiSounds;
  std::vector<std::string> notices;
  std::vector<std::string> metrics;  // "name|key=value|..."
  std::vector<std::string> results;
  int competitionResets = 0;
  int counterResets = 0;
  std::vector<s32> invalidations;

  // --- Table::TableEnvironment.
  s64 engineScore() override { return score; }
  bool engineActive() override { return active; }
  bool flowChanging() override { return changing; }
  bool messageBoxActive() override { return messageBox; }
  void showFactorySettingsBox(Table::PlayTable&) override { ++factoryBoxes; }
  bool pauseMenuHoldsTable() override { return pauseHolds; }
  bool pauseMenuShown() override { return pauseShown; }
  void openPauseMenu() override { ++pauseMenuOpened; }
  void onResetTable() override { ++resets; }
  bool notifyWindowReady() override { return notifyReady; }
  void setNotify(const Rv::PureString& text) override;
  void playGuiSound(const Rv::PureString& name) override;
  void showResult(s32 tableId, s64 score, s32 legalState) override;
  void showHotseatResult(const Table::HotseatResult* entries, s32 count) override;
  void singleGameEnded(s64 score, s64 time, s64 scoreSpeed) override;
  void zeroVibration() override { ++vibrationZeroed; }
  bool pauseInput() override { return pause; }
  bool takeLaunchPress(s32 controller) override;
  s32 hudStep(s32 which) override { return steps[which & 1]; }
  Rv::Vector3_float acceleration() override { return accel; }
  s32 deviceOrientation() override { return orientation; }
  void pauseSounds(s32 type) override;
  void resumeSounds(s32 type) override;
  void killSounds(s32 type) override;
  bool arcadeSwitch(s32 i) override { return arcade[i & 1]; }
  bool achievementUnlocked(s32 id) override;
  void unlockAchievement(s32 id) override;
  void metricEvent(const Rv::PureString& name, const Rv::PureString* keys, const Rv::PureString* values,
                   s32 count) override;
  void competitionsReset() override { ++competitionResets; }
  const Table::Competition* currentCompetition() override { return pick(current); }
  void endCompetition() override { current = -1; }
  void recordInvalidation(s32 reason) override { invalidations.push_back(reason); }
  const Table::Competition* findBeatenCompetition(s64) override { return pick(beaten); }
  const Table::Competition* findCompetition(s64) override { return pick(next); }
  void scoreCounterReset() override { ++counterResets; }
  // --- The profile's local high scores: the tables whose defaults were
  // put back, in order; onResetLocalHighScores (when set) then does what
  // the profile does.
  std::vector<s32> highScoreResets;
  std::function<void(s32)> onResetLocalHighScores;
  void resetLocalHighScores(s32 tableId) override {
    highScoreResets.push_back(tableId);
    if (onResetLocalHighScores) onResetLocalHighScores(tableId);
  }
  // --- (end of the local high scores)

  // --- The debug keys and the flow object: the held key (debugKeys: the
  // input drives them) and the game types set.
  bool debugKeys = false;
  std::string heldKey;
  std::vector<s32> flowGameTypes;
  bool heldDebugKey(Rv::PureString& name) override {
    name = Rv::PureString(heldKey.data(), s32(heldKey.size()));
    return debugKeys;
  }
  void setFlowGameType(s32 type) override { flowGameTypes.push_back(type); }

 private:
  const Table::Competition* pick(s32 i) const {
    return i >= 0 && i < s32(competitions.size()) ? &competitions[size_t(i)] : nullptr;
  }
};

}  // namespace rvtest
