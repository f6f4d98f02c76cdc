#pragma once
// The data-package check run for real against the stand-in package server:
// the library folder under a test folder of its own (XDG_DATA_HOME) and the
// process manager on the online clock of the test (a 60th of a second a
// frame). While a transfer runs, the frames take no time on that clock
// (the transfer moves on in real time, however many frames that is), with
// the processor yielded between them.
#include "Process/AppleUpdatePTSDataProcess.h"
#include "Process/OnlineSettings.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/UpdatePTSDataProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Command.h"
#include "support/WaitUntil.h"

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

  // A frame of no time on the online clock, while a transfer runs.
  static void transferFrame() { PlatformLib::gProcessManager.Update(); }

  // Frames until the check ends: no time limit of the test's own (the
  // transfer's stall limit is libcurl's; CTest's time-out ends a hang).
  static void runUntilFinished(const PlatformLib::RCOReference<cUpdatePTSDataProcess>& check) {
    rvtest::runUntil([&] { return check->IsFinished(); }, [] { transferFrame(); });
  }

  // A check started from currentVersion and run to its end.
  static PlatformLib::RCOReference<cUpdatePTSDataProcess> check(int currentVersion) {
    PlatformLib::RCOReference<cUpdatePTSDataProcess> p(cUpdatePTSDataProcess::Create(currentVersion));
    runUntilFinished(p);
    EXPECT_TRUE(p->IsFinished());
    return p;
  }

  std::string m_root, m_library, m_tmp, m_cached;
  bool m_hadData = false;
  std::string m_oldData;
};

}  // namespace ptscheck
