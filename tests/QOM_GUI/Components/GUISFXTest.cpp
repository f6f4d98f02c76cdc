// The GUI's sound table and its four-voice pool through the game's audio
// manager on an OpenAL Soft loopback device that the tests render: the
// table's waves and fallbacks from a memory package, the pool's choice of
// voice, what the mix holds for rapid presses, and the menu music.
#include "GuiSoundRig.h"

#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMGuiServices.h"

#include "GUI/GUILog.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"

#include "Game/SfxFixture.h"
#include "support/Command.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include "support/TestPaths.h"

namespace {

using guisound::clickWave;
using guisound::musicWave;

// The slots' wave names and fallbacks (-1: none); the copies (5, 16) have
// no name.
struct SlotCase {
  const char* name;
  s32 fallback;
};
const SlotCase kTable[cGUISFX::kSlotCount] = {
    {"failed", -1},         {"failed02", -1},       {"button_navigate", -1}, {"button_navigate2", 2},
    {"button_press", -1},   {nullptr, -1},          {"popup", -1},           {"home", -1},
    {"page_turn02", -1},    {"page_turn02r", 8},    {"page_turn04", 8},      {"page_turn04r", 10},
    {"hotseat_result", 8},  {"hotseat_result", 12}, {"trophy", 8},           {"settings_onoff", -1},
    {nullptr, -1},          {"sfx.rvp|sligshot_right", -1}, {"sr_count", -1}, {"sr_snap2", -1},
    {"sr_snap1", -1},       {"music", -1},
};

class GuiSfx : public ::testing::Test {
 protected:
  void SetUp() override {
    GUI::log_gui.setLevel(Rv::logNotice);
    m_saved = Rv::fileSystem;
    Rv::fileSystem = &files;
    Game::sfxManager.shutdown();
    ASSERT_TRUE(guisound::openLoopback());
    Game::sfxManager.setLoadRepository(&repository);
    Game::sfxManager.initialize(44, 6, 4);
  }
  void TearDown() override {
    gGUISFX.Release();
    Game::sfxManager.shutdown();
    Game::sfxManager.setLoadRepository(nullptr);
    Game::openALDevice.close();
    Rv::fileSystem = m_saved;
  }
  void addGui(const char* name, const std::string& source) {
    files.add(std::string("gui_sfx.rvp|") + name + ".wav", rvtest::readFile(source));
  }
  // Every wave of the table but those named.
  void addAllBut(std::initializer_list<const char*> missing) {
    for (const SlotCase& slot : kTable) {
      if (!slot.name) continue;
      bool skip = false;
      for (const char* m : missing) skip = skip || std::string(m) == slot.name;
      if (skip) continue;
      if (std::string(slot.name).rfind("sfx.rvp|", 0) == 0) {
        files.add(std::string(slot.name) + ".wav", rvtest::readFile(clickWave()));
      } else {
        addGui(slot.name, std::string(slot.name) == "music" ? musicWave() : clickWave());
      }
    }
  }
  // What the repository's last load failed on, and why.
  std::string failure() const {
    const auto& f = repository.lastFailure();
    return std::string(f.name.data(), size_t(f.name.length())) + ": " +
           std::string(f.reason.data(), size_t(f.reason.length()));
  }
  void initialize() {
    gGUISFX.Initialize();
    ASSERT_TRUE(repository.load_(nullptr, false)) << failure();
  }
  static std::string pathOf(Game::Sfx sfx) {
    const Game::SfxManager::WaveNode* node = Game::sfxManager.wave(sfx);
    return node ? std::string(node->path.data(), size_t(node->path.length())) : std::string("(none)");
  }

  sfxtest::NamedFiles files;
  Rv::LoadRepository repository;
  // The mix since the device opened: the tests' clock.
  rvtest::LoopbackRecording mix{Game::openALDevice, guisound::kRate};

 private:
  Rv::FileSystem* m_saved = nullptr;
};

TEST_F(GuiSfx, TheSynthesisedWavesAreWhatTheTestsAssume) {
  EXPECT_EQ(guisound::soxi("-r", clickWave()), "22050");
  EXPECT_EQ(guisound::soxi("-c", clickWave()), "1");
  EXPECT_NEAR(std::stod(guisound::soxi("-D", clickWave())), 0.3, 0.001);
  EXPECT_NEAR(std::stod(guisound::soxi("-D", musicWave())), 2.0, 0.001);
}

// Some waves missing: each slot holds its own wave or its fallback's, in
// the table's order; a missing wave without fallback is -1.
TEST_F(GuiSfx, TheTableFillsEverySlotWithItsWaveOrItsFallback) {
  addAllBut({"failed02", "button_navigate2", "page_turn04", "hotseat_result", "trophy"});
  initialize();
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const Rv::PureString name = cGUISFX::SlotName(slot);
    EXPECT_EQ(std::string(name.data() ? name.data() : "", size_t(name.length())),
              std::string(kTable[slot].name ? kTable[slot].name : ""));
    EXPECT_EQ(cGUISFX::SlotFallback(slot), kTable[slot].fallback);
  }
  const auto own = [&](const char* name) { return "gui_sfx.rvp|" + std::string(name) + ".wav"; };
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(0)), own("failed"));
  EXPECT_EQ(gGUISFX.GetSfx(1), -1);
  EXPECT_EQ(gGUISFX.GetSfx(3), gGUISFX.GetSfx(2));
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(2)), own("button_navigate"));
  EXPECT_EQ(gGUISFX.GetSfx(5), gGUISFX.GetSfx(4));
  EXPECT_EQ(gGUISFX.GetSfx(16), gGUISFX.GetSfx(4));
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(9)), own("page_turn02r"));
  EXPECT_EQ(gGUISFX.GetSfx(10), gGUISFX.GetSfx(8));  // page_turn04 missing
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(11)), own("page_turn04r"));
  EXPECT_EQ(gGUISFX.GetSfx(12), gGUISFX.GetSfx(8));  // hotseat_result missing
  EXPECT_EQ(gGUISFX.GetSfx(13), gGUISFX.GetSfx(8));
  EXPECT_EQ(gGUISFX.GetSfx(14), gGUISFX.GetSfx(8));  // trophy missing
  // Formatted with an empty prefix: the table package's name as it stands.
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(17)), "sfx.rvp|sligshot_right.wav");
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(21)), own("music"));
  EXPECT_EQ(pathOf(gGUISFX.GetSfx(7)), own("home"));
  EXPECT_EQ(cGUISFX::FindSlot(Rv::PureString("trophy")), 14);
  EXPECT_EQ(cGUISFX::FindSlot(Rv::PureString("no_such")), -1);

  // The missing "button_navigate2" plays "button_navigate".
  gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonNavigate2));
  ASSERT_TRUE(gGUISFX.GetPoolVoice(0));
  EXPECT_EQ(gGUISFX.GetPoolVoice(0)->wave, gGUISFX.GetSfx(2));
  EXPECT_TRUE(gGUISFX.IsSFXPlaying(gGUISFX.GetSfx(2)));
  // -1 takes no voice and leaves the rotation where it was.
  gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kFailed02));
  EXPECT_EQ(gGUISFX.GetNextVoice(), 1);
  EXPECT_FALSE(gGUISFX.GetPoolVoice(1));
  EXPECT_EQ(guisound::playingGuiVoices(), 1);
}

// A wave that is found but does not read (a cut file) plays nothing and
// takes no voice, like a missing one.
TEST_F(GuiSfx, AWaveThatDidNotLoadTakesNoVoice) {
  addAllBut({});
  files.add("gui_sfx.rvp|popup.wav", "RIFF");
  gGUISFX.Initialize();
  repository.load_(nullptr, false);
  ASSERT_GE(gGUISFX.GetSfx(cGUISFX::kPopup), 0);
  for (s32 i = 0; i < 4; ++i) gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonPress));
  gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kPopup));
  for (s32 i = 0; i < 4; ++i) {
    ASSERT_TRUE(gGUISFX.GetPoolVoice(i));
    EXPECT_EQ(gGUISFX.GetPoolVoice(i)->wave, gGUISFX.GetSfx(cGUISFX::kButtonPress));
    EXPECT_TRUE(gGUISFX.GetPoolVoice(i)->isPlaying());
  }
  EXPECT_EQ(gGUISFX.GetNextVoice(), 0);
}

TEST_F(GuiSfx, WithoutTheGuiPackageEverySlotIsEmptyAndSaidOnce) {
  rvtest::LogCapture log(GUI::log_gui);
  initialize();
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) EXPECT_EQ(gGUISFX.GetSfx(slot), -1) << slot;
  EXPECT_EQ(log.messages.size(), 1u);
  gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonPress));
  gGUISFX.StartMenuMusic();
  EXPECT_FALSE(gGUISFX.GetPoolVoice(0));
  EXPECT_FALSE(gGUISFX.GetMusicVoice());
}

// Six rapid presses of one button, 50 ms apart, each sound 0.3 s long: four
// voices at most; the fifth and sixth cut the oldest presses; the
// recording holds one click at each press.
TEST_F(GuiSfx, RapidPressesShareFourVoicesAndEachIsHeard) {
  addAllBut({});
  initialize();
  const Game::Sfx press = gGUISFX.GetSfx(cGUISFX::kButtonPress);
  mix.advance(0.1);
  std::vector<s64> pressedAt;
  std::vector<Game::SfxManager::SourceVoiceNode*> voiceOf;
  for (s32 i = 0; i < 6; ++i) {
    if (i > 0) mix.advance(0.05);
    const s32 slot = gGUISFX.GetNextVoice();
    Game::SfxManager::SourceVoiceNode* oldest = gGUISFX.GetPoolVoice(slot).get();
    pressedAt.push_back(mix.samples());
    gGUISFX.PlaySFX(press);
    EXPECT_LE(guisound::playingGuiVoices(), 4);
    EXPECT_EQ(guisound::playingGuiVoices(), std::min(i + 1, 4)) << "press " << i;
    ASSERT_TRUE(gGUISFX.GetPoolVoice(slot)) << "press " << i;
    voiceOf.push_back(gGUISFX.GetPoolVoice(slot).get());
    // From the fifth press on, the rotating voice held the oldest press
    // still playing.
    if (i >= 4) EXPECT_EQ(voiceOf[size_t(i)], oldest);
  }
  mix.advance(0.4);
  EXPECT_EQ(guisound::playingGuiVoices(), 0);
  EXPECT_TRUE(guisound::onsetsMatch(guisound::clickOnsets(mix), pressedAt));
}

// A long sound on three voices and a click on the fourth: once the click
// has ended, the next long sound takes its free voice rather than cutting
// one of its own; with all four busy and none of the sound's own, the
// rotating voice is cut.
TEST_F(GuiSfx, AFreeVoiceIsPreferredToCutting) {
  addAllBut({});
  initialize();
  const Game::Sfx longSound = gGUISFX.GetSfx(cGUISFX::kMusic);
  const Game::Sfx click = gGUISFX.GetSfx(cGUISFX::kButtonPress);
  gGUISFX.PlaySFX(longSound);
  gGUISFX.PlaySFX(longSound);
  gGUISFX.PlaySFX(click);
  gGUISFX.PlaySFX(longSound);
  ASSERT_EQ(guisound::playingGuiVoices(), 4);
  // The click (0.3 s) ends within the next 450 ms of the mix; the long
  // sounds (2 s) play on.
  mix.advance(0.45);
  ASSERT_FALSE(gGUISFX.GetPoolVoice(2)->isPlaying());
  ASSERT_EQ(guisound::playingGuiVoices(), 3);
  gGUISFX.PlaySFX(longSound);
  EXPECT_EQ(gGUISFX.GetPoolVoice(2)->wave, longSound);
  EXPECT_EQ(guisound::playingGuiVoices(), 4);
  // The start voice (0) did not move on: it was not the one used.
  EXPECT_EQ(gGUISFX.GetNextVoice(), 0);
  // All four long: a click cuts the rotating voice (0).
  Game::SfxManager::SourceVoiceNode* first = gGUISFX.GetPoolVoice(0).get();
  gGUISFX.PlaySFX(click);
  EXPECT_EQ(gGUISFX.GetPoolVoice(0).get(), first);
  EXPECT_EQ(gGUISFX.GetPoolVoice(0)->wave, click);
  EXPECT_TRUE(gGUISFX.IsSFXPlaying(click));
  EXPECT_EQ(gGUISFX.GetNextVoice(), 1);
}

// The GUI services load the table at start-up; the game's parameter
// holder plays its step sound and the handles it is given through the pool.
TEST_F(GuiSfx, TheServicesLoadTheTableAndTheHolderPlaysThroughIt) {
  addAllBut({});
  QOMGui::QOMGuiServices services;
  services.initializeSounds();
  ASSERT_TRUE(repository.load_(nullptr, false)) << failure();
  ASSERT_GE(gGUISFX.GetSfx(cGUISFX::kButtonNavigate), 0);
  {
    cQOMGUIParamHolder holder;
    const GUI::cGUIParamHolder& sounds = holder;
    sounds.PlayDefaultStepSFX();
    sounds.PlaySFX(gGUISFX.GetSfx(cGUISFX::kPageTurn02));
    sounds.PlaySFX(-1);
  }
  ASSERT_TRUE(gGUISFX.GetPoolVoice(0));
  ASSERT_TRUE(gGUISFX.GetPoolVoice(1));
  EXPECT_EQ(gGUISFX.GetPoolVoice(0)->wave, gGUISFX.GetSfx(cGUISFX::kButtonNavigate));
  EXPECT_EQ(gGUISFX.GetPoolVoice(1)->wave, gGUISFX.GetSfx(cGUISFX::kPageTurn02));
  EXPECT_EQ(gGUISFX.GetNextVoice(), 2);
}

TEST_F(GuiSfx, MenuMusicStartsStopsAndStartsAgainAfterItsReload) {
  addAllBut({});
  initialize();
  gGUISFX.StartMenuMusic();
  ASSERT_TRUE(gGUISFX.GetMusicVoice());
  EXPECT_EQ(gGUISFX.GetMusicVoice()->type, Game::SfxManager::kMusic);
  EXPECT_EQ(gGUISFX.GetMusicVoice()->wave, gGUISFX.GetSfx(cGUISFX::kMusic));
  EXPECT_TRUE(gGUISFX.GetMusicVoice()->isPlaying());
  // Starting again while it plays keeps the one voice.
  Game::SfxManager::SourceVoiceNode* playing = gGUISFX.GetMusicVoice().get();
  gGUISFX.StartMenuMusic();
  EXPECT_EQ(gGUISFX.GetMusicVoice().get(), playing);
  // The table waves go, the GUI's stay.
  Game::sfxManager.cleanupNonGui();
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) {
    if (slot != cGUISFX::kSlingshot) EXPECT_NE(Game::sfxManager.wave(gGUISFX.GetSfx(slot)), nullptr) << slot;
  }

  mix.advance(0.1);
  gGUISFX.StopMenuMusic();
  mix.advance(0.1);
  EXPECT_FALSE(gGUISFX.GetMusicVoice());
  EXPECT_FALSE(playing->isPlaying());
  EXPECT_EQ(gGUISFX.GetSfx(cGUISFX::kMusic), -1);
  gGUISFX.StartMenuMusic();  // nothing loaded: nothing plays
  EXPECT_FALSE(gGUISFX.GetMusicVoice());

  gGUISFX.LoadMenuMusicIfNotLoaded();
  ASSERT_TRUE(repository.load_(nullptr, false));
  ASSERT_GE(gGUISFX.GetSfx(cGUISFX::kMusic), 0);
  gGUISFX.StartMenuMusic();
  ASSERT_TRUE(gGUISFX.GetMusicVoice());
  EXPECT_TRUE(gGUISFX.GetMusicVoice()->isPlaying());
  EXPECT_EQ(gGUISFX.GetMusicVoice()->wave, gGUISFX.GetSfx(cGUISFX::kMusic));
  mix.advance(0.1);
  // The music was heard from its start again (its onset after the stop).
  EXPECT_EQ(guisound::clickOnsets(mix).size(), 2u);
}

}  // namespace
