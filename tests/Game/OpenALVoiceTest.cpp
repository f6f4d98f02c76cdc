// The streaming voice: chunks of files that sox writes (16-bit PCM and MS
// ADPCM, mono and stereo, lengths that are no whole number of chunks, loops
// added to them) come out exactly as sox decodes them, across chunk ends
// and the inclusive loop end; on the loopback device a voice refills one
// buffer a frame and starts again after running dry.
#include "SfxFixture.h"

#include "Game/OpenALVoice.h"
#include "Game/WaveStream.h"

#include "rv/MemoryInputStream.h"
#include "rv/Wave.h"
#include "support/Command.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include "support/TestPaths.h"

using Game::OpenALVoice;
using Game::WaveStream;

namespace {

struct SoxFile {
  std::string name;
  std::string bytes;       // the WAVE file
  std::vector<s16> pcm;    // sox's decoding, interleaved
  s32 channels = 1;
};

// Writes a sound with sox (with a "smpl" loop appended when loopEnd >= 0)
// and decodes it back with sox.
SoxFile soxFile(const std::string& name, const std::string& encoding, s32 channels, double seconds,
                s32 loopStart = -1, s32 loopEnd = -1) {
  const std::string dir = std::filesystem::path(rvtest::testTempDir()).string();
  const std::string wav = dir + "/" + name + ".wav";
  const std::string raw = dir + "/" + name + ".raw";
  std::string output;
  const std::string encode = "sox -R -n -r 22050 -c " + std::to_string(channels) + " " + encoding + " " +
                             rvtest::shellQuote(wav) + " synth " + std::to_string(seconds) +
                             " sine 200-5000 sine 330 vol 0.9";
  EXPECT_EQ(rvtest::runCommand(encode + " 2>&1", output), 0) << encode << "\n" << output;
  const std::string decode = "sox -D " + rvtest::shellQuote(wav) + " -t raw -e signed-integer -b 16 -L " + rvtest::shellQuote(raw);
  EXPECT_EQ(rvtest::runCommand(decode + " 2>&1", output), 0) << decode << "\n" << output;
  if (loopEnd >= 0) {
    // A sampler chunk with one forward loop, after sox's chunks.
    rvtest::runPython(
        "import struct\n"
        "path = " + std::string("'") + wav + "'\n"
        "data = open(path, 'rb').read()\n"
        "smpl = struct.pack('<9I', 0, 0, 0, 60, 0, 0, 0, 1, 0) + struct.pack('<6I', 0, 0, " +
        std::to_string(loopStart) + ", " + std::to_string(loopEnd) + ", 0, 0)\n"
        "data += b'smpl' + struct.pack('<I', len(smpl)) + smpl\n"
        "data = data[:4] + struct.pack('<I', len(data) - 8) + data[8:]\n"
        "open(path, 'wb').write(data)\n");
  }
  SoxFile file;
  file.name = name;
  file.bytes = rvtest::readFile(wav);
  file.channels = channels;
  const std::string pcm = rvtest::readFile(raw);
  file.pcm.resize(pcm.size() / 2);
  for (size_t i = 0; i < file.pcm.size(); ++i) file.pcm[i] = s16(u16(u8(pcm[2 * i]) | (u8(pcm[2 * i + 1]) << 8)));
  return file;
}

bool load(Rv::SimpleWav& wav, const std::string& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  const char* error = nullptr;
  const bool ok = wav.load(stream, nullptr, 0, &error);
  EXPECT_TRUE(ok) << (error ? error : "");
  return ok;
}

// What a stream of the decoded frames gives, looping [start, end].
std::vector<s16> expected(const SoxFile& file, s32 samples, s32 loopStart, s32 loopEnd) {
  std::vector<s16> out;
  const s32 frames = s32(file.pcm.size()) / file.channels;
  s32 position = 0;
  while (s32(out.size()) < samples && position < frames) {
    for (s32 c = 0; c < file.channels; ++c) out.push_back(file.pcm[size_t(position * file.channels + c)]);
    ++position;
    if (loopEnd >= 0 && position > loopEnd) position = loopStart;
  }
  return out;
}

}  // namespace

TEST(WaveStream, ChunksMatchSoxAcrossChunkEndsAndLoops) {
  struct Case {
    SoxFile file;
    s32 loopStart, loopEnd;  // -1: none
    bool loopWhole;          // the caller asks for a loop
  };
  const std::string pcm16 = "-b 16 -e signed-integer";
  const std::string adpcm = "-e ms-adpcm";
  const Case cases[] = {
      {soxFile("pcm_mono", pcm16, 1, 1.1), -1, -1, false},
      {soxFile("pcm_stereo", pcm16, 2, 0.9), -1, -1, false},
      {soxFile("adpcm_mono", adpcm, 1, 1.1), -1, -1, false},
      {soxFile("adpcm_stereo", adpcm, 2, 0.9), -1, -1, false},
      {soxFile("pcm_stereo_whole", pcm16, 2, 0.3), -1, -1, true},
      {soxFile("pcm_mono_loop", pcm16, 1, 1.0, 1000, 9000), 1000, 9000, false},
      {soxFile("adpcm_stereo_loop", adpcm, 2, 1.0, 300, 5000), 300, 5000, false},
      {soxFile("adpcm_mono_short_loop", adpcm, 1, 0.5, 4000, 4010), 4000, 4010, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.name);
    Rv::SimpleWav wav;
    ASSERT_TRUE(load(wav, c.file.bytes));
    const s32 frames = s32(c.file.pcm.size()) / c.file.channels;
    ASSERT_EQ(wav.m_sampleCount, frames);
    WaveStream stream;
    ASSERT_TRUE(stream.prepare(wav, c.loopWhole));
    const bool loops = c.loopEnd >= 0 || c.loopWhole;
    const s32 loopStart = c.loopEnd >= 0 ? c.loopStart : 0;
    const s32 loopEnd = c.loopEnd >= 0 ? c.loopEnd : frames - 1;
    EXPECT_EQ(stream.loopEnd(), loops ? loopEnd : -1);
    EXPECT_EQ(stream.chunkFrames(), c.file.channels == 2 ? 4096 : 8192);
    ASSERT_NE(frames % stream.chunkFrames(), 0);

    std::vector<s16> got;
    std::vector<s16> area(WaveStream::kChunkBytes / 2 + 1, 0x5555);
    const s32 chunks = loops ? 3 * frames / stream.chunkFrames() + 2 : 1000;
    for (s32 i = 0; i < chunks; ++i) {
      const s32 bytes = stream.fill(area.data());
      if (bytes == 0) break;
      ASSERT_LE(bytes, WaveStream::kChunkBytes);
      if (loops) ASSERT_EQ(bytes, WaveStream::kChunkBytes);
      EXPECT_EQ(area.back(), 0x5555);
      got.insert(got.end(), area.begin(), area.begin() + bytes / 2);
    }
    if (!loops) {
      EXPECT_EQ(got.size(), c.file.pcm.size());
      EXPECT_FALSE(stream.hasData());
      EXPECT_EQ(stream.fill(area.data()), 0);
    }
    const std::vector<s16> want = expected(c.file, s32(got.size()), loopStart, loops ? loopEnd : -1);
    ASSERT_EQ(got.size(), want.size());
    const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(mismatch.first == got.end()) << "first difference at sample " << (mismatch.first - got.begin());
  }
}

TEST(WaveStream, RefusesWhatTheVoiceCannotPlay) {
  Rv::SimpleWav wav;
  ASSERT_TRUE(load(wav, sfxtest::pcmWave(100, 1, 8)));
  WaveStream stream;
  const char* error = nullptr;
  EXPECT_FALSE(stream.prepare(wav, false, &error));
  EXPECT_STREQ(error, "8-bit PCM is not supported");
  EXPECT_FALSE(stream.hasData());
  // A loop end one past the last frame, which the reader allows, ends at
  // the last frame.
  Rv::SimpleWav looped;
  ASSERT_TRUE(load(looped, sfxtest::pcmWave(100, 1, 16, 22050, 10, 100)));
  ASSERT_TRUE(stream.prepare(looped, false));
  EXPECT_EQ(stream.loopEnd(), 99);
  // A wave not loaded yet streams nothing.
  Rv::SimpleWav empty;
  ASSERT_TRUE(stream.prepare(empty, true));
  EXPECT_FALSE(stream.hasData());
}

namespace {

class VoiceTest : public sfxtest::SfxFixture {};

}  // namespace

TEST_F(VoiceTest, RefillsOneBufferAFrameAndRecoversFromAnUnderrun) {
  const SoxFile file = soxFile("voice", "-b 16 -e signed-integer", 2, 2.0);
  Rv::SimpleWav wav;
  ASSERT_TRUE(load(wav, file.bytes));
  OpenALVoice voice;
  ASSERT_TRUE(voice.create(Game::openALDevice));
  ASSERT_TRUE(voice.submit(wav, false));
  const u32 source = voice.source();
  EXPECT_EQ(Game::openALDevice.queuedBuffers(source), 3);
  EXPECT_EQ(voice.stream().position(), 3 * 4096);
  voice.start();
  EXPECT_TRUE(voice.isPlaying());
  voice.process();  // nothing played yet
  EXPECT_EQ(voice.refills(), 0);

  // Two buffers played: one refill a frame.
  mix(2 * 4096 + 100);
  voice.process();
  EXPECT_EQ(voice.refills(), 1);
  EXPECT_EQ(Game::openALDevice.queuedBuffers(source), 3);
  voice.process();
  EXPECT_EQ(voice.refills(), 2);
  voice.process();
  EXPECT_EQ(voice.refills(), 2);
  EXPECT_EQ(voice.stream().position(), 5 * 4096);

  // Run dry: the source stops; the next frame queues the next chunk and
  // plays again, and no played buffer is heard twice.
  mix(4 * 4096);
  EXPECT_EQ(Game::openALDevice.sourceState(source), Rv::Platform::AudioDevice::SourceState::Stopped);
  EXPECT_TRUE(voice.isPlaying());
  voice.process();
  EXPECT_EQ(Game::openALDevice.sourceState(source), Rv::Platform::AudioDevice::SourceState::Playing);
  EXPECT_EQ(Game::openALDevice.queuedBuffers(source), 1);
  voice.process();
  voice.process();
  EXPECT_EQ(Game::openALDevice.queuedBuffers(source), 3);
  EXPECT_EQ(voice.stream().position(), 8 * 4096);

  // To the end: the data runs out, the rest plays out, the voice ends.
  for (int frame = 0; frame < 40 && voice.isPlaying(); ++frame) {
    mix(4096);
    voice.process();
  }
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_FALSE(voice.stream().hasData());
}

TEST_F(VoiceTest, PlaysTheWaveFuzzCorpusWithoutFault) {
  const std::filesystem::path corpus = std::filesystem::path(RV_SOURCE_DIR) / "fuzz" / "corpus" / "wave";
  s32 played = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string bytes = rvtest::readFile(entry.path().string());
    Rv::SimpleWav wav;
    Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    if (!wav.load(stream, nullptr, 0, nullptr)) continue;
    OpenALVoice voice;
    ASSERT_TRUE(voice.create(Game::openALDevice));
    if (!voice.submit(wav, true)) {
      ++refused;
      EXPECT_FALSE(voice.isPlaying());
      continue;
    }
    voice.start();
    for (int frame = 0; frame < 6; ++frame) {
      mix(3000);
      voice.process();
    }
    voice.stop();
    EXPECT_FALSE(voice.isPlaying()) << entry.path();
    ++played;
  }
  EXPECT_GE(played, 3);
  EXPECT_GE(refused, 1);  // the 8-bit one
}

// The loopback mix of a stereo source at gain 1 and the output's rate is
// the samples themselves, so what the device plays can be held against
// sox's decoding: across chunk ends, the loop end, and an underrun (the
// source runs dry and is silent until the next frame starts it again with
// the next chunk, nothing played twice or skipped).
TEST_F(VoiceTest, TheMixIsSoxsDecodingThroughLoopsAndAnUnderrun) {
  struct Case {
    SoxFile file;
    s32 loopStart, loopEnd;
  };
  const Case cases[] = {
      {soxFile("mix_adpcm_loop", "-e ms-adpcm", 2, 1.0, 300, 5000), 300, 5000},
      {soxFile("mix_pcm_whole", "-b 16 -e signed-integer", 2, 0.7), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.name);
    Rv::SimpleWav wav;
    ASSERT_TRUE(load(wav, c.file.bytes));
    const s32 frames = s32(c.file.pcm.size()) / 2;
    const s32 loopStart = c.loopEnd >= 0 ? c.loopStart : 0;
    const s32 loopEnd = c.loopEnd >= 0 ? c.loopEnd : frames - 1;
    const std::vector<s16> want = expected(c.file, 2 * 200000, loopStart, loopEnd);
    OpenALVoice voice;
    ASSERT_TRUE(voice.create(Game::openALDevice));
    ASSERT_TRUE(voice.submit(wav, true));
    voice.setGain(1.0f);
    voice.start();
    s32 played = 0;
    s32 silent = 0;
    std::vector<f32> block;
    for (int frame = 0; frame < 30; ++frame) {
      const s32 n = frame == 10 ? 3 * 4096 + 500 : 1000;
      block.assign(size_t(n) * 2, 1.0f);
      ASSERT_TRUE(Game::openALDevice.render(block.data(), n));
      const s32 queued = (3 + voice.refills()) * 4096;
      const s32 take = std::min(n, queued - played);
      for (s32 i = 0; i < 2 * take; ++i) {
        ASSERT_EQ(std::lround(block[size_t(i)] * 32768.0f), want[size_t(2 * played + i)])
            << "frame " << frame << ", sample " << (2 * played + i);
      }
      for (s32 i = 2 * take; i < 2 * n; ++i) ASSERT_EQ(block[size_t(i)], 0.0f) << "frame " << frame;
      silent += n - take;
      played += take;
      voice.process();
    }
    EXPECT_GT(silent, 0);  // the underrun happened
    EXPECT_GT(played, 2 * (loopEnd + 1));  // through the loop end twice
  }
}
