/*
 * Builds the table the tilt tests share and drives it frame by frame. The constructor puts bat
 * shapes on two nodes, parses a skeleton with flippers, tilt boxes, manager and probe, and, unless
 * told not to watch, leads their signals and calls into one log, so a test can compare the order
 * of effects across objects. The helpers advance time or inject a nudge, and the flipper check
 * reads the same log.
 */
#include "NudgeTable.h"

#include "support/PhysicsMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nudgetest {

VT_REGISTER(TiltableProbe, "TiltableProbe") { r.Implements<Tiltable>(Tiltable::kInterfaceName); }

void TiltableProbe::TiltEnable() {
  if (log) log->push_back(rvtest::toString(m_name) + ".TiltEnable");
}

void TiltableProbe::TiltDisable() {
  if (log) log->push_back(rvtest::toString(m_name) + ".TiltDisable");
}

namespace {

rvtest::MeshTriangles bat() {
  const double lo[3] = {0.0, -0.01, -0.005}, hi[3] = {0.12, 0.01, 0.005};
  return rvtest::boxTriangles(lo, hi);
}

}  // namespace

NudgeTable::NudgeTable(const std::string& lines, bool watch)
    : leftMesh(rvtest::makeMesh(bat())), rightMesh(rvtest::makeMesh(bat())) {
  t.setNodeShape("leftBat", *leftMesh);
  t.setNodeShape("rightBat", *rightMesh);
  t.addNode("leftBat", Rv::Point3_float(-0.1f, 0.0f, 0.5f));
  t.addNode("rightBat", Rv::Point3_float(0.1f, 0.0f, 0.5f));
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Arm", "TiltBox", "NudgeManager", "TiltableProbe"},
                                           "l = obj(0, \"left\")\nl.geometry = \"leftBat\"\n"
                                           "r = obj(0, \"right\")\nr.geometry = \"rightBat\"\n"
                                           "b1 = obj(1, \"box1\")\n"
                                           "n = obj(2, \"nudge\")\n"
                                           "p = obj(3, \"tiltProbe\")\n"
                                           "b2 = obj(1, \"box2\")\n" +
                                               lines)));
  recorder = rvtest::SignalRecorder::Add(t);
  if (watch) {
    for (const char* name : {"left", "right", "box1", "nudge", "box2"}) {
      EXPECT_TRUE(recorder->Watch(t.FindObjectByID(Rv::PureString(name)))) << name;
    }
    t.object<TiltableProbe>("tiltProbe")->log = &recorder->Log();
    t.tiltLog = &recorder->Log();
  }
  t.initialize();
  // Drops what start-up logged, so a test begins with an empty log.
  take();
}

void NudgeTable::run(f32 seconds) {
  // Rounded rather than cut, since a quotient just below a whole number would lose a frame; 0.2 s
  // gives 12.
  const int frames = int(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) frame();
}

void NudgeTable::nudgeFrame(f32 strength, f32 x, f32 y) {
  t.injectNudge(x, y, strength);
  frame();
}

// Entries a test still needs must be taken before this call, which discards them. On a table made
// with watch false the log stays empty, so the answer is false whatever the flippers do.
bool NudgeTable::flippersWork() {
  take();
  for (const char* name : {"left", "right"}) {
    rvtest::TestTable::call(arm(name), "PowerOn");
    rvtest::TestTable::call(arm(name), "PowerOff");
  }
  const Strings log = take();
  if (log.empty()) return false;
  EXPECT_EQ(log, (Strings{"left.PowerOn__", "left.PowerOff__", "right.PowerOn__", "right.PowerOff__"}));
  return true;
}

}  // namespace nudgetest
