#pragma once
// Rv::SimpleWav: a RIFF WAVE sound read into memory: its format, its sample
// data (16- or 8-bit PCM, or Microsoft ADPCM at 4 bits per sample, which
// Rv::MsAdpcmDecoder turns into PCM) and the first loop of its sampler
// chunk.
//
// Sounds come from table and game packages, so load checks what it reads:
// every chunk stays within its size (and is skipped by it, with the pad
// byte of an odd size), the sample data within the file and the caller's
// buffer, ADPCM blocks within the block size with valid predictors, and the
// loop within the sound. A file that ends inside a chunk is refused.
#include "rv/InputStream.h"
#include "rv/Types.h"

namespace Rv {

class SimpleWav {
 public:
  static constexpr s32 kCoefficientPairs = 7;

  SimpleWav() = default;
  ~SimpleWav() { destroy(); }
  SimpleWav(const SimpleWav&) = delete;
  SimpleWav& operator=(const SimpleWav&) = delete;

  // Reads the file from the stream's position. With a buffer the sample
  // data goes there (size bytes at most) and is not owned; without one it
  // is allocated and owned. A file without a data chunk leaves the data
  // fields as they were. False, with a short reason in *error when error is
  // not null, for a file that is truncated or inconsistent; the data fields
  // are then cleared. Exact reads of the stream do not reach its error
  // handler.
  bool load(InputStream& stream, void* buffer, s32 size, const char** error = nullptr);

  // Frees owned data; data null, not owned.
  void destroy();

  bool m_stereo = false;    // exactly two channels
  s32 m_sampleRate = 0;     // frames per second
  s32 m_bitsPerSample = 0;  // 16, 8, or 4 for ADPCM
  s32 m_dataSize = 0;       // bytes of sample data
  s32 m_byteRate = 0;       // average bytes per second, as stored
  s32 m_blockAlign = 0;     // bytes per block (ADPCM)
  s32 m_sampleCount = 0;    // sample frames
  u8* m_data = nullptr;
  s32 m_loopStart = -1;     // frames; -1 when the file has no loop
  s32 m_loopEnd = -1;
  s32 m_samplesPerBlock = 0;  // frames per ADPCM block
  s16 m_coefficients[kCoefficientPairs][2] = {};
  bool m_ownsData = false;
};

}  // namespace Rv
