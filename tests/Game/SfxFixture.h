#pragma once
// The audio manager's tests: a file system of named in-memory files that
// logs what is asked of it, small generated waves, and sfxManager on an
// OpenAL Soft loopback device that mixes only when a test renders (so a
// voice plays until the test lets its frames pass).
#include "Game/GameLog.h"
#include "Game/SfxManager.h"

#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "support/SfxDoubles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sfxtest {

constexpr s32 kMixRate = 22050;

// Files by exact name ("sfx.rvp|x.wav" is just a name here).
class NamedFiles final : public Rv::FileSystem {
 public:
  void add(const std::string& name, std::string bytes) { m_files[name] = std::move(bytes); }
  bool readFileContent(const Rv::PureString&, FileContent&) override { return false; }
  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>&, s32) override { return 0; }
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& info) override {
    const auto it = m_files.find(text(name));
    info.exists = it != m_files.end();
    info.size = info.exists ? s64(it->second.size()) : 0;
  }
  bool exists(const Rv::PureString& name) override {
    asked.push_back(text(name));
    return m_files.count(text(name)) != 0;
  }
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  Rv::InputStream* open(const Rv::PureString& name) override { return eopen(name); }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    const auto it = m_files.find(text(name));
    if (it == m_files.end()) return nullptr;
    m_open.push_back(std::make_unique<Rv::MemoryInputStream>(it->second.data(), s32(it->second.size())));
    return m_open.back().get();
  }
  void close(Rv::InputStream* stream) override {
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
      if (it->get() == stream) {
        m_open.erase(it);
        return;
      }
    }
  }
  void destroy() override {}
  void closeCached() override {}
  s32 openCount() const { return s32(m_open.size()); }

  std::vector<std::string> asked;

 private:
  static std::string text(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }
  std::map<std::string, std::string> m_files;
  std::vector<std::unique_ptr<Rv::MemoryInputStream>> m_open;
};

inline std::string le16(u32 v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
inline std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A RIFF WAVE of PCM frames (a ramp), with a sampler loop when loopEnd >= 0.
inline std::string pcmWave(s32 frames, s32 channels = 1, s32 bits = 16, s32 rate = kMixRate, s32 loopStart = -1,
                           s32 loopEnd = -1) {
  const s32 bytesPerFrame = channels * bits / 8;
  std::string data;
  for (s32 i = 0; i < frames * channels; ++i) {
    if (bits == 16)
      data += le16(u32(s16((i * 37) % 20000 - 10000)) & 0xFFFF);
    else
      data += char(i & 255);
  }
  std::string body = "WAVE";
  body += "fmt " + le32(16) + le16(1) + le16(u32(channels)) + le32(u32(rate)) + le32(u32(rate * bytesPerFrame)) +
          le16(u32(bytesPerFrame)) + le16(u32(bits));
  if (loopEnd >= 0) {
    std::string smpl = le32(0) + le32(0) + le32(0) + le32(60) + le32(0) + le32(0) + le32(0) + le32(1) + le32(0);
    smpl += le32(0) + le32(0) + le32(u32(loopStart)) + le32(u32(loopEnd)) + le32(0) + le32(0);
    body += "smpl" + le32(u32(smpl.size())) + smpl;
  }
  body += "data" + le32(u32(data.size())) + data;
  return "RIFF" + le32(u32(body.size())) + body;
}

// A stereo 16-bit wave whose every sample is value.
inline std::string constantWave(s32 frames, s16 value, s32 rate = kMixRate) {
  std::string data;
  for (s32 i = 0; i < frames * 2; ++i) data += le16(u32(u16(value)));
  std::string body = "WAVE";
  body += "fmt " + le32(16) + le16(1) + le16(2) + le32(u32(rate)) + le32(u32(rate * 4)) + le16(4) + le16(16);
  body += "data" + le32(u32(data.size())) + data;
  return "RIFF" + le32(u32(body.size())) + body;
}

// sfxManager over a loopback device and the named files; waves load from
// the fixture's repository.
class SfxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell's start-up in other tests quiets the log.
    Rv::log.setLevel(Rv::logNotice);
    Game::log_game.setLevel(Rv::logNotice);
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &files;
    ASSERT_TRUE(Game::openALDevice.openLoopback(kMixRate)) << Game::openALDevice.error();
    Game::sfxManager.setLoadRepository(&repository);
    Game::sfxManager.setVolumeSettings(&volumes);
    Game::sfxManager.initialize(44, 6, 4);
    ASSERT_EQ(Game::sfxManager.voiceCount(), 44);
  }
  void TearDown() override {
    Game::sfxManager.shutdown();
    Game::sfxManager.setLoadRepository(nullptr);
    Game::sfxManager.setVolumeSettings(nullptr);
    Game::openALDevice.close();
    Rv::fileSystem = m_savedFileSystem;
  }

  // Registers a wave from the named files and loads it.
  Game::Sfx addLoaded(const std::string& name, Game::SfxStyle style = 1) {
    const Game::Sfx sfx = Game::sfxManager.addWave(Rv::PureString(name.c_str()), style, -1);
    EXPECT_TRUE(repository.load_(nullptr, false)) << name;
    return sfx;
  }
  // Lets frames of mixing pass (the sources play through their buffers).
  // (Its buffer grows only past the largest mix so far.)
  void mix(s32 frames) {
    if (m_mix.size() < size_t(frames) * 2) m_mix.resize(size_t(frames) * 2);
    ASSERT_TRUE(Game::openALDevice.render(m_mix.data(), frames));
  }
  f32 gainOf(const Game::SourceVoiceRef& ref) { return Game::openALDevice.sourceGain(ref->voice.source()); }
  // The left and right output of the last mix at a frame.
  f32 mixed(s32 frame, s32 channel) const { return m_mix[size_t(frame) * 2 + size_t(channel)]; }
  s32 indexOf(const Game::SourceVoiceRef& ref) { return s32(ref.get() - &Game::sfxManager.voice(0)); }

  NamedFiles files;
  Rv::LoadRepository repository;
  rvtest::FixedSfxVolumes volumes;

 private:
  Rv::FileSystem* m_savedFileSystem = nullptr;
  std::vector<f32> m_mix;
};

}  // namespace sfxtest
