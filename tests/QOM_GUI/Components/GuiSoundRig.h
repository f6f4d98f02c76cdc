#pragma once
// The GUI sound tests' rig: waves synthesised by sox (checked with soxi),
// the audio manager on OpenAL Soft's wave-file back end (the program's one
// rvtest::WaveFileAudioBackEnd), moments measured from the device's
// opening, and the click onsets of the recording found by Python's wave.
#include "Game/SfxManager.h"

#include "rv/Types.h"
#include "support/WaveFileAudioBackEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace guisound {

constexpr s32 kRate = 22050;

// The program's recording device (read by OpenAL Soft before the first
// device opens).
extern rvtest::WaveFileAudioBackEnd waveAudio;

// The click: a 30 ms 880 Hz burst at the head of a 0.3 s wave (so that
// rapid presses overlap as voices and still part in the recording); the
// music: a 2 s 220 Hz loop. Made once per program.
const std::string& clickWave();
const std::string& musicWave();
// soxi's answer for a wave file ("-D" duration, "-r" rate ...).
std::string soxi(const std::string& option, const std::string& path);

// The sample indices at which a click starts in a mono 16-bit recording:
// a 2 ms window louder than quiet after at least 10 ms of quiet.
std::vector<s64> clickOnsets(const std::string& wavePath);

// The onsets are the moments (samples since the device opened) once the
// device's output lag, the median of onset - moment, is taken off: as many
// as the moments, each within one 1/60 s frame, the lag at most four.
::testing::AssertionResult onsetsMatch(const std::vector<s64>& onsets, const std::vector<s64>& moments);

// Seconds since the audio device opened (the start of the recording).
class RecordingClock {
 public:
  void opened() { m_opened = std::chrono::steady_clock::now(); }
  double now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_opened).count(); }
  s64 sample() const { return s64(now() * kRate); }

 private:
  std::chrono::steady_clock::time_point m_opened;
};

// The GUI voices of the audio manager that are playing now.
s32 playingGuiVoices();

}  // namespace guisound
