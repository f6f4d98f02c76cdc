/*
 * Plays 16-bit sound through OpenAL, either on an output device or on a loopback device whose mix
 * the caller pulls with render. Both ways of opening end in makeContext, and close undoes them.
 * Operations on sources and buffers first make this object's context current through select, so a
 * closed device turns them into failures or neutral results. Whole sounds go through createBuffer
 * and play; streams use createSource and createStreamBuffer, then cycle buffers through
 * bufferData, queueBuffer and unqueueBuffer. The names made are kept in m_sources and m_buffers,
 * from which close deletes them.
 */
#include "platform/AudioDevice.h"

#include "rv/Time.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>

namespace Rv::Platform {

namespace {

ALCdevice* deviceOf(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* contextOf(void* p) { return static_cast<ALCcontext*>(p); }

// OpenAL calls act on the current context: make ours current first, in
// case another device's context is.
bool select(void* context) {
  // A null context means the device is closed; callers turn this false into their own failure
  // value.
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
  // With no device yet, as after a failed open, the error is read from the null device. Callers
  // that go on to close() must call this first, while m_device is still there to ask.
  const ALCenum code = m_device ? alcGetError(deviceOf(m_device)) : alcGetError(nullptr);
  std::snprintf(m_error, sizeof m_error, "%s (ALC error 0x%04X)", what, unsigned(code));
}

bool AudioDevice::makeContext(const int* attributes, const char* failure) {
  ALCcontext* context = alcCreateContext(static_cast<ALCdevice*>(m_device), attributes);
  if (!context) {
    fail(failure);
    // close() releases the device the caller has just stored in m_device, but leaves m_error
    // alone, so the reason outlives it.
    close();
    return false;
  }
  m_context = context;
  if (alcMakeContextCurrent(context) != ALC_TRUE) {
    fail("cannot make the OpenAL context current");
    close();
    return false;
  }
  // AL extensions are looked up in the current context, so this has to follow
  // alcMakeContextCurrent. A null result sends bufferDataStatic to the copying bufferData.
  m_bufferDataStatic = alIsExtensionPresent("AL_EXT_STATIC_BUFFER") ? alGetProcAddress("alBufferDataStatic") : nullptr;
  return true;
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
  return makeContext(nullptr, "cannot create an OpenAL context");
}

bool AudioDevice::openLoopback(s32 sampleRate) {
  close();
  m_error[0] = 0;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    fail("OpenAL has no loopback device");
    return false;
  }
  auto openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = openDevice ? openDevice(nullptr) : nullptr;
  if (!device || !render) {
    fail("cannot open the loopback device");
    return false;
  }
  m_device = device;
  // Pairs of attribute and value, ended by 0. Stereo floats fix the layout render() writes: two
  // f32 per frame, left and right interleaved. The limiter is turned off so that it does not alter
  // the mix.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  if (!makeContext(attributes, "cannot create a loopback context")) return false;
  // Set only once the context exists. A non-null m_render is what lets render() work, so on a
  // device from open() render() returns false.
  m_render = reinterpret_cast<void*>(render);
  return true;
}

// `out` must have room for frames * 2 floats: 512 frames fill 1024.
bool AudioDevice::render(f32* out, s32 frames) {
  if (!m_render || frames < 0 || !select(m_context)) return false;
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_render)(deviceOf(m_device), out, frames);
  return true;
}

void AudioDevice::close() {
  if (m_context) {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still
    // holds.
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
    // A context must not be current when it is destroyed. Another device's context, if that is the
    // current one, is left in place.
    if (alcGetCurrentContext() == contextOf(m_context)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(contextOf(m_context));
    m_context = nullptr;
  }
  m_sources.removeAll();
  m_buffers.removeAll();
  m_render = nullptr;
  m_bufferDataStatic = nullptr;
  // The device comes last: OpenAL will not close one that still has a context.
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

// The count covers all channels together, so a stereo array must hold an even number of samples.
// 1000 stereo samples are 500 frames and 2000 bytes. Returns 0 on bad input or an OpenAL error.
u32 AudioDevice::createBuffer(StaticArray<const s16> samples, s32 channels, s32 sampleRate) {
  if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.count() <= 0 ||
      samples.count() % channels != 0 || !select(m_context))
    return 0;
  // OpenAL holds an error until it is read. Clearing an old one here makes the checks below speak
  // for this method's own calls.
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
  // Only names recorded by this object are deleted; an unknown or already deleted one is ignored.
  if (m_buffers.indexOf(buffer) < 0 || !select(m_context)) return;
  // A buffer cannot go while a source holds it.
  for (u32 source : m_sources) {
    ALint attached = 0;
    alGetSourcei(source, AL_BUFFER, &attached);
    if (ALuint(attached) == buffer) {
      // The source is stopped first because OpenAL rejects a change of AL_BUFFER on a playing or
      // paused source.
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
    }
  }
  ALuint name = buffer;
  alDeleteBuffers(1, &name);
  forget(m_buffers, buffer);
}

// Each call makes a new source, so one buffer can sound several times at once. The source remains
// after the sound ends, until deleteSource or close.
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
  // One check covers all the calls since alGenSources, as OpenAL keeps the first error until it is
  // read. A source that failed is deleted before it is recorded.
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

// Polls every 2 ms and returns false once the timeout has passed. An unknown source, or a closed
// device, counts as stopped and gives true at once.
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

u32 AudioDevice::createSource() {
  if (!select(m_context)) return 0;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  m_sources.add(source);
  return source;
}

// The buffer is empty until bufferData or bufferDataStatic fills it. Being in m_buffers, it is
// also freed by deleteBuffer or close.
u32 AudioDevice::createStreamBuffer() {
  if (!select(m_context)) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  m_buffers.add(buffer);
  return buffer;
}

namespace {

bool validData(const void* data, s32 bytes, s32 channels, s32 sampleRate) {
  // The size must be whole frames of 2 * channels bytes: 6 bytes pass as three mono frames but
  // fail as stereo, where a frame takes 4.
  return data && (channels == 1 || channels == 2) && sampleRate > 0 && bytes > 0 && bytes % (2 * channels) == 0;
}

using BufferDataStatic = void(AL_APIENTRY*)(ALint, ALenum, const ALvoid*, ALsizei, ALsizei);

}  // namespace

bool AudioDevice::bufferData(u32 buffer, const void* data, s32 bytes, s32 channels, s32 sampleRate) {
  if (!validData(data, bytes, channels, sampleRate) || !select(m_context)) return false;
  alGetError();
  alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, bytes, sampleRate);
  return alGetError() == AL_NO_ERROR;
}

// With the extension OpenAL reads the caller's memory directly, so the data must stay valid and
// unchanged while the buffer uses it. The fallback copies; callers cannot tell which happened, so
// they must keep the data in both cases.
bool AudioDevice::bufferDataStatic(u32 buffer, const void* data, s32 bytes, s32 channels, s32 sampleRate) {
  if (!m_bufferDataStatic) return bufferData(buffer, data, bytes, channels, sampleRate);
  if (!validData(data, bytes, channels, sampleRate) || !select(m_context)) return false;
  alGetError();
  reinterpret_cast<BufferDataStatic>(m_bufferDataStatic)(ALint(buffer), channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                                                         data, bytes, sampleRate);
  return alGetError() == AL_NO_ERROR;
}

// The names are not looked up in the lists here; OpenAL's error tells of a bad name or a buffer
// that cannot join the queue.
bool AudioDevice::queueBuffer(u32 source, u32 buffer) {
  if (!select(m_context)) return false;
  alGetError();
  ALuint name = buffer;
  alSourceQueueBuffers(source, 1, &name);
  return alGetError() == AL_NO_ERROR;
}

s32 AudioDevice::processedBuffers(u32 source) const {
  if (!select(m_context)) return 0;
  ALint count = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &count);
  return count;
}

s32 AudioDevice::queuedBuffers(u32 source) const {
  if (!select(m_context)) return 0;
  ALint count = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &count);
  return count;
}

u32 AudioDevice::unqueueBuffer(u32 source) {
  // Asking OpenAL to unqueue a buffer that is not yet processed is an error, so 0 is returned when
  // none is ready. Otherwise the oldest processed buffer comes back, still in m_buffers, to be
  // refilled and queued again.
  if (processedBuffers(source) <= 0) return 0;
  alGetError();
  ALuint name = 0;
  alSourceUnqueueBuffers(source, 1, &name);
  return alGetError() == AL_NO_ERROR ? name : 0;
}

void AudioDevice::resetSource(u32 source) {
  if (!select(m_context)) return;
  alSourceStop(source);
  // Setting buffer 0 detaches the whole queue, which OpenAL permits only after the stop above. The
  // detached buffers are not deleted, and gain and pitch keep their values.
  alSourcei(source, AL_BUFFER, 0);
  alSourcei(source, AL_LOOPING, AL_FALSE);
}

void AudioDevice::playSource(u32 source) {
  // Resumes a paused source where it was, but starts a playing one again from the beginning.
  if (select(m_context)) alSourcePlay(source);
}

void AudioDevice::pauseSource(u32 source) {
  if (select(m_context)) alSourcePause(source);
}

void AudioDevice::stopSource(u32 source) {
  if (select(m_context)) alSourceStop(source);
}

void AudioDevice::setSourceGain(u32 source, f32 gain) {
  if (select(m_context)) alSourcef(source, AL_GAIN, gain);
}

void AudioDevice::setSourcePitch(u32 source, f32 pitch) {
  if (select(m_context)) alSourcef(source, AL_PITCH, pitch);
}

f32 AudioDevice::sourceGain(u32 source) const {
  ALfloat gain = 0;
  if (select(m_context)) alGetSourcef(source, AL_GAIN, &gain);
  return gain;
}

f32 AudioDevice::sourcePitch(u32 source) const {
  ALfloat pitch = 0;
  if (select(m_context)) alGetSourcef(source, AL_PITCH, &pitch);
  return pitch;
}

AudioDevice::SourceState AudioDevice::sourceState(u32 source) const {
  // Stopped is also the answer when the context cannot be selected.
  ALint state = AL_STOPPED;
  if (select(m_context)) alGetSourcei(source, AL_SOURCE_STATE, &state);
  switch (state) {
    case AL_INITIAL: return SourceState::Initial;
    case AL_PLAYING: return SourceState::Playing;
    case AL_PAUSED: return SourceState::Paused;
    default: return SourceState::Stopped;
  }
}

}  // namespace Rv::Platform
