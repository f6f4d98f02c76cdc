/*
 * Sets up the two-bat table and steps it for the flipper tests. The model goes in before the
 * skeleton is parsed, and the recorder watches the flippers before initialization, so a signal
 * raised there would be logged too.
 */
#include "FlipperTable.h"

#include <gtest/gtest.h>

namespace fliptest {

std::string oneFlipper(const std::string& lines) {
  // The caller's lines come last, so a second arm.geometry replaces leftBat; the refusal tests
  // rely on this.
  return "arm = obj(0, \"arm\")\narm.geometry = \"leftBat\"\n" + lines;
}

rvtest::MeshTriangles FlipperTable::batTriangles() {
  // x starts at 0, so the bat turns about its end, not its middle.
  const double lo[3] = {0.0, -0.01, -0.005}, hi[3] = {0.12, 0.01, 0.005};
  return rvtest::boxTriangles(lo, hi);
}

FlipperTable::FlipperTable(const std::string& lines, const std::function<void(FlipperTable&)>& before,
                           bool initialize) {
  t.addBallModel("steel", {});
  t.setNodeShape("leftBat", *leftMesh);
  t.setNodeShape("rightBat", *rightMesh);
  t.addNode("leftBat", Rv::Point3_float(-0.1f, 0.0f, 0.5f));
  t.addNode("rightBat", Rv::Point3_float(0.1f, 0.0f, 0.5f));
  EXPECT_TRUE(t.parse(rvtest::makeSkeleton({"Arm", "TestBallShooter", "BallProbe", "Ball"}, lines)));
  recorder = rvtest::SignalRecorder::Add(t);
  VTTypeManager::Iterator it = t.GetTypeManager().GetIterator(Rv::PureString("Arm"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) recorder->Watch(object);
  if (before) before(*this);
  if (initialize) t.initialize();
}

std::vector<f32> FlipperTable::swing(int frames, const char* name, f32 dt) {
  std::vector<f32> angles;
  for (int i = 0; i < frames; ++i) {
    t.frame(dt);
    angles.push_back(body(name).m_angle);
  }
  return angles;
}

}  // namespace fliptest
