// The table engine with the parts it drives: the display object and its
// table-wide state, the lamp registry, the music switch, the toys'
// renderers and the game-state services of the ball manager's slots.
#include "TableRig.h"

#include "Runtime/VTTable.h"

#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "BallManager/GameStateServices.h"
#include "Elements/ToyHostServices.h"
#include "Lamps/AllLightController.h"
#include "Lamps/VTLight.h"
#include "Runtime/DotMatrixServices.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Sound/TableSoundServices.h"

#include "Dotmatrix/DotMatrixColors.h"
#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixPalette.h"

#include "Table/Light.h"

#include "rv/UploadRepository.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

namespace {

std::string str(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

// --- The display.

TEST(TableDisplay, TheTableBindsTheDisplayAndKeepsItsInterfaceList) {
  TableRig rig(Singletons() + Obj("RigDisplayProbe", "dmi"));
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  ASSERT_NE(rig.display(), nullptr);
  EXPECT_EQ(rig.table->GetDotMatrix(), static_cast<DotMatrixServices*>(rig.display()));
  // Bound to the rig's device in the load pass.
  EXPECT_EQ(rig.display()->GetDevice(), &rig.device);

  // The state the display's objects reach through the table.
  DotMatrixTableServices* services = DotMatrixTableServices::Of(rig.table.get());
  ASSERT_NE(services, nullptr);
  DotMatrixTableState* state = services->GetDotMatrixState();
  ASSERT_EQ(state, rig.table->GetDotMatrixState());
  ASSERT_EQ(state->interfaces.GetCount(), 1);
  EXPECT_EQ(static_cast<VTTarget*>(state->interfaces[0]), rig.object<VTTarget>("dmi"));
  EXPECT_EQ(services->GetEvent(Rv::PureString("none")), nullptr);

  // The subtitles switch goes through the display into the table's state.
  rig.table->SetSubtitles(true);
  EXPECT_TRUE(state->subtitles);
  EXPECT_TRUE(rig.table->GetSubtitles());
  rig.table->SetSubtitles(false);
  EXPECT_FALSE(state->subtitles);
}

TEST(TableDisplay, TheMultiplayerSidesSelectTheirPalettePresets) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  DotMatrixPalette* palette = rig.display()->GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(rig.device.currentPalette, palette);
  struct Case {
    s32 side;
    s32 preset;
  };
  for (const Case& c : {Case{0, 7}, Case{1, 6}, Case{2, 2}, Case{3, 0}}) {
    rig.table->SetMultiDotmatrixColor(c.side);
    DotMatrixPalette expected(palette->count());
    applyDotMatrixPreset(expected, c.preset);
    for (u32 i = 0; i < palette->count(); ++i) {
      EXPECT_EQ(std::memcmp(palette->entry(i), expected.entry(i), DotMatrixPalette::kEntryBytes), 0)
          << c.side << " entry " << i;
    }
    EXPECT_EQ(rig.table->GetDotmatrixColor(), c.side);
  }
  // Any other side keeps the palette.
  rig.table->SetMultiDotmatrixColor(4);
  EXPECT_EQ(rig.table->GetDotmatrixColor(), 3);
}

// --- The lamps.

TEST(TableLamps, TheRegistryIsTheTablesAndFollowsItsResetAndTheTilt) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  AllLightController& registry = rig.table->GetLightController();
  EXPECT_EQ(LampRegistryOf(rig.table.get()), &registry);
  EXPECT_EQ(registry.GetTable(), rig.table.get());
  EXPECT_EQ(registry.Host(), static_cast<Table::Table*>(rig.table->GetHost()));
  // Initialize made the All controller and the reset set it to its base
  // program.
  ASSERT_NE(registry.m_all, nullptr);
  rig.frame();
  EXPECT_EQ(rig.table->GetLampPriority(), 1);

  // The tilt handling's priority calls reach the registry; the table's
  // reset, and the game flow's, put it back.
  rig.table->SetLampPriority(4);
  EXPECT_EQ(registry.GetAllPriority(), 4);
  EXPECT_EQ(registry.m_all->priority, 4);
  rig.table->Reset();
  EXPECT_EQ(rig.table->GetLampPriority(), 1);
  rig.table->SetLampPriority(3);
  rig.table->ResetAllLights();
  EXPECT_EQ(registry.GetAllPriority(), 1);

  // The registry lets go of the host with it.
  rig.table->Shutdown();
  EXPECT_EQ(registry.Host(), nullptr);
}

TEST(TableLamps, ALampBindsToTheHostThroughTheTablesRegistry) {
  TableRig rig(Singletons() + Obj("Light", "L0") + "L0.geometry = \"g0\"\n", 0, false);
  ASSERT_TRUE(rig.loadPlayfield("node root {\n  node g0 {\n  }\n}\n"));
  rig.initialize();
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  auto* lamp = rig.object<VTLight>("L0");
  ASSERT_NE(lamp, nullptr);
  // The registry had its host before the objects' geometry pass.
  EXPECT_TRUE(lamp->IsBound());
  AllLightController& registry = rig.table->GetLightController();
  ASSERT_EQ(registry.m_lights.count(), 1);
  EXPECT_EQ(registry.m_lights[0], lamp);
  ASSERT_NE(registry.m_all, nullptr);
  EXPECT_EQ(registry.m_all->lights.count(), 1);
}

// --- Sounds and toys.

TEST(TableHostParts, TheFramePlaysTheSoundGroupsWinnersAfterTheDisplay) {
  TableRig rig(Singletons() + Obj("RigDisplayProbe", "dmi") + Obj("RigSampleProbe", "low") +
               Obj("RigSampleProbe", "high") + Obj("GrouppedSampleInterface", "g1") +
               "g1.sample = low\ng1.soundGroup = 1\ng1.priority = 1\n" + Obj("GrouppedSampleInterface", "g2") +
               "g2.sample = high\ng2.soundGroup = 1\ng2.priority = 2\n");
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  rig.frame();
  rig.take();
  rvtest::TestTable::call(rig.object<VTTarget>("g1"), "play");
  rvtest::TestTable::call(rig.object<VTTarget>("g2"), "play");
  rig.frame();
  // The group's winner (the higher priority) alone, after the display's
  // frame; the next frame plays nothing.
  EXPECT_EQ(rig.take(), (std::vector<std::string>{"camera", "camera.balls", "nudge.process", "stick", "display",
                                                  "high.play"}));
  rig.frame();
  const std::vector<std::string> next = rig.take();
  EXPECT_EQ(std::count(next.begin(), next.end(), std::string("high.play")), 0);
}

TEST(TableHostParts, MusicAndToyRenderersGoThroughTheHost) {
  TableRig rig;
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  TableSoundServices* sounds = TableSoundServices::Of(rig.table.get());
  ASSERT_NE(sounds, nullptr);
  sounds->ChangeMusic(5);
  EXPECT_EQ(rig.table->GetHost()->requestedMusic(), 5);
  sounds->ChangeMusic(-1);
  EXPECT_EQ(rig.table->GetHost()->requestedMusic(), -1);

  ToyHostServices* toys = ToyHostServices::Of(rig.table.get());
  ASSERT_NE(toys, nullptr);
  const s32 before = rig.table->GetHost()->toys().count();
  {
    std::unique_ptr<ToyRenderer> renderer = toys->NewToyRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(rig.table->GetHost()->toys().count(), before + 1);
  }
  EXPECT_EQ(rig.table->GetHost()->toys().count(), before);

  // What the host binds for upload goes to the owner's queue once it gives
  // one, and back to the host's own without.
  Rv::UploadRepository* own = rig.table->Uploads();
  ASSERT_NE(own, nullptr);
  Rv::UploadRepository owners;
  rig.table->SetUploadRepository(&owners);
  EXPECT_EQ(rig.table->Uploads(), &owners);
  rig.table->SetUploadRepository(nullptr);
  EXPECT_EQ(rig.table->Uploads(), own);
}

// --- The game-state services.

TEST(TableGameState, TheSlotsServicesAreTheTablesOwnValues) {
  TableRig rig(Singletons() + "physics.BallCollisionNudgeLimit = 2.5\n");
  ASSERT_FALSE(rig.table->LoadFailed()) << str(rig.table->LoadFailure());
  GameStateServices* state = GameStateServices::Of(rig.table.get());
  ASSERT_NE(state, nullptr);

  const VTStr flag = VTStr::Ref("HotseatSaveMode");
  EXPECT_FALSE(rig.table->CheckUserFlag(flag));
  state->SetHotseatSaveMode(true);
  EXPECT_TRUE(rig.table->CheckUserFlag(flag));
  EXPECT_FALSE(rig.table->CheckUserFlag(VTStr::Ref("GodMode")));
  state->SetHotseatSaveMode(false);
  EXPECT_FALSE(rig.table->CheckUserFlag(flag));

  EXPECT_EQ(state->GetStoredStateVersion(), VTTable::kSaveVersion);
  rig.table->SetStoredStateVersion(15);
  EXPECT_EQ(state->GetStoredStateVersion(), 15u);

  // The vibration threshold is the one the frame uses.
  EXPECT_EQ(state->GetBallCollisionNudgeLimit(), 2.5f);
  state->SetBallCollisionNudgeLimit(0.5f);
  EXPECT_EQ(state->GetBallCollisionNudgeLimit(), 0.5f);

  rig.table->SetDotmatrixVisible(true);
  EXPECT_TRUE(state->GetDotmatrixVisible());
  rig.table->SetDotmatrixVisible(false);
  EXPECT_FALSE(state->GetDotmatrixVisible());

  // The motors stop and the vibration stays switched on.
  rig.table->GetVTController().SetRightVibration(1.0f, 0.5f);
  state->StopVibration();
  EXPECT_EQ(rig.table->GetVTController().RightMotor(), 0);
  EXPECT_TRUE(rig.table->GetVTController().VibrationEnabled());

  // The table's reset, with its commit and its "RESET".
  const s32 commits = rig.table->CommitCount();
  rig.table->SetGodMode(true);
  state->ResetTable();
  EXPECT_EQ(rig.table->CommitCount(), commits + 1);
  EXPECT_EQ(str(rig.table->GetID()).find("_GOD"), std::string::npos);
}

}  // namespace
