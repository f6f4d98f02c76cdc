#pragma once
// A sound test's clock and recording: an OpenAL Soft loopback device
// (AudioDevice::openLoopback) mixes only when the test renders it, so the
// number of samples rendered so far is the one clock of the test. What a
// test starts between two renders begins at the first sample of the next
// render, so a moment of the test is the sample index samples() gives then.
//
//   rvtest::LoopbackRecording mix(Game::openALDevice, 22050);
//   const s64 pressed = mix.samples();
//   play(...);
//   mix.advance(0.05);  // 50 ms of the mix
//
// The mix is kept (interleaved stereo floats) and written as a 16-bit PCM
// WAVE for the independent checks (sox, Python).
#include "platform/AudioDevice.h"
#include "rv/Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/Command.h"

namespace rvtest {

class LoopbackRecording {
 public:
  // device: opened with openLoopback(rate).
  LoopbackRecording(Rv::Platform::AudioDevice& device, s32 rate) : m_device(device), m_rate(rate) {}

  s32 rate() const { return m_rate; }
  // Stereo frames mixed so far.
  s64 samples() const { return s64(m_mix.size() / 2); }

  // Lets seconds of the mix pass. The clock is kept in seconds, so that
  // steps of a fractional number of samples (1/60 s at 22050 Hz) do not
  // drift: step n ends at the sample nearest to the sum of the steps.
  void advance(double seconds) {
    m_seconds += seconds;
    renderTo(s64(std::llround(m_seconds * m_rate)));
  }

  // The mix of a channel (0 left, 1 right) at a sample.
  f32 at(s64 sample, s32 channel) const { return m_mix[size_t(sample) * 2 + size_t(channel)]; }

  // The recording as a 16-bit PCM WAVE of one channel (the average of
  // the two) or both.
  void writeWave(const std::string& path, s32 channels) const {
    std::string data;
    data.reserve(size_t(samples()) * size_t(channels) * 2);
    const auto put = [&](f32 v) {
      const s32 s = v >= 1.0f ? 32767 : v <= -1.0f ? -32768 : s32(std::lround(v * 32767.0f));
      data += char(u32(s) & 255);
      data += char((u32(s) >> 8) & 255);
    };
    for (s64 i = 0; i < samples(); ++i) {
      if (channels == 1) {
        put(0.5f * (at(i, 0) + at(i, 1)));
      } else {
        put(at(i, 0));
        put(at(i, 1));
      }
    }
    const u32 blockAlign = u32(channels) * 2;
    std::string body = "WAVE";
    body += "fmt " + le32(16) + le16(1) + le16(u32(channels)) + le32(u32(m_rate)) + le32(u32(m_rate) * blockAlign) +
            le16(blockAlign) + le16(16);
    body += "data" + le32(u32(data.size())) + data;
    writeFile(path, "RIFF" + le32(u32(body.size())) + body);
  }

 private:
  static std::string le16(u32 v) { return std::string{char(v & 255), char((v >> 8) & 255)}; }
  static std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

  void renderTo(s64 sample) {
    const s64 frames = sample - samples();
    if (frames <= 0) return;
    const size_t from = m_mix.size();
    m_mix.resize(from + size_t(frames) * 2);
    ASSERT_TRUE(m_device.render(m_mix.data() + from, s32(frames))) << "not a loopback device";
  }

  Rv::Platform::AudioDevice& m_device;
  s32 m_rate;
  double m_seconds = 0.0;
  std::vector<f32> m_mix;
};

}  // namespace rvtest
