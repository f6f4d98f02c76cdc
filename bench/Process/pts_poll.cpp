// One update of the process manager while the data-package check's
// transfer trickles: the check's process advances libcurl once (nothing or
// one byte waiting), polls the downloader and returns. The package server
// is a thread of this program on loopback that sends the reply one byte
// every 50 ms, as the stand-in's trickle does. The last line prints the
// update as a share of a 60 Hz frame (target: at most 1 %), with the
// slowest update seen.
//
// The run is bounded: a fixed number of updates, a wall-clock deadline,
// and a server that stops with the benchmark.
#include "Process/AppleUpdatePTSDataProcess.h"
#include "Process/OnlineSettings.h"
#include "Process/PTSDownloader.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kUpdates = 20000;
constexpr double kDeadlineSeconds = 60.0;

double gNow = 0.0;
double fakeUptime() { return gNow; }

// Accepts one connection, reads the request and trickles a long reply.
class TricklingServer {
 public:
  TricklingServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &size);
    ::listen(m_listener, 1);
    m_port = ntohs(local.sin_port);
    m_thread = std::thread([this] { run(); });
  }
  ~TricklingServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
  }
  int port() const { return m_port; }
  int sent() const { return m_sent; }

 private:
  void run() {
    pollfd waiting{m_listener, POLLIN, 0};
    int peer = -1;
    while (!m_stop && peer < 0)
      if (::poll(&waiting, 1, 50) == 1) peer = ::accept(m_listener, nullptr, nullptr);
    if (peer < 0) return;
    // The request: headers and a body of at most a few dozen bytes.
    char request[4096];
    size_t got = 0;
    pollfd reading{peer, POLLIN, 0};
    while (!m_stop && got < sizeof request && std::string(request, got).find("}\n") == std::string::npos) {
      if (::poll(&reading, 1, 50) != 1) continue;
      const ssize_t n = ::recv(peer, request + got, sizeof request - got, 0);
      if (n <= 0) break;
      got += size_t(n);
    }
    const std::string text = "status = \"newVersion\"\nversion = 9\nsize = 1000000\ncrc = 0\n";
    std::string reply = "\x90\x39\x17\xAF";
    for (int i = 0; i < 4; ++i) reply += char((text.size() >> (8 * i)) & 0xFF);
    reply += text;
    reply.resize(reply.size() + 1000000, 'p');
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(reply.size()) + "\r\nConnection: close\r\n\r\n";
    ::send(peer, head.data(), head.size(), MSG_NOSIGNAL);
    for (size_t i = 0; i < reply.size() && !m_stop; ++i) {
      if (::send(peer, reply.data() + i, 1, MSG_NOSIGNAL) != 1) break;
      ++m_sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(peer);
  }

  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sent{0};
  std::thread m_thread;
};

void BM_UpdateDuringTrickle(benchmark::State& state) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("pts_poll." + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);  // the library folder
  PlatformLib::gProcessManager.SetUptimeSource(&fakeUptime);
  TricklingServer server;
  onlineSettings.setDataPackageServer(
      Rv::String(("http://127.0.0.1:" + std::to_string(server.port()) + "/iOS_qom/PTSData/").c_str()), Rv::String());
  PlatformLib::RCOReference<cUpdatePTSDataProcess> check(cUpdatePTSDataProcess::Create(1));
  auto update = [] {
    gNow += 1.0 / 60.0;
    PlatformLib::gProcessManager.Update();
  };
  // Until the transfer has started trickling (at most 5 s).
  const auto started = std::chrono::steady_clock::now();
  while (server.sent() < 2 && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
    update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (server.sent() < 2 || check->IsFinished()) {
    state.SkipWithError("the transfer did not start");
  } else {
    double seconds = 0.0, slowest = 0.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kDeadlineSeconds);
    for (auto _ : state) {
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError("the run passed its wall-clock deadline");
        break;
      }
      const auto start = std::chrono::steady_clock::now();
      update();
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(elapsed);
      seconds += elapsed;
      if (elapsed > slowest) slowest = elapsed;
      if (check->IsFinished()) {
        state.SkipWithError("the check ended during the trickle");
        break;
      }
      // Frames are apart in time: the trickle moves on between updates.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double mean = state.iterations() > 0 ? seconds / double(state.iterations()) : 0.0;
    state.counters["update_us"] = mean * 1e6;
    state.counters["slowest_us"] = slowest * 1e6;
    state.counters["bytes_trickled"] = server.sent();
    state.counters["share_of_60Hz_frame_pct"] = mean * 60.0 * 100.0;
  }
  check->Cancel();
  for (int i = 0; i < 100 && !check->IsFinished(); ++i) update();
  check = PlatformLib::RCOReference<cUpdatePTSDataProcess>();
  PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_UpdateDuringTrickle)->UseManualTime()->Iterations(rvtest::fixedCount(kUpdates, 100))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter("share_of_60Hz_frame_pct");
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  std::printf("data-package check, one update during a trickling transfer: %.2f us (slowest %.1f us, %.0f bytes "
              "trickled), %.3f %% of a 60 Hz frame; target at most 1 %%\n",
              reporter.counter("BM_UpdateDuringTrickle", "update_us"),
              reporter.counter("BM_UpdateDuringTrickle", "slowest_us"),
              reporter.counter("BM_UpdateDuringTrickle", "bytes_trickled"), reporter.rate("BM_UpdateDuringTrickle"));
  return 0;
}
