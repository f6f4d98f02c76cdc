#pragma once
// The settings handler's test table: the menu's test table with a
// permanent storage of its own, a multiplayer kind to choose, commits
// counted (each saves the storage into the rig's block), and an adjustment
// double ("RigAdjustment") in place of the menu's adjustments.
#include "MenuRig.h"

#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"
#include "OperatorMenu/SettingsHandler.h"

#include "Engine/PermanentStorage.h"

#include <string>
#include <vector>

namespace settingstest {

// An adjustment: "value" is its selection, "preset0" .. "preset4" the
// selection each preset gives; "free" keeps it out of presets and
// difficulty. Apply logs "apply <name> <value>".
class RigAdjustment : public VTTarget, public SettingsAdjustment {
  VT_TARGET(RigAdjustment, VTTarget)
  VT_FIELD(s64, value, 0)
  VT_FIELDS(s64, preset, 5)
  VT_FIELD(bool, free, false)

  void BindSettings(SettingsHandler* handler, s32 index) override {
    m_handler = handler;
    m_index = index;
  }
  s32 GetAct() override { return static_cast<s32>(m_value); }
  void Apply() override;
  void PresetSetting(const Rv::PureString& name) override;
  bool IsPreset(s32 p) override { return p >= 0 && p < 5 && m_preset[p] == m_value; }
  bool IsFree() override { return m_free; }

  SettingsHandler* m_handler = nullptr;
  s32 m_index = -1;
  static std::vector<std::string> log;
};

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
