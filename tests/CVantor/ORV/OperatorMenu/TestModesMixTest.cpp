// The sound tester through the game's audio manager on OpenAL Soft's
// loopback device: the rendered mix, written as a WAVE file and measured
// with sox, holds the chosen sound once per Enter, and a second Enter on
// the same sound restarts it rather than adding a second voice.
#include "TestModesRig.h"

#include "OperatorMenu/GUITesters.h"

#include "Game/GameLog.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"
#include "Sound/SfxPlayer.h"

#include "rv/FileSystem_General.h"
#include "rv/LoadRepository.h"
#include "rv/Log.h"
#include "rv/Rvp.h"

#include "support/Command.h"
#include "support/NullAudioBackEnd.h"
#include "support/SfxDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// OpenAL Soft's null back end for every device this program opens by
// default.
const rvtest::NullAudioBackEnd g_nullAudio{"menu"};

constexpr s32 kRate = 24000;
constexpr s32 kFrame = 400;  // one table frame of the mix

std::string le16(u32 v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A stereo 16-bit WAVE of the samples (both channels alike).
std::string wave(const std::vector<s16>& samples) {
  std::string data;
  for (s16 s : samples) data += le16(u16(s)) + le16(u16(s));
  std::string body = "WAVE";
  body += "fmt " + le32(16) + le16(1) + le16(2) + le32(kRate) + le32(kRate * 4) + le16(4) + le16(16);
  body += "data" + le32(u32(data.size())) + data;
  return "RIFF" + le32(u32(body.size())) + body;
}

// Noise of two table frames.
std::vector<s16> noise(u32 seed) {
  std::vector<s16> samples(2 * kFrame);
  for (s16& s : samples) {
    seed = seed * 1664525u + 1013904223u;
    s = s16(s32(seed >> 16) % 16000 - 8000);
  }
  return samples;
}

class SoundTesterMix : public ::testing::Test {
 protected:
  void SetUp() override {
    Rv::log.setLevel(Rv::logNotice);
    Game::log_game.setLevel(Rv::logNotice);
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(16);
    root = rvtest::testTempDir();
    Rv::fileSystem_default.setRootDirectory(Rv::PureString((root + "/").c_str()));
    std::filesystem::create_directories(root + "/snd");
    ASSERT_TRUE(Game::openALDevice.openLoopback(kRate)) << Game::openALDevice.error();
    Game::sfxManager.setLoadRepository(&repository);
    Game::sfxManager.setVolumeSettings(&volumes);
    Game::sfxManager.initialize(44, 6, 4);
    Game::sfxManager.addSearchPath(Rv::PureString("snd/"));
    m_previousPlayer = SfxPlayer::Install(nullptr);
  }
  void TearDown() override {
    SfxPlayer::Install(m_previousPlayer);
    Game::sfxManager.shutdown();
    Game::sfxManager.setLoadRepository(nullptr);
    Game::sfxManager.setVolumeSettings(nullptr);
    Game::openALDevice.close();
    Rv::fileSystem_default.closeCached();
    Rv::fileSystem_default.setRootDirectory(Rv::PureString(""));
    Rv::fileSystem = m_savedFileSystem;
  }
  std::string source(const std::string& name, u32 seed) {
    const std::string path = root + "/snd/" + name + ".wav";
    rvtest::writeFile(path, wave(noise(seed)));
    return path;
  }
  // The audio manager's frame and the frame's share of the mix.
  void render(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      Game::sfxManager.process(1.0f / 60.0f);
      std::vector<f32> out(size_t(kFrame) * 2);
      ASSERT_TRUE(Game::openALDevice.render(out.data(), kFrame));
      for (s32 i = 0; i < kFrame; ++i) {
        const f32 v = out[size_t(i) * 2];
        mix.push_back(s16(v >= 1.0f ? 32767 : v <= -1.0f ? -32768 : s32(v * 32768.0f)));
      }
    }
  }
  std::string writeMix() {
    const std::string path = root + "/mix.wav";
    rvtest::writeFile(path, wave(mix));
    return path;
  }
  // sox's RMS amplitude of count samples from the first.
  double rms(const std::string& path, s32 first, s32 count) {
    std::string output;
    const std::string command = "sox " + rvtest::shellQuote(path) + " -n trim " + std::to_string(first) + "s " +
                                std::to_string(count) + "s stat 2>&1";
    EXPECT_EQ(rvtest::runCommand(command, output), 0) << command << "\n" << output;
    const size_t at = output.find("RMS     amplitude:");
    EXPECT_NE(at, std::string::npos) << output;
    return at == std::string::npos ? -1.0 : std::stod(output.substr(at + 18));
  }

  std::string root;
  Rv::LoadRepository repository;
  rvtest::FixedSfxVolumes volumes;
  std::vector<s16> mix;

 private:
  Rv::FileSystem* m_savedFileSystem = nullptr;
  SfxPlayer* m_previousPlayer = nullptr;
};

TEST_F(SoundTesterMix, TheChosenSoundIsHeardOncePerEnter) {
  const std::string a = source("a", 1);
  const std::string b = source("b", 2);
  testmodes::Rig rig(testmodes::O("Sample", "a") + "a.sample = \"a\"\na.maxRepeat = 100\n" +
                         testmodes::O("Sample", "b") + "b.sample = \"b\"\n" + testmodes::O("GUISoundTester", "S"),
                     testmodes::Page({"S"}), false);
  ASSERT_TRUE(rig.ok);
  ASSERT_TRUE(repository.load_(nullptr, false));
  auto* tester = rig.node<GUISoundTester>("S");
  rig.focus("S");
  render(2);
  tester->Enter();  // a at frame 2
  render(1);
  tester->Enter();  // a again at frame 3: the first voice stops
  render(3);
  tester->Right();
  tester->Enter();  // b at frame 6
  render(4);
  const std::string path = writeMix();
  // One voice at the manager's effects gain (0.5 at vol 1): a restarted
  // voice on top of the first would be louder.
  const double level = 0.5 * rms(a, 0, 2 * kFrame);
  EXPECT_EQ(rms(path, 0, 2 * kFrame), 0.0);
  EXPECT_NEAR(rms(path, 3 * kFrame, 2 * kFrame), level, 0.01 * level);
  EXPECT_NEAR(rms(path, 2 * kFrame, kFrame), level, 0.02 * level);
  EXPECT_EQ(rms(path, 5 * kFrame, kFrame), 0.0);
  EXPECT_NEAR(rms(path, 6 * kFrame, 2 * kFrame), 0.5 * rms(b, 0, 2 * kFrame), 0.01 * level);
  EXPECT_EQ(rms(path, 8 * kFrame, 2 * kFrame), 0.0);
}

}  // namespace
