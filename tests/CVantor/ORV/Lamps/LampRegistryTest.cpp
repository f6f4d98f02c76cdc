// The lamp registry and the lamps: registration order, lamp and flasher
// numbers, the All controller's place and its dark holding program, the
// table reset, intensity and its save.
#include "LampRig.h"
#include "Lamps/LampRegistry.h"

#include "support/LogCapture.h"
#include "support/RegistryChecks.h"

#include "Table/Light.h"

#include <gtest/gtest.h>

namespace {

using namespace lamptest;

TEST(LampRegistry, LampClassesRegisterTogetherInTheirOrder) {
  rvtest::expectRegisteredTogether({"LampFx", "Flash", "RunningLight_idx", "RunningLight_radial",
                                    "RunningLight_linear", "LampListBase", "LampHandler", "LampHandlerX1",
                                    "LampHandlerX2", "LampHandlerX4", "LampHandlerX8", "GlobalLampOnOffHandler",
                                    "Light", "LightControllerBase",
                                    "SingleLightController", "LampList", "LightController",
                                    "ProcessableLightControllerForBetterFXs"});
}

// Lamps get their numbers from registration order, and the flasher and lamp index lists split
// those same numbers between them. With five lamps and flashers at 0 and 2, the other list must
// hold 1, 3 and 4: positions in m_lights, not a count of their own.
TEST(LampRegistry, LampsAndFlashersAreNumberedInRegistrationOrder) {
  LampTable t;
  std::string lines = lamps(5);
  // The flag goes into the script text because build parses and initializes in one step, so it has
  // to be set before the registry sorts the lamps.
  for (int i : {0, 2}) lines += "l" + std::to_string(i) + ".isFlasher = True\n";
  build(t, lines);
  AllLightController& r = t.registry;
  ASSERT_EQ(r.m_lights.count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.m_lights[i], lamp(t, i));
  EXPECT_EQ(std::vector<s32>(r.m_flasherIndices.begin(), r.m_flasherIndices.end()), (std::vector<s32>{0, 2}));
  EXPECT_EQ(std::vector<s32>(r.m_lampIndices.begin(), r.m_lampIndices.end()), (std::vector<s32>{1, 3, 4}));
  // Lamp i of the All controller is the host lamp of lamp i.
  ASSERT_NE(r.m_all, nullptr);
  ASSERT_EQ(r.m_all->lights.count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.m_all->lights[i], lamp(t, i)->GetLamp());
}

TEST(LampRegistry, AltgeometryStandsInForAnEmptyGeometry) {
  LampTable t;
  build(t, "a = obj(0, \"A\")\na.Altgeometry = \"n3\"\nb = obj(0, \"B\")\nb.geometry = \"n1\"\nb.Altgeometry = \"n3\"\n");
  VTLight* a = t.object<VTLight>("A");
  // The substitute shows through the geometry getter as well as in the bound node. B has both
  // names set and must stay on n1.
  EXPECT_EQ(*a->Getgeometry(), Rv::PureString("n3"));
  EXPECT_EQ(a->GetLamp()->node(), t.host.playfield().findSpaceByName("n3"));
  EXPECT_EQ(t.object<VTLight>("B")->GetLamp()->node(), t.host.playfield().findSpaceByName("n1"));
}

TEST(LampRegistry, ALampOnAMissingNodeIsUnboundWithOneLogLine) {
  LampTable t;
  rvtest::LogCapture log(log_lamps);
  build(t, lamps(1) + "x = obj(0, \"X\")\nx.geometry = \"nowhere\"\ny = obj(0, \"Y\")\n");
  EXPECT_FALSE(t.host.loadFailed());
  ASSERT_EQ(log.messages.size(), 2u);  // X and Y (no geometry at all)
  EXPECT_NE(log.messages[0].find("nowhere"), std::string::npos);
  EXPECT_FALSE(t.object<VTLight>("X")->IsBound());
  EXPECT_TRUE(lamp(t, 0)->IsBound());
  // Still numbered, never processed by the host: L0, the All controller.
  EXPECT_EQ(t.registry.m_lights.count(), 3);
  // Three lamps are numbered, but the host list holds only the bound L0 and the All controller.
  // The frame after this has no check of its own: it only has to get through with X and Y unbound.
  EXPECT_EQ(t.host.lamps().count(), 2);
  t.frame(0.1f);
}

TEST(LampRegistry, TheFirstFrameHoldsEveryLampDarkAtPriorityOne) {
  LampTable t;
  build(t, lamps(3));
  // Before the first frame the All controller is registered but inactive.
  ASSERT_NE(t.registry.m_all, nullptr);
  EXPECT_FALSE(t.registry.m_all->on);
  t.frame(0.0625f);
  EXPECT_TRUE(t.registry.m_all->on);
  EXPECT_EQ(t.registry.m_all->priority, 1);
  for (int i = 0; i < 3; ++i) {
    // The level alone would not show who holds the lamp, so the current controller and its active
    // slot are checked too.
    EXPECT_EQ(lamp(t, i)->GetLamp()->currentController(), t.registry.m_all);
    EXPECT_TRUE(t.registry.m_all->isActive(i));
    EXPECT_EQ(level(t, i), 0.0f);
  }
}

TEST(LampRegistry, InitAllCtrl2IsIdempotentAndTheHostStreamKeepsItsOrder) {
  LampTable t;
  build(t, lamps(3) + "f = obj(7, \"run\")\nc = obj(2, \"C\")\nc.lamplist = l1\nc.prg = f\n"
                      "s = obj(3, \"S\")\ns.lamp = l2\ns.priority = 9\ns.prg = f\n");
  // C is switched on and S is left off, so that the host stream compared below contains both an
  // active and an inactive controller.
  t.frame(0.0625f);
  activate(t, "C");
  t.frame(0.0625f);
  t.registry.InitAllCtrl2();
  // The snapshot is taken after the first explicit call, so the comparison is between one call and
  // two, not with the state before either.
  const std::string once = t.hostState();
  t.registry.InitAllCtrl2();
  EXPECT_EQ(t.hostState(), once);
  // Lamps in registration order with the All controller after the first,
  // then the controllers by creation.
  const auto& list = t.host.lamps();
  ASSERT_EQ(list.count(), 6);
  EXPECT_EQ(list[0], lamp(t, 0)->GetLamp());
  EXPECT_EQ(list[1], t.registry.m_all);
  EXPECT_EQ(list[2], lamp(t, 1)->GetLamp());
  EXPECT_EQ(list[3], lamp(t, 2)->GetLamp());
  EXPECT_EQ(list[4], t.object<VTLightControllerBase>("C")->GetController());
  EXPECT_EQ(list[5], t.object<VTLightControllerBase>("S")->GetController());
  // Only C and S count here. The All controller is kept apart in m_all, although it has its place
  // in the host's list.
  ASSERT_EQ(t.registry.m_controllers.count(), 2);
  // 3 lamp records, the All controller (on: 3 slots), C (on, one slot), S
  // (off).
  const size_t slot = size_t(::Table::SimpleLightController::kLampStateBytes);
  // A controller that is on writes one byte and then a slot for each of its lamps, while one that
  // is off writes the single byte. Lamps take 12 bytes, All 1 + 3 slots, C 1 + 1 slot and S 1,
  // which makes 15 bytes plus 4 slots.
  EXPECT_EQ(once.size(), 3 * 4 + (1 + 3 * slot) + (1 + slot) + 1);
}

TEST(LampRegistry, ResetAllResetsListControllersButSparesSingleOnes) {
  LampTable t;
  build(t, lamps(2) + "f = obj(5, \"fx\")\nf.count = 0\n"
                      "c = obj(2, \"C\")\nc.lamplist = l0\nc.prg = f\n"
                      "p = obj(4, \"P\")\np.lamplist = l0\np.priority = 8\np.prg = f\n"
                      "s = obj(3, \"S\")\ns.lamp = l1\ns.prg = f\n");
  // LampFx applies nothing: the activations only switch the controllers on.
  for (const char* c : {"C", "P", "S"}) activate(t, c);
  // No frame has run in this test, so the first frame cannot be what has the All controller on at
  // the end.
  t.registry.ResetAll();
  EXPECT_EQ(t.object<VTLightControllerBase>("C")->GetState(), 0);
  EXPECT_EQ(t.object<VTLightControllerBase>("P")->GetState(), 0);
  EXPECT_EQ(t.object<VTLightControllerBase>("S")->GetState(), 1);
  EXPECT_TRUE(t.registry.m_all->on);
}

TEST(Lamp, ResetDarkensAtOnceAndKeepsTheIntensity) {
  LampTable t;
  build(t, lamps(1) + "l0.onTime = 0.5\nl0.offTime = 1\n"
                      "f = obj(6, \"on\")\nf.count = 0\nc = obj(3, \"C\")\nc.lamp = l0\nc.prg = f\n");
  t.frame(0.0625f);
  activate(t, "C");
  for (int i = 0; i < 8; ++i) t.frame(0.0625f);  // 0.5 s: fully lit
  // Each frame adds 0.0625 / 0.5 = 0.125, so eight frames reach 1. The level is the fade alone;
  // the intensity is not multiplied in.
  EXPECT_FLOAT_EQ(level(t, 0), 1.0f);
  const f32 two = 2.0f;
  EXPECT_TRUE(LampTable::call(lamp(t, 0), "setIntensity", &two));
  t.Reset();
  // With offTime 1 a normal fade would still stand near 0.94 after one frame, so an exact 0 proves
  // the jump. The frame after it checks that C's program does not light the lamp again.
  EXPECT_EQ(level(t, 0), 0.0f);
  t.frame(0.0625f);
  EXPECT_EQ(level(t, 0), 0.0f);
  EXPECT_EQ(*lamp(t, 0)->Getintensity(), 2.0f);
}

TEST(Lamp, FadesFollowOnAndOffTimesAndAZeroTimeIsInstant) {
  LampTable t;
  build(t, lamps(2) + "l0.onTime = 0.25\nl0.offTime = 0.5\n"
                      "f = obj(6, \"on\")\nf.count = 0\n"
                      "a = obj(3, \"A\")\na.lamp = l0\na.prg = f\nb = obj(3, \"B\")\nb.lamp = l1\nb.prg = f\n");
  t.frame(0.0625f);
  activate(t, "A");
  activate(t, "B");
  t.frame(0.0625f);
  // One frame of 0.0625 s is a quarter of the onTime of 0.25.
  EXPECT_FLOAT_EQ(level(t, 0), 0.25f);
  EXPECT_FLOAT_EQ(level(t, 1), 1.0f);  // onTime 0: at once
  off(t, "A");
  off(t, "B");
  t.frame(0.0625f);
  // The way down starts from the level reached, not from 1: 0.25 - 0.0625 / 0.5 = 0.125.
  EXPECT_FLOAT_EQ(level(t, 0), 0.125f);
  EXPECT_FLOAT_EQ(level(t, 1), 0.0f);
  // A frame of dt 0 moves nothing and writes no NaN.
  t.frame(0.0f);
  EXPECT_FLOAT_EQ(level(t, 0), 0.125f);
  // L1 has an offTime of 0, so a plain division would be 0 / 0 in this frame.
  EXPECT_FLOAT_EQ(level(t, 1), 0.0f);
}

TEST(Lamp, ASavedIntensityComesBack) {
  LampTable t;
  build(t, lamps(1));
  const f32 two = 2.0f;
  EXPECT_TRUE(LampTable::call(lamp(t, 0), "setIntensity", &two));
  t.frame(0.0625f);
  const std::string state = t.saveState();
  // The second table comes from the same script and never has setIntensity called, so a value of 2
  // can only come from the loaded state.
  LampTable u;
  build(u, lamps(1));
  ASSERT_TRUE(u.loadState(state));
  EXPECT_EQ(*lamp(u, 0)->Getintensity(), 2.0f);
}

}  // namespace
