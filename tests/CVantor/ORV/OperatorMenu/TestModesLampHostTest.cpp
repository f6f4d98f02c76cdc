// The lamp tester on the lamps' table double with its real table host: the
// chosen program reaches the host lamps through the All controller (their
// levels), and leaving puts every lamp back into its resting state.
#include "OperatorMenu/GUITesters.h"

#include "Lamps/VTLight.h"

#include "Table/Light.h"

#include "support/LampDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lamps L0 .. L3 on nodes n0 .. n3 (L2 a flasher), fading at once; two
// programs flashing for ever (0.1 s lit, 0.1 s dark) and one steady on.
std::string Skeleton() {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const std::string id = "l" + std::to_string(i);
    s += id + " = obj(0, \"L" + std::to_string(i) + "\")\n" + id + ".geometry = \"n" + std::to_string(i) + "\"\n" +
         id + ".onTime = 0\n" + id + ".offTime = 0\n";
  }
  s += "l2.isFlasher = True\n";
  s += "blink = obj(1, \"blink\")\nblink.count = -1\nblink.onTime = 0.1\nblink.offTime = 0.1\n";
  s += "on = obj(1, \"on\")\non.count = 0\n";
  s += "t = obj(2, \"T\")\nt.prg0 = on\nt.prg1 = blink\n";
  return s;
}

std::vector<float> Levels(rvtest::LampTable& t) {
  std::vector<float> levels;
  for (int i = 0; i < 4; ++i) {
    levels.push_back(t.object<VTLight>(("L" + std::to_string(i)).c_str())->GetLamp()->currentPower());
  }
  return levels;
}

TEST(TestModesOnTheHost, TheChosenLampShowsTheProgramAndBackDarkensAll) {
  rvtest::LampTable t;
  std::vector<rvtest::LampNode> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back({"n" + std::to_string(i), Rv::Point3_float(float(i), 0, 0), ""});
  ASSERT_TRUE(t.buildModel(nodes)) << t.modelError;
  ASSERT_TRUE(t.parse({"Light", "Flash", "GUILightTester"}, Skeleton()));
  t.initialize();
  t.frame(0.05f);
  auto* tester = t.object<GUILightTester>("T");
  ASSERT_EQ(tester->LampNumbers().count(), 3);  // the flasher is not a lamp

  // Taking the focus: program "on" on lamp 0.
  ASSERT_TRUE(rvtest::LampTable::call(tester, "setFocus"));
  t.frame(0.05f);
  EXPECT_EQ(Levels(t), (std::vector<float>{1, 0, 0, 0}));
  // Right: lamp 1 (number 1); Right again: lamp 3 (number 3, past the flasher).
  EXPECT_TRUE(tester->Right());
  t.frame(0.05f);
  EXPECT_EQ(Levels(t), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_TRUE(tester->Right());
  t.frame(0.05f);
  EXPECT_EQ(Levels(t), (std::vector<float>{0, 0, 0, 1}));
  // Enter: the blinking program on that lamp, lit, then dark.
  EXPECT_TRUE(tester->Enter());
  std::vector<float> lamp3;
  for (int i = 0; i < 4; ++i) {
    t.frame(0.05f);
    lamp3.push_back(Levels(t)[3]);
    EXPECT_EQ(Levels(t)[0] + Levels(t)[1] + Levels(t)[2], 0.0f);
  }
  EXPECT_EQ(lamp3, (std::vector<float>{1, 0, 0, 1}));
  // Back: every lamp at rest from the next frame on.
  EXPECT_TRUE(tester->Back());
  for (int i = 0; i < 4; ++i) {
    t.frame(0.05f);
    EXPECT_EQ(Levels(t), (std::vector<float>{0, 0, 0, 0}));
  }
}

}  // namespace
