// The sound players and groups through the game's audio manager on OpenAL
// Soft's loopback device, table frame by table frame: what the rendered
// mix holds when a held voice is replayed, when it is stopped and when
// three requests compete for one group (measured with sox and Python's
// wave).
#include "SoundMix.h"

#include "support/Command.h"

#include <cmath>
#include <string>
#include <vector>

using soundtest::build;
using soundtest::kFrame;
using soundtest::kRate;
using soundtest::SampleMixTest;
using soundtest::TestTable;

namespace {

// A tone of that many seconds whose loudness rises from 0 to full, so that
// every start shows as a step down in loudness, even right after the end
// of the one before.
std::vector<s16> risingTone(f32 seconds, f32 hertz) {
  const s32 n = s32(seconds * f32(kRate));
  std::vector<s16> samples(size_t(n), 0);
  for (s32 i = 0; i < n; ++i) {
    const double envelope = double(i + 1) / n;
    samples[size_t(i)] = s16(12000.0 * envelope * std::sin(2.0 * 3.14159265358979 * hertz * i / kRate));
  }
  return samples;
}

class SoundPlayerMixTest : public SampleMixTest {
 protected:
  // The table frames (of the mix) in which a sound starts: a frame with
  // sound after a silent one, or much quieter than the one before.
  std::vector<s32> onsets(const std::string& path) {
    const std::string out = rvtest::runPython(
        "import wave, struct, math\n"
        "w = wave.open('" + path + "', 'rb')\n"
        "assert w.getsampwidth() == 2 and w.getnchannels() == 2\n"
        "d = w.readframes(w.getnframes())\n"
        "m = list(struct.unpack('<%dh' % (len(d) // 2), d))[0::2]\n"
        "n = " + std::to_string(kFrame) + "\n"
        "r = [math.sqrt(sum(x * x for x in m[i:i + n]) / n) for i in range(0, len(m) - n + 1, n)]\n"
        "starts = [i for i in range(len(r)) if r[i] > 0 and (i == 0 or r[i - 1] == 0 or r[i] < 0.5 * r[i - 1])]\n"
        "print(' '.join(str(i) for i in starts))\n");
    std::vector<s32> frames;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find_first_of(" \n", at);
      const std::string word = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!word.empty()) frames.push_back(std::stoi(word));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return frames;
  }
  // The correlation (-1 to 1) of the source with the mix from sample first
  // on, over the source's length.
  double correlation(const std::string& mixPath, const std::string& sourcePath, s32 first) {
    const std::string out = rvtest::runPython(
        "import wave, struct, math\n"
        "def left(p):\n"
        "    w = wave.open(p, 'rb')\n"
        "    d = w.readframes(w.getnframes())\n"
        "    return list(struct.unpack('<%dh' % (len(d) // 2), d))[0::2]\n"
        "m = left('" + mixPath + "')[" + std::to_string(first) + ":]\n"
        "s = left('" + sourcePath + "')\n"
        "m = m[:len(s)]\n"
        "num = sum(a * b for a, b in zip(s, m))\n"
        "den = math.sqrt(sum(a * a for a in s) * sum(b * b for b in m))\n"
        "print(num / den if den > 0 else 0.0)\n");
    return std::stod(out);
  }
};

}  // namespace

TEST_F(SoundPlayerMixTest, AReplayedLoopPlaysItsToneExactlyTwice) {
  source("tone", risingTone(0.2f, 440.0f));
  TestTable t;
  start(t, "s = obj(0, \"s\")\ns.sample = \"tone\"\np = obj(6, \"p\")\np.sample = s\n");
  for (int f = 0; f < 2; ++f) tableFrame(t);
  VTTarget* p = t.object<VTTarget>("p");
  TestTable::call(p, "playLooped");
  TestTable::call(p, "enableProcess");
  for (int f = 2; f < 50; ++f) tableFrame(t);
  const std::string path = writeMix();
  // 0.2 s is 12 frames: the tone from frame 2, again from the frame after
  // it ended, then nothing.
  const std::vector<s32> starts = onsets(path);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 2);
  EXPECT_GE(starts[1], 14);
  EXPECT_LE(starts[1], 15);
  EXPECT_EQ(rms(path, (starts[1] + 12) * kFrame, (50 - starts[1] - 12) * kFrame), 0.0);
}

TEST_F(SoundPlayerMixTest, StopSilencesTheHeldVoiceFromTheNextFrame) {
  source("hum", risingTone(1.0f, 300.0f));
  TestTable t;
  start(t, "s = obj(0, \"s\")\ns.sample = \"hum\"\np = obj(6, \"p\")\np.sample = s\np.forceInstance = True\n");
  VTTarget* p = t.object<VTTarget>("p");
  TestTable::call(p, "play");
  for (int f = 0; f < 5; ++f) tableFrame(t);
  TestTable::call(p, "stop");
  for (int f = 5; f < 15; ++f) tableFrame(t);
  const std::string path = writeMix();
  EXPECT_GT(rms(path, 4 * kFrame, kFrame), 0.0);
  EXPECT_EQ(rms(path, 5 * kFrame, 10 * kFrame), 0.0);
}

TEST_F(SoundPlayerMixTest, OnlyTheGroupWinnersToneIsInTheMix) {
  const std::string low = source("low", 21);
  const std::string high = source("high", 22);
  const std::string middle = source("middle", 23);
  TestTable t;
  std::string lines;
  const char* names[] = {"low", "high", "middle"};
  const int priorities[] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) {
    const std::string n = names[i];
    lines += "s" + n + " = obj(0, \"s" + n + "\")\ns" + n + ".sample = \"" + n + "\"\n";
    lines += "g" + n + " = obj(7, \"g" + n + "\")\ng" + n + ".sample = s" + n + "\ng" + n +
             ".soundGroup = 1\ng" + n + ".priority = " + std::to_string(priorities[i]) + "\n";
  }
  start(t, lines);
  tableFrame(t);
  for (const char* n : names) TestTable::call(t.object<VTTarget>((std::string("g") + n).c_str()), "play");
  for (int f = 1; f < 5; ++f) tableFrame(t);
  const std::string path = writeMix();
  EXPECT_EQ(peak(path, high), kFrame);
  EXPECT_GT(correlation(path, high, kFrame), 0.99);
  EXPECT_LT(std::abs(correlation(path, low, kFrame)), 0.2);
  EXPECT_LT(std::abs(correlation(path, middle, kFrame)), 0.2);
  // The winner alone, at vol 1.0 x 1 x 0.5.
  EXPECT_NEAR(rms(path, kFrame, 2 * kFrame) / rms(high, 0, 2 * kFrame), 0.5, 0.01);
}

TEST_F(SoundPlayerMixTest, TheVoiceHoldersStopMarksTheGamesVoiceStoppedAndKeepsIt) {
  source("drone", risingTone(1.0f, 200.0f));
  TestTable t;
  start(t, "s = obj(0, \"s\")\ns.sample = \"drone\"\nh = obj(9, \"h\")\n");
  Sample* s = t.object<Sample>("s");
  TestTable::call(t.object<VTTarget>("h"), "set", s->Play());
  Game::SfxManager::SourceVoiceNode* node = nullptr;
  for (s32 i = 0; i < Game::sfxManager.voiceCount(); ++i) {
    if (Game::sfxManager.voice(i).wave == s->GetSound() && Game::sfxManager.voice(i).refCount > 0) {
      node = &Game::sfxManager.voice(i);
    }
  }
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->refCount, 1);
  for (int f = 0; f < 3; ++f) tableFrame(t);
  // Paused with its kind, stopped by the holder: resuming leaves it silent.
  Game::sfxManager.pauseAllByType(SfxPlayer::kEffects);
  TestTable::call(t.object<VTTarget>("h"), "stop");
  EXPECT_EQ(node->stopped, 1);
  Game::sfxManager.resumeAllByType(SfxPlayer::kEffects);
  for (int f = 3; f < 8; ++f) tableFrame(t);
  EXPECT_FALSE(node->isPlaying());
  EXPECT_EQ(node->refCount, 1);
  const std::string path = writeMix();
  EXPECT_GT(rms(path, 2 * kFrame, kFrame), 0.0);
  EXPECT_EQ(rms(path, 3 * kFrame, 5 * kFrame), 0.0);
}
