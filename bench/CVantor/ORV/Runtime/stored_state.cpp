// The stored game state of a generated table: 10,000 objects (the required
// singletons, 9,788 load objects over the frame's queues and 200 lamps on
// playfield nodes, support/TableFrameBench.h) on the physics reference
// scene with four balls, a second into its game. Google Benchmark reports
// the save (GetStoredState with its digest), the restore (SetStoredState
// of that save) and one SHA-256 pass over the same bytes; the fixed run
// behind them prints the times, the bytes and each time as a multiple of
// the SHA-256 pass (in wall time, and the medians of 9 rounds in the
// thread's CPU time, which a shared machine's other work does not
// lengthen), the engine's state dump
// (into a log that discards it) and the parts of the restore separately,
// and checks the targets in CPU time: save and restore each at most 5 x
// the SHA-256 pass.
//
//   bench_stored_state [google benchmark flags]
#include "support/TableFrameBench.h"

#include "support/BenchmarkRates.h"

#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"

#include "rv/ArrayOutputStream.h"
#include "rv/MemoryInputStream.h"
#include "rv/Sha256.h"

#include "Table/PlayTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kLamps = 200;
// With the 11 singletons and the display object: 10,000 objects.
constexpr int kLoads = 10000 - 11 - 1 - kLamps;
constexpr float kDt = 1.0f / 60.0f;
constexpr u32 kCapacity = 16u << 20;

struct Run {
  std::string error;
  tableframe::Bench bench{kLoads, error, kLamps};
  RCOReference<DataBuffer> buffer = DataBuffer::Create(kCapacity);
  std::vector<u8> saved;

  Run() {
    if (!error.empty()) fail(error.c_str());
    for (int i = 0; i < 60; ++i) bench.frame(kDt);
    if (!save()) fail("the state does not fit");
    saved.assign(buffer->GetData(), buffer->GetData() + written);
  }
  [[noreturn]] static void fail(const char* why) {
    std::fprintf(stderr, "stored_state: %s\n", why);
    std::exit(1);
  }
  bool save() {
    DataBufferIOHandler out(buffer);
    const bool ok = bench.table->GetStoredState(out, true);
    written = out.GetPosition();
    return ok;
  }
  bool restore() {
    DataBufferIOHandler in(saved.data(), static_cast<int>(saved.size()));
    return bench.table->SetStoredState(in, true);
  }
  void sha() {
    Rv::Sha256 hash;
    hash.add(saved.data(), static_cast<int>(saved.size()));
    u32 digest[8];
    hash.getValue(digest);
    benchmark::DoNotOptimize(digest);
  }
  u32 written = 0;
};

// The mean CPU time of the thread for one of n calls of f, in nanoseconds.
template <class F>
double cpuMeanNs(int n, F&& f) {
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (int i = 0; i < n; ++i) f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return (double(end.tv_sec - start.tv_sec) * 1e9 + double(end.tv_nsec - start.tv_nsec)) / n;
}

// Rounds of the CPU-time figures; their median is reported, which a round
// that another program's work or the machine's slower mode lengthened does
// not move.
constexpr int kRounds = 9;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Run& shared() {
  static Run run;
  return run;
}

void BM_Save(benchmark::State& state) {
  Run& run = shared();
  for (auto _ : state) benchmark::DoNotOptimize(run.save());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * run.written);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Restore(benchmark::State& state) {
  Run& run = shared();
  for (auto _ : state) {
    if (!run.restore()) state.SkipWithError("the save was refused");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * run.saved.size());
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMicrosecond);

void BM_Sha256(benchmark::State& state) {
  Run& run = shared();
  for (auto _ : state) run.sha();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * run.saved.size());
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMicrosecond);

bool report() {
  Run& run = shared();
  const int calls = rvtest::fixedCount(50, 5);
  const int rounds = rvtest::fixedCount(kRounds, 1);
  bool restored = true;
  const double shaUs = rvtest::meanNs(calls, [&] { run.sha(); }) / 1000.0;
  const double saveUs = rvtest::meanNs(calls, [&] { run.save(); }) / 1000.0;
  const double restoreUs = rvtest::meanNs(calls, [&] { restored = run.restore() && restored; }) / 1000.0;
  const double dumpUs = rvtest::meanNs(calls, [&] { run.bench.table->DumpState(); }) / 1000.0;
  // In CPU time: the medians of 9 rounds of 50 calls, the three taken in
  // turn round by round (fewer of both in smoke mode).
  std::vector<double> shaRounds, saveRounds, restoreRounds;
  for (int r = 0; r < rounds; ++r) {
    shaRounds.push_back(cpuMeanNs(calls, [&] { run.sha(); }) / 1000.0);
    saveRounds.push_back(cpuMeanNs(calls, [&] { run.save(); }) / 1000.0);
    restoreRounds.push_back(cpuMeanNs(calls, [&] { restored = run.restore() && restored; }) / 1000.0);
  }
  const double shaCpuUs = median(shaRounds);
  const double saveCpuUs = median(saveRounds);
  const double restoreCpuUs = median(restoreRounds);
  // The parts of the restore: the table's reset and the commit within it,
  // and the host's stream, which the host reads twice (once before the
  // reset, whose refusal leaves the game as it was, and once after it).
  const double resetUs = rvtest::meanNs(calls, [&] { run.bench.table->Reset(); }) / 1000.0;
  const double commitUs = rvtest::meanNs(calls, [&] { run.bench.table->CommitPermanent(); }) / 1000.0;
  restored = run.restore() && restored;
  Table::PlayTable& host = *run.bench.table->GetHost();
  Rv::ByteArrayOutputStream stream;
  host.getState(stream);
  const double hostReadUs = rvtest::meanNs(calls, [&] {
    Rv::MemoryInputStream in(stream.bytes().items(), stream.bytes().count());
    restored = host.loadState(in, Table::kTableStateVersion) && restored;
  }) / 1000.0;
  std::printf("stored state, %d objects (%d lamps), %zu bytes (table stream included): save %.1f us = %.2f x SHA-256, "
              "restore %.1f us = %.2f x SHA-256, SHA-256 pass %.1f us; state dump %.2f us\n",
              run.bench.table->GetObjectCount(), kLamps, run.saved.size(), saveUs, saveUs / shaUs, restoreUs,
              restoreUs / shaUs, shaUs, dumpUs);
  std::printf("in the thread's CPU time (medians of %d rounds of %d): save %.1f us = %.2f x SHA-256, restore %.1f us = "
              "%.2f x SHA-256, SHA-256 pass %.1f us\n",
              rounds, calls, saveCpuUs, saveCpuUs / shaCpuUs, restoreCpuUs, restoreCpuUs / shaCpuUs, shaCpuUs);
  std::printf("within the restore: the table's reset %.1f us (its permanent-storage commit %.1f us), the host's "
              "stream of %d bytes read %.1f us (twice)\n",
              resetUs, commitUs, stream.bytes().count(), hostReadUs);
  rvtest::benchRequire(restored, "the saved state was refused");
  // The cost is the CPU time: on a shared machine the wall time also
  // counts the other programs' turns.
  const bool met = saveCpuUs <= 5.0 * shaCpuUs && restoreCpuUs <= 5.0 * shaCpuUs;
  std::printf("targets (save and restore each <= 5 x a SHA-256 pass over the same bytes, CPU-time medians): %s\n",
              met ? "met" : "missed");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  return rvtest::targetsStatus(report());
}
