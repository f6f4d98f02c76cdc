/*
 * Checks a wave once in prepare, then hands it out piece by piece in fill, which keeps the read
 * position between calls. m_data doubles as the stream's state: the end of an unlooped wave or a
 * failed copy sets it to null, and later fills return 0 until the next prepare.
 */
#include "Game/WaveStream.h"

#include "rv/Wave.h"

#include <cstring>

namespace Game {

void WaveStream::clear() {
  m_data = nullptr;
  m_sampleRate = 0;
  m_frames = 0;
  m_position = 0;
  m_loopStart = -1;
  m_loopEnd = -1;
  m_bytesPerFrame = 2;
  m_stereo = false;
  m_adpcm = false;
}

bool WaveStream::prepare(const Rv::SimpleWav& wav, bool loop, const char** error) {
  clear();
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    clear();
    return false;
  };
  // Set before the data check, so a wave without data still reports its channels and chunk size.
  m_stereo = wav.m_stereo;
  m_bytesPerFrame = m_stereo ? 4 : 2;
  m_adpcm = wav.m_bitsPerSample == 4;
  if (!wav.m_data) return true;  // not loaded (yet): plays nothing
  if (wav.m_bitsPerSample == 8) return refuse("8-bit PCM is not supported");
  if (!m_adpcm && wav.m_bitsPerSample != 16) return refuse("only 16-bit PCM and MS ADPCM are supported");
  if (wav.m_sampleRate <= 0) return refuse("no sample rate");
  if (wav.m_sampleCount < 0) return refuse("negative frame count");
  if (m_adpcm) {
    m_decoder.initialize(wav);
    if (m_decoder.sampleCount() < wav.m_sampleCount) return refuse("ADPCM data shorter than its frames");
  } else if (s64(wav.m_sampleCount) * m_bytesPerFrame > s64(wav.m_dataSize)) {
    return refuse("sample data shorter than its frames");
  }
  m_data = wav.m_data;
  m_sampleRate = wav.m_sampleRate;
  m_frames = wav.m_sampleCount;
  if (m_frames == 0) {
    m_data = nullptr;
    return true;
  }
  if (wav.m_loopStart >= 0 && wav.m_loopStart < m_frames) {
    m_loopStart = wav.m_loopStart;
    // The reader allows the end one past the last frame; the loop is
    // inclusive, so it ends at the last frame at most.
    m_loopEnd = wav.m_loopEnd < m_frames ? wav.m_loopEnd : m_frames - 1;
    // A loop end before its start becomes a one-frame loop, so fill can copy at least one frame
    // per pass.
    if (m_loopEnd < m_loopStart) m_loopEnd = m_loopStart;
  } else if (loop) {
    m_loopStart = 0;
    m_loopEnd = m_frames - 1;
  }
  return true;
}

bool WaveStream::copy(s16* out, s32 first, s32 count) const {
  if (m_adpcm) return m_decoder.decode(out, first, count);
  std::memcpy(out, m_data + s64(first) * m_bytesPerFrame, size_t(count) * size_t(m_bytesPerFrame));
  return true;
}

s32 WaveStream::fill(s16* out) {
  if (!m_data) return 0;
  const s32 chunk = chunkFrames();
  const s32 channels = this->channels();
  // No loop end inside this chunk: a plain copy. At position 0 with 4,096 frames to fill, a loop
  // end of 4,096 comes here, one of 4,095 does not.
  if (m_loopEnd < 0 || m_loopEnd >= m_position + chunk) {
    s32 n = m_frames - m_position;
    if (n > chunk) n = chunk;
    if (n <= 0 || !copy(out, m_position, n)) {
      m_data = nullptr;
      return 0;
    }
    m_position += n;
    return n * m_bytesPerFrame;
  }
  s32 filled = 0;
  while (filled < chunk) {
    // At position 4,000 in a loop from 1,000 to 4,999, a 4,096-frame chunk takes 1,000 frames,
    // wraps, then takes 3,096.
    if (m_position > m_loopEnd) m_position = m_loopStart;
    s32 n = m_loopEnd - m_position + 1;
    if (n > chunk - filled) n = chunk - filled;
    if (!copy(out + filled * channels, m_position, n)) {
      m_data = nullptr;
      return 0;
    }
    filled += n;
    m_position += n;
  }
  // Keeps position() inside the loop between calls.
  if (m_position > m_loopEnd) m_position = m_loopStart;
  return filled * m_bytesPerFrame;
}

}  // namespace Game
