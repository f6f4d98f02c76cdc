// The flipper object: power and its signals, tilt, the tuning handed to
// the body, the swing of the real body, and the tables it refuses.
//
// The physics body and the flipper object share the header name Arm.h;
// both are included here, each by its folder.
#include "Physics/Arm.h"
#include "Elements/Arm.h"

#include "FlipperTable.h"

// The body and sensor doubles of the element tests, compiled here until
// their first users come.
#include "support/BodyDoubles.h"
#include "support/LoadErrors.h"

#include "rv/ErrorHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using fliptest::FlipperTable;
using fliptest::oneFlipper;
using fliptest::Strings;

namespace {

constexpr f32 kDefaultStroke = 0.959931f;
// Long enough for any stroke of these tests to end up or down.
constexpr int kSettleFrames = 40;

// One step of a case: a slot ("PowerOn", "PowerOff", "setPower 1",
// "forceSetPower 0"), a call ("SetPower 0.7", "TiltDisable", "TiltEnable",
// "Reset") or "frames" (the flipper settles).
void run(FlipperTable& f, const std::string& step) {
  VTArm* arm = f.arm();
  const size_t blank = step.find(' ');
  const std::string name = step.substr(0, blank);
  const std::string arg = blank == std::string::npos ? std::string() : step.substr(blank + 1);
  if (name == "SetPower") {
    arm->SetPower(std::strtof(arg.c_str(), nullptr));
  } else if (name == "TiltDisable") {
    arm->TiltDisable();
  } else if (name == "TiltEnable") {
    arm->TiltEnable();
  } else if (name == "Reset") {
    arm->Reset();
  } else if (name == "frames") {
    for (int i = 0; i < kSettleFrames; ++i) f.frame();
  } else if (arg.empty()) {
    rvtest::TestTable::call(arm, name.c_str());
  } else {
    rvtest::TestTable::call(arm, name.c_str(), arg == "1");
  }
}

struct Case {
  const char* what;
  bool moveUpOnTilt;
  std::vector<std::string> steps;
  Strings signals;
  bool enabled;
  f32 power;
  bool held;  // the body's button flag
  bool up;    // where the flipper settles: at its up stop, or at rest
};

void check(const Case& c) {
  SCOPED_TRACE(c.what);
  FlipperTable f(oneFlipper(c.moveUpOnTilt ? "arm.moveUpOnTilt = true\n" : ""));
  for (const std::string& step : c.steps) run(f, step);
  EXPECT_EQ(f.signals(), c.signals);
  EXPECT_EQ(*f.arm()->GetEnabled(), c.enabled);
  EXPECT_EQ(f.arm()->GetPower(), c.power);
  EXPECT_EQ(f.body().m_held != 0, c.held);
  run(f, "frames");
  EXPECT_EQ(f.body().m_angle, c.up ? kDefaultStroke : 0.0f);
  EXPECT_TRUE(f.signals().empty());  // the swing itself raises nothing
}

TEST(Flipper, PowerAndItsSignals) {
  const Strings on = {"arm.PowerOn__"}, off = {"arm.PowerOff__"}, onOff = {"arm.PowerOn__", "arm.PowerOff__"};
  const Case cases[] = {
      {"PowerOn twice, then PowerOff twice", false, {"PowerOn", "PowerOn", "PowerOff", "PowerOff"}, onOff, true,
       0.0f, false, false},
      {"held: the flipper stays up", false, {"PowerOn", "frames", "PowerOn"}, on, true, 1.0f, true, true},
      {"setPower true twice, then false", false, {"setPower 1", "setPower 1", "setPower 0"}, onOff, true, 0.0f,
       false, false},
      {"PowerOff without power", false, {"PowerOff", "setPower 0"}, {}, true, 0.0f, false, false},
      {"SetPower 0.5 counts as no power", false, {"SetPower 0.5"}, {}, true, 0.5f, false, false},
      {"SetPower 0.51 raises the flipper", false, {"SetPower 0.51"}, {}, true, 0.51f, true, true},
      {"below full power PowerOn still reports", false, {"SetPower 0.7", "PowerOn"}, on, true, 1.0f, true, true},
      {"some power: PowerOff reports", false, {"SetPower 0.2", "PowerOff"}, off, true, 0.0f, false, false},
      {"forceSetPower raises and reports nothing", false, {"forceSetPower 1"}, {}, true, 1.0f, true, true},
      {"reset while held: the next PowerOn reports", false, {"PowerOn", "frames", "Reset", "PowerOn"},
       {"arm.PowerOn__", "arm.PowerOn__"}, true, 1.0f, true, true},
  };
  for (const Case& c : cases) check(c);
}

TEST(Flipper, Tilt) {
  const Case cases[] = {
      {"tilted: the flipper drops and the power slots are dead", false,
       {"PowerOn", "frames", "TiltDisable", "PowerOn", "PowerOff", "setPower 1"}, {"arm.PowerOn__"}, false, 0.0f,
       false, false},
      {"tilted: forceSetPower still raises it", false, {"TiltDisable", "forceSetPower 1"}, {}, false, 1.0f, true,
       true},
      {"tilted with moveUpOnTilt: up and held, slots dead", true, {"TiltDisable", "PowerOff", "PowerOn"}, {}, false,
       1.0f, true, true},
      {"TiltEnable lets a tilt-held flipper fall", true, {"TiltDisable", "frames", "TiltEnable"}, {}, true, 0.0f,
       false, false},
      {"TiltEnable enables the slots", false, {"TiltDisable", "TiltEnable", "PowerOn"}, {"arm.PowerOn__"}, true, 1.0f,
       true, true},
      {"Reset enables with no power", true, {"TiltDisable", "Reset"}, {}, true, 0.0f, false, false},
      {"two TiltDisable in a row", true, {"TiltDisable", "TiltDisable"}, {}, false, 1.0f, true, true},
      {"two TiltDisable, then TiltEnable", false, {"TiltDisable", "TiltDisable", "TiltEnable", "PowerOn"},
       {"arm.PowerOn__"}, true, 1.0f, true, true},
  };
  for (const Case& c : cases) check(c);
}

TEST(Flipper, ATapSwingsAllTheWayUpAndFallsBack) {
  // Power on and off before the physics steps at all: both are reported,
  // and the latched drive still takes the flipper to its up stop.
  FlipperTable f(oneFlipper());
  rvtest::TestTable::call(f.arm(), "PowerOn");
  rvtest::TestTable::call(f.arm(), "PowerOff");
  EXPECT_EQ(f.signals(), (Strings{"arm.PowerOn__", "arm.PowerOff__"}));
  // Frames of one physics sub-step each.
  const std::vector<f32> angles = f.swing(300, "arm", 0.0012f);
  const auto top = std::max_element(angles.begin(), angles.end());
  EXPECT_EQ(*top, kDefaultStroke);
  EXPECT_LT(top - angles.begin(), 20);  // 9000 rad/s^2 takes it up in about 15 ms
  EXPECT_EQ(std::count(angles.begin(), angles.end(), kDefaultStroke), 1);  // not held there
  EXPECT_EQ(angles.back(), 0.0f);
  EXPECT_TRUE(std::is_sorted(top, angles.end(), std::greater<f32>()));  // then it only falls
}

TEST(Flipper, TheTuningReachesTheBodyOnce) {
  FlipperTable f(oneFlipper("arm.Enabled = false\narm.angle = 0.8\narm.velocityMax = 50\n"
                            "arm.accelerationUp = 7000\narm.accelerationUpRandomness = 0.25\n"
                            "arm.accelerationUpDelta = 3000\narm.accelerationDown = 100\n"
                            "arm.MomentOfInertiaInverse = 5000\narm.MomentOfInertiaInverseRandomness = 0.5\n"));
  // Initialize enables the flipper whatever the skeleton said.
  EXPECT_TRUE(*f.arm()->GetEnabled());
  Arm& b = f.body();
  EXPECT_EQ(b.m_node, f.t.node("leftBat"));
  f.t.scene().makeClean();
  EXPECT_GE(f.t.scene().indexOf(b), 0);
  EXPECT_EQ(b.m_maxAngle, 0.8f);
  EXPECT_EQ(b.m_velocityMax, 50.0f);
  EXPECT_EQ(b.m_accelerationUp, 7000.0f);
  EXPECT_EQ(b.m_accelerationUpRandomness, 0.25f);
  EXPECT_EQ(b.m_accelerationUpDelta, 3000.0f);
  EXPECT_EQ(b.m_accelerationDown, 100.0f);
  EXPECT_EQ(b.m_momentOfInertiaInverse, 5000.0f);
  EXPECT_EQ(b.m_momentOfInertiaInverseRandomness, 0.5f);
  EXPECT_EQ(b.m_contactThreshold, 0.0f);  // every contact is recorded
  // The inverse inertia tensor from the moment about the node's z axis.
  EXPECT_EQ(b.m_inverseInertia[5], 5000.0f);
  EXPECT_EQ(b.m_angle, 0.0f);
  EXPECT_EQ(b.m_held, 0);
  EXPECT_EQ(b.m_powered, 0);
}

TEST(Flipper, EveryContactIsRecorded) {
  // The stuck-ball watchdog reads the flipper's contacts: even a ball
  // creeping against it (2 cm/s) leaves one in the frame's list.
  FlipperTable f(oneFlipper("b = obj(3, \"Ball 0\")\nb.index = 0\nb.Geometry = \"steel\"\n"));
  f.t.scene().setGravity(Rv::Vector3_float());
  Physics::Ball* ball = f.t.physicsBall(0);
  ASSERT_NE(ball, nullptr);
  // Just above the bat's upper face (y = 0.01), 6 cm out from its axis.
  ball->m_position = Rv::Point3_float(-0.04f, 0.01f + 0.0135f + 0.0001f, 0.5f);
  ball->m_velocity = Rv::Vector3_float(0.0f, -0.02f, 0.0f);
  f.frame();
  const Physics::ContactList& contacts = f.body().m_contacts;
  ASSERT_GE(contacts.count(), 1);
  for (const Physics::Contact& c : contacts) {
    EXPECT_EQ(c.ball, ball);
    EXPECT_EQ(c.body, &f.body());
    EXPECT_GT(c.normalSpeed, 0.0f);
  }
}

TEST(Flipper, LaterChangesOfTheTuningLeaveTheSwingAlone) {
  // The default stroke ends at 0.959931 rad; with no power the flipper
  // stays at rest.
  FlipperTable untouched(oneFlipper());
  EXPECT_EQ(untouched.swing(5), std::vector<f32>(5, 0.0f));
  untouched.arm()->OnPowerOn();
  const std::vector<f32> reference = untouched.swing(kSettleFrames);
  EXPECT_EQ(reference.back(), kDefaultStroke);

  FlipperTable changed(oneFlipper());
  changed.arm()->Setangle(0.3f);
  changed.arm()->SetaccelerationUp(10.0f);
  changed.arm()->SetaccelerationDown(1.0f);
  changed.swing(5);
  changed.arm()->OnPowerOn();
  EXPECT_EQ(changed.swing(kSettleFrames), reference);
  EXPECT_EQ(*changed.arm()->Getangle(), 0.3f);  // the property keeps its value
}

TEST(Flipper, ATableWithAFlipperItCannotSwingIsRefused) {
  struct Refusal {
    const char* lines;
    const char* says;
  };
  const Refusal cases[] = {
      {"arm.geometry = \"middleBat\"\n", "\"geometry\" names no node of the table model: \"middleBat\""},
      {"arm.geometry = \"\"\n", "\"geometry\" names no node"},
      {"arm.angle = 0\n", "\"angle\" must be above 0"},
      {"arm.angle = -0.5\n", "\"angle\" must be above 0"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.lines);
    FlipperTable f(oneFlipper(c.lines), nullptr, false);
    const std::string what = rvtest::refusalOf([&] { f.t.initialize(); });
    EXPECT_NE(what.find("flipper \"arm\""), std::string::npos) << what;
    EXPECT_NE(what.find(c.says), std::string::npos) << what;
    EXPECT_EQ(f.arm()->GetBody(), nullptr);
  }
  // A small positive stroke is a stroke.
  FlipperTable small(oneFlipper("arm.angle = 0.001\n"));
  EXPECT_EQ(small.body().m_maxAngle, 0.001f);
}

TEST(Flipper, WithoutATableTheBodyIsBuiltInNoScene) {
  VTEngine engine(16);
  VTTarget* object = engine.AddObject(Rv::PureString("Arm"), VTStr::Ref("arm"), VTStr::Ref("arm"), false);
  ASSERT_NE(object, nullptr);
  VTArm* arm = static_cast<VTArm*>(object);
  arm->SetPower(1.0f);  // no body yet: only the power value changes
  EXPECT_EQ(arm->GetPower(), 1.0f);
  arm->InitializeGeometry();
  ASSERT_NE(arm->GetBody(), nullptr);
  arm->Initialize();
  arm->OnPowerOn();
  EXPECT_EQ(arm->GetBody()->m_held, 1);
  arm->DestroyGeometry();
  EXPECT_EQ(arm->GetBody(), nullptr);
}

}  // namespace
