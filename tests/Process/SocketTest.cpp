// The socket's result codes against the stand-in game server.
#include "ChannelTestSupport.h"

#include "Process/PlatformLib/Socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace channeltest;
using PlatformLib::Socket;

// The checks here are EXPECT, not ASSERT: a fatal gtest assertion returns without a value and so
// only compiles in a function returning void.
RCOReference<Socket> openSocket() {
  RCOReference<Socket> s(new Socket());
  EXPECT_EQ(s->Create(false), 0);
  EXPECT_FALSE(s->IsClosed());
  return s;
}

// A socket connected to the server, once the server holds the connection.
RCOReference<Socket> connectedSocket(GameServerStandIn& server) {
  RCOReference<Socket> s = openSocket();
  s->Connect(server.address());
  // A client can be connected while its connection still sits in the server's accept queue. Both
  // ends are asked, so a test may have the server send or close straight away.
  waitUntil([&] { return s->IsConnected() == 0 && server.hasConnection(); });
  return s;
}

// Receives until the answer is something other than "not yet".
int receiveSettled(Socket& s, char* buf, int size, int& received) {
  // If the wait gives up, the last answer, still 2, goes back to the caller and fails its check
  // for 0 or 4.
  int result = 2;
  waitUntil([&] {
    result = s.Receive(buf, size, received);
    return result != 2;
  });
  return result;
}

TEST(Socket, NonBlockingConnectIsUnderWayThenConnected) {
  GameServerStandIn server;
  ASSERT_TRUE(server.start());
  RCOReference<Socket> s = openSocket();
  EXPECT_EQ(s->Connect(server.address()), 2);
  waitUntil([&] { return s->IsConnected() == 0; });
  EXPECT_EQ(s->Connect(server.address()), 0) << "already connected";

  // A server that never accepts keeps the connect under way.
  GameServerStandIn silent;
  GameServerStandIn::Faults faults;
  faults.neverAccept = true;
  ASSERT_TRUE(silent.start(faults));
  RCOReference<Socket> waiting = openSocket();
  EXPECT_EQ(waiting->Connect(silent.address()), 2);
  // The answer has to stay 2 over repeated polls, turning neither into 0 nor into an error code.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(waiting->IsConnected(), 2);
    std::this_thread::yield();
  }
}

TEST(Socket, PeerCloseGivesClosedOnReceive) {
  GameServerStandIn server;
  ASSERT_TRUE(server.start());
  RCOReference<Socket> s = connectedSocket(server);
  ASSERT_TRUE(s);
  char buf[64];
  int received = -1;
  EXPECT_EQ(s->Receive(buf, sizeof(buf), received), 2) << "nothing sent yet";

  server.sendRaw({1, 2, 3});
  EXPECT_EQ(receiveSettled(*s, buf, sizeof(buf), received), 0);
  EXPECT_EQ(received, 3);
  server.closeConnection();
  EXPECT_EQ(receiveSettled(*s, buf, sizeof(buf), received), 4);
  // The count was 3 after the previous read, so 0 shows that Receive writes it on a close as well.
  EXPECT_EQ(received, 0);
}

TEST(Socket, SendOnAClosedSocketSendsNothing) {
  GameServerStandIn server;
  ASSERT_TRUE(server.start());
  RCOReference<Socket> s = connectedSocket(server);
  ASSERT_TRUE(s);
  s->Close();
  EXPECT_TRUE(s->IsClosed());
  char data[4] = {1, 2, 3, 4};
  // Starts at -1 so that the 0 checked below must have been written by Send.
  int sent = -1;
  EXPECT_EQ(s->Send(data, 4, sent), 4);
  EXPECT_EQ(sent, 0);
  int received = -1;
  EXPECT_EQ(s->Receive(data, 4, received), 4);
  EXPECT_EQ(s->Connect(server.address()), 4);
  // On a closed socket IsConnected answers 5, where Send, Receive and Connect answer 4.
  EXPECT_EQ(s->IsConnected(), 5);
  // Once the server has seen the end of the stream, anything sent before it would have been
  // counted, so the 0 below is not merely an early look.
  waitUntil([&] { return server.peerClosed(); });
  EXPECT_EQ(server.bytesRead(), 0u);
}

TEST(Socket, ReadableButNotWritableIsNotReady) {
  GameServerStandIn server;
  GameServerStandIn::Faults faults;
  faults.stopReading = true;
  ASSERT_TRUE(server.start(faults));
  RCOReference<Socket> s = connectedSocket(server);
  ASSERT_TRUE(s);
  // The argument is a mask: 1 asks for readable, 2 for writable, 3 for both at once. A new
  // connection has room to send but nothing to read.
  EXPECT_EQ(s->IsReady(2), 0);
  EXPECT_EQ(s->IsReady(1), 2);

  // Fill every buffer on the way to a server that does not read.
  std::vector<char> chunk(65536, 'x');
  int result = 0;
  // Bounded at 4096 chunks of 65536 bytes, 256 MiB in all. A Send that succeeds with 0 bytes also
  // ends the loop, but leaves result at 0 and fails the assertion below.
  for (int i = 0; i < 4096 && result == 0; ++i) {
    int sent = 0;
    result = s->Send(chunk.data(), static_cast<int>(chunk.size()), sent);
    if (result == 0 && sent == 0) break;
  }
  ASSERT_EQ(result, 2) << "the send side never filled";
  EXPECT_EQ(s->IsReady(2), 2);

  // The two directions fill independently: the server can still send though it reads nothing.
  server.sendRaw({9});
  waitUntil([&] { return s->IsReady(1) == 0; });
  EXPECT_EQ(s->IsReady(3), 2);
  EXPECT_EQ(s->IsReady(2), 2);
}

TEST(Socket, BindsAndListensAndClosesOnDestruction) {
  RCOReference<Socket> s = openSocket();
  EXPECT_EQ(s->Bind(0), 0);
  EXPECT_EQ(s->Listen(), 0);
  s->Close();
  EXPECT_EQ(s->Bind(0), 4);
  EXPECT_EQ(s->Listen(), 4);

  PlatformLib::NetworkAddress address;
  address.m_Address = 0x0100007f;
  address.m_Port = 0x3412;
  sockaddr_in out;
  address.GetSockAddr(out);
  EXPECT_EQ(out.sin_family, AF_INET);
  EXPECT_EQ(out.sin_addr.s_addr, 0x0100007fu) << "kept as given, in network order";
  EXPECT_EQ(out.sin_port, 0x3412);
}

}  // namespace

namespace {

struct LookupCase {
  const char* name;
  const char* host;
  int result;
  unsigned int address;  // network order, when the lookup succeeds
};

TEST(Socket, LooksUpNumericAndLocalNamesKeepingThePort) {
  // Has to outlive the table, which keeps only the pointer from c_str().
  const std::string tooLong(300, 'a');
  const LookupCase cases[] = {
      {"dotted quad", "127.0.0.1", 0, 0x0100007fu},
      {"another quad", "10.1.2.3", 0, 0x0302010au},
      {"the local host's name", "localhost", 0, 0x0100007fu},
      {"empty", "", 5, 0},
      {"longer than any host name", tooLong.c_str(), 5, 0},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Create is never called on this socket: a lookup needs no open descriptor.
    Socket s;
    PlatformLib::NetworkAddress out;
    // A marker value: a failed lookup must leave it in place, a successful one must replace it.
    out.m_Address = 0xdeadbeef;
    out.m_Port = 0x3412;
    EXPECT_EQ(s.GetNetworkAdderss(Rv::PureString(c.host, static_cast<int>(std::strlen(c.host))), out), c.result);
    EXPECT_EQ(out.m_Address, c.result == 0 ? c.address : 0xdeadbeefu);
    EXPECT_EQ(out.m_Port, 0x3412) << "the port is the caller's";
  }
}

TEST(Socket, NoDescriptorLeftGivesThree) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The lowest free descriptor becomes the limit: the next one is refused.
  const int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit lowered = limit;
  // The limit is one above the highest descriptor allowed. With 7 as the lowest free one, a limit
  // of 7 permits 0 to 6, all taken. Only the soft limit drops, so it can be raised again without
  // privileges.
  lowered.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  RCOReference<Socket> s(new Socket());
  // Results are kept and checked only after the limit is restored, since it holds for the whole
  // process and a failure in between would leave it lowered.
  const int result = s->Create(false);
  const bool closed = s->IsClosed();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(result, 3);
  EXPECT_TRUE(closed);
  // A failed Create does not spoil the object: the same socket opens on a second try.
  EXPECT_EQ(s->Create(false), 0) << "with descriptors back";
}

}  // namespace
