#pragma once
// A recording audio manager for the table sounds (Sound/SfxPlayer.h): it
// installs itself as the current player for its lifetime. Every wave
// registration and every start is recorded. A registered name gets the
// next id (the same name its first id), unless it is listed as missing;
// a start plays on a free voice of a small pool (none while noVoices is
// set, none for an id below 0), and a voice plays until the test ends it.
#include "Sound/SfxPlayer.h"

#include "rv/PureString.h"
#include "rv/Vector3.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace rvtest {

class RecordingSfxPlayer final : public SfxPlayer {
 public:
  struct Voice final : SfxVoice {
    void setTargetVolume(float, float, bool) override {}
    void setPitch(float) override {}
    void stop() override {
      playing = false;
      ++stops;
    }
    void release() override { --refs; }
    void retain() override { ++refs; }
    bool isPlaying() const override { return playing; }
    bool free() const { return !playing && refs == 0; }
    bool playing = false;
    int refs = 0;
    int stops = 0;
  };

  enum class Kind { kPlain, kPositioned, kLevels };
  struct Start {
    Physics::Sfx sfx;
    f32 volume;
    s32 type;
    bool loop;
    Kind kind;
    Rv::Point3_float position;
    std::array<f32, kChannels> levels;
    Voice* voice;  // null: nothing started
  };

  RecordingSfxPlayer() : m_previous(SfxPlayer::Install(this)) { starts.reserve(256); }
  ~RecordingSfxPlayer() override { SfxPlayer::Install(m_previous); }
  RecordingSfxPlayer(const RecordingSfxPlayer&) = delete;
  RecordingSfxPlayer& operator=(const RecordingSfxPlayer&) = delete;

  Physics::Sfx addWave(const Rv::PureString& name, s32 style, Physics::Sfx notFound) override {
    const std::string text(name.data(), size_t(name.length()));
    waves.push_back(text);
    styles.push_back(style);
    if (missing.count(text)) return notFound;
    for (size_t i = 0; i < m_ids.size(); ++i) {
      if (m_ids[i] == text) return firstId + Physics::Sfx(i);
    }
    m_ids.push_back(text);
    return firstId + Physics::Sfx(m_ids.size() - 1);
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop) override {
    return start({sfx, volume, type, loop, Kind::kPlain, {}, {}, nullptr});
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const Rv::Point3_float& position) override {
    return start({sfx, volume, type, loop, Kind::kPositioned, position, {}, nullptr});
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const f32 (&levels)[kChannels]) override {
    Start s{sfx, volume, type, loop, Kind::kLevels, {}, {}, nullptr};
    for (s32 i = 0; i < kChannels; ++i) s.levels[size_t(i)] = levels[i];
    return start(s);
  }

  // The id the name was given; -1 when it was not registered.
  Physics::Sfx idOf(const std::string& name) const {
    for (size_t i = 0; i < m_ids.size(); ++i) {
      if (m_ids[i] == name) return firstId + Physics::Sfx(i);
    }
    return Physics::kNoSfx;
  }
  // The starts that got a voice.
  size_t started() const {
    size_t n = 0;
    for (const Start& s : starts) n += s.voice ? 1 : 0;
    return n;
  }
  // Ends the sound of every voice (their handles stay).
  void endAll() {
    for (Voice& v : voices) v.playing = false;
  }
  // Every handle of every voice was released.
  bool allReleased() const {
    for (const Voice& v : voices) {
      if (v.refs != 0) return false;
    }
    return true;
  }

  std::vector<std::string> waves;
  std::vector<s32> styles;
  std::set<std::string> missing;
  // The id of the first name registered.
  Physics::Sfx firstId = 0;
  std::vector<Start> starts;
  bool noVoices = false;
  std::array<Voice, 64> voices;

 private:
  SfxInstance start(Start s) {
    if (s.sfx >= 0 && !noVoices) {
      for (Voice& v : voices) {
        if (!v.free()) continue;
        v.playing = true;
        v.refs = 1;
        s.voice = &v;
        break;
      }
    }
    starts.push_back(s);
    return SfxInstance::Adopt(s.voice);
  }

  SfxPlayer* m_previous;
  std::vector<std::string> m_ids;
};

}  // namespace rvtest
