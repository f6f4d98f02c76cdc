#pragma once
// The TCP channel's tests: a fixture that drives the process manager on
// the fake clock against the stand-in game server. Between two updates the
// stand-in settles (GameServerStandIn::settle): it has answered what the
// update sent before the next update runs, so that a wait counts updates,
// never time. A wait that runs out of updates fails the test; a wait on the
// stand-in's thread alone has no bound (CTest's time-out ends a hang).
#include "ProcessTestSupport.h"

#include "Process/PlatformLib/TCPChannel.h"
#include "support/GameServerStandIn.h"
#include "support/WaitUntil.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace channeltest {

using PlatformLib::RCOReference;
using PlatformLib::ReadBuffer;
using PlatformLib::TCPChannel;
using PlatformLib::WriteBuffer;
using rvtest::Bytes;
using rvtest::GameServerStandIn;

inline constexpr std::uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
inline constexpr std::uint8_t kOtherKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Reproducible bytes.
inline Bytes pattern(std::size_t n, unsigned seed = 1) {
  Bytes out(n);
  unsigned state = seed * 2654435761u + 1;
  for (std::uint8_t& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

// Waits without the process manager, e.g. for the stand-in's thread.
using rvtest::waitUntil;

// The helpers are public: the table-driven cases are free functions.
class ChannelFixture : public processtest::ProcessFixture {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  void TearDown() override {
    server.stop();
    processtest::ProcessFixture::TearDown();
  }

  // A channel to address, held by the fixture.
  TCPChannel* newChannel(const PlatformLib::NetworkAddress& address) { return hold(new TCPChannel(address)); }

  // Runs updates of dt on the fake clock, the stand-in settled after
  // each, until done() holds; fails the test after maxUpdates updates.
  template <class Predicate>
  bool pumpUntil(Predicate done, int maxUpdates = 20000, double dt = kFrame) {
    for (int i = 0; i < maxUpdates; ++i) {
      if (done()) return true;
      pumpOnce(dt);
    }
    if (done()) return true;
    ADD_FAILURE() << "condition not reached within " << maxUpdates << " updates";
    return false;
  }

  // A few updates, the stand-in settled after each.
  void pumpFor(int updates) {
    for (int i = 0; i < updates; ++i) pumpOnce(kFrame);
  }

  // One update, then the stand-in answers what it sent.
  void pumpOnce(double dt) {
    step(dt);
    server.settle();
  }

  // Starts the stand-in with faults (and the key, when given) and a channel
  // to it, and runs until the channel works and the stand-in holds the
  // connection.
  TCPChannel* connect(const GameServerStandIn::Faults& faults, const std::uint8_t* key = nullptr) {
    if (!server.start(faults)) {
      ADD_FAILURE() << "the stand-in did not start";
      return nullptr;
    }
    TCPChannel* channel = newChannel(server.address());
    if (key) {
      server.setKey(key);
      unsigned char copy[16];
      std::copy(key, key + 16, copy);
      channel->EnableEncryption(copy);
    }
    pumpUntil([&] { return channel->GetState() != PlatformLib::PS_StartPending &&
                           channel->GetState() != PlatformLib::PS_Start &&
                           channel->GetState() != PlatformLib::PS_None; });
    EXPECT_EQ(channel->GetState(), PlatformLib::PS_Work);
    EXPECT_FALSE(channel->HasError()) << channel->GetError();
    waitUntil([&] { return server.hasConnection(); });
    return channel;
  }
  TCPChannel* connect(const std::uint8_t* key = nullptr) { return connect(GameServerStandIn::Faults(), key); }

  static void send(TCPChannel& channel, const Bytes& payload) {
    RCOReference<WriteBuffer> packet = channel.CreateSendBuffer(static_cast<int>(payload.size()));
    packet->Write(packet->WritePosition(), static_cast<int>(payload.size()),
                  reinterpret_cast<const char*>(payload.data()));
    channel.Send(packet);
  }

  // Every queued packet's bytes, oldest first.
  static std::vector<Bytes> take(TCPChannel& channel) {
    std::vector<Bytes> out;
    ReadBuffer in;
    while (channel.GetNextReceivedPacket(in)) {
      Bytes bytes(static_cast<std::size_t>(in.GetLength()));
      in.Read(in.GetLength(), reinterpret_cast<char*>(bytes.data()));
      out.push_back(bytes);
    }
    return out;
  }

  // Pumps until the channel has n packets queued, then takes them.
  std::vector<Bytes> receive(TCPChannel& channel, int n) {
    pumpUntil([&] { return channel.GetReceivedPacketCount() >= n || channel.IsFinished(); });
    return take(channel);
  }

  bool finished(TCPChannel& channel) {
    return pumpUntil([&] { return channel.IsFinished(); });
  }

  GameServerStandIn server;
};

// A payload padded with zeros to what an enciphered packet carries.
inline Bytes padded(Bytes payload) {
  payload.resize(((payload.size() + 2 + 15) & ~std::size_t(15)) - 2, 0);
  return payload;
}

}  // namespace channeltest
