#pragma once
// The online layer's tests on the local game service: a service folder of
// the test's own, the game's frame as the online layer sees it (process
// manager, then the service's answers, then Net), the events of `net`
// recorded, and the stand-in game server at the data package's address,
// which settles after each frame (GameServerStandIn::settle): waits count
// frames, never time.
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Process/OnlineLayerServices.h"
#include "Process/OnlineLog.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSHandler.h"
#include "Process/PinballAVCHandler.h"
#include "Process/PinballPresenceHandler.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Profile/UserProfile.h"

#include "Process/ProcessTestSupport.h"
#include "rv/FileSystem.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/GameServerStandIn.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace nettest {

// The process manager's fake clock (Process/ProcessTestSupport.h).
using processtest::fakeNow;
using processtest::fakeUptime;

// "u1", "u2" (user events) and "n1" (net events) in order.
struct EventLog {
  void user(int e) { events.push_back("u" + std::to_string(e)); }
  void netEvent(int e) { events.push_back("n" + std::to_string(e)); }
  int count(const std::string& e) const {
    int n = 0;
    for (const std::string& x : events) n += x == e ? 1 : 0;
    return n;
  }
  std::vector<std::string> events;
};

// The stand-in started as a game server and set as the data package's
// game server; false when it did not start.
inline bool startGameServer(rvtest::GameServerStandIn& server,
                            rvtest::GameServerStandIn::Faults faults = rvtest::GameServerStandIn::Faults()) {
  faults.protocol = true;
  if (!server.start(faults)) return false;
  GameServerSetting setting;
  setting.set = true;
  setting.ip = server.address().m_Address;
  setting.port = server.port();
  onlineSettings.setGameServer(setting);
  gPTSHandler.Init();
  return true;
}

// The game server's connection closed and every transaction ended before
// the connection and its manager go, then Net reset: step() is one frame
// of the online layer.
template <class Step>
void closeOnlineLayer(Step step) {
  if (PlatformLib::GameServerConnection* c = net.GetGameServer().Get()) c->Disconnect();
  for (int i = 0; i < 2000; ++i) {
    const PlatformLib::GameServerConnection* c = net.GetGameServer().Get();
    if ((!c || c->GetConnectionState() == 0) &&
        PlatformLib::gProcessManager.GetProcessCount() + PlatformLib::gProcessManager.GetNewProcessCount() <= 2) {
      break;
    }
    step();
  }
  net.Reset();
  for (int i = 0; i < 4; ++i) step();
}

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = rvtest::testTempDir();
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    m_savedFiles = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    PlatformLib::gProcessManager.SetUptimeSource(&fakeUptime);
    fakeNow() = PlatformLib::gProcessManager.GetLastUptime();
    userProfile.setDefaultValues();
    log_online.setLevel(Rv::logDebug);
    onlineSettings.setGameServer(GameServerSetting());
    gPTSHandler.Reset();
    GameCenter::reset();
    service().close();
    service().setLogSink([this](const std::string& line) { serviceLog.push_back(line); });
    net.Reset();
    net.Init();
    net.GetUserEvents().RegisterEventHandler<EventLog, &EventLog::user>(&events);
    net.GetNetEvents().RegisterEventHandler<EventLog, &EventLog::netEvent>(&events);
  }
  void TearDown() override {
    net.GetUserEvents().UnregisterEventHandler(&events);
    net.GetNetEvents().UnregisterEventHandler(&events);
    closeOnlineLayer([this] { step(); });
    EXPECT_EQ(PlatformLib::gProcessManager.GetProcessCount() + PlatformLib::gProcessManager.GetNewProcessCount(),
              0);
    server.stop();
    service().close();
    service().setLogSink(nullptr);
    GameCenter::reset();
    gPTSHandler.Reset();
    onlineSettings.setGameServer(GameServerSetting());
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    Rv::fileSystem = m_savedFiles;
  }

  static Rv::Platform::LocalGameService& service() { return GameCenter::service(); }

  void write(const std::string& name, const std::string& text) { rvtest::writeFile(folder + "/" + name, text); }

  // The stand-in game server, set as the data package's game server.
  void startServer(rvtest::GameServerStandIn::Faults faults = rvtest::GameServerStandIn::Faults()) {
    ASSERT_TRUE(startGameServer(server, faults));
  }

  // One frame of the game as the online layer sees it; then the stand-in
  // answers what it sent.
  void step() {
    fakeNow() += 1.0 / 60.0;
    PlatformLib::gProcessManager.Update();
    online.updateNet();
    server.settle();
  }
  template <class Predicate>
  bool stepUntil(Predicate done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      step();
    }
    if (done()) return true;
    ADD_FAILURE() << "not reached within " << maxFrames << " frames";
    return false;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  int connectionState() const { return net.GetGameServer() ? net.GetGameServer()->GetConnectionState() : -1; }

  std::string folder;
  EventLog events;
  OnlineLayerServices online;
  rvtest::GameServerStandIn server;
  std::vector<std::string> serviceLog;

 private:
  Rv::SimpleMemoryFileSystem m_files;
  Rv::FileSystem* m_savedFiles = nullptr;
};

}  // namespace nettest
