#include "Sound/SfxPlayer.h"

#include "Game/SfxManager.h"

namespace {

// The audio manager's voice of one index. Indices stay, whatever the
// manager does to its voices: a handle kept across a new start of the audio
// manager refers to the voice that then has its index.
class GameVoice final : public SfxVoice {
 public:
  void setIndex(s32 index) { m_index = index; }
  void setTargetVolume(float volume, float fadeRate, bool stopAtTarget) override {
    if (Game::SfxManager::SourceVoiceNode* n = node()) n->setTargetVolume(volume, fadeRate, stopAtTarget);
  }
  void setPitch(float pitch) override {
    if (Game::SfxManager::SourceVoiceNode* n = node()) n->setPitch(pitch);
  }
  void stop() override {
    if (Game::SfxManager::SourceVoiceNode* n = node()) n->stopVoice();
  }
  void release() override {
    if (Game::SfxManager::SourceVoiceNode* n = node()) n->release();
  }
  void retain() override {
    if (Game::SfxManager::SourceVoiceNode* n = node()) ++n->refCount;
  }
  bool isPlaying() const override {
    const Game::SfxManager::SourceVoiceNode* n = node();
    return n && n->isPlaying();
  }

 private:
  Game::SfxManager::SourceVoiceNode* node() const {
    return m_index < Game::sfxManager.voiceCount() ? &Game::sfxManager.voice(m_index) : nullptr;
  }
  s32 m_index = 0;
};

class GameSfxPlayer final : public SfxPlayer {
 public:
  GameSfxPlayer() {
    for (s32 i = 0; i < kVoices; ++i) m_voices[i].setIndex(i);
  }

  Physics::Sfx addWave(const Rv::PureString& name, s32 style, Physics::Sfx notFound) override {
    return Game::sfxManager.addWave(name, style, notFound);
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop) override {
    return adopt(Game::sfxManager.play(sfx, volume, type, loop));
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const Rv::Point3_float& position) override {
    return adopt(Game::sfxManager.play(sfx, volume, type, loop, position));
  }
  SfxInstance play(Physics::Sfx sfx, f32 volume, s32 type, bool loop, const f32 (&l)[kChannels]) override {
    return adopt(Game::sfxManager.play(sfx, volume, type, loop, Rv::Point3_float(), l[0], l[1], l[2], l[3], l[4],
                                       l[5], l[6], l[7]));
  }

 private:
  // More voices than the game's audio manager ever has (44).
  static constexpr s32 kVoices = 128;

  SfxInstance adopt(Game::SourceVoiceRef ref) {
    if (!ref) return {};
    const s64 index = ref.get() - &Game::sfxManager.voice(0);
    // A voice past the handles' range is not given out (its reference
    // drops with ref).
    if (index < 0 || index >= kVoices) return {};
    ref.detach();
    return SfxInstance::Adopt(&m_voices[index]);
  }

  GameVoice m_voices[kVoices];
};

GameSfxPlayer g_gamePlayer;
SfxPlayer* g_current = nullptr;

}  // namespace

SfxPlayer& SfxPlayer::Current() { return g_current ? *g_current : g_gamePlayer; }

SfxPlayer* SfxPlayer::Install(SfxPlayer* player) {
  SfxPlayer* previous = g_current;
  g_current = player;
  return previous;
}
