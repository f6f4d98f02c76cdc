#pragma once
// A test table with one spinner: the flap node "flap" (a 4 x 5 cm plate
// hanging from its hinge, the node's x axis, at (0, 0.5, 0)) with its
// collision shape, ball 0, the spinner "spinner", a SpinnerInterface
// "simple" and a SpinnerInterfaceNG "ng" on it, both owned by the game
// mode "mode" (not started). The recorder logs the interfaces' signals as
// "simple.<signal>" and "ng.<signal>".
#include "Sensors/SpinnerInterface.h"
#include "Sensors/VTSpinner.h"

#include "Physics/PhysicsElementMath.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/Spinner.h"

#include "support/FakeGameMode.h"
#include "support/PhysicsMeshes.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spinnertest {

inline const Rv::Point3_float kHinge(0.0f, 0.5f, 0.0f);

inline rvtest::MeshTriangles flapTriangles() {
  const double lo[3] = {-0.02, -0.05, -0.002}, hi[3] = {0.02, 0.0, 0.002};
  return rvtest::boxTriangles(lo, hi);
}

struct SpinnerRig {
  // lines: further skeleton lines ("s" is the spinner, "i" and "n" the
  // interfaces); before: runs after the skeleton is read, before the
  // table's initialization; record: whether the interfaces' signals are
  // recorded (recording allocates).
  explicit SpinnerRig(const std::string& lines = std::string(),
                      const std::function<void(SpinnerRig&)>& before = nullptr, bool record = true) {
    t.addBallModel("steel", {});
    t.setNodeShape("flap", *mesh);
    t.addNode("flap", kHinge);
    const bool parsed = t.parse(rvtest::makeSkeleton(
        {"Ball", "Spinner", "SpinnerInterface", "SpinnerInterfaceNG"},
        "b0 = obj(0, \"Ball 0\")\nb0.Geometry = \"steel\"\n"
        "s = obj(1, \"spinner\")\ns.geometry = \"flap\"\n"
        "i = obj(2, \"simple\")\ni.Resource = s\n"
        "n = obj(3, \"ng\")\nn.Resource = s\n" +
            lines));
    EXPECT_TRUE(parsed);
    spinner = t.object<VTSpinner>("spinner");
    simple = t.object<SpinnerInterface>("simple");
    ng = t.object<SpinnerInterfaceNG>("ng");
    mode = std::make_unique<rvtest::FakeGameMode>(t, "mode", 10);
    simple->SetOwner(mode->owner());
    ng->SetOwner(mode->owner());
    if (record) {
      mode->recorder().Watch(simple, "simple");
      mode->recorder().Watch(ng, "ng");
    }
    if (before) before(*this);
    t.initialize();
    mode->signals();
  }

  Spinner& body() { return *spinner->GetBody(); }

  // The interfaces' signals since the last call (the mode's left out).
  std::vector<std::string> signals() {
    std::vector<std::string> out;
    for (std::string& s : mode->signals()) {
      if (s.rfind("mode.", 0) != 0) out.push_back(s);
    }
    return out;
  }

  // The flap turned to that many turns from its rest pose.
  void turnTo(f32 turns) {
    Physics::ElementMath::setTurnedAboutX(body().m_matrix, m_restMatrix(), 2.0f * Physics::ElementMath::kPi * turns);
  }

  // One frame of the resource interfaces' queue alone (no physics step).
  void interfaces(f32 dt = 1.0f / 60.0f) { t.ProcessQueue(kVTProcessResources, dt); }

  std::unique_ptr<Physics::Mesh> mesh = rvtest::makeMesh(flapTriangles());  // outlives the table
  rvtest::TestTable t;
  std::unique_ptr<rvtest::FakeGameMode> mode;
  VTSpinner* spinner = nullptr;
  SpinnerInterface* simple = nullptr;
  SpinnerInterfaceNG* ng = nullptr;

 private:
  const Rv::Matrix3x4c_float& m_restMatrix() { return body().m_restMatrix; }
};

}  // namespace spinnertest
