// Lamp programs: the host slots they write (timelines against the slot
// model of lamp_slots.py, start delays of the running lights) and the
// programs' guards.
#include "LampRig.h"

#include "support/Command.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include "support/TestPaths.h"

namespace {

using namespace lamptest;

// Nine significant digits keep values such as 0.0625 and 0.1875 exact in the text that the table
// script and the Python model both parse.
std::string num(double v) {
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

// The controller's slots after each frame, as lamp_slots.py prints them.
std::string slotLine(const ::Table::SimpleLightController& c) {
  std::string line;
  for (s32 i = 0; i < c.lights.count(); ++i) {
    const auto& d = c.data(i);
    // The separator stands only between slots, so a Flash case with its single lamp gives a line
    // without one.
    if (i) line += ";";
    line += std::to_string(int(d.state)) + " " + std::to_string(int(d.active)) + " " + std::to_string(d.count);
  }
  return line;
}

// Each case runs twice: as a program in a real table, with the slots written down after each
// frame, and as the same slots in the Python model. The two texts must agree.
TEST(LampPrograms, SlotTimelinesFollowTheSlotModel) {
  struct Case {
    const char* what;
    const char* type;  // "Flash" or "RunningLight_idx"
    double on, off;
    int count;
    bool isOn;
    double wait;  // Flash: the start delay; running light: the step
    int priority;
    std::vector<double> frames;
  };
  // Frames of 0.0625 s are exact in binary, so no rounding shifts a change into a neighbouring
  // frame. Eight of them cover 0.5 s and forty cover 2.5 s, more than six full periods of the
  // endless 0.125 / 0.25 flash.
  const std::vector<double> eighth(8, 0.0625), long40(40, 0.0625);
  // Priorities 7 and 9 lie on either side of the limit at which a finished program lets go of its
  // lamps. In the overshoot case three frames of 0.1875 s make 0.5625 s, which is 0.0625 s past
  // the wait of 0.5.
  const Case cases[] = {
      {"count 1, kept", "Flash", 0.25, 0.25, 1, true, 0, 7, eighth},
      {"count 1, released", "Flash", 0.25, 0.25, 1, true, 0, 9, eighth},
      {"count 2 ends lit", "Flash", 0.25, 0.125, 2, true, 0, 7, eighth},
      {"starting dark", "Flash", 0.25, 0.125, 3, false, 0, 9, eighth},
      {"wait 0.5, its overshoot carried", "Flash", 0.25, 0.25, 2, true, 0.5, 7, std::vector<double>(6, 0.1875)},
      {"count 0 finished at once", "Flash", 0.25, 0.25, 0, true, 0, 9, {0.0625, 0.0625}},
      {"count -1 never ends", "Flash", 0.125, 0.25, -1, true, 0, 9, long40},
      {"one 2 s frame makes every change", "Flash", 0.25, 0.25, 5, true, 0, 9, {2.0, 0.0625}},
      {"a chase by index", "RunningLight_idx", 0.125, 0.125, 3, true, 0.125, 9, long40},
  };
  const std::string model = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/tests/CVantor/ORV/Lamps/lamp_slots.py");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool flash = std::string(c.type) == "Flash";
    const int n = flash ? 1 : 3;
    std::ostringstream lines;
    // The class number and the name of the wait property must change together: class 6 takes
    // "wait", class 7 takes "delta".
    lines << lamps(n) << "p = obj(" << (flash ? 6 : 7) << ", \"P\")\np.onTime = " << num(c.on)
          << "\np.offTime = " << num(c.off) << "\np.count = " << c.count
          << "\np.isOnAtBegin = " << (c.isOn ? "True" : "False") << "\np." << (flash ? "wait" : "delta") << " = "
          << num(c.wait) << "\nx = obj(1, \"X\")\n";
    for (int i = 0; i < n; ++i) lines << "x.Lamp_" << i << " = l" << i << "\n";
    lines << "a = obj(2, \"A\")\na.lamplist = " << (flash ? "l0" : "x") << "\na.prg = p\na.priority = " << c.priority
          << "\n";
    LampTable t;
    build(t, lines.str());
    // This frame comes before the activation and is not recorded, so both timelines start with the
    // first frame after it.
    t.frame(0.0625f);
    activate(t, "A");
    const ::Table::SimpleLightController& ctl = *t.object<VTLightControllerBase>("A")->GetController();
    std::string got;
    for (double dt : c.frames) {
      t.frame(f32(dt));
      got += slotLine(ctl) + "\n";
    }
    // The same program in the model.
    const bool keep = c.priority < 9;
    std::ostringstream py;
    // The model's source goes in front of the calls, so a single Python run defines Slot and
    // timeline and then prints the result.
    py << model << "\nslots = [";
    for (int i = 0; i < n; ++i) {
      // The chase has no start delay of its own in the model; it is the step times the lamp's
      // index, here 0, 0.125 and 0.25 s for the three lamps.
      py << "Slot(" << num(c.on) << ", " << num(c.off) << ", " << c.count << ", " << (c.isOn ? "True" : "False")
         << ", " << num(flash ? c.wait : c.wait * i) << ", " << (keep ? "True" : "False") << "), ";
    }
    py << "]\ntimeline(slots, [";
    for (double dt : c.frames) py << num(dt) << ", ";
    py << "])\n";
    // The texts are compared whole, newlines included, so the model has to print exactly one line
    // for each frame.
    EXPECT_EQ(got, rvtest::runPython(py.str()));
  }
}

// The start delays a program writes, lamp by lamp, right after activation.
std::vector<float> delays(LampTable& t, const char* controller) {
  const ::Table::SimpleLightController& c = *t.object<VTLightControllerBase>(controller)->GetController();
  std::vector<float> v;
  for (s32 i = 0; i < c.lights.count(); ++i) v.push_back(c.data(i).delay);
  return v;
}

// Lamp i goes into property Lamp_i, so a lamp's place in the list equals its number. The script
// must also declare at least n lamps.
std::string listOf(int n) {
  std::string s = "x = obj(10, \"X\")\n";
  for (int i = 0; i < n; ++i) s += "x.Lamp_" + std::to_string(i) + " = l" + std::to_string(i) + "\n";
  return s;
}

// The first block checks delays by list index, the cases after it delays by position in the model.
// Delays are read without a frame after the activation.
TEST(LampPrograms, RunningLightsDelayTheirLamps) {
  {
    LampTable t;
    build(t, lamps(5) + listOf(5) + "p = obj(7, \"P\")\np.delta = 0.1\na = obj(2, \"A\")\na.lamplist = x\na.prg = p\n");
    activate(t, "A");
    // Lamp i waits i times delta, compared without tolerance.
    EXPECT_EQ(delays(t, "A"), (std::vector<float>{0.0f, 0.1f, 0.2f, 0.1f * 3, 0.4f}));
  }
  struct Case {
    const char* what;
    std::string program;
    std::vector<float> delays;
    bool alongY;  // lamps at y = 3, 1, 2; else at x = 0, 1, 2 (distances from n0)
  };
  // Outward, the distances 0, 1, 2 at speed 2 give 0, 0.5 and 1 s; a negative speed turns the
  // order round, so the farthest lamp starts first. Along y, the heights 3, 1, 2 count from the
  // lowest, giving 2, 0 and 1 s. Speed 0 must give no delay at all.
  const Case cases[] = {
      {"outward", "p = obj(8, \"P\")\np.center = \"n0\"\np.speed = 2\n", {0.0f, 0.5f, 1.0f}, false},
      {"inward", "p = obj(8, \"P\")\np.center = \"n0\"\np.speed = -2\n", {1.0f, 0.5f, 0.0f}, false},
      {"radial at speed 0", "p = obj(8, \"P\")\np.center = \"n0\"\n", {0.0f, 0.0f, 0.0f}, false},
      {"along y", "p = obj(9, \"P\")\np.Y = 1\np.speed = 1\n", {2.0f, 0.0f, 1.0f}, true},
      {"along y at speed 0", "p = obj(9, \"P\")\np.Y = 1\n", {0.0f, 0.0f, 0.0f}, true},
      {"along -y, negative speed", "p = obj(9, \"P\")\np.Y = -1\np.speed = -1\n", {0.0f, 0.0f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LampTable t;
    if (c.alongY) {
      // The order along x differs from the order along y, so a program that measured the wrong
      // axis would give other delays.
      ASSERT_TRUE(t.buildModel({{"n0", {0, 3, 0}, ""}, {"n1", {1, 1, 0}, ""}, {"n2", {2, 2, 0}, ""}}));
    } else {
      ASSERT_TRUE(t.buildModel(row(3)));
    }
    // The model is already built here, so the program's center "n0" names an existing node.
    ASSERT_TRUE(t.parse(classes(), lamps(3) + listOf(3) + c.program + "a = obj(2, \"A\")\na.lamplist = x\na.prg = p\n"));
    t.initialize();
    activate(t, "A");
    const std::vector<float> got = delays(t, "A");
    // A wrong size ends the test here, because the loop below indexes both vectors.
    ASSERT_EQ(got.size(), c.delays.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.delays[i], 1e-6f) << i;
  }
}

// R names a center node the model does not have, and F addresses slot 1 of a controller whose only
// lamp is in slot 0.
TEST(LampPrograms, ProgramsOnWhatTheTableLacksDoNothing) {
  LampTable t;
  // The capture has to exist before the build, since the message about the unknown node is
  // expected before any frame runs.
  rvtest::LogCapture log(log_lamps);
  build(t, lamps(2) + listOf(2) +
               "r = obj(8, \"R\")\nr.center = \"nowhere\"\nr.speed = 1\nr.count = 0\n"
               "f = obj(6, \"F\")\nf.idx = 1\nf.count = 0\n"
               "a = obj(2, \"A\")\na.lamplist = x\na.prg = r\nb = obj(3, \"B\")\nb.lamp = l0\nb.prg = f\n");
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("nowhere"), std::string::npos);
  t.frame(0.0625f);
  activate(t, "A");
  activate(t, "B");
  t.frame(0.0625f);
  for (const char* c : {"A", "B"}) {
    const ::Table::SimpleLightController& ctl = *t.object<VTLightControllerBase>(c)->GetController();
    for (s32 i = 0; i < ctl.lights.count(); ++i) EXPECT_FALSE(ctl.isActive(i)) << c << i;
  }
  auto* f = t.object<LampFx>("F");
  // A program whose slot the controller lacks counts as finished.
  EXPECT_TRUE(f->IsFinished(t.object<VTLightControllerBase>("B")->GetController()));
  // TurnOn is called directly as well, so the index guard is exercised apart from the activation.
  f->TurnOn(t.object<VTLightControllerBase>("B")->GetController());
  EXPECT_EQ(levels(t, 2), (std::vector<float>{0, 0}));
}

}  // namespace
