// The sound tester through the game's audio manager on OpenAL Soft's
// loopback device: the rendered mix, written as a WAVE file and measured
// with sox, holds the chosen sound once per Enter, and a second Enter on
// the same sound restarts it rather than adding a second voice.
#include "TestModesRig.h"

#include "OperatorMenu/GUITesters.h"

#include "Sound/SfxPlayer.h"

#include "support/LoopbackMix.h"
#include "support/NullAudioBackEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// OpenAL Soft's null back end for every device this program opens by
// default.
const rvtest::NullAudioBackEnd g_nullAudio{"menu"};

using rvtest::kFrame;
using rvtest::kRate;

// The sound tester's sounds go to the game's audio manager.
class SoundTesterMix : public rvtest::LoopbackMixTest {
 protected:
  void SetUp() override {
    rvtest::LoopbackMixTest::SetUp();
    m_previousPlayer = SfxPlayer::Install(nullptr);
  }
  void TearDown() override {
    SfxPlayer::Install(m_previousPlayer);
    rvtest::LoopbackMixTest::TearDown();
  }

 private:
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
