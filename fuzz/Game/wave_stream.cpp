// A voice's chunking over arbitrary WAVE bytes: whatever the reader
// accepts either is refused by the stream or streams chunks that stay
// within their area; unlooped PCM comes out as the file's samples, and a
// looped stream keeps filling whole chunks.
#include "Game/WaveStream.h"

#include "rv/MemoryInputStream.h"
#include "rv/Wave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  // The last byte's low bit asks for a loop (bytes past the RIFF chunk
  // are not read).
  const bool loop = data[size - 1] & 1;
  Rv::MemoryInputStream stream(data, static_cast<s32>(size));
  Rv::SimpleWav wav;
  if (!wav.load(stream, nullptr, 0, nullptr)) return 0;
  Game::WaveStream chunks;
  if (!chunks.prepare(wav, loop)) {
    if (chunks.hasData()) std::abort();
    return 0;
  }
  constexpr s32 kSamples = Game::WaveStream::kChunkBytes / 2;
  std::vector<s16> area(kSamples + 1, 0x5A5A);
  const bool loops = chunks.loopEnd() >= 0;
  if (loops && (chunks.loopStart() < 0 || chunks.loopStart() > chunks.loopEnd() || chunks.loopEnd() >= chunks.frameCount()))
    std::abort();
  s64 bytesOut = 0;
  for (int i = 0; i < 40; ++i) {
    const s32 bytes = chunks.fill(area.data());
    if (area[kSamples] != 0x5A5A || bytes < 0 || bytes > Game::WaveStream::kChunkBytes) std::abort();
    if (bytes == 0) break;
    if (loops && bytes != Game::WaveStream::kChunkBytes && wav.m_bitsPerSample == 16) std::abort();
    if (!loops && wav.m_bitsPerSample == 16 && std::memcmp(area.data(), wav.m_data + bytesOut, size_t(bytes)) != 0)
      std::abort();
    bytesOut += bytes;
  }
  if (!loops && bytesOut > s64(chunks.frameCount()) * (chunks.stereo() ? 4 : 2)) std::abort();
  return 0;
}
