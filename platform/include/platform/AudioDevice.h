#pragma once
// Sound output through OpenAL: one device with one context, buffers of
// 16-bit PCM and sources that play them.
//
// OpenAL Soft reads its configuration once per process, when it is first
// used: the file named by ALSOFT_CONF (after the system and user files)
// can select the back end, e.g. "drivers = wave" with "[wave] file = out.wav"
// to write the output to a file, or "drivers = null".
#include "rv/DynamicArray.h"
#include "rv/StaticArray.h"
#include "rv/Types.h"

namespace Rv::Platform {

class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice();

  // Opens the named output device (null: the default one), creates a
  // context on it and makes that context current. False, with error()
  // telling why, when either fails.
  bool open(const char* deviceName = nullptr);
  // Opens a loopback device (ALC_SOFT_loopback) that mixes into memory at
  // the given rate, in interleaved stereo 32-bit float without limiter;
  // render() pulls the mix. False, with error(), without the extension.
  bool openLoopback(s32 sampleRate);
  // Mixes the next frames of a loopback device into out (2 floats a
  // frame). False when the device is not a loopback one.
  bool render(f32* out, s32 frames);
  // Deletes the remaining sources and buffers made here, the context and
  // the device.
  void close();
  bool isOpen() const { return m_context != nullptr; }

  // The device's name and output rate in Hz (0 when closed).
  const char* deviceName() const;
  s32 outputFrequency() const;

  // A buffer of interleaved 16-bit samples with 1 or 2 channels. Returns its
  // name, or 0 when the device is closed or the data is not whole frames.
  u32 createBuffer(StaticArray<const s16> samples, s32 channels, s32 sampleRate);
  void deleteBuffer(u32 buffer);

  // Starts a new source playing the buffer once at the given gain; returns
  // the source, or 0 on failure.
  u32 play(u32 buffer, f32 gain = 1.0f);
  bool isPlaying(u32 source) const;
  // Polls until the source has stopped; false when it still plays after
  // the timeout.
  bool waitUntilStopped(u32 source, f64 timeoutSeconds) const;
  void deleteSource(u32 source);

  // Streaming: a source fed with a queue of buffers that the caller
  // refills. These act on names made here; they do not allocate once the
  // names exist, so they can run every frame.
  u32 createSource();
  // An empty buffer for queueing (0 when closed).
  u32 createStreamBuffer();
  // Replaces the buffer's data with 16-bit samples (bytes a whole number
  // of frames). The static form hands OpenAL the caller's memory, which
  // must outlive the buffer, when the platform has the alBufferDataStatic
  // extension; without it the data is copied.
  bool bufferData(u32 buffer, const void* data, s32 bytes, s32 channels, s32 sampleRate);
  bool bufferDataStatic(u32 buffer, const void* data, s32 bytes, s32 channels, s32 sampleRate);
  bool hasStaticBufferData() const { return m_bufferDataStatic != nullptr; }
  bool queueBuffer(u32 source, u32 buffer);
  // The number of queued buffers the source has played through.
  s32 processedBuffers(u32 source) const;
  s32 queuedBuffers(u32 source) const;
  // Takes the oldest played buffer off the queue: its name, 0 when none.
  u32 unqueueBuffer(u32 source);
  // Stops the source, takes every buffer off it and clears its looping.
  void resetSource(u32 source);
  void playSource(u32 source);
  void pauseSource(u32 source);
  void stopSource(u32 source);
  void setSourceGain(u32 source, f32 gain);
  void setSourcePitch(u32 source, f32 pitch);
  f32 sourceGain(u32 source) const;
  f32 sourcePitch(u32 source) const;
  enum class SourceState { Initial, Playing, Paused, Stopped };
  SourceState sourceState(u32 source) const;

  const char* error() const { return m_error; }

 private:
  // The context on the open device (attributes: an ALC attribute list or
  // null), made current; false, closed, with the failure's text otherwise.
  bool makeContext(const int* attributes, const char* failure);
  void fail(const char* what);

  void* m_device = nullptr;   // ALCdevice
  void* m_context = nullptr;  // ALCcontext
  void* m_render = nullptr;   // alcRenderSamplesSOFT of a loopback device
  void* m_bufferDataStatic = nullptr;  // alBufferDataStatic, when present
  DynamicArray<u32> m_buffers;
  DynamicArray<u32> m_sources;
  char m_error[200] = {};
};

}  // namespace Rv::Platform
