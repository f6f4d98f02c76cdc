// WAVE files and MS ADPCM: sample counts, chunks and loops of built files,
// refused files, and decoding that matches sox on files sox encodes.
#include "rv/MemoryInputStream.h"
#include "rv/MsAdpcm.h"
#include "rv/LoadableSimpleWav.h"
#include "rv/Wave.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Low byte first, whatever the host's order. Bits above the lowest 16 are dropped.
std::string u16le(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string u32le(u32 v) { return u16le(v & 0xFFFF) + u16le(v >> 16); }

// The stored size leaves out the pad byte: "abc" is stored with size 3 but takes 8 + 3 + 1 = 12
// bytes. Passing pad as false builds a file whose last pad byte is absent.
std::string chunk(const char* id, const std::string& content, bool pad = true) {
  std::string out = std::string(id, 4) + u32le(u32(content.size())) + content;
  if (pad && content.size() % 2) out += '\0';
  return out;
}

// The RIFF size counts the four letters of WAVE and the chunks, but not the 8 bytes before them.
std::string riff(const std::string& chunks) { return "RIFF" + u32le(u32(4 + chunks.size())) + "WAVE" + chunks; }

std::string pcmFormat(unsigned channels, unsigned bits, const std::string& extra = "") {
  // Bytes for one sample of all channels: 2 channels of 16 bits give 4, and so a byte rate of
  // 88200.
  const unsigned align = channels * bits / 8;
  return chunk("fmt ", u16le(1) + u16le(channels) + u32le(22050) + u32le(22050 * align) + u16le(align) + u16le(bits) + extra);
}

// One row per predictor number, in units of 1/256, so {256, 0} repeats the previous sample.
const s16 kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// The content is 50 bytes: 16 of common fields, the extension size of 32, and then the samples per
// block, the number of pairs and the seven pairs.
std::string adpcmFormat(unsigned channels, unsigned blockAlign, unsigned samplesPerBlock) {
  std::string f = u16le(2) + u16le(channels) + u32le(22050) + u32le(11155) + u16le(blockAlign) + u16le(4) + u16le(32) +
                  u16le(samplesPerBlock) + u16le(7);
  // The cast keeps the two's complement bits, so -256 is written as 00 ff.
  for (const auto& pair : kCoefficients) f += u16le(u16(pair[0])) + u16le(u16(pair[1]));
  return chunk("fmt ", f);
}

// The fixed part is nine 32-bit values, 36 bytes, ending with the loop count and the size of the
// trailing data. Each loop adds 24 bytes, with its start and end as the third and fourth values.
std::string sampler(std::vector<std::pair<u32, u32>> loops, const std::string& samplerData = "") {
  std::string s = u32le(0) + u32le(0) + u32le(45351) + u32le(60) + u32le(0) + u32le(0) + u32le(0) + u32le(u32(loops.size())) +
                  u32le(u32(samplerData.size()));
  for (const auto& [start, end] : loops) s += u32le(0) + u32le(0) + u32le(start) + u32le(end) + u32le(0) + u32le(0);
  return chunk("smpl", s + samplerData);
}

// A repeatable pattern. It is not valid ADPCM as it stands, because the bytes that fall on a
// block's start can exceed the highest predictor number.
std::string bytes(std::size_t n, unsigned seed = 1) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = char((i * 7 + seed * 13) & 0x7F);
  return out;
}

// ADPCM data whose blocks all name predictor 1.
std::string adpcmData(std::size_t n, unsigned blockAlign, unsigned channels) {
  std::string out = bytes(n);
  // Only whole blocks get predictor bytes, one per channel at the block's start. A partial tail
  // keeps the plain pattern.
  for (std::size_t b = 0; b + blockAlign <= n; b += blockAlign) {
    for (unsigned c = 0; c < channels; ++c) out[b + c] = 1;
  }
  return out;
}

// The error stays null after a successful load.
struct Loaded {
  bool ok;
  const char* error;
};

// With a null buffer the sound allocates its own storage. The stream ends with this call, so
// everything must have been read by then.
Loaded load(Rv::SimpleWav& wav, const std::string& file, void* buffer = nullptr, s32 size = 0) {
  Rv::MemoryInputStream stream(file.data(), s32(file.size()));
  const char* error = nullptr;
  const bool ok = wav.load(stream, buffer, size, &error);
  return {ok, error};
}

// The size is passed explicitly because the samples contain zero bytes, which would end a C
// string.
std::string dataOf(const Rv::SimpleWav& wav) { return std::string(reinterpret_cast<const char*>(wav.m_data), std::size_t(wav.m_dataSize)); }

}  // namespace

TEST(Wave, SampleCountsAndFormat) {
  // A blockAlign of 0 marks a PCM case and selects the plain pattern as data.
  struct Case {
    std::string format;
    std::size_t dataSize;
    unsigned blockAlign;
    unsigned channels;
    s32 sampleCount;
  };
  // The extended format tag with a 22-byte extension. Its last 16 bytes are filler and are
  // accepted as they are, so the sound is counted like plain 16-bit stereo.
  const std::string extensible =
      chunk("fmt ", u16le(0xFFFE) + u16le(2) + u32le(22050) + u32le(88200) + u16le(4) + u16le(16) + u16le(22) + u16le(16) +
                        u32le(3) + std::string(16, 'g'));
  // PCM counts are the data size over the bytes per sample of all channels: 4000 / 4 = 1000. ADPCM
  // counts are whole blocks times samples per block: 10240 / 1024 = 10 blocks of 2036 give 20360.
  // Stereo counts are per channel.
  const Case cases[] = {
      {pcmFormat(2, 16), 4000, 0, 0, 1000},
      {pcmFormat(1, 16), 4000, 0, 0, 2000},
      {pcmFormat(2, 8), 4000, 0, 0, 2000},
      {pcmFormat(1, 8), 4001, 0, 0, 4001},
      {extensible, 4000, 0, 0, 1000},
      {adpcmFormat(1, 1024, 2036), 10240, 1024, 1, 20360},
      {adpcmFormat(1, 1024, 2036), 10240 + 700, 1024, 1, 20360},  // a partial last block does not count
      {adpcmFormat(2, 1024, 1012), 4096, 1024, 2, 4048},
      {adpcmFormat(1, 256, 500), 256 * 3, 256, 1, 1500},
  };
  for (const Case& c : cases) {
    const std::string data = c.blockAlign ? adpcmData(c.dataSize, c.blockAlign, c.channels) : bytes(c.dataSize);
    Rv::SimpleWav wav;
    const Loaded result = load(wav, riff(c.format + chunk("data", data)));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.error, nullptr);
    EXPECT_EQ(wav.m_sampleCount, c.sampleCount) << c.dataSize;
    // The bytes of a partial last block are still loaded, although they add no samples.
    EXPECT_EQ(wav.m_dataSize, s32(c.dataSize));
    EXPECT_EQ(dataOf(wav), data);
    EXPECT_TRUE(wav.m_ownsData);
    EXPECT_EQ(wav.m_sampleRate, 22050);
    // -1 in both fields means that the sound has no loop.
    EXPECT_EQ(wav.m_loopStart, -1);
    EXPECT_EQ(wav.m_loopEnd, -1);
  }

  Rv::SimpleWav wav;
  ASSERT_TRUE(load(wav, riff(adpcmFormat(2, 1024, 1012) + chunk("data", adpcmData(2048, 1024, 2)))).ok);
  EXPECT_TRUE(wav.m_stereo);
  EXPECT_EQ(wav.m_bitsPerSample, 4);
  EXPECT_EQ(wav.m_blockAlign, 1024);
  EXPECT_EQ(wav.m_byteRate, 11155);
  EXPECT_EQ(wav.m_samplesPerBlock, 1012);
  // The predictor table is taken from the file's format chunk and kept in the same row order.
  EXPECT_EQ(std::memcmp(wav.m_coefficients, kCoefficients, sizeof kCoefficients), 0);
  wav.destroy();
  // destroy also resets the pointer and the ownership flag, so the object can be loaded again.
  EXPECT_EQ(wav.m_data, nullptr);
  EXPECT_FALSE(wav.m_ownsData);
}

TEST(Wave, ChunksAndLoops) {
  const std::string data = bytes(10000);
  struct Case {
    const char* what;
    std::string file;
    s32 loopStart;
    s32 loopEnd;
  };
  // The 10000 bytes hold 5000 mono samples, so the first case also shows that a loop may end
  // exactly at the sample count. Only the first of several loops is used. With the data ahead of
  // the format, the samples can be counted only once both chunks are known.
  const Case cases[] = {
      {"first loop", riff(pcmFormat(1, 16) + sampler({{100, 5000}, {7, 9}}) + chunk("data", data)), 100, 5000},
      {"no loops", riff(pcmFormat(1, 16) + sampler({}) + chunk("data", data)), -1, -1},
      {"no sampler chunk", riff(pcmFormat(1, 16) + chunk("data", data)), -1, -1},
      // Sampler data and longer format chunks are skipped by their sizes.
      {"sampler data", riff(pcmFormat(1, 16) + sampler({{1, 2}}, "xyz") + chunk("data", data)), 1, 2},
      {"format extra", riff(pcmFormat(1, 16, u16le(0)) + chunk("data", data)), -1, -1},
      // Other chunks are skipped, with the pad byte of an odd size.
      {"odd chunk", riff(pcmFormat(1, 16) + chunk("LIST", "abc") + chunk("data", data)), -1, -1},
      {"data first", riff(chunk("data", data) + chunk("junk", "") + pcmFormat(1, 16)), -1, -1},
  };
  for (const Case& c : cases) {
    Rv::SimpleWav wav;
    const Loaded result = load(wav, c.file);
    ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
    EXPECT_EQ(wav.m_loopStart, c.loopStart) << c.what;
    EXPECT_EQ(wav.m_loopEnd, c.loopEnd) << c.what;
    EXPECT_EQ(wav.m_sampleCount, 5000) << c.what;
    EXPECT_EQ(dataOf(wav), data) << c.what;
  }

  // The odd chunk takes exactly 4 bytes: the data chunk follows right after.
  const std::string odd = chunk("LIST", "abc");
  EXPECT_EQ(odd.size(), 12u);

  // An odd data chunk at the end of the file without its pad byte.
  Rv::SimpleWav wav;
  // Here the RIFF size leaves out the pad byte as well, so the header and the file's real length
  // agree.
  std::string noPad = riff(pcmFormat(1, 8) + chunk("data", "abc", false));
  EXPECT_TRUE(load(wav, noPad).ok);
  EXPECT_EQ(dataOf(wav), "abc");

  // The same when the RIFF size counts the missing pad byte.
  std::string padCounted = riff(pcmFormat(1, 8) + chunk("data", "abc"));
  // Now the header promises one byte more than the file has. That is accepted because only padding
  // is absent.
  padCounted.pop_back();
  EXPECT_TRUE(load(wav, padCounted).ok);
  EXPECT_EQ(dataOf(wav), "abc");

  // A file without data leaves the data as it was.
  const u8* before = wav.m_data;
  EXPECT_TRUE(load(wav, riff(pcmFormat(1, 8))).ok);
  EXPECT_EQ(wav.m_data, before);
  EXPECT_TRUE(wav.m_ownsData);
  // The count is still 3, from the kept bytes and the newly read 8-bit mono format.
  EXPECT_EQ(wav.m_sampleCount, 3);
  // New data replaces the old (which is freed).
  EXPECT_TRUE(load(wav, riff(pcmFormat(1, 8) + chunk("data", "wxyz"))).ok);
  EXPECT_EQ(dataOf(wav), "wxyz");
}

TEST(Wave, CallersBuffer) {
  const std::string data = bytes(4000);
  const std::string file = riff(pcmFormat(2, 16) + chunk("data", data));
  // The buffer is larger than the size passed to load, so the filler at offset 4000 shows any
  // write beyond it.
  std::vector<u8> buffer(5000, 0xEE);
  Rv::SimpleWav wav;
  ASSERT_TRUE(load(wav, file, buffer.data(), 4000).ok);
  EXPECT_EQ(wav.m_data, buffer.data());
  // The sound only borrows the caller's memory. destroy must not free it, since the vector will do
  // that itself.
  EXPECT_FALSE(wav.m_ownsData);
  EXPECT_EQ(std::memcmp(buffer.data(), data.data(), 4000), 0);
  EXPECT_EQ(buffer[4000], 0xEE);
  wav.destroy();

  // A buffer too small for the data is not written past.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // One byte too small. The filler at the start survives, so the size is compared before the first
  // sample byte is copied.
  const Loaded small = load(wav, file, buffer.data(), 3999);
  EXPECT_FALSE(small.ok);
  EXPECT_STREQ(small.error, "sample data larger than the buffer");
  EXPECT_EQ(wav.m_data, nullptr);
  EXPECT_EQ(buffer[0], 0xEE);
}

TEST(Wave, RefusedFiles) {
  // Two whole ADPCM blocks. The PCM cases below use the same 2048 bytes as 1024 mono 16-bit
  // samples.
  const std::string data = adpcmData(2048, 1024, 1);
  std::string badPredictor = data;
  // This is the first byte of the second block, and the last valid predictor is 6. Checking just
  // the first block would miss it.
  badPredictor[1024] = 7;
  // One byte short of the declared size. Unlike an absent pad byte this is a lost sample byte, so
  // the file is refused.
  std::string sizeBeyond = riff(pcmFormat(1, 16) + "data" + u32le(4001) + bytes(4000));
  // The ADPCM limits follow from the layout. A block header takes 7 bytes per channel, so 6 and 13
  // are one too small for mono and stereo. The header holds two samples and each later byte two
  // more, so a mono block of 1024 bytes has at most 2 + 1017 * 2 = 2036, and a stereo one 2 + 1010
  // = 1012 per channel.
  struct Case {
    std::string file;
    const char* error;
  };
  // The short chunks cut the 50-byte ADPCM format to 48, a plain format below 16, and the sampler
  // chunk below its 36 fixed bytes or inside its first loop. A loop must not end after sample 1024
  // or before its own start. 0xFFFFFFFF would turn into -1 as a signed number, which is the mark
  // for no loop.
  const Case cases[] = {
      {riff(adpcmFormat(1, 1024, 2036) + chunk("data", badPredictor)), "ADPCM predictor out of range"},
      {riff(adpcmFormat(1, 6, 2) + chunk("data", data)), "ADPCM block smaller than its header"},
      {riff(adpcmFormat(2, 13, 2) + chunk("data", data)), "ADPCM block smaller than its header"},
      {riff(adpcmFormat(1, 1024, 2037) + chunk("data", data)), "ADPCM block too small for its samples"},
      {riff(adpcmFormat(2, 1024, 1013) + chunk("data", data)), "ADPCM block too small for its samples"},
      {riff(adpcmFormat(3, 1024, 500) + chunk("data", data)), "ADPCM with other than one or two channels"},
      {riff(chunk("fmt ", adpcmFormat(1, 1024, 2036).substr(8, 48)) + chunk("data", data)), "format chunk too short"},
      {riff(chunk("fmt ", std::string(14, '\0')) + chunk("data", data)), "format chunk too short"},
      {sizeBeyond, "sample data beyond the end of the file"},
      {riff(pcmFormat(1, 16) + chunk("smpl", std::string(35, '\0')) + chunk("data", data)), "sampler chunk too short"},
      {riff(pcmFormat(1, 16) + chunk("smpl", sampler({{1, 2}}).substr(8, 40)) + chunk("data", data)), "sampler chunk too short"},
      {riff(pcmFormat(1, 16) + sampler({{10, 1025}}) + chunk("data", data)), "loop outside the sample data"},
      {riff(pcmFormat(1, 16) + sampler({{10, 9}}) + chunk("data", data)), "loop outside the sample data"},
      {riff(pcmFormat(1, 16) + sampler({{0xFFFFFFFF, 0xFFFFFFFF}}) + chunk("data", data)), "loop outside the sample data"},
  };
  for (const Case& c : cases) {
    Rv::SimpleWav wav;
    const Loaded result = load(wav, c.file);
    EXPECT_FALSE(result.ok) << c.error;
    EXPECT_STREQ(result.error, c.error);
    // A refused file leaves neither data nor a sample count behind, even when the error was found
    // late in the file.
    EXPECT_EQ(wav.m_data, nullptr);
    EXPECT_EQ(wav.m_sampleCount, 0);
  }

  // Every truncation of a file fails; a refused load frees what the sound
  // held.
  const std::string file = riff(pcmFormat(2, 16) + chunk("LIST", "abc") + sampler({{1, 2}}) + chunk("data", bytes(64)));
  Rv::SimpleWav wav;
  // The sound starts out full, so the first refused load below has something to free.
  ASSERT_TRUE(load(wav, file).ok);
  // The 64 data bytes need no pad, so even the longest cut loses a real sample byte and has to
  // fail.
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Loaded result = load(wav, file.substr(0, n));
    EXPECT_FALSE(result.ok) << n;
    EXPECT_NE(result.error, nullptr);
    EXPECT_EQ(wav.m_data, nullptr);
  }
  // 30 bytes reach past the 12-byte file header and the 8-byte chunk header, but hold only 10 of
  // the 16 format bytes.
  EXPECT_STREQ(load(wav, file.substr(0, 30)).error, "truncated file");
}

namespace {

// A stream that can neither seek nor tell its end, like a pipe.
class PipeStream : public Rv::InputStream {
 public:
  // The buffer is far smaller than the files, so loading has to refill it many times and cross its
  // borders.
  explicit PipeStream(std::string bytes) : m_bytes(std::move(bytes)) { allocateBuffer_(64); }
  // May deliver fewer bytes than asked for, so callers must go by the returned count. The end is
  // reported only by a call that finds nothing left.
  s32 lread(void* memory, s32 count, Rv::SysError& error) override {
    const std::size_t n = std::min(std::size_t(count), m_bytes.size() - m_position);
    if (n == 0) {
      error.set(Rv::SysError::EndOfData);
      return 0;
    }
    std::memcpy(memory, m_bytes.data() + m_position, n);
    m_position += n;
    return s32(n);
  }

 private:
  std::string m_bytes;
  std::size_t m_position = 0;
};

}  // namespace

TEST(Wave, StreamsThatCannotSeek) {
  const std::string data = bytes(3000);
  // The stream has to be read through everything it skips: the odd LIST chunk with its pad byte
  // and the two bytes of sampler data.
  PipeStream pipe(riff(pcmFormat(1, 16) + chunk("LIST", bytes(501)) + sampler({{5, 6}}, "xy") + chunk("data", data)));
  Rv::SimpleWav wav;
  const char* error = nullptr;
  ASSERT_TRUE(wav.load(pipe, nullptr, 0, &error)) << error;
  EXPECT_EQ(dataOf(wav), data);
  EXPECT_EQ(wav.m_loopStart, 5);
  // After the load the stream has the default error handler, so nothing that load may have
  // installed stays behind for the next reader.
  EXPECT_EQ(pipe.errorHandler(), Rv::defaultInputStreamErrorHandler);

  // A data size far beyond the data fails at its end.
  PipeStream lying("RIFF" + u32le(0xFFFFFFF0) + "WAVE" + pcmFormat(1, 16) + "data" + u32le(0x7FFFFFF0) + bytes(3 << 20));
  EXPECT_FALSE(wav.load(lying, nullptr, 0, &error));
  EXPECT_STREQ(error, "truncated file");
  // The part that did arrive is released.
  EXPECT_EQ(wav.m_data, nullptr);
}

namespace {

struct SoxSound {
  std::string file;
  // Samples of all channels interleaved, so stereo has two entries per sample position.
  std::vector<s16> pcm;
};

// A sound that sox encodes as MS ADPCM, and its own decoding of it.
SoxSound soxSound(const std::string& name, const std::string& channels, const std::string& synth) {
  const std::string dir = rvtest::testTempDir();
  const std::string wav = dir + "/" + name + ".wav";
  const std::string raw = dir + "/" + name + ".raw";
  std::string output;
  // The -R option keeps sox's random numbers the same on each run, which matters for the white
  // noise.
  const std::string encode = "sox -R -n -r 22050 -c " + channels + " -e ms-adpcm " + rvtest::shellQuote(wav) + " synth " + synth;
  EXPECT_EQ(rvtest::runCommand(encode + " 2>&1", output), 0) << encode << "\n" << output;
  // Dithering is switched off with -D, because added noise would spoil the exact comparison.
  const std::string decode = "sox -D " + rvtest::shellQuote(wav) + " -t raw -e signed-integer -b 16 -L " + rvtest::shellQuote(raw);
  EXPECT_EQ(rvtest::runCommand(decode + " 2>&1", output), 0) << decode << "\n" << output;
  SoxSound sound;
  sound.file = rvtest::readFile(wav);
  const std::string pcm = rvtest::readFile(raw);
  sound.pcm.resize(pcm.size() / 2);
  for (std::size_t i = 0; i < sound.pcm.size(); ++i) {
    // The inner casts stop a negative char from spreading its sign into the other byte. The pair
    // is joined as 16 bits, low byte first, before it becomes signed.
    sound.pcm[i] = s16(u16(u8(pcm[2 * i]) | (u8(pcm[2 * i + 1]) << 8)));
  }
  return sound;
}

}  // namespace

TEST(MsAdpcm, DecodesLikeSox) {
  const SoxSound sounds[] = {
      soxSound("mono", "1", "0.5 sine 100-6000 vol 0.9"),
      soxSound("stereo", "2", "0.5 sine 440 whitenoise vol 0.95"),
  };
  for (const SoxSound& sound : sounds) {
    Rv::SimpleWav wav;
    const Loaded result = load(wav, sound.file);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(wav.m_bitsPerSample, 4);
    const s32 channels = wav.m_stereo ? 2 : 1;
    // The sample count is per channel, while the raw output holds the samples of all channels.
    ASSERT_EQ(s64(wav.m_sampleCount) * channels, s64(sound.pcm.size()));
    // The ranges below reach the end of the third block, so the sound has to be longer than that.
    ASSERT_GT(wav.m_sampleCount, 3 * wav.m_samplesPerBlock);

    Rv::MsAdpcmDecoder decoder;
    decoder.initialize(wav);
    EXPECT_EQ(decoder.sampleCount(), wav.m_sampleCount);
    // Two extra cells with a marker value show any write past the requested samples.
    std::vector<s16> out(sound.pcm.size() + 2, 0x5555);
    ASSERT_TRUE(decoder.decode(out.data(), 0, wav.m_sampleCount));
    EXPECT_TRUE(std::equal(sound.pcm.begin(), sound.pcm.end(), out.begin()));
    EXPECT_EQ(out[sound.pcm.size()], 0x5555);

    // Ranges that start inside a block and cross block ends.
    const s32 spb = wav.m_samplesPerBlock;
    // For example {spb - 1, 3} takes the last sample of the first block and the first two of the
    // second, and {2 * spb, spb} is exactly the third block.
    const s32 ranges[][2] = {{spb + 17, 1500}, {1, 10}, {spb - 1, 3}, {2 * spb, spb}, {wav.m_sampleCount - 5, 5}};
    for (const auto& range : ranges) {
      std::vector<s16> part(std::size_t(range[1] * channels) + 1, 0x5555);
      ASSERT_TRUE(decoder.decode(part.data(), range[0], range[1]));
      // Both range numbers count per-channel samples, so they are multiplied by the channel count
      // to index the interleaved data.
      EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, sound.pcm.begin() + range[0] * channels)) << range[0];
      EXPECT_EQ(part.back(), 0x5555);
    }

    // Ranges outside the sound are refused.
    EXPECT_FALSE(decoder.decode(out.data(), wav.m_sampleCount - 5, 6));
    EXPECT_FALSE(decoder.decode(out.data(), -1, 2));
    EXPECT_FALSE(decoder.decode(out.data(), 0, -1));
    // An empty range at the very end is valid; only a range that goes past it, or a negative
    // number, is refused.
    EXPECT_TRUE(decoder.decode(out.data(), wav.m_sampleCount, 0));
  }
}

TEST(MsAdpcm, BlockHeaderAndBadBlocks) {
  // One mono block: predictor 0, delta 16, sample 1 = 1234, sample 2 = -5,
  // then nibbles.
  std::string block = std::string(1, '\0') + u16le(16) + u16le(1234) + u16le(u16(-5)) + std::string(9, char(0x17));
  Rv::SimpleWav wav;
  // The 16-byte block has 7 header bytes and 9 data bytes: two header samples and 18 nibbles make
  // 20.
  ASSERT_TRUE(load(wav, riff(adpcmFormat(1, 16, 20) + chunk("data", block))).ok);
  ASSERT_EQ(wav.m_sampleCount, 20);
  Rv::MsAdpcmDecoder decoder;
  decoder.initialize(wav);
  s16 out[20];
  // Starting at 1 skips the first output. Sample 2 of the header is the older one and is played
  // first, so -5 comes before 1234.
  ASSERT_TRUE(decoder.decode(out, 1, 10));
  EXPECT_EQ(out[0], 1234);
  ASSERT_TRUE(decoder.decode(out, 0, 3));
  EXPECT_EQ(out[0], -5);
  EXPECT_EQ(out[1], 1234);
  // Nibble 1: (1234 * 256) >> 8 + 1 * 16.
  EXPECT_EQ(out[2], 1250);

  // A sound that did not come from load: the decoder checks the block itself.
  wav.m_data[0] = 9;
  decoder.initialize(wav);
  EXPECT_FALSE(decoder.decode(out, 0, 1));
  wav.m_data[0] = 0;
  // One more than the 20 samples that a 16-byte block can hold.
  wav.m_samplesPerBlock = 21;
  decoder.initialize(wav);
  EXPECT_FALSE(decoder.decode(out, 0, 1));

  // Extreme steps and coefficients stay within 16 bits.
  std::string loud = std::string(1, '\6') + u16le(0x7FFF) + u16le(0x8000) + u16le(0x8000) + std::string(9, char(0x77));
  ASSERT_TRUE(load(wav, riff(adpcmFormat(1, 16, 20) + chunk("data", loud))).ok);
  // Set after the load, so these replace the row that predictor 6 uses. With both samples at
  // -32768 the two products add up to 2^31, one more than a signed 32-bit number can hold. The
  // result has to be limited to 32767 and must not wrap round.
  wav.m_coefficients[6][0] = -32768;
  wav.m_coefficients[6][1] = -32768;
  decoder.initialize(wav);
  ASSERT_TRUE(decoder.decode(out, 0, 20));
  EXPECT_EQ(out[2], 32767);
}

// The wrapper passes the file on to the sound it contains and reports failure as a plain false.
TEST(Wave, LoadableReadsWholeFileAndRefusesTruncated) {
  const std::string file = riff(pcmFormat(2, 16) + chunk("data", bytes(4000)));
  Rv::LoadableSimpleWav loadable;
  Rv::MemoryInputStream stream(file.data(), s32(file.size()));
  ASSERT_TRUE(loadable.loadableLoad("a.wav", stream, nullptr));
  EXPECT_TRUE(loadable.wav().m_stereo);
  EXPECT_EQ(dataOf(loadable.wav()), bytes(4000));
  loadable.loadableDestroy();
  EXPECT_EQ(loadable.wav().m_data, nullptr);

  // The header still promises 4000 data bytes, but the last 100 are cut off.
  const std::string cut = file.substr(0, file.size() - 100);
  Rv::MemoryInputStream cutStream(cut.data(), s32(cut.size()));
  EXPECT_FALSE(loadable.loadableLoad("a.wav", cutStream, nullptr));
}
