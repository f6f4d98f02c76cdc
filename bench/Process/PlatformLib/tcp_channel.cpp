// One frame of a connected, encrypted TCP channel moving 64 packets of 200
// bytes each way through loopback: the 64 packets built and sent, one
// update of the process manager (which takes in the peer's 64 packets) and
// the 64 received packets taken from the queue. The peer is a plain socket
// of this program: between frames, and outside the timing, it reads what
// the channel sent and writes the next 64 packets. The last line prints
// the frame as a share of a 60 Hz frame (target: at most 2 %).
//
// The run is bounded: a fixed number of frames and a wall-clock deadline
// that ends it with an error. The peer acknowledges at once (TCP_QUICKACK)
// before each read: the channel's 64 small sends leave the host in a
// coalesced stream (Nagle), and a peer delaying its acknowledgement would
// hold the tail of each frame's packets for about 40 ms. The frame itself
// is timed the same either way, but a timed frame of 0.1 ms between waits
// of 40 ms made the library's iteration estimate run for many minutes.
#include "Process/PlatformLib/EncryptedStream.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "Process/PlatformLib/TCPChannel.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using PlatformLib::RCOReference;

constexpr int kPackets = 64;
constexpr int kPayload = 200;
constexpr int kWire = (kPayload + 2 + 15) & ~15;  // 208 bytes enciphered
constexpr int kFrames = 2000;
constexpr double kDeadlineSeconds = 60.0;
unsigned char gKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

double gNow = 0.0;
double fakeUptime() { return gNow; }

void update() {
  gNow += 1.0 / 60.0;
  PlatformLib::gProcessManager.Update();
}

// Reads exactly n bytes from a non-blocking descriptor, waiting at most a
// second for each piece.
bool readAll(int fd, char* out, int n) {
  int got = 0;
  while (got < n) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof(one));
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return false;
    const ssize_t r = recv(fd, out + got, static_cast<std::size_t>(n - got), 0);
    if (r <= 0) return false;
    got += static_cast<int>(r);
  }
  return true;
}

bool writeAll(int fd, const char* data, int n) {
  int put = 0;
  while (put < n) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 1000) != 1) return false;
    const ssize_t w = send(fd, data + put, static_cast<std::size_t>(n - put), MSG_NOSIGNAL);
    if (w <= 0) return false;
    put += static_cast<int>(w);
  }
  return true;
}

void BM_EncryptedChannelFrame(benchmark::State& state) {
  PlatformLib::gProcessManager.SetUptimeSource(&fakeUptime);

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(local);
  bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local));
  getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
  listen(listener, 1);

  PlatformLib::NetworkAddress address;
  address.m_Address = local.sin_addr.s_addr;
  address.m_Port = local.sin_port;
  RCOReference<PlatformLib::TCPChannel> channel(new PlatformLib::TCPChannel(address));
  channel->EnableEncryption(gKey);
  for (int i = 0; i < 100 && channel->GetState() != PlatformLib::PS_Work; ++i) update();
  // Waits at most a second for the connection, so that a channel that never
  // connects ends the run instead of blocking it.
  pollfd waiting{listener, POLLIN, 0};
  const int peer = poll(&waiting, 1, 1000) == 1 ? accept(listener, nullptr, nullptr) : -1;
  if (peer < 0 || channel->GetState() != PlatformLib::PS_Work) {
    state.SkipWithError("the channel did not connect");
    if (peer >= 0) close(peer);
    close(listener);
    channel->Cancel();
    for (int i = 0; i < 100 && !channel->IsFinished(); ++i) update();
    channel.Set(nullptr);
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    return;
  }
  fcntl(peer, F_SETFL, fcntl(peer, F_GETFL, 0) | O_NONBLOCK);

  // The peer's 64 packets, framed and enciphered once.
  std::vector<char> incoming(static_cast<std::size_t>(kPackets * kWire), 0);
  PlatformLib::EncryptedStream peerStream(gKey);
  for (int i = 0; i < kPackets; ++i) {
    char* p = incoming.data() + i * kWire;
    p[0] = static_cast<char>((kWire - 2) >> 8);
    p[1] = static_cast<char>((kWire - 2) & 0xFF);
    for (int k = 0; k < kPayload; ++k) p[2 + k] = static_cast<char>(i + k);
  }
  peerStream.EncryptBlock(incoming.data(), static_cast<int>(incoming.size()));
  std::vector<char> outgoing(incoming.size());
  char payload[kPayload];
  for (int k = 0; k < kPayload; ++k) payload[k] = static_cast<char>(k);

  PlatformLib::ReadBuffer packet;
  double seconds = 0.0;
  double sending = 0.0;  // of which building and sending the 64 packets
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
  for (auto _ : state) {
    if (std::chrono::steady_clock::now() > deadline) {
      state.SkipWithError("the run passed its wall-clock deadline");
      break;
    }
    if (!writeAll(peer, incoming.data(), static_cast<int>(incoming.size()))) {
      state.SkipWithError("the peer could not write");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPackets; ++i) {
      RCOReference<PlatformLib::WriteBuffer> b = channel->CreateSendBuffer(kPayload);
      b->Write(b->WritePosition(), kPayload, payload);
      channel->Send(b);
    }
    const auto sentAt = std::chrono::steady_clock::now();
    update();
    int received = 0;
    while (channel->GetNextReceivedPacket(packet)) ++received;
    const auto end = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    sending += std::chrono::duration<double>(sentAt - start).count();
    if (received != kPackets || channel->HasError() || channel->GetBacklogLength() != 0) {
      state.SkipWithError("the frame did not move 64 packets each way");
      break;
    }
    if (!readAll(peer, outgoing.data(), static_cast<int>(outgoing.size()))) {
      state.SkipWithError("the peer did not receive the channel's packets");
      break;
    }
  }
  packet = PlatformLib::ReadBuffer();
  const double frame = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["frame_us"] = frame * 1e6;
  state.counters["send_us"] = state.iterations() > 0 ? sending / static_cast<double>(state.iterations()) * 1e6 : 0.0;
  state.counters["share_of_60Hz_frame_pct"] = frame * 60.0 * 100.0;

  channel->Stop();
  for (int i = 0; i < 100 && !channel->IsFinished(); ++i) update();
  channel.Set(nullptr);
  close(peer);
  close(listener);
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
}
BENCHMARK(BM_EncryptedChannelFrame)->UseManualTime()->Iterations(rvtest::fixedCount(kFrames, 20))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("share_of_60Hz_frame_pct");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const double share = reporter.rate("BM_EncryptedChannelFrame");
  std::printf("encrypted channel frame, 64 packets of %d bytes each way: %.1f us (sending %.1f us), %.2f %% of a "
              "60 Hz frame; target at most 2 %%\n",
              kPayload, reporter.counter("BM_EncryptedChannelFrame", "frame_us"),
              reporter.counter("BM_EncryptedChannelFrame", "send_us"), share);
  return 0;
}
