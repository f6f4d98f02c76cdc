#pragma once
// The data-package check run for real against the stand-in package server:
// the library folder under a test folder of its own (XDG_DATA_HOME), the
// process manager on the online clock of the test (a 60th of a second a
// frame) and frames a millisecond apart in real time, so that the loopback
// transfer moves on between them.
#include "Process/AppleUpdatePTSDataProcess.h"
#include "Process/OnlineSettings.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/UpdatePTSDataProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/Command.h"

namespace ptscheck {

inline double& onlineNow() {
  static double now = 0.0;
  return now;
}
inline double onlineUptime() { return onlineNow(); }

class CheckRig : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = rvtest::testTempDir();
    const char* old = std::getenv("XDG_DATA_HOME");
    m_hadData = old != nullptr;
    if (old) m_oldData = old;
    ::setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    m_library = m_root + "/pinball/library";
    std::filesystem::create_directories(m_library);
    m_tmp = m_library + "/PTSData.rvp.tmp";
    m_cached = m_library + "/PTSData.rvp";
    PlatformLib::gProcessManager.SetUptimeSource(&onlineUptime);
    AppleUpdatePTSDataProcess::SetStallSecondsForTesting(0);
  }
  void TearDown() override {
    onlineSettings.setDataPackageServer(Rv::String(), Rv::String());
    AppleUpdatePTSDataProcess::SetStallSecondsForTesting(0);
    // Processes still registered finish before the next test.
    for (int i = 0; i < 20 && PlatformLib::gProcessManager.GetProcessCount() > 0; ++i) frame();
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    if (m_hadData) ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }

  static void useServer(const std::string& url, const std::string& ca = "") {
    onlineSettings.setDataPackageServer(Rv::String(url.c_str()), Rv::String(ca.c_str()));
  }

  // One frame of the process manager.
  static void frame() {
    onlineNow() += 1.0 / 60.0;
    PlatformLib::gProcessManager.Update();
  }

  // Frames a millisecond apart until the check ends or the time is up.
  static void runUntilFinished(const PlatformLib::RCOReference<cUpdatePTSDataProcess>& check, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!check->IsFinished() && std::chrono::steady_clock::now() < end) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // A check started from currentVersion and run to its end.
  static PlatformLib::RCOReference<cUpdatePTSDataProcess> check(int currentVersion, double seconds = 10.0) {
    PlatformLib::RCOReference<cUpdatePTSDataProcess> p(cUpdatePTSDataProcess::Create(currentVersion));
    runUntilFinished(p, seconds);
    EXPECT_TRUE(p->IsFinished());
    return p;
  }

  std::string m_root, m_library, m_tmp, m_cached;
  bool m_hadData = false;
  std::string m_oldData;
};

}  // namespace ptscheck
