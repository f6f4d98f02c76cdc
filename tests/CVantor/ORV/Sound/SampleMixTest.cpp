// Table sounds through the game's audio manager on OpenAL Soft's loopback
// device: sample names found under the manager's extensions (in the table
// sound archive written by the archive tool, and on a search path), and
// the rendered mix, written as a WAVE file and measured with sox and
// Python's wave: the samples, their gain and the order of voice-overs.
#include "SoundMix.h"

#include "support/Command.h"
#include "support/NullAudioBackEnd.h"

#include <filesystem>
#include <string>
#include "support/TestPaths.h"

using soundtest::at;
using soundtest::build;
using soundtest::TestTable;

namespace {

// OpenAL Soft's null back end for every device this program opens by
// default; its configuration is read once, before the first use.
const rvtest::NullAudioBackEnd g_nullAudio{"sound"};

using soundtest::kFrame;
using soundtest::noise;
using soundtest::SampleMixTest;
using soundtest::wave;

}  // namespace

TEST_F(SampleMixTest, NamesAreFoundUnderTheAudioManagersExtensions) {
  std::filesystem::create_directories(root + "/pack");
  rvtest::writeFile(root + "/pack/door_open.wav", wave(noise(1)));
  std::string output;
  const std::string pack = std::string(RV_TOOLS_DIR) + "/rvpack " + rvtest::shellQuote(root + "/sfx.rvp") + " " +
                           rvtest::shellQuote(root + "/pack");
  ASSERT_EQ(rvtest::runCommand(pack + " 2>&1", output), 0) << output;
  source("bell", 2);
  TestTable t;
  start(t,
        "a = obj(0, \"door\")\na.sample = \"door_open\"\n"
        "b = obj(0, \"wav\")\nb.sample = \"door_open.wav\"\n"
        "c = obj(0, \"bell\")\nc.sample = \"bell\"\n"
        "d = obj(0, \"empty\")\n");
  struct Expected {
    const char* object;
    const char* path;
  };
  for (const Expected& e : {Expected{"door", "sfx.rvp|door_open.wav"}, Expected{"wav", "sfx.rvp|door_open.wav"},
                            Expected{"bell", "snd/bell.wav"}}) {
    SCOPED_TRACE(e.object);
    Sample* s = t.object<Sample>(e.object);
    const Game::SfxManager::WaveNode* node = Game::sfxManager.wave(s->GetSound());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(rvtest::toString(node->path), e.path);
    EXPECT_TRUE(s->Play());
  }
  Sample* empty = t.object<Sample>("empty");
  EXPECT_EQ(empty->GetSound(), Physics::kNoSfx);
  EXPECT_FALSE(empty->Play());
  EXPECT_FALSE(empty->PositionedPlay(t.node("none")));
}

TEST_F(SampleMixTest, ASamplePlaysItsSamplesAtItsGainFromTheFrameItStarts) {
  const std::string src = source("burst", 7);
  TestTable t;
  start(t, "s = obj(0, \"s\")\ns.sample = \"burst\"\ns.vol = 0.5\ns.maxRepeat = 10\n");
  for (int f = 0; f < 3; ++f) frame(t);
  TestTable::call(t.object<VTTarget>("s"), "play");
  for (int f = 3; f < 6; ++f) frame(t);
  // maxRepeat refuses the second request: nothing more is heard.
  TestTable::call(t.object<VTTarget>("s"), "play");
  for (int f = 6; f < 9; ++f) frame(t);
  const std::string path = writeMix();
  EXPECT_EQ(peak(path, src), 3 * kFrame);
  // vol 0.5 x the effects volume 1 x 0.5.
  EXPECT_NEAR(rms(path, 3 * kFrame, 2 * kFrame) / rms(src, 0, 2 * kFrame), 0.25, 0.005);
  EXPECT_EQ(rms(path, 0, 3 * kFrame), 0.0);
  EXPECT_EQ(rms(path, 5 * kFrame, 4 * kFrame), 0.0);
}

TEST_F(SampleMixTest, TwoVoiceOversOfOneFrameTakeTurns) {
  const std::string first = source("first", 11);
  const std::string second = source("second", 12);
  TestTable t;
  start(t,
        "a = obj(1, \"a\")\na.sample = \"first\"\n"
        "b = obj(1, \"b\")\nb.sample = \"second\"\n");
  for (int f = 0; f < 2; ++f) frame(t);
  TestTable::call(t.object<VTTarget>("a"), "play");
  TestTable::call(t.object<VTTarget>("b"), "play");
  for (int f = 2; f < 10; ++f) frame(t);
  const std::string path = writeMix();
  // The first plays frames 2 and 3; the second starts in frame 4, the one
  // after the first ended.
  EXPECT_EQ(peak(path, first), 2 * kFrame);
  EXPECT_EQ(peak(path, second), 4 * kFrame);
  // Each at vol 1.0 x 1 x 0.5, alone in its frames.
  EXPECT_NEAR(rms(path, 2 * kFrame, 2 * kFrame) / rms(first, 0, 2 * kFrame), 0.5, 0.01);
  EXPECT_NEAR(rms(path, 4 * kFrame, 2 * kFrame) / rms(second, 0, 2 * kFrame), 0.5, 0.01);
  EXPECT_EQ(rms(path, 6 * kFrame, 4 * kFrame), 0.0);
}
