// The table's GUI sounds: a table's trophy sound, asked of the game's table
// environment, plays the GUI sound table's "trophy" on one of the audio
// manager's GUI voices, heard in the mix of OpenAL Soft's loopback device;
// while the frame defers its calls it plays with the deferred ones.
#include "TableFlow/GameTableEnvironment.h"

#include "QOM_GUI/Components/GUISFX.h"

#include "Table/PlayTable.h"

#include "Game/SfxFixture.h"
#include "Table/TableFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class GuiTrophySound : public sfxtest::SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    files.add("gui_sfx.rvp|trophy.wav", sfxtest::constantWave(2048, 8000));
    files.add("gui_sfx.rvp|button_press.wav", sfxtest::constantWave(2048, -8000));
    gGUISFX.Initialize();
    ASSERT_TRUE(repository.load_(nullptr, false));
  }
  void TearDown() override {
    gGUISFX.Release();
    SfxFixture::TearDown();
  }
  // The loudest left sample of the next frames of the mix.
  f32 loudest(s32 frames) {
    mix(frames);
    f32 most = 0.0f;
    for (s32 i = 0; i < frames; ++i) most = std::fmax(most, std::fabs(mixed(i, 0)));
    return most;
  }
  bool onGuiVoice(const Game::SourceVoiceRef& voice) {
    const s32 at = indexOf(voice);
    return at >= Game::sfxManager.ordinaryVoices() && at < Game::sfxManager.ordinaryVoices() + 4;
  }
};

TEST_F(GuiTrophySound, TheTrophyPlaysOnTheGuiPool) {
  TableFlow::GameTableEnvironment env;
  EXPECT_EQ(loudest(256), 0.0f);
  env.playGuiSound(Rv::PureString("trophy"));
  const Game::SourceVoiceRef& voice = gGUISFX.GetPoolVoice(0);
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->wave, gGUISFX.GetSfx(cGUISFX::kTrophy));
  EXPECT_TRUE(onGuiVoice(voice));
  // 8000 of 32768 at the GUI gain (1.0 x 1.0 x 0.5).
  EXPECT_NEAR(loudest(256), 8000.0f / 32768.0f * 0.5f, 0.01f);
  // A name the table does not hold plays nothing.
  env.playGuiSound(Rv::PureString("no_such_sound"));
  EXPECT_FALSE(gGUISFX.GetPoolVoice(1));
}

TEST_F(GuiTrophySound, ADeferredFramesTrophyPlaysWithItsDeferredCalls) {
  TableFlow::GameTableEnvironment env;
  env.setDeferring(true);
  env.playGuiSound(Rv::PureString("trophy"));
  EXPECT_FALSE(gGUISFX.GetPoolVoice(0));
  EXPECT_EQ(env.deferredCount(), 1);
  env.applyDeferred();
  ASSERT_TRUE(gGUISFX.GetPoolVoice(0));
  EXPECT_EQ(gGUISFX.GetPoolVoice(0)->wave, gGUISFX.GetSfx(cGUISFX::kTrophy));
  EXPECT_GT(loudest(256), 0.1f);
}

// A table with two trophies, played through the game's environment: the
// trophy it shows is heard from the GUI pool.
TEST_F(GuiTrophySound, ATrophyShownOnATableIsHeard) {
  TableFlow::GameTableEnvironment env;
  TableInfo info;
  info.contextId = 7;
  auto table = std::make_unique<Table::PlayTable>(&info, env);
  ASSERT_TRUE(rvtest::loadModel(table->trophyModel(),
                                rvtest::modelBytes("node t {\n  node trophy_01 {\n  }\n  node trophy_02 {\n  }\n}\n"),
                                "trophy.rvm"));
  ASSERT_TRUE(rvtest::loadTrophyAnimation(table->trophyAnimation()));
  table->initialize();
  EXPECT_EQ(loudest(256), 0.0f);
  table->playAchievementAnimation(1);
  ASSERT_EQ(table->trophyShown(), 1);
  ASSERT_TRUE(gGUISFX.GetPoolVoice(0));
  EXPECT_EQ(gGUISFX.GetPoolVoice(0)->wave, gGUISFX.GetSfx(cGUISFX::kTrophy));
  EXPECT_TRUE(onGuiVoice(gGUISFX.GetPoolVoice(0)));
  EXPECT_NEAR(loudest(256), 8000.0f / 32768.0f * 0.5f, 0.01f);
}

}  // namespace
