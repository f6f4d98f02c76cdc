/*
 * Registers waves under integer ids and plays them on a fixed pool of voices. addWave queues a
 * file for a later load and loadWave reads it at once; both hand out an index into m_waves, which
 * start turns into wave data for the first free voice of a range. process must then run every
 * frame: it moves the fades, writes gains, returns finished voices to the pool and drives each
 * voice's own processing. m_registryLock covers the waves and search paths, while the voices have
 * no lock and belong to the main thread.
 */
#include "Game/SfxManager.h"

#include "Game/GameFlow.h"
#include "Game/GameLog.h"

#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/LoadRepository.h"

namespace Game {

// The device first: it outlives the voices that the manager's destructor
// deletes.
Rv::Platform::AudioDevice openALDevice;
SfxManager sfxManager;

namespace {

constexpr f32 kGainScale = 0.5f;

bool validType(s32 type) { return type >= 0 && type <= 2; }

// The name as the caller gave it, without its folders or package.
Rv::PureString fileNameOf(const Rv::PureString& name) {
  // Cuts after the last separator, so that addWave and loadWave look for "LOOP" in the file's own
  // name and a folder of that name does not make a wave loop.
  s32 start = 0;
  for (s32 i = 0; i < name.length(); ++i) {
    if (name[i] == '/' || name[i] == '|' || name[i] == '\\') start = i + 1;
  }
  return name.sub(start);
}

f32 approach(f32 value, f32 target, f32 step) {
  if (value < target) return value + step >= target ? target : value + step;
  return value - step <= target ? target : value - step;
}

}  // namespace

// Voices -----------------------------------------------------------------

void SfxManager::SourceVoiceNode::setTargetVolume(float value, float fadeRate, bool stopAtTarget) {
  // Only records the fade; process carries it out. A stop at the target needs a positive fadeRate
  // unless the volume is already there, because a rate of 0 leaves the volume unchanged.
  targetVolume = value;
  fadeSpeed = fadeRate;
  stopAtFadeEnd = stopAtTarget ? 1 : 0;
}

void SfxManager::SourceVoiceNode::release() {
  // Dropping the last count does not silence the voice: it plays on, and process frees it once it
  // has ended.
  if (refCount > 0) --refCount;
}

void SfxManager::initialize(s32 voices, s32 topVoices, s32 guiVoices) {
  // Holders must have dropped their SourceVoiceRefs by now, since these point into the array that
  // is freed here.
  if (m_voices) {
    for (s32 i = 0; i < m_voiceCount; ++i) m_voices[i].voice.destroy();
  }
  m_voices.reset();
  if (voices < 0) voices = 0;
  if (topVoices < 0) topVoices = 0;
  if (guiVoices < 0) guiVoices = 0;
  if (topVoices > voices) topVoices = voices;
  // Top voices are served first and GUI voices get what remains, so ordinaryVoices() cannot go
  // negative: 10 voices with 6 top and 8 GUI end as 6 top, 4 GUI and 0 ordinary.
  if (guiVoices > voices - topVoices) guiVoices = voices - topVoices;
  m_topVoices = topVoices;
  m_guiVoices = guiVoices;
  if (!initializeOpenAL())
    log_game.write(Rv::logWarning, "no audio output (%n); the game runs silent", Rv::PureString(openALDevice.error()));
  m_voices = std::make_unique<SourceVoiceNode[]>(size_t(voices));
  m_voiceCount = voices;
  for (s32 i = 0; i < voices; ++i) {
    if (openALDevice.isOpen()) m_voices[i].voice.create(openALDevice);
  }
  for (f32& volume : m_typeVolume) volume = 1.0f;
  m_musicLevel = 1.0f;
  m_musicFadeSpeed = 0.0f;
  m_musicTarget = 1.0f;
  m_pinballPitch = 1.0f;
  if (m_settings) {
    for (s32 type = 0; type < 3; ++type) {
      const f32 saved = m_settings->savedVolume(type);
      if (saved != 1.0f) setVolume(type, saved);
    }
  }
}

void SfxManager::shutdown() {
  if (m_voices) {
    // The voices go before the waves, whose data they stream.
    for (s32 i = 0; i < m_voiceCount; ++i) m_voices[i].voice.destroy();
  }
  m_voices.reset();
  m_voiceCount = 0;
  Rv::MutexLock lock(m_registryLock);
  for (s32 i = 0; i < m_waves.count(); ++i) m_waves[i].wave.loadableDestroy();
  m_waves.destroy();
  m_searchPaths.removeAll();
}

void SfxManager::writeGain(SourceVoiceNode& node) {
  // A free voice has type 3, which would index past the end of m_typeVolume.
  if (!validType(node.type)) return;
  // A volume of 0.8 with a type volume of 0.5 gives 0.8 * 0.5 * 0.5 = 0.2; for music at level 0.25
  // that becomes 0.05.
  f32 gain = node.volume * m_typeVolume[node.type] * kGainScale;
  if (node.type == kMusic) gain *= m_musicLevel;
  node.voice.setGain(gain);
}

void SfxManager::process(f32 dt) {
  // Done before the voices, so that music gains written below already use this frame's level.
  if (m_musicFadeSpeed != 0.0f) m_musicLevel = approach(m_musicLevel, m_musicTarget, m_musicFadeSpeed * dt);
  for (s32 i = 0; i < m_voiceCount; ++i) {
    SourceVoiceNode& node = m_voices[i];
    if (node.type == kFree) continue;
    if (node.voice.isPlaying()) {
      const f32 before = node.volume;
      if (node.volume != node.targetVolume && node.fadeSpeed > 0.0f)
        node.volume = approach(node.volume, node.targetVolume, node.fadeSpeed * dt);
      if (node.volume == node.targetVolume && node.stopAtFadeEnd) node.stopVoice();
      // Music is rewritten every frame because its level can change while the voice's own volume
      // stays the same.
      if (node.type == kMusic || node.volume != before) writeGain(node);
    }
    // A silent voice keeps its type while someone holds a reference or it is paused, so it is not
    // handed to another sound in the meantime.
    if (!node.voice.isPlaying() && node.refCount == 0 && !node.paused) node.type = kFree;
  }
  for (s32 i = 0; i < m_voiceCount; ++i) m_voices[i].voice.process();
}

// Registry ---------------------------------------------------------------

void SfxManager::addSearchPath(const Rv::PureString& path) {
  Rv::MutexLock lock(m_registryLock);
  for (const Rv::String& listed : m_searchPaths) {
    if (listed == path) return;
  }
  // Paths are tried in the order they were added and are put directly before the name, so each
  // must bring its own trailing separator.
  m_searchPaths.add(Rv::String(path));
}

void SfxManager::removeSearchPath(const Rv::PureString& path) {
  Rv::MutexLock lock(m_registryLock);
  for (s32 i = 0; i < m_searchPaths.count(); ++i) {
    if (m_searchPaths[i] == path) {
      m_searchPaths.removeAt(i);
      return;
    }
  }
}

bool SfxManager::getWaveFullPath(Rv::String& out, const Rv::PureString& given, SfxStyle style) {
  Rv::PureString name = given;
  if (name.endsWith(Rv::PureString(".wav"))) name = name.sub(0, name.length() - 4);
  // Stripping in this order reduces "hit.wav", "hit.xma" and "hit.xma.wav" all to "hit", to which
  // both extensions are then tried.
  if (name.endsWith(Rv::PureString(".xma"))) name = name.sub(0, name.length() - 4);
  static const Rv::PureString kExtensions[] = {Rv::PureString(".wav"), Rv::PureString(".xma.wav")};
  Rv::FileSystem* files = Rv::fileSystem;
  auto tryPrefix = [&](const Rv::PureString& prefix) {
    for (const Rv::PureString& extension : kExtensions) {
      out = prefix;
      out += name;
      out += extension;
      if (files && files->exists(out)) return true;
    }
    return false;
  };
  if (tryPrefix(Rv::PureString(""))) return true;
  {
    Rv::MutexLock lock(m_registryLock);
    for (const Rv::String& path : m_searchPaths) {
      if (tryPrefix(path)) return true;
    }
  }
  // The package comes last, so a loose file or a search path can override it. On failure out still
  // holds the last name tried, such as "sfx.rvp|hit.xma.wav", and loadWave goes on to open that
  // name.
  return tryPrefix(Rv::PureString(style == 0 ? "gui_sfx.rvp|" : "sfx.rvp|"));
}

bool SfxManager::findWaveLocked(const Rv::PureString& fullPath, Sfx& found) {
  for (s32 i = 0; i < m_waves.count(); ++i) {
    // An empty path marks a free node and must not match. The caller holds m_registryLock.
    if (!m_waves[i].path.isEmpty() && m_waves[i].path == fullPath) {
      found = i;
      return true;
    }
  }
  return false;
}

Sfx SfxManager::findWave(const Rv::PureString& fullPath) {
  Rv::MutexLock lock(m_registryLock);
  Sfx found = -1;
  return findWaveLocked(fullPath, found) ? found : -1;
}

Sfx SfxManager::takeNodeLocked() {
  // Released ids are reused before the array grows. The node counts as free until its path is set,
  // so the caller must do that under the same lock.
  for (s32 i = 0; i < m_waves.count(); ++i) {
    if (m_waves[i].path.isEmpty()) return i;
  }
  return m_waves.addI();
}

Sfx SfxManager::addWave(const Rv::PureString& name, SfxStyle style, Sfx fallback) {
  // Names come from table data: no absolute paths, no "..".
  if (!Rv::LoadRepository::isSafeName(name)) return fallback;
  Rv::String path;
  if (!getWaveFullPath(path, name, style)) return fallback;
  Sfx sfx = -1;
  Rv::LoadableSimpleWav* wave = nullptr;
  {
    Rv::MutexLock lock(m_registryLock);
    // A path that is already registered keeps its first id, style and loop flag; the new style is
    // ignored.
    if (findWaveLocked(path, sfx)) return sfx;
    sfx = takeNodeLocked();
    WaveNode& node = m_waves[sfx];
    node.path = path;
    node.style = style;
    node.loop = fileNameOf(name).firstIndexOf(Rv::PureString("LOOP")) >= 0;
    wave = &node.wave;  // the node never moves
  }
  // Its data arrives with the next load (the caller's thread owns the
  // repository).
  Rv::LoadRepository& repository = m_repository ? *m_repository : gameFlow.manager().loadRepository();
  repository.add(path, *wave);
  return sfx;
}

Sfx SfxManager::loadWave(const Rv::PureString& name, Rv::FileSystem& fileSystem, SfxStyle style) {
  if (!Rv::LoadRepository::isSafeName(name)) return -1;
  Rv::String path;
  getWaveFullPath(path, name, style);
  Rv::InputStream* stream = fileSystem.eopen(path);
  Sfx sfx = -1;
  Rv::MutexLock lock(m_registryLock);
  // A registered wave is returned even if the stream could not be opened, which is why the null
  // check comes after this.
  if (findWaveLocked(path, sfx)) {
    if (stream) fileSystem.close(stream);
    return sfx;
  }
  if (!stream) return -1;
  sfx = takeNodeLocked();
  WaveNode& node = m_waves[sfx];
  bool loaded = false;
  try {
    loaded = node.wave.loadableLoad(path, *stream, nullptr);
  } catch (...) {
    // A stream error handler that unwinds: the load failed.
    loaded = false;
  }
  fileSystem.close(stream);
  if (!loaded) {
    // Drops whatever was read. The path is still empty, so the node stays free for the next wave.
    node.wave.loadableDestroy();
    log_game.write(Rv::logError, "cannot read the sound %n", path);
    return -1;
  }
  node.path = path;
  node.style = style;
  node.loop = fileNameOf(name).firstIndexOf(Rv::PureString("LOOP")) >= 0;
  return sfx;
}

void SfxManager::releaseNodeLocked(Sfx sfx) {
  WaveNode& node = m_waves[sfx];
  node.wave.loadableDestroy();
  // Emptying the path frees the node while the other ids stay valid.
  node.path = Rv::String();
  node.style = 0;
  node.loop = false;
}

void SfxManager::destroyWave(Sfx sfx) {
  Rv::MutexLock lock(m_registryLock);
  if (sfx < 0 || sfx >= m_waves.count() || m_waves[sfx].path.isEmpty()) return;
  for (s32 i = 0; i < m_voiceCount; ++i) {
    SourceVoiceNode& node = m_voices[i];
    // Voices must stop before the wave data under them is destroyed. They keep their type, and
    // process frees them later.
    if (node.type != kFree && node.wave == sfx) node.stopVoice();
  }
  releaseNodeLocked(sfx);
}

void SfxManager::cleanupNonGui() {
  Rv::MutexLock lock(m_registryLock);
  for (s32 sfx = 0; sfx < m_waves.count(); ++sfx) {
    const WaveNode& wave = m_waves[sfx];
    if (wave.path.isEmpty() || wave.style == 0) continue;
    bool used = false;
    for (s32 i = 0; i < m_voiceCount && !used; ++i) {
      const SourceVoiceNode& node = m_voices[i];
      used = node.type != kFree && node.wave == sfx && (node.refCount > 0 || node.paused || node.isPlaying());
    }
    // A table wave still in use is left alone and can go at a later call.
    if (!used) releaseNodeLocked(sfx);
  }
}

const SfxManager::WaveNode* SfxManager::wave(Sfx sfx) {
  Rv::MutexLock lock(m_registryLock);
  if (sfx < 0 || sfx >= m_waves.count() || m_waves[sfx].path.isEmpty()) return nullptr;
  return &m_waves[sfx];
}

s32 SfxManager::waveCount() {
  Rv::MutexLock lock(m_registryLock);
  // Counts free nodes too, so it bounds the ids rather than telling how many waves are registered.
  return m_waves.count();
}

// Playing ----------------------------------------------------------------

SourceVoiceRef SfxManager::start(Sfx sfx, f32 volume, s32 type, s32 first, s32 end, bool loop) {
  if (!validType(type) || !openALDevice.isOpen()) return {};
  const Rv::SimpleWav* wav = nullptr;
  bool loopByName = false;
  {
    Rv::MutexLock lock(m_registryLock);
    if (sfx < 0 || sfx >= m_waves.count() || m_waves[sfx].path.isEmpty()) return {};
    wav = &m_waves[sfx].wave.wav();
    loopByName = m_waves[sfx].loop;
  }
  SourceVoiceNode* node = nullptr;
  for (s32 i = first; i < end && !node; ++i) {
    SourceVoiceNode& candidate = m_voices[i];
    // The type is not tested: a voice that has ended can be taken again even before process marks
    // it free.
    if (candidate.voice.valid() && !candidate.voice.isPlaying() && candidate.refCount == 0 && !candidate.paused)
      node = &candidate;
  }
  if (!node) return {};
  const char* error = nullptr;
  if (!node->voice.submit(*wav, loop || loopByName, &error)) {
    log_game.write(Rv::logError, "cannot play sound %n: %n", sfx, Rv::PureString(error ? error : "bad format"));
    return {};
  }
  // Taken only after submit succeeded, so a failed play leaves the voice's fields and count
  // untouched.
  SourceVoiceRef ref(node);
  node->type = type;
  node->wave = sfx;
  node->volume = volume;
  node->targetVolume = volume;
  node->fadeSpeed = 0.0f;
  node->pitch = 1.0f;
  node->stopped = 0;
  node->paused = 0;
  node->stopAtFadeEnd = 0;
  // Needs the type and volume set above, and comes before start so that the sound does not begin
  // at the gain of the voice's previous one.
  writeGain(*node);
  node->voice.start();
  return ref;
}

SourceVoiceRef SfxManager::play(Sfx sfx, f32 volume, s32 type, bool gui) {
  // With 44 voices, 6 top and 4 GUI, ordinary is 34: ordinary sounds use 0 to 33 and GUI sounds 34
  // to 37. Only playMusic reaches 38 to 43.
  const s32 ordinary = ordinaryVoices();
  return gui ? start(sfx, volume, type, ordinary, ordinary + m_guiVoices, false)
             : start(sfx, volume, type, 0, ordinary, false);
}

SourceVoiceRef SfxManager::playMusic(Sfx sfx) { return start(sfx, 1.0f, kMusic, 0, m_voiceCount, true); }

Physics::SoundVoice* SfxManager::play(Sfx sample, float volume, bool loop, const Rv::Point3_float&) {
  // detach leaves the count at 1 for the physics, which must call release on the voice before it
  // can be reused.
  return start(sample, volume, kPhysical, 0, ordinaryVoices(), loop).detach();
}

void SfxManager::pauseAllByType(s32 type) {
  // Covers the ordinary voices only, so GUI sounds, and music that landed on a higher voice, play
  // on.
  for (s32 i = 0; i < ordinaryVoices(); ++i) {
    SourceVoiceNode& node = m_voices[i];
    if (node.type != type || node.type == kFree) continue;
    node.voice.pause();
    node.paused = 1;
  }
}

void SfxManager::resumeAllByType(s32 type) {
  for (s32 i = 0; i < ordinaryVoices(); ++i) {
    SourceVoiceNode& node = m_voices[i];
    if (node.type != type || node.type == kFree || !node.paused) continue;
    // A voice stopped during the pause stays silent; clearing its flag lets process free it.
    if (!node.stopped) node.voice.resume();
    node.paused = 0;
  }
}

void SfxManager::killAllByType(s32 type) {
  for (s32 i = 0; i < ordinaryVoices(); ++i) {
    SourceVoiceNode& node = m_voices[i];
    if (node.type != type || node.type == kFree || !node.paused) continue;
    node.stopVoice();
    node.paused = 0;
    // Marked free even if still referenced, but start passes over it until the holders let go.
    node.type = kFree;
  }
}

void SfxManager::setVolume(s32 type, f32 volume) {
  if (!validType(type)) return;
  m_typeVolume[type] = volume;
  // Applies the new volume at once to voices in use; later ones pick it up in start.
  for (s32 i = 0; i < m_voiceCount; ++i) {
    if (m_voices[i].type == type) writeGain(m_voices[i]);
  }
}

}  // namespace Game
