/*
 * Makes the test waves with sox, opens the loopback device, and turns a recording back into a list
 * of click starts to compare with the moments the test noted. The wave path goes from the
 * synthesiser to the test's sound loading; after playback the recording is written out, scanned by
 * a Python script and matched by onsetsMatch. Times here are sample indices at kRate, so device,
 * waves and recording have to share that rate.
 */
#include "GuiSoundRig.h"

#include "Game/OpenALVoice.h"

#include "support/Command.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace guisound {

const rvtest::NullAudioBackEnd nullAudio{"gui_sfx"};

// A device that opens at another rate also gives false, because sample positions would no longer
// agree with kRate.
bool openLoopback() {
  const bool opened = Game::openALDevice.openLoopback(kRate);
  EXPECT_TRUE(opened) << Game::openALDevice.error();
  return opened && Game::openALDevice.outputFrequency() == kRate;
}

namespace {

// The path is returned even when sox or the rename fails; the failure is then already recorded in
// the running test.
std::string synthesise(const std::string& name, const std::string& effects) {
  // Apart from testTempDir(), which each test clears.
  const std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp" / "gui-sounds";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".wav")).string();
  // Test programs running side by side synthesise the same wave: each
  // writes its own file and renames it into place, so that no reader sees
  // a wave half written.
  const std::string part = (dir / (name + "." + std::to_string(::getpid()) + ".wav")).string();
  std::string output;
  // The effects stay unquoted so that the shell splits them into sox's arguments. The temporary
  // name ends in .wav because sox picks the output format from it.
  const int status = rvtest::runCommand("sox -n -r " + std::to_string(kRate) + " -c 1 -b 16 " +
                                            rvtest::shellQuote(part) + " " + effects + " 2>&1",
                                        output);
  EXPECT_EQ(status, 0) << "sox is needed: " << output;
  // With an error code, a failed rename becomes a test failure instead of an exception.
  std::error_code error;
  std::filesystem::rename(part, path, error);
  EXPECT_FALSE(error) << part << ": " << error.message();
  return path;
}

}  // namespace

std::string soxi(const std::string& option, const std::string& path) {
  std::string output;
  EXPECT_EQ(rvtest::runCommand("soxi " + option + " " + rvtest::shellQuote(path) + " 2>&1", output), 0) << output;
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

const std::string& clickWave() {
  static const std::string path = synthesise("click", "synth 0.03 sine 880 vol 0.5 pad 0 0.27");
  return path;
}

const std::string& musicWave() {
  static const std::string path = synthesise("music", "synth 2 sine 220 vol 0.5");
  return path;
}

// The script measures loudness in 2 ms windows, 44 samples at 22050 Hz. Five quiet windows in a
// row arm it, the next loud one counts as a click and disarms it, so one burst is counted once. It
// begins armed, so a click at sample 0 counts too. The start is refined to the first sample above
// 200 within two windows, or else is the window's own start.
std::vector<s64> clickOnsets(const std::string& wavePath) {
  const std::string out = rvtest::runPython(
      "import struct, math\n"
      "b = open('" + wavePath + "', 'rb').read()\n"
      "assert b[0:4] == b'RIFF' and b[8:12] == b'WAVE'\n"
      "at, m, rate = 12, None, 0\n"
      "while at + 8 <= len(b):\n"
      "    kind, size = b[at:at + 4], struct.unpack('<I', b[at + 4:at + 8])[0]\n"
      "    body = b[at + 8:at + 8 + size]\n"
      "    if kind == b'fmt ':\n"
      "        channels, rate = struct.unpack('<HI', body[2:8])\n"
      "        assert channels == 1 and struct.unpack('<H', body[14:16])[0] == 16\n"
      "    if kind == b'data':\n"
      "        m = struct.unpack('<%dh' % (len(body) // 2), body[:len(body) // 2 * 2])\n"
      "    at += 8 + size + (size & 1)\n"
      "assert m is not None and rate > 0\n"
      "n = rate // 500\n"
      "quiet = 0\n"
      "armed = True\n"
      "starts = []\n"
      "for i in range(0, len(m) - n + 1, n):\n"
      "    r = math.sqrt(sum(x * x for x in m[i:i + n]) / n)\n"
      "    if r < 100:\n"
      "        quiet += 1\n"
      "        armed = armed or quiet >= 5\n"
      "        continue\n"
      "    quiet = 0\n"
      "    if armed:\n"
      "        starts.append(next((i + k for k in range(2 * n) if i + k < len(m) and abs(m[i + k]) > 200), i))\n"
      "        armed = False\n"
      "print(' '.join(str(s) for s in starts))\n");
  std::vector<s64> onsets;
  std::istringstream words(out);
  s64 value = 0;
  while (words >> value) onsets.push_back(value);
  return onsets;
}

std::vector<s64> clickOnsets(const rvtest::LoopbackRecording& recording) {
  // onsetsMatch takes its limits from kRate, so indices at another rate would be misjudged.
  EXPECT_EQ(recording.rate(), kRate);
  const std::string path = rvtest::testTempDir() + "/mix.wav";
  recording.writeWave(path, 1);
  return clickOnsets(path);
}

::testing::AssertionResult onsetsMatch(const std::vector<s64>& onsets, const std::vector<s64>& moments) {
  const auto listed = [&](::testing::AssertionResult failure) {
    failure << "; onsets";
    for (s64 o : onsets) failure << " " << o;
    failure << "; moments";
    for (s64 m : moments) failure << " " << m;
    return failure;
  };
  // Two empty lists fail as well, so a silent recording cannot pass.
  if (onsets.size() != moments.size() || onsets.empty()) {
    return listed(::testing::AssertionFailure() << onsets.size() << " onsets for " << moments.size() << " moments");
  }
  std::vector<s64> lags;
  // Pairs are formed by position, so both lists must be in time order.
  for (size_t i = 0; i < onsets.size(); ++i) lags.push_back(onsets[i] - moments[i]);
  std::vector<s64> sorted = lags;
  std::sort(sorted.begin(), sorted.end());
  // The median keeps one stray onset from shifting the common lag: lags 5, 10 and 300 give 10. For
  // an even count it is the upper of the middle two.
  const s64 lag = sorted[sorted.size() / 2];
  const s64 frame = kRate / 60;
  // The bounds are 0 to 44 samples; a negative lag would mean clicks heard before they were
  // started.
  if (lag < 0 || lag > kRate / 500) return listed(::testing::AssertionFailure() << "lag " << lag << " samples");
  for (size_t i = 0; i < lags.size(); ++i) {
    // One frame is 367 samples: with a lag of 10, an onset lagging 300 is 290 off and passes, one
    // lagging 400 is 390 off and fails.
    if (std::llabs(lags[i] - lag) > frame) {
      return listed(::testing::AssertionFailure()
                    << "onset " << i << " off by " << (lags[i] - lag) << " samples, lag " << lag);
    }
  }
  return ::testing::AssertionSuccess();
}

s32 playingGuiVoices() {
  Game::SfxManager& sfx = Game::sfxManager;
  s32 playing = 0;
  const s32 first = sfx.ordinaryVoices();
  // The GUI voices are taken as the four after the ordinary ones; the second bound stops the loop
  // when the manager has fewer voices.
  for (s32 i = first; i < first + 4 && i < sfx.voiceCount(); ++i) {
    if (sfx.voice(i).isPlaying()) ++playing;
  }
  return playing;
}

}  // namespace guisound
