// OpenAL output through OpenAL Soft's wave-file back end, chosen with an
// ALSOFT_CONF file written here: no sound device is needed.
#include "platform/AudioDevice.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include "support/TestPaths.h"

using Rv::Platform::AudioDevice;

namespace {

constexpr int kRate = 22050;
constexpr int kToneFrames = kRate / 10;  // 0.1 s
constexpr int kAmplitude = 12000;

// OpenAL Soft reads its configuration once per process, so every test here
// shares one file, written before the library is first used. The folder is
// the process's own: test processes run in parallel.
class AudioDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp" / ("AudioDevice-" + std::to_string(getpid()));
    const std::filesystem::path& dir = s_dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    s_wavePath = (dir / "out.wav").string();
    const std::string config = (dir / "alsoft.conf").string();
    rvtest::writeFile(config,
                      "drivers = wave\n"
                      "[general]\n"
                      "frequency = " + std::to_string(kRate) + "\n"
                      "channels = stereo\n"
                      "sample-type = int16\n"
                      "dither = false\n"
                      "[wave]\n"
                      "file = " + s_wavePath + "\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(s_dir, ignored);
  }
  static std::filesystem::path s_dir;
  static std::string s_wavePath;
};
std::filesystem::path AudioDeviceTest::s_dir;
std::string AudioDeviceTest::s_wavePath;

std::vector<s16> tone() {
  std::vector<s16> samples(kToneFrames);
  for (int i = 0; i < kToneFrames; ++i)
    samples[size_t(i)] = s16(std::lround(kAmplitude * std::sin(2 * M_PI * 440.0 * i / kRate)));
  return samples;
}

}  // namespace

TEST_F(AudioDeviceTest, PlaysAToneIntoTheWaveFile) {
  std::filesystem::remove(s_wavePath);
  {
    AudioDevice audio;
    ASSERT_TRUE(audio.open()) << audio.error();
    EXPECT_STRNE(audio.deviceName(), "");
    EXPECT_EQ(audio.outputFrequency(), kRate);
    const std::vector<s16> samples = tone();
    const u32 buffer = audio.createBuffer(Rv::StaticArray<const s16>(samples.data(), s32(samples.size())), 1, kRate);
    ASSERT_NE(buffer, 0u);
    const u32 source = audio.play(buffer);
    ASSERT_NE(source, 0u);
    EXPECT_TRUE(audio.waitUntilStopped(source, 10.0));
    EXPECT_FALSE(audio.isPlaying(source));
    audio.close();  // the back end completes the file's sizes on close
  }
  ASSERT_TRUE(std::filesystem::exists(s_wavePath));

  // The back end writes WAVE_FORMAT_EXTENSIBLE, which Python's wave module
  // reads only from 3.12 on: the header is checked with struct, and wave
  // then reads the samples under an equivalent plain PCM header.
  const std::string result = rvtest::runPython("import io, struct, wave\n"
                                               "data = open('" + s_wavePath + "', 'rb').read()\n" + R"(
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE'
assert struct.unpack('<I', data[4:8])[0] == len(data) - 8, 'RIFF size'
pos, chunks = 12, {}
while pos + 8 <= len(data):
    kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    chunks[kind] = data[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
fmt = chunks[b'fmt ']
tag, channels, rate, byte_rate, align, bits = struct.unpack('<HHIIHH', fmt[:16])
if tag == 0xFFFE:
    assert fmt[24:40] == bytes.fromhex('0100000000001000800000aa00389b71'), 'PCM sub-format'
else:
    assert tag == 1, tag
pcm = io.BytesIO()
with wave.open(pcm, 'wb') as w:
    w.setnchannels(channels); w.setsampwidth(bits // 8); w.setframerate(rate)
    w.writeframes(chunks[b'data'])
pcm.seek(0)
with wave.open(pcm, 'rb') as w:
    frames = w.readframes(w.getnframes())
    left = struct.unpack('<%dh' % (len(frames) // 2), frames)[0::2]
    right = struct.unpack('<%dh' % (len(frames) // 2), frames)[1::2]
    loud = [i for i, s in enumerate(left) if abs(s) > 8]
    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), byte_rate, align)
    print(loud[-1] - loud[0] + 1 if loud else 0, max(map(abs, left)), max(map(abs, right)))
)");
  std::istringstream lines(result);
  int channels = 0, width = 0, rate = 0, byteRate = 0, align = 0, span = 0, peakLeft = 0, peakRight = 0;
  lines >> channels >> width >> rate >> byteRate >> align >> span >> peakLeft >> peakRight;
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(rate, kRate);
  EXPECT_EQ(byteRate, kRate * 4);
  EXPECT_EQ(align, 4);
  // The tone lasts its 2205 frames (the mixer fades it in over a few), in
  // the middle of both channels at a level below the source's.
  EXPECT_NEAR(span, kToneFrames, 80) << result;
  EXPECT_GT(peakLeft, kAmplitude / 3) << result;
  EXPECT_LE(peakLeft, kAmplitude + 1) << result;
  EXPECT_NEAR(peakLeft, peakRight, kAmplitude / 20) << result;
}

TEST_F(AudioDeviceTest, RefusesBadBuffersAndUnknownDevices) {
  AudioDevice audio;
  EXPECT_FALSE(audio.open("no such device"));
  EXPECT_FALSE(audio.isOpen());
  EXPECT_STRNE(audio.error(), "");
  const s16 samples[4] = {1, 2, 3, 4};
  EXPECT_EQ(audio.createBuffer(Rv::StaticArray<const s16>(samples, 4), 1, kRate), 0u);  // closed

  ASSERT_TRUE(audio.open()) << audio.error();
  EXPECT_EQ(audio.createBuffer(Rv::StaticArray<const s16>(samples, 3), 2, kRate), 0u);  // half a frame
  EXPECT_EQ(audio.createBuffer(Rv::StaticArray<const s16>(samples, 4), 3, kRate), 0u);
  EXPECT_EQ(audio.createBuffer(Rv::StaticArray<const s16>(samples, 4), 2, 0), 0u);
  EXPECT_EQ(audio.createBuffer(Rv::StaticArray<const s16>(samples, 0), 1, kRate), 0u);
  EXPECT_EQ(audio.play(12345), 0u);

  // A buffer still playing can be deleted: its source stops first.
  const u32 buffer = audio.createBuffer(Rv::StaticArray<const s16>(samples, 4), 2, kRate);
  ASSERT_NE(buffer, 0u);
  const u32 source = audio.play(buffer, 0.5f);
  ASSERT_NE(source, 0u);
  audio.deleteBuffer(buffer);
  EXPECT_FALSE(audio.isPlaying(source));
  EXPECT_EQ(audio.play(buffer), 0u);
  audio.deleteSource(source);
  EXPECT_FALSE(audio.isPlaying(source));
}

// A source fed through a queue of buffers on the loopback device, which
// mixes only when asked: a buffer counts as processed once mixed past.
TEST_F(AudioDeviceTest, StreamsQueuedBuffersThroughTheLoopbackDevice) {
  AudioDevice audio;
  EXPECT_EQ(audio.createSource(), 0u);  // closed
  EXPECT_FALSE(audio.render(nullptr, 0));
  ASSERT_TRUE(audio.openLoopback(kRate)) << audio.error();
  EXPECT_EQ(audio.outputFrequency(), kRate);
  const u32 source = audio.createSource();
  const u32 first = audio.createStreamBuffer();
  const u32 second = audio.createStreamBuffer();
  ASSERT_TRUE(source && first && second);
  std::vector<s16> samples(2 * 1000, 8192);
  EXPECT_FALSE(audio.bufferData(first, samples.data(), 3, 1, kRate));  // half a frame
  EXPECT_FALSE(audio.bufferData(first, samples.data(), 4000, 3, kRate));
  EXPECT_FALSE(audio.bufferData(first, nullptr, 4000, 2, kRate));
  ASSERT_TRUE(audio.bufferData(first, samples.data(), 4000, 2, kRate));
  ASSERT_TRUE(audio.bufferDataStatic(second, samples.data(), 4000, 2, kRate));
  ASSERT_TRUE(audio.queueBuffer(source, first));
  ASSERT_TRUE(audio.queueBuffer(source, second));
  EXPECT_EQ(audio.queuedBuffers(source), 2);
  audio.setSourceGain(source, 0.5f);
  audio.setSourcePitch(source, 1.0f);
  EXPECT_EQ(audio.sourceGain(source), 0.5f);
  EXPECT_EQ(audio.sourceState(source), AudioDevice::SourceState::Initial);
  audio.playSource(source);
  EXPECT_EQ(audio.unqueueBuffer(source), 0u);  // nothing played yet

  std::vector<f32> mix(2 * 1500);
  ASSERT_TRUE(audio.render(mix.data(), 1500));
  EXPECT_NEAR(mix[2 * 1200], 0.25f * 0.5f, 1e-3f);
  EXPECT_EQ(audio.processedBuffers(source), 1);
  EXPECT_EQ(audio.unqueueBuffer(source), first);
  audio.pauseSource(source);
  EXPECT_EQ(audio.sourceState(source), AudioDevice::SourceState::Paused);
  audio.playSource(source);
  ASSERT_TRUE(audio.render(mix.data(), 1500));
  EXPECT_EQ(audio.sourceState(source), AudioDevice::SourceState::Stopped);
  EXPECT_EQ(mix[2 * 1400], 0.0f);
  audio.resetSource(source);
  EXPECT_EQ(audio.queuedBuffers(source), 0);
  audio.close();
  EXPECT_FALSE(audio.render(mix.data(), 10));
}
