#pragma once
// The lamp tests' table: the lamps' table double over a row of playfield
// nodes "n0", "n1", ... (node i at x = i), with the lamp classes in its type
// table.
#include "Lamps/AllLightController.h"
#include "Lamps/LampFx.h"
#include "Lamps/LampList.h"
#include "Lamps/LightController.h"
#include "Lamps/VTLight.h"

#include "support/LampDoubles.h"

#include "Table/Light.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lamptest {

using rvtest::LampTable;

// Type table: Light (0), LampList (1), LightController (2),
// SingleLightController (3), ProcessableLightControllerForBetterFXs (4),
// LampFx (5), Flash (6), RunningLight_idx (7), RunningLight_radial (8),
// RunningLight_linear (9), LampListX8 (10), LampListBase (11), LampHandler
// (12), GlobalLampOnOffHandler (13), LampHandlerX4 (14), FxProbe (15).
inline const std::vector<std::string>& classes() {
  static const std::vector<std::string> c = {"Light", "LampList", "LightController", "SingleLightController",
                                             "ProcessableLightControllerForBetterFXs", "LampFx", "Flash",
                                             "RunningLight_idx", "RunningLight_radial", "RunningLight_linear",
                                             "LampListX8", "LampListBase", "LampHandler",
                                             "GlobalLampOnOffHandler", "LampHandlerX4", "FxProbe"};
  return c;
}

inline std::vector<rvtest::LampNode> row(int n) {
  std::vector<rvtest::LampNode> nodes;
  for (int i = 0; i < n; ++i) nodes.push_back({"n" + std::to_string(i), Rv::Point3_float(float(i), 0, 0), ""});
  return nodes;
}

// n lamps "L0" .. on nodes "n0" .. with instant fades, then the lines.
inline std::string lamps(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const std::string id = "l" + std::to_string(i);
    s += id + " = obj(0, \"L" + std::to_string(i) + "\")\n" + id + ".geometry = \"n" + std::to_string(i) + "\"\n" +
         id + ".onTime = 0\n" + id + ".offTime = 0\n";
  }
  return s;
}

inline void build(LampTable& t, const std::string& lines, int nodes = 8) {
  ASSERT_TRUE(t.buildModel(row(nodes))) << t.modelError;
  ASSERT_TRUE(t.parse(classes(), lines));
  t.initialize();
}

inline VTLight* lamp(LampTable& t, int i) { return t.object<VTLight>(("L" + std::to_string(i)).c_str()); }
inline float level(LampTable& t, int i) { return lamp(t, i)->GetLamp()->currentPower(); }

// The levels of lamps 0 .. n - 1.
inline std::vector<float> levels(LampTable& t, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(level(t, i));
  return v;
}

inline void activate(LampTable& t, const char* name) {
  EXPECT_TRUE(LampTable::call(t.FindObjectByID(Rv::PureString(name)), "activate")) << name;
}
inline void off(LampTable& t, const char* name) {
  EXPECT_TRUE(LampTable::call(t.FindObjectByID(Rv::PureString(name)), "off")) << name;
}

}  // namespace lamptest
