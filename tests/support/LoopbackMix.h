#pragma once
// A sound test's mix: the game's audio manager on OpenAL Soft's loopback
// device, rendered a table frame at a time into memory, written as a WAVE
// file and measured with sox and Python's wave. A program that uses it
// defines one rvtest::NullAudioBackEnd (support/NullAudioBackEnd.h).
#include "Game/GameLog.h"
#include "Game/OpenALVoice.h"
#include "Game/SfxManager.h"

#include "rv/FileSystem_General.h"
#include "rv/LoadRepository.h"
#include "rv/Log.h"
#include "rv/Rvp.h"

#include "support/Command.h"
#include "support/SfxDoubles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace rvtest {

// The mix rate, and one table frame of it (1/60 s).
constexpr s32 kRate = 24000;
constexpr s32 kFrame = 400;

inline std::string le16(u32 v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
inline std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A stereo 16-bit WAVE of the samples (both channels alike).
inline std::string wave(const std::vector<s16>& samples) {
  std::string data;
  for (s16 s : samples) data += le16(u16(s)) + le16(u16(s));
  std::string body = "WAVE";
  body += "fmt " + le32(16) + le16(1) + le16(2) + le32(kRate) + le32(kRate * 4) + le16(4) + le16(16);
  body += "data" + le32(u32(data.size())) + data;
  return "RIFF" + le32(u32(body.size())) + body;
}

// Noise of two table frames, its own for each seed.
inline std::vector<s16> noise(u32 seed) {
  std::vector<s16> samples(2 * kFrame);
  for (s16& s : samples) {
    seed = seed * 1664525u + 1013904223u;
    s = s16(s32(seed >> 16) % 16000 - 8000);
  }
  return samples;
}

class LoopbackMixTest : public ::testing::Test {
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
  }
  void TearDown() override {
    Game::sfxManager.shutdown();
    Game::sfxManager.setLoadRepository(nullptr);
    Game::sfxManager.setVolumeSettings(nullptr);
    Game::openALDevice.close();
    Rv::fileSystem_default.closeCached();
    Rv::fileSystem_default.setRootDirectory(Rv::PureString(""));
    Rv::fileSystem = m_savedFileSystem;
  }

  // The audio manager's frames and their share of the mix (both channels
  // alike).
  void render(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      Game::sfxManager.process(1.0f / 60.0f);
      std::vector<f32> out(size_t(kFrame) * 2);
      ASSERT_TRUE(Game::openALDevice.render(out.data(), kFrame));
      for (s32 i = 0; i < kFrame; ++i) {
        const f32 v = out[size_t(i) * 2];
        EXPECT_EQ(v, out[size_t(i) * 2 + 1]);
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
  // The lag (in samples) at which the source correlates best with the mix,
  // by Python's wave over the left channels.
  s32 peak(const std::string& mixPath, const std::string& sourcePath) {
    const std::string out = rvtest::runPython(
        "import wave, struct\n"
        "def left(p):\n"
        "    w = wave.open(p, 'rb')\n"
        "    assert w.getsampwidth() == 2 and w.getnchannels() == 2\n"
        "    d = w.readframes(w.getnframes())\n"
        "    return list(struct.unpack('<%dh' % (len(d) // 2), d))[0::2]\n"
        "m = left('" + mixPath + "')\n"
        "s = left('" + sourcePath + "')\n"
        "best = max(range(len(m) - len(s) + 1), key=lambda k: sum(a * b for a, b in zip(s, m[k:k + len(s)])))\n"
        "print(best)\n");
    return s32(std::stol(out));
  }
  std::string source(const std::string& name, u32 seed) { return source(name, noise(seed)); }
  // A sample file of these samples on the search path.
  std::string source(const std::string& name, const std::vector<s16>& samples) {
    const std::string path = root + "/snd/" + name + ".wav";
    rvtest::writeFile(path, wave(samples));
    return path;
  }

  std::string root;
  Rv::LoadRepository repository;
  rvtest::FixedSfxVolumes volumes;
  std::vector<s16> mix;

 private:
  Rv::FileSystem* m_savedFileSystem = nullptr;
};

}  // namespace rvtest
