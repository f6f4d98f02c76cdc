// What the settings screens store reaches the table and outlives the
// program: the layout screen's dot-matrix position moves the running demo
// table's display in its next frame, the controls screen's nudge
// sensitivity is what the game's controller tunes its nudge with, and both
// are read back from profile.dat as at the next start.
#include "QOM_GUI/Screens/ControlsScreen.h"
#include "QOM_GUI/Screens/LayoutScreen.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"
#include "Game/Controller.h"
#include "Game/PlatformFunctions.h"
#include "Game/ProfileGlue.h"
#include "Profile/UserProfile.h"
#include "Table/PlayTable.h"
#include "TableFlow/DemoFixture.h"

#include "rv/graphics/Gamepad.h"

#include <filesystem>
#include <string>

namespace flowtest {
namespace {

class SettingsReachTheTable : public DemoGame {
 protected:
  void SetUp() override {
    DemoGame::SetUp();
    m_docs = tabletest::UseProfileFolder(rvtest::testTempDir());
    tabletest::FlushProfile();
    userProfile.setDefaultValues();
    std::filesystem::remove(m_docs + "/profile.dat");
  }
  void TearDown() override {
    tabletest::FlushProfile();
    userProfile.setDefaultValues();
    controller.reset();
    DemoGame::TearDown();
  }
  // The profile's file written and read again, as at a restart.
  void restart() {
    userProfile.forceWrite(true);
    tabletest::FlushProfile();
    userProfile.setDefaultValues();
    ASSERT_TRUE(tabletest::ReloadProfile(m_docs));
  }
  // The landscape nudge threshold the game's controller sets from the
  // profile in its next pass.
  static f32 tiltThreshold() {
    // The tilt nudge (control code 14 for the nudge).
    userProfile.m_ControlSection.m_Data.m_Codes[1] = 14;
    Game::ProfileControllerSettings settings(userProfile);
    controller.reset();
    controller.setSettings(&settings);
    controller.setDevice(0, 0);
    Rv::gamepads.m_orientation = 0;
    controller.processGamepad();
    const f32 tilt = controller.nudgeTuning().m_tiltThreshold;
    controller.setSettings(nullptr);
    return tilt;
  }

  std::string m_docs;
};

TEST_F(SettingsReachTheTable, TheDisplayPositionMovesTheDemoInItsNextFrameAndOutlivesARestart) {
  Run g = play();
  ASSERT_NE(g.flow, nullptr);
  g.frames(2);
  Table::PlayTable* host = g.table->GetHost();
  ASSERT_EQ(host->GetDMPos(), 0) << "the default layout";

  // The layout screen's working copy (its reset takes the profile's),
  // position 2, stored as its leave stores it.
  cLayoutScreen layout;
  layout.OnResetToDefault(0);
  layout.SetDMPos(2);
  layout.SaveToProfile();
  g.frames(1);
  EXPECT_EQ(host->GetDMPos(), 2);

  restart();
  EXPECT_EQ(userProfile.m_TableHUDSection.m_Layout & 7, 2);
  Run again = play();
  ASSERT_NE(again.flow, nullptr);
  again.frames(1);
  EXPECT_EQ(again.table->GetHost()->GetDMPos(), 2);
}

TEST_F(SettingsReachTheTable, TheNudgeSensitivityTunesTheControllerAndOutlivesARestart) {
  const int savedPlatform = applePlatform;
  applePlatform = 1;
  // The controls screen's default, then its slider's value as it stores
  // it.
  cControlsScreen controls;
  controls.OnComponentEvent(0, cControlsScreen::kDefaultId);
  EXPECT_NEAR(tiltThreshold(), 2.0f * (1.0f - 0.6f) + 0.2f, 1e-5f);
  userProfile.m_ControlSection.m_Data.m_NudgeSensitivity = 0.3f;
  restart();
  EXPECT_FLOAT_EQ(userProfile.m_ControlSection.m_Data.m_NudgeSensitivity, 0.3f);
  EXPECT_NEAR(tiltThreshold(), 2.0f * (1.0f - 0.3f) + 0.2f, 1e-5f);
  applePlatform = savedPlatform;
}

}  // namespace
}  // namespace flowtest
