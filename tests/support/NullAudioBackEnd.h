#pragma once
// OpenAL Soft's null back end for every device a test program opens by
// default: a configuration file in the build folder's test-tmp, named after
// the program's purpose and its process, handed over through ALSOFT_CONF.
// The library reads it once, before its first use, so a program defines
// one global instance:
//
//   const rvtest::NullAudioBackEnd g_nullAudio{"sound"};
//
// The including program defines RV_BINARY_DIR.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>
#include "support/TestPaths.h"

namespace rvtest {

struct NullAudioBackEnd {
  explicit NullAudioBackEnd(const char* purpose) {
    const std::filesystem::path dir = std::filesystem::path(RV_BINARY_DIR) / "test-tmp";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    path = (dir / ("alsoft-" + std::string(purpose) + "-" + std::to_string(getpid()) + ".conf")).string();
    if (FILE* file = std::fopen(path.c_str(), "w")) {
      std::fputs("drivers = null\n", file);
      std::fclose(file);
    }
    setenv("ALSOFT_CONF", path.c_str(), 1);
  }
  ~NullAudioBackEnd() { std::remove(path.c_str()); }
  NullAudioBackEnd(const NullAudioBackEnd&) = delete;
  NullAudioBackEnd& operator=(const NullAudioBackEnd&) = delete;

  std::string path;
};

}  // namespace rvtest
