/*
 * Gives the settings table its commit, which saves the storage into the rig's block, and the class
 * list that skeleton lines refer to by number. build() and Obj() both read Classes(), so an index
 * written by Obj() holds only while build() passes that same order.
 */
#include "SettingsRig.h"

#include <gtest/gtest.h>

namespace settingstest {

bool SettingsRigTable::CommitSettings() {
  ++commits;
  // A failed save leaves the previous block in place, though the commit is still counted.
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
      "Setting",         "GUIItemFolder",  "Font",                 "OperatorMenu",            "SampleProbe",
      "FreeSetting",     "PreSetter",      "GUIQuestion",          "GUIMenu",                 "ReplicatorFocus",
      "MenuInputProbe"};
  return classes;
}

std::string Obj(const std::string& cls, const std::string& id) {
  const std::vector<std::string>& classes = Classes();
  size_t index = 0;
  while (index < classes.size() && classes[index] != cls) ++index;
  // An unknown class leaves index at size(); this reports it without stopping the test.
  EXPECT_LT(index, classes.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

}  // namespace settingstest
