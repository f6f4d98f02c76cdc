#pragma once
// Game::WaveStream: the position of a voice in its wave and the copying of
// the next chunk of 16-bit PCM from it, decoding MS ADPCM as it goes. A
// chunk is 16,384 bytes: 4,096 stereo or 8,192 mono frames. Loop points
// are inclusive: after the loop end frame the stream continues at the loop
// start, for ever.
//
// prepare refuses what the voice cannot play (8-bit or other PCM widths,
// sample data shorter than its frames); a wave without data prepares but
// streams nothing.
#include "rv/MsAdpcm.h"
#include "rv/Types.h"

namespace Rv {
class SimpleWav;
}

namespace Game {

class WaveStream {
 public:
  static constexpr s32 kChunkBytes = 16384;

  // Takes the wave's data and format (not copied: the wave must outlive the
  // stream's use). With loop and no loop of its own the whole wave loops; a
  // wave with loop points in its file loops between them either way. False,
  // with a reason in *error, for a format the voice cannot play; the stream
  // is then empty.
  bool prepare(const Rv::SimpleWav& wav, bool loop, const char** error = nullptr);
  void clear();

  // Copies the next chunk (at most kChunkBytes bytes) to out; the bytes
  // copied, 0 when nothing is left (or the ADPCM data is bad, which ends
  // the stream).
  s32 fill(s16* out);

  bool hasData() const { return m_data != nullptr; }
  bool stereo() const { return m_stereo; }
  s32 channels() const { return m_stereo ? 2 : 1; }
  s32 sampleRate() const { return m_sampleRate; }
  s32 frameCount() const { return m_frames; }
  s32 position() const { return m_position; }
  s32 loopStart() const { return m_loopStart; }
  s32 loopEnd() const { return m_loopEnd; }
  s32 chunkFrames() const { return kChunkBytes / m_bytesPerFrame; }

 private:
  bool copy(s16* out, s32 first, s32 count) const;

  Rv::MsAdpcmDecoder m_decoder;
  const u8* m_data = nullptr;  // null: nothing left to stream
  s32 m_sampleRate = 0;
  s32 m_frames = 0;
  s32 m_position = 0;
  s32 m_loopStart = -1;  // inclusive; -1 none
  s32 m_loopEnd = -1;
  s32 m_bytesPerFrame = 2;
  bool m_stereo = false;
  bool m_adpcm = false;
};

}  // namespace Game
