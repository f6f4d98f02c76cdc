#pragma once
// Running a program from a test within a memory and a time limit.
#include <string>

namespace rvtest {

// A command line that runs the command within the limits: the sanitizers'
// resident-memory limit (and no one allocation above it) and `timeout`. A
// command that passes either is killed and fails.
inline std::string underLimits(const std::string& command, int megabytes, int seconds) {
  const std::string mb = std::to_string(megabytes);
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=" + mb + ":max_allocation_size_mb=" + mb +
         "\" timeout " + std::to_string(seconds) + " " + command;
}

}  // namespace rvtest
