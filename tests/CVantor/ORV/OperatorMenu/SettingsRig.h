#pragma once
// The settings handler's test table: the menu's test table with a
// permanent storage of its own, a multiplayer kind to choose, commits
// counted (each saves the storage into the rig's block); the menu's
// adjustments, questions and pages are among its classes.
#include "MenuRig.h"

#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"
#include "OperatorMenu/GUIQuestion.h"
#include "OperatorMenu/Setting.h"
#include "OperatorMenu/SettingsHandler.h"

#include "Engine/PermanentStorage.h"

#include <string>
#include <vector>

namespace settingstest {

class SettingsRigTable : public menutest::MenuTable, public SettingsTable {
 public:
  PermanentStorage& SettingsStorage() override { return storage; }
  bool CommitSettings() override;
  bool GetAllTimeAudits() override { return allTime; }
  void SetAllTimeAudits(bool on) override { allTime = on; }
  s32 GetMultiplayerKind() override { return kind; }

  // The skeleton (objects of Classes(), then the lines), built.
  bool build(const std::string& lines);
  SettingsHandler* handler() { return node<SettingsHandler>("settings"); }

  PermanentStorage storage;
  RCOReference<DataBuffer> block;
  bool allTime = false;
  s32 kind = 0;
  s32 commits = 0;
};

const std::vector<std::string>& Classes();
// id = obj(<index of cls in Classes()>, "id")
std::string Obj(const std::string& cls, const std::string& id);

}  // namespace settingstest
