#include "SettingsRig.h"

#include <gtest/gtest.h>

namespace settingstest {

std::vector<std::string> RigAdjustment::log;

VT_REGISTER(RigAdjustment, "RigAdjustment") {
  VT_PROP(value, kVTSaved);
  VT_PROPS(preset, kVTNotSaved);
  VT_PROP(free, kVTNotSaved);
}

void RigAdjustment::Apply() { log.push_back("apply " + std::string(GetName().data(), GetName().length()) + " " + std::to_string(m_value)); }

void RigAdjustment::PresetSetting(const Rv::PureString& name) {
  for (s32 p = 0; p < kPresetCount; ++p) {
    if (name == Rv::PureString(PresetName(p))) m_value = m_preset[p];
  }
}

bool SettingsRigTable::CommitSettings() {
  ++commits;
  RCOReference<DataBuffer> fresh;
  if (!storage.Save(16, fresh)) return false;
  block = fresh;
  return true;
}

bool SettingsRigTable::build(const std::string& lines) { return MenuTable::build(Classes(), lines); }

const std::vector<std::string>& Classes() {
  static const std::vector<std::string> classes = {
      "SettingsHandler", "Booking",        "BookingINT",           "BookingString",           "BookingTIME",
      "BookingAverage",  "BookingPercent", "BookingInterface_INT", "BookingInterface_String", "BookingInterface_Time",
      "RigAdjustment",   "GUIItemFolder",  "Font",                 "OperatorMenu",            "SampleProbe"};
  return classes;
}

std::string Obj(const std::string& cls, const std::string& id) {
  const std::vector<std::string>& classes = Classes();
  size_t index = 0;
  while (index < classes.size() && classes[index] != cls) ++index;
  EXPECT_LT(index, classes.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

}  // namespace settingstest
