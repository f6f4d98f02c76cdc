// The TCP channel against the stand-in game server: framing and
// encryption on the wire, its life from connect to finish, and every fault
// ending in an error and PS_Finished.
#include "ChannelTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace channeltest;
using PlatformLib::PS_Finished;
using PlatformLib::PS_Stop;
using PlatformLib::PS_Work;

class TcpChannel : public ChannelFixture {};

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

std::string hexKey() { return rvtest::toHex(kKey, 16); }

// Each case of the framing table runs on a fresh stand-in and channel.
struct FramingCase {
  const char* name;
  void (*run)(TcpChannel& t);
};

void plainPayloadOnTheWire(TcpChannel& t) {
  TCPChannel* c = t.connect();
  t.send(*c, {'h', 'e', 'l', 'l', 'o'});
  t.pumpUntil([&] { return t.server.bytesRead() >= 7; });
  EXPECT_EQ(t.server.rawReceived(), (Bytes{0x00, 0x05, 'h', 'e', 'l', 'l', 'o'}));
}

void encryptedPayloadIsOneBlock(TcpChannel& t) {
  TCPChannel* c = t.connect(kKey);
  t.send(*c, {0xAB, 0xCD});
  t.pumpUntil([&] { return t.server.bytesRead() >= 16; });
  const Bytes wire = t.server.rawReceived();
  ASSERT_EQ(wire.size(), 16u);
  const std::string path = rvtest::testTempDir() + "/block.bin";
  rvtest::writeFile(path, std::string(wire.begin(), wire.end()));
  std::string plain;
  ASSERT_EQ(rvtest::runCommand("openssl enc -aes-128-ecb -nopad -d -K " + hexKey() + " -in " +
                                   rvtest::shellQuote(path),
                               plain),
            0);
  EXPECT_EQ(rvtest::toHex(plain), "000eabcd000000000000000000000000");
}

void lengthAheadOfTheBytesWaits(TcpChannel& t) {
  TCPChannel* c = t.connect();
  const Bytes payload = pattern(300);
  const Bytes wire = GameServerStandIn::frame(payload, nullptr);
  t.server.sendRaw(slice(wire, 0, 202));
  t.pumpFor(30);
  EXPECT_EQ(c->GetReceivedPacketCount(), 0);
  t.server.sendRaw(slice(wire, 202, wire.size() - 202));
  EXPECT_EQ(t.receive(*c, 1), std::vector<Bytes>{payload});
}

void twoPacketsInOneChunk(TcpChannel& t) {
  GameServerStandIn::Faults faults;
  faults.holdOutput = true;
  TCPChannel* c = t.connect(faults);
  t.server.sendPacket({1, 2, 3});
  t.server.sendPacket({4, 5});
  t.server.release();
  t.pumpUntil([&] { return c->GetReceivedPacketCount() > 0; });
  EXPECT_EQ(c->GetReceivedPacketCount(), 2) << "both taken from the one chunk";
  // One taken, then another arrives: the queue keeps its order.
  ReadBuffer first;
  ASSERT_TRUE(c->GetNextReceivedPacket(first));
  EXPECT_EQ(first.ReadUInt8(), 1);
  t.server.sendPacket({6});
  EXPECT_EQ(t.receive(*c, 2), (std::vector<Bytes>{{4, 5}, {6}}));
}

void partialBlockWaitsForTheRest(TcpChannel& t) {
  TCPChannel* c = t.connect(kKey);
  const Bytes first = GameServerStandIn::frame({7, 7, 7}, kKey);  // one block
  const Bytes second = GameServerStandIn::frame({8, 8, 8, 8}, kKey);
  t.server.sendRaw(concat(first, slice(second, 0, 4)));  // 20 bytes
  EXPECT_EQ(t.receive(*c, 1), std::vector<Bytes>{padded({7, 7, 7})});
  t.pumpFor(20);
  EXPECT_EQ(c->GetReceivedPacketCount(), 0) << "4 bytes of the next block wait";
  t.server.sendRaw(slice(second, 4, 12));
  EXPECT_EQ(t.receive(*c, 1), std::vector<Bytes>{padded({8, 8, 8, 8})});
}

// One packet of n bytes each way at once.
void largestBothWays(TcpChannel& t, const std::uint8_t* key, std::size_t n) {
  TCPChannel* c = t.connect(key);
  const Bytes out = pattern(n, 2);
  const Bytes in = pattern(n, 3);
  t.send(*c, out);
  t.server.sendPacket(in);
  EXPECT_EQ(t.receive(*c, 1), std::vector<Bytes>{in});
  t.pumpUntil([&] { return t.server.packetCount() == 1; });
  EXPECT_EQ(t.server.packets(), std::vector<Bytes>{out});
  EXPECT_EQ(c->GetBacklogLength(), 0);
}

void largestPacketBothWays(TcpChannel& t) { largestBothWays(t, nullptr, 65535); }

// 65,534 bytes and the length field fill 4,096 blocks exactly.
void largestEncryptedPacketBothWays(TcpChannel& t) { largestBothWays(t, kKey, 65534); }

// 65,535 bytes padded to 16 would need a length field of 65,550: the
// packet is refused, not sent with a length cut to 16 bits.
void tooLongForItsLengthFieldIsRefused(TcpChannel& t) {
  TCPChannel* c = t.connect(kKey);
  t.send(*c, pattern(65535));
  EXPECT_EQ(c->GetError(), 5);
  EXPECT_EQ(c->GetBacklogLength(), 0);
  t.pumpFor(10);
  EXPECT_EQ(t.server.bytesRead(), 0u);
}

void byteByByteDelivery(TcpChannel& t) {
  GameServerStandIn::Faults faults;
  faults.byteByByte = true;
  TCPChannel* c = t.connect(faults, kKey);
  const std::vector<Bytes> sent = {{1}, pattern(40, 6), {}, pattern(17, 7)};
  for (const Bytes& p : sent) t.server.sendPacket(p);
  std::vector<Bytes> got;
  t.pumpUntil([&] {
    for (Bytes& p : t.take(*c)) got.push_back(p);
    return got.size() >= sent.size();
  });
  std::vector<Bytes> expected;
  for (const Bytes& p : sent) expected.push_back(padded(p));
  EXPECT_EQ(got, expected);
}

void trickledDelivery(TcpChannel& t) {
  GameServerStandIn::Faults faults;
  faults.trickleMs = 1;
  TCPChannel* c = t.connect(faults);
  t.server.sendPacket({1, 2, 3, 4, 5, 6});
  t.server.sendPacket({9});
  EXPECT_EQ(t.receive(*c, 2), (std::vector<Bytes>{{1, 2, 3, 4, 5, 6}, {9}}));
}

TEST_F(TcpChannel, FramesAndEnciphersPackets) {
  const FramingCase cases[] = {
      {"a plain 5-byte payload is 00 05 and the payload", plainPayloadOnTheWire},
      {"an encrypted 2-byte payload is one block", encryptedPayloadIsOneBlock},
      {"a length ahead of the bytes waits for the rest", lengthAheadOfTheBytesWaits},
      {"two packets in one chunk are both queued", twoPacketsInOneChunk},
      {"only whole blocks are deciphered", partialBlockWaitsForTheRest},
      {"the largest packet both ways", largestPacketBothWays},
      {"the largest encrypted packet both ways", largestEncryptedPacketBothWays},
      {"an encrypted packet too long for its length field is refused", tooLongForItsLengthFieldIsRefused},
      {"byte-by-byte delivery gives the same packets", byteByByteDelivery},
      {"trickled delivery gives the same packets", trickledDelivery},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(*this);
    server.stop();
    for (RCOReference<PlatformLib::Process>& p : held) p->Unregister();
    held.clear();
  }
}

TEST_F(TcpChannel, AConnectNeverAcceptedTimesOut) {
  GameServerStandIn::Faults faults;
  faults.neverAccept = true;
  ASSERT_TRUE(server.start(faults));
  TCPChannel* c = newChannel(server.address());
  const double begin = processtest::fakeNow();
  pumpUntil([&] { return c->IsFinished(); }, 200, 0.25);
  EXPECT_EQ(c->GetError(), 4);
  EXPECT_GT(processtest::fakeNow() - begin, TCPChannel::kConnectTimeout);
  EXPECT_LT(processtest::fakeNow() - begin, TCPChannel::kConnectTimeout + 1.0);
}

TEST_F(TcpChannel, ARefusedConnectionEndsWithoutSending) {
  TCPChannel* c = newChannel(GameServerStandIn::closedPortAddress());
  const double begin = processtest::fakeNow();
  ASSERT_TRUE(finished(*c));
  EXPECT_EQ(c->GetError(), 5);
  EXPECT_LT(processtest::fakeNow() - begin, TCPChannel::kConnectTimeout) << "reported, not timed out";
  EXPECT_EQ(c->GetBacklogLength(), 0);
}

TEST_F(TcpChannel, PeerCloseEndsTheChannel) {
  TCPChannel* c = connect(kKey);
  send(*c, {1, 2, 3});
  pumpUntil([&] { return server.packetCount() == 1; });
  server.closeConnection();
  ASSERT_TRUE(finished(*c));
  EXPECT_EQ(c->GetError(), 4);
}

// The peer goes after a part of what it was sent: in the length field, in
// the payload, in the middle of a long send.
TEST_F(TcpChannel, PeerClosingMidPacketEndsTheChannel) {
  for (long closeAfter : {1L, 100L, 40000L}) {
    SCOPED_TRACE(closeAfter);
    GameServerStandIn::Faults faults;
    faults.closeAfterBytes = closeAfter;
    TCPChannel* c = connect(faults);
    for (int i = 0; i < 4; ++i) send(*c, pattern(60000, static_cast<unsigned>(i)));
    ASSERT_TRUE(finished(*c));
    EXPECT_EQ(c->GetError(), 4);
    server.stop();
  }
}

TEST_F(TcpChannel, APeerThatStopsReadingOverflowsTheBacklog) {
  GameServerStandIn::Faults faults;
  faults.stopReading = true;
  TCPChannel* c = connect(faults);
  const Bytes payload = pattern(60000);
  int sends = 0;
  pumpUntil(
      [&] {
        if (c->HasError() || c->IsFinished()) return true;
        send(*c, payload);
        ++sends;
        return false;
      },
      2000);
  EXPECT_EQ(c->GetError(), 4);
  EXPECT_LE(c->GetBacklogLength(), TCPChannel::kBufferSize);
  ASSERT_TRUE(finished(*c));
  EXPECT_GT(sends, 1);
}

TEST_F(TcpChannel, StoppingFlushesThePendingBacklog) {
  GameServerStandIn::Faults faults;
  faults.stopReading = true;
  TCPChannel* c = connect(faults);
  int sent = 0;
  pumpUntil([&] {
    if (c->GetBacklogLength() > 0) return true;
    send(*c, pattern(65535, static_cast<unsigned>(sent)));
    ++sent;
    return false;
  });
  ASSERT_FALSE(c->HasError());
  c->Stop();
  pumpFor(20);
  // The kernel's buffers may grow and take the rest meanwhile (their size
  // follows the machine and its load); while bytes are left the channel
  // must still be flushing.
  if (c->GetBacklogLength() > 0) EXPECT_EQ(c->GetState(), PS_Stop) << "finished with bytes left to send";
  server.resumeReading();
  ASSERT_TRUE(finished(*c));
  EXPECT_FALSE(c->HasError());
  EXPECT_EQ(c->GetBacklogLength(), 0);
  waitUntil([&] { return server.packetCount() == static_cast<std::size_t>(sent); });
  const std::vector<Bytes> got = server.packets();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(sent));
  EXPECT_EQ(got.back(), pattern(65535, static_cast<unsigned>(sent - 1)));
  // A finished channel, still held, closes its connection.
  waitUntil([&] { return server.peerClosed(); });
}

TEST_F(TcpChannel, ALengthAboveWhatFollowsKeepsWaiting) {
  TCPChannel* c = connect();
  server.sendRaw(concat({0xFF, 0xFF}, pattern(60000)));
  pumpFor(100);
  EXPECT_EQ(c->GetState(), PS_Work);
  EXPECT_FALSE(c->HasError());
  EXPECT_EQ(c->GetReceivedPacketCount(), 0);
  server.closeConnection();
  ASSERT_TRUE(finished(*c));
  EXPECT_EQ(c->GetError(), 4);
}

// Bytes deciphered with the wrong key are framed as they come: whatever
// the lengths say, nothing is read outside the channel's buffers, and the
// channel still ends when asked to.
TEST_F(TcpChannel, TheWrongKeyReadsNothingOutsideItsBuffers) {
  TCPChannel* c = connect(kKey);
  server.setKey(kOtherKey);
  for (int i = 0; i < 40; ++i) server.sendPacket(pattern(3000, static_cast<unsigned>(i)));
  pumpFor(200);
  EXPECT_FALSE(c->HasError());
  take(*c);
  c->Cancel();
  ASSERT_TRUE(finished(*c));
}

std::set<std::string> openDescriptors() {
  std::set<std::string> names;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(dir)) names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

TEST_F(TcpChannel, ReleasedChannelsLeaveNoDescriptorsBehind) {
  const std::set<std::string> before = openDescriptors();
  ASSERT_TRUE(server.start());
  for (int i = 0; i < 200; ++i) {
    TCPChannel* c = newChannel(server.address());
    ASSERT_TRUE(pumpUntil([&] { return c->GetState() == PS_Work; }, 2000));
    c->Stop();
    ASSERT_TRUE(finished(*c));
    ASSERT_FALSE(c->HasError()) << c->GetError();
    for (RCOReference<PlatformLib::Process>& p : held) p->Unregister();
    held.clear();
  }
  server.stop();
  EXPECT_EQ(openDescriptors(), before);
}

// Descriptors above what select can take: the channel still connects and
// exchanges packets.
TEST_F(TcpChannel, WorksWithDescriptorsAbove1024) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < 2048) {
    limit.rlim_cur = limit.rlim_max < 2048 ? limit.rlim_max : 2048;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  ASSERT_GE(limit.rlim_cur, 1200u);
  std::vector<int> filler;
  for (int i = 0; i < 1100; ++i) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    filler.push_back(fd);
  }
  ASSERT_GT(filler.back(), 1024);
  TCPChannel* c = connect(kKey);
  send(*c, {1, 2, 3});
  server.sendPacket({4, 5, 6});
  EXPECT_EQ(receive(*c, 1), std::vector<Bytes>{padded({4, 5, 6})});
  pumpUntil([&] { return server.packetCount() == 1; });
  EXPECT_EQ(server.packets(), std::vector<Bytes>{padded({1, 2, 3})});
  for (int fd : filler) close(fd);
}

// Steady traffic: 1,000 packets each way, after a first exchange that
// sizes the pools and queues, allocate nothing on either side.
TEST_F(TcpChannel, SteadyTrafficAllocatesNothing) {
  GameServerStandIn::Faults faults;
  faults.echo = true;
  TCPChannel* c = connect(faults, kKey);
  const Bytes payload = pattern(200);
  ReadBuffer in;

  auto exchange = [&](int total, int batch, int inFlight) {
    int sent = 0;
    int received = 0;
    return pumpUntil([&] {
      while (c->GetNextReceivedPacket(in)) ++received;
      for (int i = 0; i < batch && sent < total && sent - received < inFlight; ++i, ++sent) send(*c, payload);
      return received >= total || c->HasError();
    });
  };
  // The first exchange: 128 packets queued at once on both sides, more
  // than the steady traffic below ever keeps in flight.
  for (int i = 0; i < 128; ++i) send(*c, payload);
  ASSERT_TRUE(pumpUntil([&] { return c->GetReceivedPacketCount() == 128; }));
  while (c->GetNextReceivedPacket(in)) {
  }
  // Then the steady traffic itself once, as long as the measured run, so
  // that its bursts (the echo thread and this one are scheduled as the
  // machine allows) have sized the queues before the count.
  ASSERT_TRUE(exchange(1000, 8, 64));
  in = ReadBuffer();

  // The channel's side only: the stand-in echoes on a thread of its own.
  rvtest::AllocationCounter counter(rvtest::AllocationCounter::kThisThread);
  const bool done = exchange(1000, 8, 64);
  const s64 allocations = counter.stop();
  ASSERT_TRUE(done);
  EXPECT_FALSE(c->HasError());
  EXPECT_EQ(allocations, 0);
}

}  // namespace
