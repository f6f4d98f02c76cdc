#include "platform/AudioDevice.h"

#include "rv/Time.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>

namespace Rv::Platform {

namespace {

ALCdevice* deviceOf(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* contextOf(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL calls act on the current context: make ours current first, in
// case another device's context is.
bool select(void* context) {
  if (!context) return false;
  if (alcGetCurrentContext() == contextOf(context)) return true;
  return alcMakeContextCurrent(contextOf(context)) == ALC_TRUE;
}

void forget(DynamicArray<u32>& names, u32 name) {
  const s32 i = names.indexOf(name);
  if (i >= 0) names.xremove(i);
}

}  // namespace

AudioDevice::~AudioDevice() { close(); }

void AudioDevice::fail(const char* what) {
  const ALCenum code = m_device ? alcGetError(deviceOf(m_device)) : alcGetError(nullptr);
  std::snprintf(m_error, sizeof m_error, "%s (ALC error 0x%04X)", what, unsigned(code));
}

bool AudioDevice::open(const char* deviceName) {
  close();
  m_error[0] = 0;
  ALCdevice* device = alcOpenDevice(deviceName);
  if (!device) {
    fail("cannot open the audio device");
    return false;
  }
  m_device = device;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    fail("cannot create an OpenAL context");
    close();
    return false;
  }
  m_context = context;
  if (alcMakeContextCurrent(context) != ALC_TRUE) {
    fail("cannot make the OpenAL context current");
    close();
    return false;
  }
  return true;
}

void AudioDevice::close() {
  if (m_context) {
    if (select(m_context)) {
      for (u32 source : m_sources) {
        ALuint name = source;
        alSourceStop(name);
        alDeleteSources(1, &name);
      }
      for (u32 buffer : m_buffers) {
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
      }
    }
    if (alcGetCurrentContext() == contextOf(m_context)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(contextOf(m_context));
    m_context = nullptr;
  }
  m_sources.removeAll();
  m_buffers.removeAll();
  if (m_device) {
    alcCloseDevice(deviceOf(m_device));
    m_device = nullptr;
  }
}

const char* AudioDevice::deviceName() const {
  if (!m_device) return "";
  const ALCchar* name = alcGetString(deviceOf(m_device), ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

s32 AudioDevice::outputFrequency() const {
  if (!m_device) return 0;
  ALCint frequency = 0;
  alcGetIntegerv(deviceOf(m_device), ALC_FREQUENCY, 1, &frequency);
  return frequency;
}

u32 AudioDevice::createBuffer(StaticArray<const s16> samples, s32 channels, s32 sampleRate) {
  if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.count() <= 0 ||
      samples.count() % channels != 0 || !select(m_context))
    return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.items(),
               ALsizei(samples.count() * 2), sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  m_buffers.add(buffer);
  return buffer;
}

void AudioDevice::deleteBuffer(u32 buffer) {
  if (m_buffers.indexOf(buffer) < 0 || !select(m_context)) return;
  // A buffer cannot go while a source holds it.
  for (u32 source : m_sources) {
    ALint attached = 0;
    alGetSourcei(source, AL_BUFFER, &attached);
    if (ALuint(attached) == buffer) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
    }
  }
  ALuint name = buffer;
  alDeleteBuffers(1, &name);
  forget(m_buffers, buffer);
}

u32 AudioDevice::play(u32 buffer, f32 gain) {
  if (m_buffers.indexOf(buffer) < 0 || !select(m_context)) return 0;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcef(source, AL_GAIN, gain);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcePlay(source);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source);
    return 0;
  }
  m_sources.add(source);
  return source;
}

bool AudioDevice::isPlaying(u32 source) const {
  if (m_sources.indexOf(source) < 0 || !select(m_context)) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool AudioDevice::waitUntilStopped(u32 source, f64 timeoutSeconds) const {
  const BigTime deadline = BigTime::uptime() + BigTime::fromSeconds(timeoutSeconds);
  while (isPlaying(source)) {
    if (BigTime::uptime() > deadline) return false;
    Rv::sleep(BigTime::fromSeconds(0.002));
  }
  return true;
}

void AudioDevice::deleteSource(u32 source) {
  if (m_sources.indexOf(source) < 0 || !select(m_context)) return;
  ALuint name = source;
  alSourceStop(name);
  alDeleteSources(1, &name);
  forget(m_sources, source);
}

}  // namespace Rv::Platform
