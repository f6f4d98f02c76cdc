#pragma once
// The game-server connection's tests: connections, their transaction
// managers and the stand-in game server speaking the protocol, driven on
// the fake clock. Every wait counts updates, the stand-in settled after
// each (ChannelFixture::pumpUntil).
#include "ChannelTestSupport.h"

#include "Process/PlatformLib/GameServerConnection.h"
#include "Process/PlatformLib/GameServerTransaction.h"
#include "Process/PlatformLib/ScoreboardTransactions.h"

#include <string>
#include <vector>

namespace gameservertest {

using namespace channeltest;
using PlatformLib::GameServerConnection;
using PlatformLib::GameServerTransaction;
using PlatformLib::GameServerTransactionManager;
using PlatformLib::GSScoreboardQueryTransaction;
using PlatformLib::GSSetScoreTransaction;
using PlatformLib::GSUpdateFriendsTransaction;

// The state events a connection triggers.
struct EventRecorder {
  void onState(PlatformLib::eGameServerConnectionState s) { events.push_back(static_cast<int>(s)); }
  std::vector<int> events;
};

class GameServerFixture : public ChannelFixture {
 public:
  void TearDown() override {
    // Every connection back to idle, so that its channel has finished too.
    for (GameServerConnection* c : connections) c->Disconnect();
    pumpUntil([&] {
      for (GameServerConnection* c : connections) {
        if (c->GetConnectionState() != 0) return false;
      }
      return true;
    });
    ChannelFixture::TearDown();
  }

  bool startServer(GameServerStandIn::Faults faults = GameServerStandIn::Faults()) {
    faults.protocol = true;
    return server.start(faults);
  }

  GameServerConnection* newConnection() {
    GameServerConnection* c = hold(new GameServerConnection());
    connections.push_back(c);
    return c;
  }
  GameServerTransactionManager* newManager(GameServerConnection* c) { return hold(new GameServerTransactionManager(c)); }

  void connect(GameServerConnection& c, const std::string& user = "ab", const std::string& key = "7") {
    const PlatformLib::NetworkAddress a = server.address();
    c.Connect(a.m_Address, a.m_Port, "Orvy2", 0, Rv::PureString(user.data(), static_cast<int>(user.size())),
              Rv::PureString(key.data(), static_cast<int>(key.size())));
  }

  // Runs until the connection is logged in or back at 0 (after leaving it).
  bool settle(GameServerConnection& c) {
    return pumpUntil([&] { return c.GetConnectionState() == 4 || c.GetConnectionState() == 0; });
  }
  bool logIn(GameServerConnection& c, const std::string& user = "ab") {
    connect(c, user);
    settle(c);
    return c.GetConnectionState() == 4;
  }
  bool idle(GameServerConnection& c) { return pumpUntil([&] { return c.GetConnectionState() == 0; }); }

  // A started and logged-in connection with its manager.
  GameServerTransactionManager* loggedInManager(GameServerStandIn::Faults faults = GameServerStandIn::Faults()) {
    if (!startServer(faults)) {
      ADD_FAILURE() << "the stand-in did not start";
      return nullptr;
    }
    connection = newConnection();
    GameServerTransactionManager* m = newManager(connection);
    EXPECT_TRUE(logIn(*connection));
    return m;
  }

  // The same with the faults one case of a table sets.
  using Fault = void (*)(GameServerStandIn::Faults&);
  GameServerTransactionManager* loggedInManager(Fault fault) {
    GameServerStandIn::Faults faults;
    fault(faults);
    return loggedInManager(faults);
  }
  // Ends one case of a table: the connection back at idle, the stand-in
  // stopped.
  void endCase() {
    if (connection) {
      connection->Disconnect();
      idle(*connection);
    }
    server.stop();
  }

  template <class T>
  bool finish(const RCOReference<T>& t) {
    return pumpUntil([&] { return t->IsFinished(); });
  }

  GameServerConnection* connection = nullptr;
  std::vector<GameServerConnection*> connections;
};

// The packets the stand-in received on a channel with a command byte.
inline std::vector<Bytes> packetsOf(GameServerStandIn& server, std::uint8_t channel, std::uint8_t command) {
  std::vector<Bytes> out;
  for (const Bytes& p : server.packets()) {
    if (p.size() >= 2 && p[0] == channel && p[1] == command) out.push_back(p);
  }
  return out;
}

}  // namespace gameservertest
