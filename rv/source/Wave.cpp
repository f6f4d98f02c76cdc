#include "rv/Wave.h"

#include "rv/ByteOrder.h"
#include "rv/ErrorHandler.h"

#include <cstring>

namespace Rv {

namespace {

constexpr u16 kFormatMsAdpcm = 2;
constexpr s32 kFormatBytes = 16;     // the fields every format has
constexpr s32 kAdpcmFormatBytes = 50;
constexpr s32 kSamplerBytes = 36;    // before the loops
constexpr s32 kLoopBytes = 24;
// Sample data of a stream whose end is unknown is read into a block that
// starts at this size and doubles, so that a corrupt size fails at the end
// of the data instead of allocating its size first.
constexpr s32 kReadStep = 1 << 20;

bool isId(const u8* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The reading of one file.
class WaveReader {
 public:
  WaveReader(SimpleWav& wav, InputStream& stream, void* buffer, s32 size)
      : m_wav(wav), m_stream(stream), m_buffer(static_cast<u8*>(buffer)), m_bufferSize(size) {}
  ~WaveReader() { delete[] m_allocated; }

  void read() {
    m_wav.m_loopStart = -1;
    m_wav.m_loopEnd = -1;
    m_wav.m_samplesPerBlock = 0;

    u8 header[12];
    m_stream.fread(header, 12);
    const s64 riffEnd = m_stream.position() - 4 + s64(le32(header + 4));
    if (m_stream.areaEnd() != InputStream::kNoAreaEnd) m_streamEnd = m_stream.areaEnd();

    while (m_stream.position() + 8 <= riffEnd) {
      u8 chunk[8];
      m_stream.fread(chunk, 8);
      const u32 size = le32(chunk + 4);
      const s64 start = m_stream.position();
      if (isId(chunk, "fmt ")) {
        format(size);
      } else if (isId(chunk, "data")) {
        data(size);
      } else if (isId(chunk, "smpl")) {
        sampler(size);
      }
      // Every chunk is left by its size, plus the pad byte of an odd size.
      s64 next = start + s64(size) + (size & 1);
      if (next > riffEnd) next = riffEnd;
      if (next > m_streamEnd) {
        // Only a missing pad byte of the last chunk is let through.
        const s64 end = start + s64(size);
        if (!((size & 1) && end == m_streamEnd && riffEnd <= end + 1)) refuse("truncated file");
        break;
      }
      skip(next - m_stream.position());
    }
    if (m_sawData) finish();
  }

  bool sawData() const { return m_sawData; }
  // Why the file was refused; null when a read of the stream came short.
  const char* reason() const { return m_reason; }

  // The owned block of this load, handed to the sound.
  u8* releaseAllocation() {
    u8* block = m_allocated;
    m_allocated = nullptr;
    return block;
  }

 private:
  // Refuses the file: unwinds to load like a short read does.
  [[noreturn]] void refuse(const char* reason) {
    m_reason = reason;
    throw LoadError(SysError(SysError::CorruptData, 0), reason);
  }

  // Skips n bytes: by seeking, or by reading where the stream cannot seek.
  void skip(s64 n) {
    if (n <= 0 || m_stream.skip(n)) return;
    m_stream.clearLastError();
    u8 scratch[4096];
    while (n > 0) {
      const s32 step = n < s64(sizeof scratch) ? s32(n) : s32(sizeof scratch);
      m_stream.fread(scratch, step);
      n -= step;
    }
  }

  void format(u32 size) {
    if (size < u32(kFormatBytes)) refuse("format chunk too short");
    u8 f[kAdpcmFormatBytes];
    const s32 n = size < u32(kAdpcmFormatBytes) ? s32(size) : kAdpcmFormatBytes;
    m_stream.fread(f, n);
    m_formatTag = le16(f);
    m_channels = le16(f + 2);
    m_wav.m_stereo = m_channels == 2;
    m_wav.m_sampleRate = static_cast<s32>(le32(f + 4));
    m_wav.m_byteRate = static_cast<s32>(le32(f + 8));
    m_wav.m_blockAlign = le16(f + 12);
    m_wav.m_bitsPerSample = le16(f + 14);
    if (m_formatTag == kFormatMsAdpcm) {
      if (n < kAdpcmFormatBytes) refuse("format chunk too short");
      // f + 16: extra size; f + 20: coefficient count (seven are read).
      m_wav.m_samplesPerBlock = le16(f + 18);
      for (s32 i = 0; i < SimpleWav::kCoefficientPairs; ++i) {
        m_wav.m_coefficients[i][0] = static_cast<s16>(le16(f + 22 + 4 * i));
        m_wav.m_coefficients[i][1] = static_cast<s16>(le16(f + 24 + 4 * i));
      }
    }
  }

  void data(u32 size) {
    const s64 left = m_streamEnd - m_stream.position();
    if (s64(size) > left) refuse("sample data beyond the end of the file");
    if (size > 0x7FFFFFFFu) refuse("sample data too large");
    const s32 n = static_cast<s32>(size);
    u8* target;
    if (m_buffer) {
      if (n > m_bufferSize) refuse("sample data larger than the buffer");
      target = m_buffer;
      m_stream.fread(target, n);
    } else {
      delete[] m_allocated;
      m_allocated = nullptr;
      target = readAllocated(n);
      m_allocated = target;
    }
    m_wav.m_data = target;
    m_wav.m_dataSize = n;
    m_sawData = true;
  }

  u8* readAllocated(s32 n) {
    if (m_streamEnd != InputStream::kNoAreaEnd || n <= kReadStep) {
      u8* block = new u8[std::size_t(n > 0 ? n : 1)];
      try {
        m_stream.fread(block, n);
      } catch (...) {
        delete[] block;
        throw;
      }
      return block;
    }
    u8* block = nullptr;
    s32 have = 0;
    try {
      // The block doubles as the data keeps coming.
      while (have < n) {
        const s64 doubled = have < kReadStep ? s64(kReadStep) : 2 * s64(have);
        const s32 capacity = doubled < n ? s32(doubled) : n;
        u8* grown = new u8[std::size_t(capacity)];
        if (have > 0) std::memcpy(grown, block, std::size_t(have));
        delete[] block;
        block = grown;
        m_stream.fread(block + have, capacity - have);
        have = capacity;
      }
    } catch (...) {
      delete[] block;
      throw;
    }
    return block;
  }

  void sampler(u32 size) {
    if (size < u32(kSamplerBytes)) refuse("sampler chunk too short");
    u8 s[kSamplerBytes + kLoopBytes];
    m_stream.fread(s, kSamplerBytes);
    if (le32(s + 28) == 0) return;  // no loops
    if (size < u32(kSamplerBytes + kLoopBytes)) refuse("sampler chunk too short");
    m_stream.fread(s + kSamplerBytes, kLoopBytes);
    // Identifier, type, start, end, fraction, play count.
    m_loopStart = le32(s + kSamplerBytes + 8);
    m_loopEnd = le32(s + kSamplerBytes + 12);
    m_sawLoop = true;
  }

  // What depends on both the format and the data.
  void finish() {
    SimpleWav& w = m_wav;
    if (w.m_bitsPerSample == 4) {
      if (m_channels != 1 && m_channels != 2) refuse("ADPCM with other than one or two channels");
      const s32 header = 7 * m_channels;
      if (w.m_blockAlign < header) refuse("ADPCM block smaller than its header");
      const s64 nibbles = s64(w.m_samplesPerBlock > 2 ? w.m_samplesPerBlock - 2 : 0) * m_channels;
      if (header + (nibbles + 1) / 2 > w.m_blockAlign) refuse("ADPCM block too small for its samples");
      const s32 blocks = w.m_dataSize / w.m_blockAlign;
      for (s32 b = 0; b < blocks; ++b) {
        for (s32 c = 0; c < m_channels; ++c) {
          if (w.m_data[s64(b) * w.m_blockAlign + c] >= SimpleWav::kCoefficientPairs) refuse("ADPCM predictor out of range");
        }
      }
      const s64 frames = s64(w.m_samplesPerBlock) * blocks;
      if (frames > 0x7FFFFFFF) refuse("too many samples");
      w.m_sampleCount = static_cast<s32>(frames);
    } else {
      s32 frames = w.m_dataSize;
      if (w.m_stereo) frames /= 2;
      if (w.m_bitsPerSample == 16) frames /= 2;
      w.m_sampleCount = frames;
    }
    if (m_sawLoop) {
      if (m_loopStart > m_loopEnd || m_loopEnd > u32(w.m_sampleCount)) refuse("loop outside the sample data");
      w.m_loopStart = static_cast<s32>(m_loopStart);
      w.m_loopEnd = static_cast<s32>(m_loopEnd);
    }
  }

  SimpleWav& m_wav;
  InputStream& m_stream;
  u8* m_buffer;
  s32 m_bufferSize;
  s64 m_streamEnd = InputStream::kNoAreaEnd;
  u8* m_allocated = nullptr;
  u16 m_formatTag = 0;
  s32 m_channels = 0;
  bool m_sawData = false;
  bool m_sawLoop = false;
  const char* m_reason = nullptr;
  u32 m_loopStart = 0;
  u32 m_loopEnd = 0;
};

}  // namespace

bool SimpleWav::load(InputStream& stream, void* buffer, s32 size, const char** error) {
  u8* const previousData = m_data;
  const bool previousOwned = m_ownsData;
  const char* reason = nullptr;
  {
    ThrowingReads throwing(stream);
    WaveReader reader(*this, stream, buffer, size);
    try {
      reader.read();
    } catch (const LoadError&) {
      reason = reader.reason() ? reader.reason() : "truncated file";
    }
    if (!reason && reader.sawData()) {
      // The new data replaces what the sound held before.
      u8* const allocated = reader.releaseAllocation();
      if (previousOwned) delete[] previousData;
      m_ownsData = allocated != nullptr;
    }
    // A refused load's allocation goes with the reader.
  }
  if (error) *error = reason;
  if (!reason) return true;
  if (previousOwned) delete[] previousData;
  m_data = nullptr;
  m_ownsData = false;
  m_dataSize = 0;
  m_sampleCount = 0;
  m_loopStart = -1;
  m_loopEnd = -1;
  return false;
}

void SimpleWav::destroy() {
  if (m_ownsData) delete[] m_data;
  m_data = nullptr;
  m_ownsData = false;
}

}  // namespace Rv
