#pragma once
// Rv::MsAdpcmDecoder: Microsoft ADPCM (WAVE format tag 2) to 16-bit PCM on
// demand, any range of frames at a time. Each block starts with its
// predictor, step and first two samples per channel, so decoding a range
// starts at the block that holds its first frame.
#include "rv/Types.h"

namespace Rv {

class SimpleWav;

class MsAdpcmDecoder {
 public:
  // Takes the data pointer and format of the sound (the data is not
  // copied and must outlive the decoder's use).
  void initialize(const SimpleWav& wav);

  // The frames of the whole sound: samples per block for every whole block.
  s32 sampleCount() const;

  // Writes the frames [first, first + count) to out, two samples (left,
  // right) per frame in stereo. False, with out not fully written, when the
  // range is outside the sound, the block size cannot hold its samples, or
  // a block names a predictor that does not exist.
  bool decode(s16* out, s32 first, s32 count) const;

 private:
  bool decodeBlock(const u8* block, s32 from, s32 to, s16* out) const;

  const u8* m_data = nullptr;
  s32 m_dataSize = 0;
  s32 m_blockAlign = 0;
  bool m_stereo = false;
  s32 m_samplesPerBlock = 0;
  s16 m_coefficients[7][2] = {};
};

}  // namespace Rv
