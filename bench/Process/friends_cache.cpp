// The friends leaderboards' update with 64 boards held by readers, each
// with 101 rows, when one answer arrives: the answer's rows (a cache of
// 101 rows, made for it) go into its node, merged with the player's
// pending score and sorted, then the holder's next update looks for an
// old node among the 64. The last line prints the update as a share of a
// 60 Hz frame (target: at most 1 %) and the allocations per update
// (target: the answer's one cache).
#include "Process/FriendsLBInfoHolder.h"
#include "Profile/UserProfile.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBoards = 64;
constexpr int kRows = 101;
constexpr PlatformLib::OnlineID kPlayer = 4321;

PlatformLib::ScoreboardCache* answer(int seed) {
  PlatformLib::ScoreboardCache* cache = PlatformLib::ScoreboardCache::Create(kRows, kRows);
  for (int i = 0; i < kRows; ++i) {
    cache->SetEntry(unsigned(i), i == 50 ? kPlayer : 100 + i, i + 1, "Friend name", 1000000 - 97 * ((i * 31 + seed) % kRows));
  }
  return cache;
}

void BM_FriendsUpdate(benchmark::State& state) {
  FriendsLBInfoHolder* holder = FriendsLBInfoHolder::Get();
  holder->m_ActiveState = FriendsLBInfoHolder::AS_Working;
  holder->m_UserID = kPlayer;
  userProfile.AddEntry(1000, 555555);
  std::vector<PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>> held;
  for (int b = 0; b < kBoards; ++b) {
    held.push_back(holder->GetLBData(1000 + b, -1));
    holder->StoreAnswer(1000 + b, PlatformLib::RCOReference<PlatformLib::ScoreboardCache>(answer(b)));
  }
  long long allocations = 0;
  int board = 0;
  for (auto _ : state) {
    rvtest::AllocationCounter counter;
    {
      const PlatformLib::RCOReference<PlatformLib::ScoreboardCache> rows(answer(board));
      holder->StoreAnswer(1000 + board, rows);
    }
    holder->UpdateNodes();
    allocations += counter.stop();
    board = (board + 1) % kBoards;
  }
  state.counters["allocations_per_update"] = double(allocations) / double(state.iterations());
  FriendsLBInfoHolder::Destroy();
}
BENCHMARK(BM_FriendsUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rvtest::RateReporter reporter;
  if (!rvtest::runBenchmarks(argc, argv, reporter)) return 1;
  const double us = reporter.time("BM_FriendsUpdate");
  std::printf("friends leaderboards, one update with an answer among 64 held boards of 101 rows: %.2f us, %.3f %% of "
              "a 60 Hz frame (target at most 1 %%); %.2f allocations per update (target 1, the answer's cache)\n",
              us, us / (1e6 / 60.0) * 100.0, reporter.counter("BM_FriendsUpdate", "allocations_per_update"));
  return 0;
}
