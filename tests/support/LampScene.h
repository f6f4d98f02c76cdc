#pragma once
// A table full of lamps for the lamps' allocation test and benchmark
// (header only, no test framework): 150 lamps on a 15 x 10 grid of nodes
// ("g0" ..), 30 light controllers on lamp lists of 5 to 30 lamps (list c
// starts at lamp 5c and holds 5 + c % 26 lamps, wrapping round), running
// endlessly blinking lights by index, from the grid's centre and along a
// diagonal in turn, at priorities 2 to 11; the All controller under them.
// Every controller is activated once the table runs. Further below: a
// table of lamp handlers.
#include "support/LampDoubles.h"

#include <string>
#include <vector>

namespace lampscene {

constexpr int kLamps = 150;
constexpr int kControllers = 30;

inline std::string skeleton() {
  std::string s;
  for (int i = 0; i < kLamps; ++i) {
    const std::string id = "l" + std::to_string(i);
    s += id + " = obj(0, \"L" + std::to_string(i) + "\")\n" + id + ".geometry = \"g" + std::to_string(i) + "\"\n";
  }
  s += "c0 = obj(4, \"centre\")\nc0.center = \"g75\"\nc0.speed = 3\nc0.count = -1\n"
       "d0 = obj(5, \"diagonal\")\nd0.X = 1\nd0.Z = 1\nd0.speed = 2\nd0.count = -1\n"
       "i0 = obj(3, \"chase\")\ni0.delta = 0.05\ni0.count = -1\n";
  const char* programs[] = {"i0", "c0", "d0"};
  for (int c = 0; c < kControllers; ++c) {
    const std::string list = "x" + std::to_string(c);
    s += list + " = obj(2, \"X" + std::to_string(c) + "\")\n";
    const int n = 5 + c % 26;
    for (int k = 0; k < n; ++k) s += list + ".Lamp_" + std::to_string(k) + " = l" + std::to_string((5 * c + k) % kLamps) + "\n";
    const std::string ctl = "k" + std::to_string(c);
    s += ctl + " = obj(1, \"K" + std::to_string(c) + "\")\n" + ctl + ".lamplist = " + list + "\n" + ctl +
         ".prg = " + programs[c % 3] + "\n" + ctl + ".priority = " + std::to_string(2 + c % 10) + "\n";
  }
  return s;
}

// The model of count lamp nodes "g0" .. in rows of columns (5 cm apart
// across, 7 cm along), the skeleton over the classes read, the table
// initialised and its first frame run; false with a message when the table
// could not be made.
inline bool buildGrid(rvtest::LampTable& t, int count, int columns, const std::vector<std::string>& classes,
                      const std::string& skeleton, std::string& error) {
  std::vector<rvtest::LampNode> nodes;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(
        {"g" + std::to_string(i), Rv::Point3_float(0.05f * float(i % columns), 0.0f, 0.07f * float(i / columns)), ""});
  }
  if (!t.buildModel(nodes)) {
    error = "model: " + t.modelError;
    return false;
  }
  if (!t.parse(classes, skeleton)) {
    error = "skeleton refused";
    return false;
  }
  t.initialize();
  t.frame(1.0f / 60.0f);
  return true;
}

// Builds, initialises, runs the first frame and activates every controller;
// false with a message when the table could not be made.
inline bool build(rvtest::LampTable& t, std::string& error) {
  if (!buildGrid(t, kLamps, 15,
                 {"Light", "LightController", "LampListX32", "RunningLight_idx", "RunningLight_radial",
                  "RunningLight_linear"},
                 skeleton(), error)) {
    return false;
  }
  for (int c = 0; c < kControllers; ++c) {
    if (!rvtest::LampTable::call(t.FindObjectByID(Rv::PureString(("K" + std::to_string(c)).c_str())), "activate")) {
      error = "no controller K" + std::to_string(c);
      return false;
    }
  }
  return true;
}

// The lamp handlers' table: 200 lamps on nodes "g0" .., five handlers of
// 16 lamps ("H0" .. "H4", lamps 16h ..) with lit, dark and blinking
// programs, and one over 64 lamps ("Level", lamps 100 ..) with a change
// effect (a running light by index at priority 13).
constexpr int kHandlerLamps = 200;

inline std::string handlerSkeleton() {
  std::string s;
  for (int i = 0; i < kHandlerLamps; ++i) {
    const std::string id = "l" + std::to_string(i);
    s += id + " = obj(0, \"L" + std::to_string(i) + "\")\n" + id + ".geometry = \"g" + std::to_string(i) + "\"\n";
  }
  s += "on = obj(3, \"on\")\non.count = 0\noff = obj(3, \"off\")\noff.count = 0\noff.isOnAtBegin = False\n"
       "blink = obj(3, \"blink\")\nblink.count = -1\nchange = obj(3, \"change\")\nchange.delta = 0.02\n"
       "change.count = 3\n";
  auto handler = [&](const std::string& name, int first, int n, bool change) {
    const std::string list = "x" + name;
    s += list + " = obj(2, \"X" + name + "\")\n";
    for (int k = 0; k < n; ++k) s += list + ".Lamp_" + std::to_string(k) + " = l" + std::to_string(first + k) + "\n";
    s += "h" + name + " = obj(4, \"" + name + "\")\nh" + name + ".lamps = " + list + "\nh" + name + ".OnFx = on\nh" +
         name + ".OffFx = off\nh" + name + ".BlinkFx = blink\n";
    if (change) s += "h" + name + ".ChangeFx = change\n";
  };
  for (int h = 0; h < 5; ++h) handler("H" + std::to_string(h), 16 * h, 16, false);
  handler("Level", 100, 64, true);
  return s;
}

inline bool buildHandlers(rvtest::LampTable& t, std::string& error) {
  if (!buildGrid(t, kHandlerLamps, 20, {"Light", "LightController", "LampListX64", "RunningLight_idx", "LampHandler"},
                 handlerSkeleton(), error)) {
    return false;
  }
  for (int h = 0; h < 5; ++h) {
    const s64 level = 3 + h;
    VTTarget* handler = t.FindObjectByID(Rv::PureString(("H" + std::to_string(h)).c_str()));
    if (!rvtest::LampTable::call(handler, "setLevel", &level) || !rvtest::LampTable::call(handler, "allBlink")) {
      error = "no handler H" + std::to_string(h);
      return false;
    }
  }
  return true;
}

}  // namespace lampscene
