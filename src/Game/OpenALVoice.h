#pragma once
// Game::OpenALVoice: one OpenAL source that streams a wave through three
// rotating buffers, each filled from its own 16,384-byte PCM area (which
// lives as long as the voice, so the static-buffer extension can point at
// it). submit queues the first chunks; process, once a frame, refills at
// most one buffer that the source has played and starts the source again
// when it ran dry (an underrun).
//
// initializeOpenAL opens the default output device into openALDevice. On a
// machine without one the device stays closed: voices then make no source,
// and the audio manager plays nothing.
#include "Game/WaveStream.h"

#include "platform/AudioDevice.h"
#include "rv/Types.h"

namespace Rv {
class SimpleWav;
}

namespace Game {

// The game's OpenAL device and context.
extern Rv::Platform::AudioDevice openALDevice;

// Opens openALDevice when it is not open yet (a test may have opened a
// loopback device there first); true when it is open.
bool initializeOpenAL();

class OpenALVoice {
 public:
  static constexpr s32 kBuffers = 3;
  static constexpr s32 kAreaSamples = WaveStream::kChunkBytes / 2;

  OpenALVoice() = default;
  OpenALVoice(const OpenALVoice&) = delete;
  OpenALVoice& operator=(const OpenALVoice&) = delete;
  ~OpenALVoice() { destroy(); }

  // Makes the source and the three buffers on the device; false (and no
  // source) when the device is closed or out of names.
  bool create(Rv::Platform::AudioDevice& device);
  // Deletes them again.
  void destroy();
  bool valid() const { return m_source != 0; }

  // Stops the source and prepares the wave; fills and queues up to three
  // buffers. False, with a reason in *error, for a wave the voice cannot
  // play (it then plays nothing).
  bool submit(const Rv::SimpleWav& wav, bool loop, const char** error = nullptr);
  void start();
  void pause();
  // Plays a paused source again (a stopped or finished one stays so).
  void resume();
  void stop();
  void process();
  // Streaming with data left, or the source still playing.
  bool isPlaying() const;

  void setGain(f32 gain);
  u32 source() const { return m_source; }
  const WaveStream& stream() const { return m_stream; }
  // How many buffers process has refilled since submit.
  s32 refills() const { return m_refills; }

 private:
  bool fillBuffer(s32 index);
  s32 indexOf(u32 buffer) const;

  Rv::Platform::AudioDevice* m_device = nullptr;
  u32 m_source = 0;
  u32 m_buffers[kBuffers] = {};
  s16 m_pcm[kBuffers][kAreaSamples] = {};
  WaveStream m_stream;
  bool m_unqueued[kBuffers] = {};  // buffers taken off the source, to refill
  s32 m_nextBuffer = 0;
  s32 m_refills = 0;
  bool m_streaming = false;
};

}  // namespace Game
