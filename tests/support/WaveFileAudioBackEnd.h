#pragma once
// OpenAL Soft's wave-file back end for every device a test program opens by
// default: the device mixes in real time into a WAVE file instead of a
// sound card. A configuration file in the build folder's test-tmp, named
// after the program's purpose and its process, is handed over through
// ALSOFT_CONF; the library reads it once, before its first use, so a
// program defines one global instance:
//
//   const rvtest::WaveFileAudioBackEnd g_waveAudio{"demo", 22050};
//
// The recording is g_waveAudio.wavePath; its header is complete once the
// device is closed. The device mixes small updates (period_size), so that
// what a frame starts lands in the file within a few milliseconds of the
// moment it was started, measured from the device's opening. The
// including program defines RV_BINARY_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>
#include "support/TestPaths.h"

namespace rvtest {

struct WaveFileAudioBackEnd {
  // rate: the output rate in Hz; mono, 16-bit samples.
  WaveFileAudioBackEnd(const char* purpose, int rate) : rate(rate) {
    const std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const std::string stem = "alsoft-" + std::string(purpose) + "-" + std::to_string(getpid());
    path = (dir / (stem + ".conf")).string();
    wavePath = (dir / (stem + ".wav")).string();
    std::filesystem::remove(wavePath, ignored);
    if (FILE* file = std::fopen(path.c_str(), "w")) {
      std::fprintf(file,
                   "drivers = wave\n"
                   "frequency = %d\n"
                   "channels = mono\n"
                   "sample-type = int16\n"
                   "period_size = %d\n"
                   "periods = 2\n"
                   "[wave]\n"
                   "file = %s\n",
                   rate, kPeriod, wavePath.c_str());
      std::fclose(file);
    }
    setenv("ALSOFT_CONF", path.c_str(), 1);
  }
  ~WaveFileAudioBackEnd() {
    std::remove(path.c_str());
    if (!keepRecording) std::remove(wavePath.c_str());
  }
  WaveFileAudioBackEnd(const WaveFileAudioBackEnd&) = delete;
  WaveFileAudioBackEnd& operator=(const WaveFileAudioBackEnd&) = delete;

  static constexpr int kPeriod = 128;
  int rate;
  std::string path;
  std::string wavePath;
  // Set by a test that failed, so that the recording can be listened to.
  bool keepRecording = false;
};

}  // namespace rvtest
