// The game-server connection against the stand-in server: the handshake on
// the wire and its replies, the key, keep-alive on the fake clock, dispatch
// by channel, and every failure passing through 5 and 6 back to 0.
#include "GameServerTestSupport.h"

#include "Process/PlatformLib/GameServerLog.h"
#include "support/LogCapture.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gameservertest;

class GameServerConnectionTest : public GameServerFixture {
 public:
  // The connection's states, each once, in the order they were seen.
  std::vector<int> statesUntilSettled(GameServerConnection& c) {
    // The state at the call is the first entry, so the lists expected after connect() start at 1:
    // Connect has left 0 before any update runs.
    std::vector<int> seen{c.GetConnectionState()};
    pumpUntil([&] {
      if (c.GetConnectionState() != seen.back()) seen.push_back(c.GetConnectionState());
      // Without the size check a connection still at 0 or 4 would end the wait at once. States are
      // read between updates, so one entered and left within a single update is not in the list.
      return seen.size() > 1 && (seen.back() == 4 || seen.back() == 0);
    });
    return seen;
  }
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(GameServerConnectionTest, HandshakeOnTheWire) {
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  ASSERT_TRUE(logIn(*c));
  const std::vector<Bytes> handshakes = packetsOf(server, 85, 0);
  ASSERT_EQ(handshakes.size(), 1u);
  // Channel 85 is 0x55, followed by command 0. Each text stands behind its length byte: 02 for
  // "ab", 05 for "Orvy2", 01 for the key "7" (0x37). The user name comes before the game name
  // here, although Connect takes them the other way round.
  Bytes expected{0x55, 0x00, 0x03, 0x02, 'a', 'b', 0x05, 'O', 'r', 'v', 'y', '2', 0x01, 0x37};
  EXPECT_EQ(rvtest::toHex(handshakes[0].data(), handshakes[0].size()), rvtest::toHex(expected.data(), expected.size()))
      << "sent in plain text, no padding";
}

TEST_F(GameServerConnectionTest, NamesAndKeysAreCutAtACharacter) {
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  std::string alias;
  for (int i = 0; i < 35; ++i) alias += "\xC3\xA9";  // 70 bytes of two-byte characters
  std::string key;
  for (int i = 0; i < 100; ++i) key += "\xE2\x82\xAC";  // 300 bytes of three-byte characters
  const PlatformLib::NetworkAddress a = server.address();
  std::string game(70, 'g');
  c->Connect(a.m_Address, a.m_Port, Rv::PureString(game.data(), 70), 0, Rv::PureString(alias.data(), 70),
             Rv::PureString(key.data(), 300));
  settle(*c);
  const std::vector<Bytes> handshakes = packetsOf(server, 85, 0);
  ASSERT_EQ(handshakes.size(), 1u);
  const Bytes& h = handshakes[0];
  ASSERT_GE(h.size(), 4u);
  // Offset 3 holds the user name's length byte, and each length leads to the next: 4 + 64 = 68 is
  // the game name's, 68 + 1 + 64 = 133 the key's, and 133 + 1 + 255 = 389 is the size of the whole
  // packet.
  std::size_t at = 3;
  EXPECT_EQ(h[at], 64) << "the user name: 32 whole characters";
  EXPECT_EQ(Bytes(h.begin() + 4, h.begin() + 68), text(alias.substr(0, 64)));
  at = 4 + h[3];
  ASSERT_LT(at, h.size());
  EXPECT_EQ(h[at], 64) << "the game name";
  at += 1 + h[at];
  ASSERT_LT(at, h.size());
  EXPECT_EQ(h[at], 255) << "the key: 85 whole characters";
  EXPECT_EQ(h.size(), at + 1 + 255);
}

// A key is 32 characters, each read as one value: digits give 0 to 9 and letters of either case 10
// to 35, so 'Z' is 10 + 25 = 35.
TEST(GameServerKey, ParsesEachCharacterRange) {
  struct Case {
    const char* name;
    std::string key;
    bool valid;
    int at;  // a value checked at this position
    int value;
  };
  const std::string base(32, '0');
  auto with = [&](int i, char ch) {
    std::string k = base;
    k[static_cast<std::size_t>(i)] = ch;
    return k;
  };
  const Case cases[] = {
      {"upper Z", with(5, 'Z'), true, 5, 35},
      {"lower z", with(5, 'z'), true, 5, 35},
      {"nine", with(5, '9'), true, 5, 9},
      {"lower a", with(0, 'a'), true, 0, 10},
      {"upper A", with(31, 'A'), true, 31, 10},
      {"a dash", with(7, '-'), false, 6, 0},
      {"31 characters", std::string(31, 'z'), false, 0, 0},
      {"33 characters", std::string(33, 'z'), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char out[32];
    // 0xEE is no value a character can give, so a position the parser left untouched fails the
    // checks for 0 below.
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(PlatformLib::ParseKey(Rv::PureString(c.key.data(), static_cast<int>(c.key.size())), out), c.valid);
    EXPECT_EQ(out[c.at], c.value);
    // Holds for refused keys too. With 'a' at position 0 the result is 10 | 0 | 0 | 0 = 10; for 31
    // times 'z' it must be 0, not 35.
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], c.at < 4 ? c.value : 0) << "the first four bytes are zeroed";
  }
}

struct ReplyCase {
  const char* name;
  void (*fault)(GameServerStandIn::Faults&);
  std::vector<int> states;
  std::vector<int> events;
};

TEST_F(GameServerConnectionTest, HandshakeReplies) {
  // States and events are numbered apart: a login passes states 1, 2, 3, 4 but raises events 1, 2,
  // 3, and a refused reply passes 1, 2, 3, 5, 6, 0 but raises only 1, 2, 0.
  const ReplyCase cases[] = {
      {"accepted", [](GameServerStandIn::Faults&) {}, {1, 2, 3, 4}, {1, 2, 3}},
      {"reply code 2", [](GameServerStandIn::Faults& f) { f.replyCode = 2; }, {1, 2, 3, 5, 6, 0}, {1, 2, 0}},
      {"reply code 1 is accepted", [](GameServerStandIn::Faults& f) { f.replyCode = 1; }, {1, 2, 3, 4}, {1, 2, 3}},
      {"a 4-byte reply", [](GameServerStandIn::Faults& f) { f.cutReply = true; }, {1, 2, 3, 5, 6, 0}, {1, 2, 0}},
      {"a '-' in the key", [](GameServerStandIn::Faults& f) { f.badKeyCharacter = true; }, {1, 2, 3, 5, 6, 0},
       {1, 2, 0}},
      {"a key of 31 characters", [](GameServerStandIn::Faults& f) { f.keyLength = 31; }, {1, 2, 3, 5, 6, 0},
       {1, 2, 0}},
  };
  for (const ReplyCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    GameServerStandIn::Faults faults;
    rc.fault(faults);
    ASSERT_TRUE(startServer(faults));
    GameServerConnection* c = newConnection();
    EventRecorder recorder;
    c->GetStateEvent().RegisterEventHandler<EventRecorder, &EventRecorder::onState>(&recorder);
    connect(*c);
    EXPECT_EQ(statesUntilSettled(*c), rc.states);
    EXPECT_EQ(recorder.events, rc.events);
    if (c->GetConnectionState() == 4) {
      EXPECT_EQ(c->GetServerUserId(), 300u) << "55 00 00 00 01 2C 20 and the key";
      const TCPChannel* channel = c->GetChannel().Get();
      connect(*c, "someone else", "8");
      pumpFor(5);
      EXPECT_EQ(c->GetConnectionState(), 4) << "Connect while logged in changes nothing";
      EXPECT_EQ(c->GetChannel().Get(), channel);
      EXPECT_EQ(c->GetServerUserId(), 300u);
    }
    // The recorder is local to this turn of the loop while the connection lives until teardown, so
    // the handler has to go before the recorder does.
    c->GetStateEvent().UnregisterEventHandler(&recorder);
    c->Disconnect();
    idle(*c);
    server.stop();
  }
}

TEST_F(GameServerConnectionTest, PeerCloseEndsAtIdleAndALaterConnectWorks) {
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  ASSERT_TRUE(logIn(*c));
  server.closeConnection();
  std::vector<int> seen{4};
  pumpUntil([&] {
    if (c->GetConnectionState() != seen.back()) seen.push_back(c->GetConnectionState());
    return seen.back() == 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 0}));
  ASSERT_TRUE(logIn(*c));
  EXPECT_EQ(server.handshakes(), 2u);

  // A refused connection passes through the same states.
  GameServerConnection* refused = newConnection();
  const PlatformLib::NetworkAddress closed = GameServerStandIn::closedPortAddress();
  refused->Connect(closed.m_Address, closed.m_Port, "Orvy2", 0, "ab", "7");
  EXPECT_EQ(statesUntilSettled(*refused), (std::vector<int>{1, 2, 5, 6, 0})) << "3 passes within an update";
}

// A disconnect before the connection's first update (a sign-out right
// after a sign-in) ends at idle, with the channel gone and no connection
// made; a later connect works, and disconnects at every state in between
// end at idle too.
TEST_F(GameServerConnectionTest, ADisconnectAtAnyStateEndsAtIdle) {
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  connect(*c);
  c->Disconnect();
  ASSERT_TRUE(idle(*c));
  EXPECT_FALSE(c->GetChannel());
  pumpFor(5);
  EXPECT_EQ(server.handshakes(), 0u);
  // Disconnecting after 0, 1, 2 and 3 updates catches the login at different stages. Each turn
  // waits for 0 so that the next Connect starts from idle.
  for (int updates = 0; updates < 4; ++updates) {
    connect(*c);
    pumpFor(updates);
    c->Disconnect();
    c->Disconnect();  // twice: once more while closing
    ASSERT_TRUE(idle(*c)) << updates;
  }
  ASSERT_TRUE(logIn(*c));
}

TEST_F(GameServerConnectionTest, KeepAliveAfterTenSecondsWithoutASend) {
  GameServerTransactionManager* manager = loggedInManager();
  ASSERT_EQ(connection->GetConnectionState(), 4);
  // Sends, by the connection's own clock, over 25 s in steps of 0.25 s.
  std::vector<double> sends;
  double last = connection->GetLastSendTime();
  // 100 steps of 0.25 s are 25 s: room for a send after 10 s and another after 20 s, but not for a
  // third. The limit of 10.5 allows two steps of lateness.
  for (int i = 0; i < 100; ++i) {
    step(0.25);
    if (connection->GetLastSendTime() != last) {
      last = connection->GetLastSendTime();
      sends.push_back(last);
    }
  }
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_GT(sends[0], 10.0);
  EXPECT_LE(sends[0], 10.5);
  EXPECT_GT(sends[1] - sends[0], 10.0) << "the next no earlier than 10 s later";
  EXPECT_LE(sends[1] - sends[0], 10.5);
  waitUntil([&] { return server.keepAlives() == 2; });

  // A transaction's packets count as sends.
  RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(manager, 7, 300, 1000, nullptr));
  ASSERT_TRUE(finish(t));
  EXPECT_FALSE(t->HasError());
  const double transactionSend = connection->GetLastSendTime();
  EXPECT_GT(transactionSend, sends[1]);
  const double now = connection->GetTimeInState();
  while (connection->GetTimeInState() < transactionSend + 9.5) step(0.25);
  server.settle();  // it has read all that the connection sent
  EXPECT_EQ(server.keepAlives(), 2u) << "no keep-alive within 10 s of the transaction";
  EXPECT_GT(connection->GetTimeInState(), now);
  // 8 steps of 0.25 s lead from at least 9.5 s to at least 11.5 s after the transaction's send,
  // past the ten seconds.
  for (int i = 0; i < 8; ++i) step(0.25);
  waitUntil([&] { return server.keepAlives() == 3; });
}

// Keeps a copy of what is left to read in each packet when it is handed over. That can include
// padding, so the test compares only the leading bytes.
class Receiver : public PlatformLib::GameServerChannel {
 public:
  Receiver(GameServerConnection* c, char number) : GameServerChannel(c, number) {}
  void OnDataReceived(ReadBuffer& packet) override {
    Bytes b(static_cast<std::size_t>(packet.GetRemaining()));
    packet.Read(static_cast<int>(b.size()), reinterpret_cast<char*>(b.data()));
    received.push_back(b);
  }
  std::vector<Bytes> received;
};

TEST_F(GameServerConnectionTest, DispatchesOnePacketPerUpdateToItsChannel) {
  ASSERT_TRUE(startServer());
  GameServerConnection* c = newConnection();
  // Held by pointer so that the test can destroy it while second, on the same number, lives on.
  auto first = std::make_unique<Receiver>(c, 86);
  Receiver second(c, 86);  // the first registered gets the packets
  Receiver other(c, 87);
  ASSERT_TRUE(logIn(*c));
  server.sendPacket({86, 1, 2, 3});
  server.sendPacket({99, 4});  // nobody's
  server.sendPacket({87, 5});
  // The packet for 87 was sent last, so once it is here the ones for 86 and 99 have been dealt
  // with.
  pumpUntil([&] { return other.received.size() == 1; });
  ASSERT_EQ(first->received.size(), 1u);
  ASSERT_GE(first->received[0].size(), 3u);
  EXPECT_EQ(Bytes(first->received[0].begin(), first->received[0].begin() + 3), (Bytes{1, 2, 3}))
      << "read position after the channel byte";
  EXPECT_TRUE(second.received.empty());
  EXPECT_EQ(other.received[0][0], 5);

  // A destroyed receiver leaves its number to the next one.
  first.reset();
  server.sendPacket({86, 6});
  pumpUntil([&] { return second.received.size() == 1; });
  EXPECT_EQ(second.received[0][0], 6);
  c->Disconnect();
  idle(*c);
}

// find() reports an empty needle at position 0 of any text, so an empty one is counted as not
// contained.
bool contains(const std::string& haystack, const std::string& needle) {
  return !needle.empty() && haystack.find(needle) != std::string::npos;
}

TEST_F(GameServerConnectionTest, TheLogShowsNoKeyAndNoPacketBytes) {
  rvtest::LogCapture capture(PlatformLib::log_game_server);
  const int level = PlatformLib::log_game_server.level();
  // At debug level the detailed messages are captured as well. The log object is shared by the
  // whole program, so the old level is put back afterwards.
  PlatformLib::log_game_server.setLevel(Rv::logDebug);
  const std::string loginKey = "4815162342";
  std::vector<std::string> keys;
  {
    GameServerStandIn::Faults faults;
    faults.closeMidRequest = true;
    ASSERT_TRUE(startServer(faults));
    GameServerConnection* c = newConnection();
    GameServerTransactionManager* m = newManager(c);
    connect(*c, "ab", loginKey);
    settle(*c);
    RCOReference<GSSetScoreTransaction> t(new GSSetScoreTransaction(m, 7, 300, 1000, nullptr));
    finish(t);
    idle(*c);
    connect(*c, "ab", loginKey);
    settle(*c);
    c->Disconnect();
    idle(*c);
    keys = server.sessionKeys();
    server.stop();
    GameServerStandIn::Faults refusing;
    // A session key that does not parse takes the refusal path, where a message could quote the
    // key.
    refusing.badKeyCharacter = true;
    ASSERT_TRUE(startServer(refusing));
    connect(*c, "ab", loginKey);
    settle(*c);
    idle(*c);
    for (const std::string& k : server.sessionKeys()) keys.push_back(k);
  }
  PlatformLib::log_game_server.setLevel(level);
  // Three logins, three session keys. With an empty list the loop below would check nothing.
  ASSERT_GE(keys.size(), 3u);
  ASSERT_FALSE(capture.messages.empty()) << "the connection logs its steps";
  std::string all;
  for (const std::string& m : capture.messages) all += m + "\n";
  EXPECT_FALSE(contains(all, loginKey)) << all;
  for (const std::string& k : keys) {
    EXPECT_FALSE(contains(all, k)) << all;
    // Searching for the first eight characters alone also finds a key that was logged shortened.
    EXPECT_FALSE(contains(all, k.substr(0, 8))) << all;
  }
  // Built from single bytes because a string made from a plain literal would end at the 0x00 in
  // second place. The last two checks look for the same start written as hex.
  const Bytes handshake{0x55, 0x00, 0x03, 0x02, 'a', 'b'};
  EXPECT_FALSE(contains(all, std::string(handshake.begin(), handshake.end())));
  EXPECT_FALSE(contains(all, "55 00 03")) << all;
  EXPECT_FALSE(contains(all, "550003")) << all;
}

}  // namespace
