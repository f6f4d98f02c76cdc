#pragma once
// The GUI sound tests' rig: waves synthesised by sox (checked with soxi),
// the audio manager on an OpenAL Soft loopback device that the test
// renders (rvtest::LoopbackRecording: moments are sample indices of its
// mix), and the click onsets of the recording found by Python.
#include "Game/SfxManager.h"

#include "rv/Types.h"
#include "support/LoopbackRecording.h"
#include "support/NullAudioBackEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guisound {

constexpr s32 kRate = 22050;

// The program's default device, for the tests that open one through the
// audio manager: OpenAL Soft's null back end (read by OpenAL Soft before
// the first device opens).
extern const rvtest::NullAudioBackEnd nullAudio;

// Game::openALDevice opened as a loopback device at kRate; false, with the
// device's error as a test failure, when it does not open. The audio
// manager is to be initialised after it.
bool openLoopback();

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
// The recording written as a mono WAVE into the test's temporary folder
// (kept there after the test, to be listened to), and its click onsets.
std::vector<s64> clickOnsets(const rvtest::LoopbackRecording& recording);

// The onsets are the moments (sample indices of the mix at which the
// sounds were started) once the lag common to them, the median of
// onset - moment, is taken off: as many as the moments, each within one
// 1/60 s frame. The loopback device has no output latency (a sound
// started between two renders begins with the next), so the lag is at
// most the onsets' 2 ms window.
::testing::AssertionResult onsetsMatch(const std::vector<s64>& onsets, const std::vector<s64>& moments);

// The GUI voices of the audio manager that are playing now.
s32 playingGuiVoices();

}  // namespace guisound
