// The WAVE reader over arbitrary bytes, into its own block and into a
// caller's buffer; an accepted ADPCM sound decodes whole and from inside
// its blocks.
#include "rv/MemoryInputStream.h"
#include "rv/MsAdpcm.h"
#include "rv/Wave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void exercise(const Rv::SimpleWav& wav) {
  // Null data is accepted only together with a size of zero.
  if (wav.m_dataSize < 0 || (wav.m_dataSize > 0 && !wav.m_data)) std::abort();
  if (wav.m_loopStart > wav.m_loopEnd || wav.m_loopEnd > wav.m_sampleCount) std::abort();
  // Only 4-bit sounds go on to the decoder; for others the checks above are all.
  if (wav.m_bitsPerSample != 4 || !wav.m_data) return;
  Rv::MsAdpcmDecoder decoder;
  decoder.initialize(wav);
  if (decoder.sampleCount() != wav.m_sampleCount) std::abort();
  const s32 channels = wav.m_stereo ? 2 : 1;
  // Caps the decode at 65536 frames, which bounds the buffer: stereo needs 131072 samples, plus
  // one that keeps the vector non-empty when there are no frames.
  const s32 frames = wav.m_sampleCount < (1 << 16) ? wav.m_sampleCount : (1 << 16);
  std::vector<s16> out(std::size_t(frames) * std::size_t(channels) + 1);
  if (!decoder.decode(out.data(), 0, frames)) std::abort();
  if (frames > 3) {
    std::vector<s16> part(std::size_t(frames) * std::size_t(channels));
    // With 100 frames, decoding restarts at frame 33 and yields 67, which must equal the tail of
    // the full decode, sample for sample.
    const s32 first = frames / 3;
    if (!decoder.decode(part.data(), first, frames - first)) std::abort();
    for (std::size_t i = 0; i < std::size_t(frames - first) * std::size_t(channels); ++i) {
      if (part[i] != out[std::size_t(first) * std::size_t(channels) + i]) std::abort();
    }
  }
  // A range one frame too long must be refused as a whole, even though it starts at frame 0.
  if (decoder.decode(out.data(), 0, wav.m_sampleCount + 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  {
    Rv::MemoryInputStream stream(data, static_cast<s32>(size));
    Rv::SimpleWav wav;
    const char* error = nullptr;
    if (wav.load(stream, nullptr, 0, &error)) {
      exercise(wav);
    } else if (!error || wav.m_data) {
      std::abort();
    }
  }
  {
    // A fresh stream rereads the same bytes from the start.
    Rv::MemoryInputStream stream(data, static_cast<s32>(size));
    static u8 buffer[4096];
    Rv::SimpleWav wav;
    if (wav.load(stream, buffer, sizeof buffer)) {
      // Data placed in the caller's buffer begins at its first byte and is never owned by the
      // sound.
      if (wav.m_ownsData || (wav.m_data && wav.m_data != buffer)) std::abort();
      exercise(wav);
    }
  }
  return 0;
}
