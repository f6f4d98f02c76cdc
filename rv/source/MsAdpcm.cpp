/*
 * Decodes MS ADPCM wave data to 16-bit samples, starting at any frame. Each block holds a header
 * with the predictor state and then 4-bit codes that build on one another. So decode() splits the
 * range into blocks, and decodeBlock() runs each from its start and drops the frames before the
 * wanted one. Output is interleaved by channel.
 */
#include "rv/MsAdpcm.h"

#include "rv/ByteOrder.h"
#include "rv/Wave.h"

#include <cstring>

namespace Rv {

namespace {

// Step factors in 1/256, indexed by the raw nibble: 230 shrinks delta to about 0.9 of itself, 768
// triples it.
constexpr s32 kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Keeps delta x 768 and nibble x delta within 32 bits on hostile data;
// real encoders stay far below.
constexpr s32 kMaxDelta = 0x7FFFFFFF / 768;

s16 les16(const u8* p) { return static_cast<s16>(le16(p)); }

struct Channel {
  s32 coefficient1;
  s32 coefficient2;
  s32 delta;
  s32 sample1;
  s32 sample2;

  s16 next(s32 nibble) {
    const s32 n = nibble >= 8 ? nibble - 16 : nibble;
    s64 predicted = (s64(sample1) * coefficient1 + s64(sample2) * coefficient2) >> 8;
    predicted += s64(n) * delta;
    if (predicted > 32767) predicted = 32767;
    if (predicted < -32768) predicted = -32768;
    sample2 = sample1;
    sample1 = static_cast<s32>(predicted);
    // With delta 16, nibble 7 gives 16 * 614 >> 8 = 38, while nibble 0 gives 14, which is lifted
    // to the floor of 16. Without the floor delta could shrink to zero and stay there.
    delta = (delta * kAdaptation[nibble]) >> 8;
    if (delta < 16) delta = 16;
    if (delta > kMaxDelta) delta = kMaxDelta;
    return static_cast<s16>(sample1);
  }
};

}  // namespace

void MsAdpcmDecoder::initialize(const SimpleWav& wav) {
  // Only the pointer is taken, so the wave data must outlive the decoder.
  m_data = wav.m_data;
  m_dataSize = wav.m_dataSize;
  m_blockAlign = wav.m_blockAlign;
  m_stereo = wav.m_stereo;
  m_samplesPerBlock = wav.m_samplesPerBlock;
  std::memcpy(m_coefficients, wav.m_coefficients, sizeof m_coefficients);
}

s32 MsAdpcmDecoder::sampleCount() const {
  if (!m_data || m_blockAlign <= 0 || m_samplesPerBlock <= 0 || m_dataSize <= 0) return 0;
  // Counts frames, not single samples, and leaves out a partial block at the end.
  const s64 frames = s64(m_samplesPerBlock) * (m_dataSize / m_blockAlign);
  return frames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(frames);
}

bool MsAdpcmDecoder::decode(s16* out, s32 first, s32 count) const {
  if (first < 0 || count < 0 || s64(first) + count > sampleCount()) return false;
  if (count == 0) return true;
  const s32 channels = m_stereo ? 2 : 1;
  const s64 nibbles = s64(m_samplesPerBlock > 2 ? m_samplesPerBlock - 2 : 0) * channels;
  // Header and codes must fit the block: mono with 500 samples needs 7 + 249 = 256 bytes.
  if (7 * channels + (nibbles + 1) / 2 > m_blockAlign) return false;

  // With 500 samples per block, frame 1200 is frame 200 of block 2.
  s32 block = first / m_samplesPerBlock;
  s32 from = first % m_samplesPerBlock;
  s32 left = count;
  while (left > 0) {
    const s32 frames = m_samplesPerBlock - from < left ? m_samplesPerBlock - from : left;
    if (!decodeBlock(m_data + s64(block) * m_blockAlign, from, from + frames, out)) return false;
    out += frames * channels;
    left -= frames;
    from = 0;
    ++block;
  }
  return true;
}

bool MsAdpcmDecoder::decodeBlock(const u8* block, s32 from, s32 to, s16* out) const {
  const s32 channels = m_stereo ? 2 : 1;
  Channel state[2];
  for (s32 c = 0; c < channels; ++c) {
    // Fields are grouped by kind, not by channel: in stereo the predictors are at byte 0, deltas
    // at 2, sample1 at 6, sample2 at 10 and the codes at 14.
    const u8 predictor = block[c];
    if (predictor >= 7) return false;
    state[c].coefficient1 = m_coefficients[predictor][0];
    state[c].coefficient2 = m_coefficients[predictor][1];
    state[c].delta = les16(block + channels + 2 * c);
    state[c].sample1 = les16(block + 3 * channels + 2 * c);
    state[c].sample2 = les16(block + 5 * channels + 2 * c);
  }
  const u8* nibbles = block + 7 * channels;
  // The header's second sample is the block's first frame.
  for (s32 frame = 0; frame < to && frame < 2; ++frame) {
    if (frame < from) continue;
    for (s32 c = 0; c < channels; ++c) *out++ = static_cast<s16>(frame == 0 ? state[c].sample2 : state[c].sample1);
  }
  s32 k = 0;  // nibble index, high nibble first
  for (s32 frame = 2; frame < to; ++frame) {
    for (s32 c = 0; c < channels; ++c, ++k) {
      const u8 byte = nibbles[k >> 1];
      const s16 sample = state[c].next((k & 1) ? (byte & 0x0F) : (byte >> 4));
      if (frame >= from) *out++ = sample;
    }
  }
  return true;
}

}  // namespace Rv
