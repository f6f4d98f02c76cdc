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

  const char* error() const { return m_error; }

 private:
  void fail(const char* what);

  void* m_device = nullptr;   // ALCdevice
  void* m_context = nullptr;  // ALCcontext
  DynamicArray<u32> m_buffers;
  DynamicArray<u32> m_sources;
  char m_error[200] = {};
};

}  // namespace Rv::Platform
