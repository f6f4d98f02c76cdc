/*
 * Plays a wave by keeping a few buffers queued on one source and topping them up from a
 * WaveStream. create comes first, submit fills and queues the opening chunks, start sets the
 * source going, and process, called repeatedly, recycles a played buffer. m_unqueued records which
 * buffers are off the source, and m_nextBuffer keeps refills in play order. m_streaming gates
 * process, so pause, stop and the end of the data halt refilling without touching the buffers.
 */
#include "Game/OpenALVoice.h"

#include "rv/Wave.h"

namespace Game {

using Rv::Platform::AudioDevice;

bool initializeOpenAL() {
  if (openALDevice.isOpen()) return true;
  return openALDevice.open();
}

bool OpenALVoice::create(AudioDevice& device) {
  destroy();
  if (!device.isOpen()) return false;
  m_device = &device;
  m_source = device.createSource();
  // Without a source the buffers stay 0, so the check below also catches a failed source and
  // undoes a partial set.
  for (u32& buffer : m_buffers) buffer = m_source ? device.createStreamBuffer() : 0;
  for (u32 buffer : m_buffers) {
    if (!buffer) {
      destroy();
      return false;
    }
  }
  return true;
}

void OpenALVoice::destroy() {
  if (m_device) {
    // The source goes first, because OpenAL refuses to delete a buffer that is still attached to a
    // source.
    if (m_source) m_device->deleteSource(m_source);
    for (u32 buffer : m_buffers) {
      if (buffer) m_device->deleteBuffer(buffer);
    }
  }
  m_device = nullptr;
  m_source = 0;
  for (u32& buffer : m_buffers) buffer = 0;
  m_stream.clear();
  m_streaming = false;
}

s32 OpenALVoice::indexOf(u32 buffer) const {
  for (s32 i = 0; i < kBuffers; ++i) {
    if (m_buffers[i] == buffer) return i;
  }
  return -1;
}

bool OpenALVoice::fillBuffer(s32 index) {
  // This overwrites the buffer's PCM area, so the index must be of a buffer that is not queued.
  const s32 bytes = m_stream.fill(m_pcm[index]);
  if (bytes <= 0) return false;
  return m_device->bufferDataStatic(m_buffers[index], m_pcm[index], bytes, m_stream.channels(), m_stream.sampleRate());
}

bool OpenALVoice::submit(const Rv::SimpleWav& wav, bool loop, const char** error) {
  m_streaming = false;
  m_refills = 0;
  if (!valid()) {
    m_stream.clear();
    return true;
  }
  m_device->resetSource(m_source);
  for (bool& unqueued : m_unqueued) unqueued = false;
  if (!m_stream.prepare(wav, loop, error)) return false;
  s32 filled = 0;
  while (filled < kBuffers && fillBuffer(filled)) {
    m_device->queueBuffer(m_source, m_buffers[filled]);
    ++filled;
  }
  for (s32 i = filled; i < kBuffers; ++i) m_unqueued[i] = true;
  // With all three queued, buffer 0 comes off first; with two queued, buffer 2 is free and is
  // next.
  m_nextBuffer = filled == kBuffers ? 0 : filled;
  return true;
}

void OpenALVoice::start() {
  if (!valid()) return;
  m_streaming = true;
  m_device->playSource(m_source);
}

void OpenALVoice::pause() {
  if (!valid()) return;
  m_streaming = false;
  if (m_device->sourceState(m_source) == AudioDevice::SourceState::Playing) m_device->pauseSource(m_source);
}

void OpenALVoice::resume() {
  if (!valid()) return;
  if (m_device->sourceState(m_source) != AudioDevice::SourceState::Paused) return;
  m_streaming = true;
  m_device->playSource(m_source);
}

void OpenALVoice::stop() {
  if (!valid()) return;
  m_streaming = false;
  m_stream.clear();
  m_device->stopSource(m_source);
}

bool OpenALVoice::isPlaying() const {
  if (!valid()) return false;
  // After an underrun the source is stopped until process restarts it, yet the voice still counts
  // as playing while data is left.
  if (m_streaming && m_stream.hasData()) return true;
  return m_device->sourceState(m_source) == AudioDevice::SourceState::Playing;
}

void OpenALVoice::setGain(f32 gain) {
  if (valid()) m_device->setSourceGain(m_source, gain);
}

void OpenALVoice::process() {
  if (!valid() || !m_streaming || !m_stream.hasData()) return;
  const bool stopped = m_device->sourceState(m_source) == AudioDevice::SourceState::Stopped;
  // A stopped source would play its whole queue again from the start, so
  // after an underrun every played buffer comes off it first.
  s32 free = -1;
  for (s32 i = 0; i < kBuffers && free < 0; ++i) {
    if (m_unqueued[i]) free = i;
  }
  // A buffer already free is used before another is taken off, unless the source has stopped.
  if (stopped || free < 0) {
    while (u32 buffer = m_device->unqueueBuffer(m_source)) {
      const s32 index = indexOf(buffer);
      if (index >= 0) m_unqueued[index] = true;
      if (!stopped) break;
    }
  }
  free = -1;
  // Refill in the order the buffers were queued.
  for (s32 k = 0; k < kBuffers && free < 0; ++k) {
    // With m_nextBuffer 2 the search goes 2, 0, 1. Buffers freed together but not refilled now
    // keep their mark for later calls.
    const s32 i = (m_nextBuffer + k) % kBuffers;
    if (m_unqueued[i]) free = i;
  }
  if (free < 0) return;
  if (!fillBuffer(free)) {
    // The end of the data: what is queued still plays out.
    m_streaming = false;
    m_stream.clear();
    return;
  }
  m_unqueued[free] = false;
  m_device->queueBuffer(m_source, m_buffers[free]);
  m_nextBuffer = (free + 1) % kBuffers;
  ++m_refills;
  if (stopped) m_device->playSource(m_source);
}

}  // namespace Game
