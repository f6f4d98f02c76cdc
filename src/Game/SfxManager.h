#pragma once
// Game::SfxManager (global `sfxManager`): the game's audio manager. Every
// sound plays through it: a registry of waves, each a small integer `Sfx`,
// and a fixed pool of voices, each an OpenALVoice streaming one wave.
//
// Voices, with V voices, T top and G GUI voices (44, 6 and 4 in the game):
// ordinary sounds take the first free voice of 0 .. V-T-G-1, GUI sounds of
// V-T-G .. V-T-1, music the first free voice of all V. A voice is free when
// it is silent, unreferenced and not paused; no sound ever takes a voice
// from another (a play that finds none returns a null reference).
//
// The gain of a voice is its volume times its type's volume times 0.5,
// for music further times the music level, which process moves toward its
// target (the shell ducks the music under other programs' audio).
//
// Threads: the voices are the main thread's. The registry and the search
// paths take a lock, because a table's loader thread registers its waves
// (addWave) while the main thread plays.
#include "Game/OpenALVoice.h"

#include "Physics/PhysicsSound.h"
#include "rv/DynamicArray.h"
#include "rv/LoadableSimpleWav.h"
#include "rv/Mutex.h"
#include "rv/PageArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <memory>

namespace Rv {
class FileSystem;
class LoadRepository;
}  // namespace Rv

namespace Game {

using Sfx = Physics::Sfx;
// 0: a GUI wave ("gui_sfx.rvp|", kept by cleanupNonGui); otherwise a table
// wave ("sfx.rvp|").
using SfxStyle = s32;

// The player's volume settings, as the audio manager reads them when it
// starts: the saved volume of type 0 (effects), 1 (physical sounds) or 2
// (music). Without one every volume is 1.0.
class SfxVolumeSettings {
 public:
  virtual ~SfxVolumeSettings() = default;
  virtual f32 savedVolume(s32 type) = 0;
};

class SfxManager final : public Physics::SoundOutput {
 public:
  enum SourceVoiceType : s32 { kEffects = 0, kPhysical = 1, kMusic = 2, kFree = 3 };

  struct WaveNode {
    Rv::String path;  // the full path it was found under; empty: free node
    Rv::LoadableSimpleWav wave;
    SfxStyle style = 0;
    bool loop = false;  // the name it was registered by holds "LOOP"
  };

  // One voice. Holders reach it through SourceVoiceRef (or, from the
  // physics, as a Physics::SoundVoice whose release drops the count).
  class SourceVoiceNode final : public Physics::SoundVoice {
   public:
    s32 refCount = 0;
    s32 type = kFree;
    Sfx wave = -1;
    f32 volume = 0;
    f32 targetVolume = 0;
    f32 fadeSpeed = 0;  // volume per second; 0: no fade
    f32 pitch = 1;      // recorded for holders; playback stays at 1.0
    u8 stopped = 1;
    u8 paused = 0;
    u8 stopAtFadeEnd = 0;
    OpenALVoice voice;

    // Stops the voice and marks it stopped (a later resume leaves it so).
    void stopVoice() {
      voice.stop();
      stopped = 1;
    }
    bool isPlaying() const { return voice.isPlaying(); }

    // Physics::SoundVoice.
    void setTargetVolume(float volume, float fadeRate, bool stopAtTarget) override;
    void setPitch(float value) override { pitch = value; }
    void stop() override { stopVoice(); }
    void release() override;
  };

  // A counted reference to a voice: copies count, destruction and
  // reassignment release. Null: nothing plays.
  class SourceVoiceRef {
   public:
    SourceVoiceRef() = default;
    explicit SourceVoiceRef(SourceVoiceNode* node) : m_node(node) {
      if (m_node) ++m_node->refCount;
    }
    SourceVoiceRef(const SourceVoiceRef& other) : SourceVoiceRef(other.m_node) {}
    SourceVoiceRef(SourceVoiceRef&& other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }
    SourceVoiceRef& operator=(const SourceVoiceRef& other) {
      SourceVoiceRef copy(other);
      swap(copy);
      return *this;
    }
    SourceVoiceRef& operator=(SourceVoiceRef&& other) noexcept {
      SourceVoiceRef moved(static_cast<SourceVoiceRef&&>(other));
      swap(moved);
      return *this;
    }
    ~SourceVoiceRef() { release(); }

    void release() {
      if (m_node) --m_node->refCount;
      m_node = nullptr;
    }
    // Gives up the reference without releasing its count.
    SourceVoiceNode* detach() {
      SourceVoiceNode* node = m_node;
      m_node = nullptr;
      return node;
    }
    SourceVoiceNode* get() const { return m_node; }
    SourceVoiceNode* operator->() const { return m_node; }
    SourceVoiceNode& operator*() const { return *m_node; }
    explicit operator bool() const { return m_node != nullptr; }

   private:
    void swap(SourceVoiceRef& other) {
      SourceVoiceNode* node = m_node;
      m_node = other.m_node;
      other.m_node = node;
    }
    SourceVoiceNode* m_node = nullptr;
  };

  SfxManager() = default;
  SfxManager(const SfxManager&) = delete;
  SfxManager& operator=(const SfxManager&) = delete;
  ~SfxManager() override { shutdown(); }

  // Opens OpenAL (initializeOpenAL) and makes the voices; then applies the
  // player's saved volumes that differ from 1.0. Again: the voices are made
  // anew (every sound stops).
  void initialize(s32 voices, s32 topVoices, s32 guiVoices);
  // Stops and frees the voices, the waves and the search paths.
  void shutdown();
  void setVolumeSettings(SfxVolumeSettings* settings) { m_settings = settings; }
  // Where addWave queues the waves' loads; null: the game flow's.
  void setLoadRepository(Rv::LoadRepository* repository) { m_repository = repository; }

  // Once a frame: the music level, fades, freeing, streaming.
  void process(f32 dt);

  void addSearchPath(const Rv::PureString& path);
  void removeSearchPath(const Rv::PureString& path);
  bool getWaveFullPath(Rv::String& out, const Rv::PureString& name, SfxStyle style);
  // Registers a wave to be read with the next load; the fallback when no
  // file is found.
  Sfx addWave(const Rv::PureString& name, SfxStyle style, Sfx fallback);
  // Registers and reads a wave at once; -1 when it cannot be opened or read.
  Sfx loadWave(const Rv::PureString& name, Rv::FileSystem& fileSystem, SfxStyle style);
  Sfx findWave(const Rv::PureString& fullPath);
  void destroyWave(Sfx sfx);
  // Releases every table wave that no voice uses.
  void cleanupNonGui();
  // The wave's node, null for an id that names none (or a free node).
  const WaveNode* wave(Sfx sfx);
  s32 waveCount();

  // Null when the id names no wave, the type is not 0 to 2, no voice of
  // the range is free, the wave cannot be played, or there is no audio.
  SourceVoiceRef play(Sfx sfx, f32 volume, s32 type, bool gui);
  SourceVoiceRef play(Sfx sfx, f32 volume, s32 type, bool gui, const Rv::Point3_float&) {
    return play(sfx, volume, type, gui);
  }
  SourceVoiceRef play(Sfx sfx, f32 volume, s32 type, bool gui, const Rv::Point3_float&, f32, f32, f32, f32, f32, f32,
                      f32, f32) {
    return play(sfx, volume, type, gui);
  }
  SourceVoiceRef playMusic(Sfx sfx);
  // Physics::SoundOutput: a physical sound (type 1), looping when asked.
  Physics::SoundVoice* play(Sfx sample, float volume, bool loop, const Rv::Point3_float& position) override;

  void pauseAllByType(s32 type);
  void resumeAllByType(s32 type);
  // Stops and frees the paused voices of the type (pause them first to
  // stop them all).
  void killAllByType(s32 type);

  void setVolume(s32 type, f32 volume);
  f32 volume(s32 type) const { return type >= 0 && type < 3 ? m_typeVolume[type] : 0.0f; }
  // The music's ducking: the level moves toward target at speed per second.
  void setMusicFade(f32 target, f32 speed) {
    m_musicTarget = target;
    m_musicFadeSpeed = speed;
  }
  f32 musicLevel() const { return m_musicLevel; }
  void setPinballPitch(f32 pitch) { m_pinballPitch = pitch; }
  f32 pinballPitch() const { return m_pinballPitch; }

  s32 voiceCount() const { return m_voiceCount; }
  SourceVoiceNode& voice(s32 i) { return m_voices[i]; }
  s32 ordinaryVoices() const { return m_voiceCount - m_topVoices - m_guiVoices; }

 private:
  SourceVoiceRef start(Sfx sfx, f32 volume, s32 type, s32 first, s32 end, bool loop);
  bool findWaveLocked(const Rv::PureString& fullPath, Sfx& found);
  Sfx takeNodeLocked();
  void writeGain(SourceVoiceNode& node);
  void releaseNodeLocked(Sfx sfx);

  Rv::Mutex m_registryLock;  // m_waves and m_searchPaths
  Rv::PageArray<WaveNode> m_waves;
  Rv::DynamicArray<Rv::String> m_searchPaths;
  std::unique_ptr<SourceVoiceNode[]> m_voices;
  s32 m_voiceCount = 0;
  s32 m_topVoices = 0;
  s32 m_guiVoices = 0;
  f32 m_typeVolume[3] = {1, 1, 1};
  f32 m_musicLevel = 1;
  f32 m_musicFadeSpeed = 0;
  f32 m_musicTarget = 1;
  f32 m_pinballPitch = 1;
  SfxVolumeSettings* m_settings = nullptr;
  Rv::LoadRepository* m_repository = nullptr;
};

using SourceVoiceRef = SfxManager::SourceVoiceRef;

extern SfxManager sfxManager;

}  // namespace Game
