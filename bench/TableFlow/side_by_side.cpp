// Side-by-side play's frame: two table hosts, each on the physics reference
// scene (its floor and walls the collision mesh of a playfield node, four
// balls), for 1,000 frames at 1/60 s: the second host's frame on the table
// flow object's host thread (HostStepThread) while the first runs on the
// main thread, against the two one after the other. The fixed run prints
// both times (the best and the median of several alternating runs), their
// ratios (the target: at most 0.65 on two cores) and the thread's
// start-to-done latency (a frame of dt 0, which steps nothing). The main
// thread is pinned to the first CPU the process may use and the host thread
// to the second (run it as taskset -c 0,1 ...), so that the two frames
// never share a core. Each fixed run checks that both tables played, and
// alike: the second host's balls end where the first host's do.
//
//   bench_side_by_side [google benchmark flags]
#include "TableFlow/HostStepThread.h"

#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"

#include "support/BenchmarkRates.h"
#include "support/MaterialDoubles.h"
#include "support/ReferenceScene.h"

#include "lib/CollisionMeshWriter.h"

#include "rv/LoadRepository.h"
#include "rv/TypeInfo.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The first two CPUs of the set the process started with (a thread
// inherits its creator's set, so it is read once, before any pinning).
struct CpuPair {
  int cpus[2] = {-1, -1};
  CpuPair() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int found = 0;
    for (int c = 0; c < CPU_SETSIZE && found < 2; ++c) {
      if (CPU_ISSET(c, &allowed)) cpus[found++] = c;
    }
    if (found < 2) cpus[0] = cpus[1] = -1;
  }
};

// The main thread goes to the first CPU of the pair and every other thread
// of the process (the host thread) to the second. Nothing is pinned when
// the process may use only one.
void pinThreads() {
  static const CpuPair pair;
  const int* cpus = pair.cpus;
  if (cpus[1] < 0) return;
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return;
  while (dirent* entry = readdir(tasks)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (tid <= 0) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(tid == self ? cpus[0] : cpus[1], &one);
    sched_setaffinity(tid, sizeof one, &one);
  }
  closedir(tasks);
}
constexpr float kDt = 1.0f / 60.0f;
const int kFrames = rvtest::fixedCount(1000, 60);

[[noreturn]] void fail(const std::string& what) { rvtest::benchFail(what); }

void load(Rv::Loadable& model, const std::string& text, const std::string& obj,
          const std::vector<u8>* collision = nullptr) {
  std::vector<u8> bytes;
  std::string error;
  if (!referencescene::modelFile(text, obj, collision, bytes, error)) fail(error);
  if (!referencescene::loadModel(model, bytes, error)) fail(error);
}

// One table host on the reference scene.
struct Host {
  Table::TableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  Physics::Ball balls[referencescene::kBalls];

  explicit Host(const std::vector<u8>& mesh) {
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl m\nf 1 2 3\n";
    load(table.playfield(),
         "material m raw 0x5FF0 data 00000000\nnode root {\n  node floor {\n    mesh f.obj\n  }\n}\n", obj, &mesh);
    Rv::LoadRepository loads;
    load(table.addModelRepository(loads, "ball.rvm")[0], "node ball {\n}\n", obj);
    table.scene().setGravity(referencescene::gravity());
    referencescene::setFloorMaterial(table.scene());
    for (int n = 0; n < referencescene::kBalls; ++n) {
      referencescene::setUpBall(balls[n]);
      table.add(Rv::PureString("ball.rvm"), balls[n]);
      referencescene::startBall(balls[n], n);
    }
    table.initialize();
    if (table.loadFailed()) fail(std::string(table.loadFailure().data(), size_t(table.loadFailure().length())));
  }

  void pre(float dt) { table.preProcess(dt); }
  void post(bool stepped, float dt) { table.postProcess(stepped, dt); }
};

std::vector<u8> referenceMesh() {
  rvtest::registerTestMaterial();
  Rv::TypeInfo::update();
  std::vector<u8> mesh;
  std::string error;
  if (!referencescene::collisionMesh(mesh, error)) fail(error);
  return mesh;
}

struct Pair {
  std::vector<u8> mesh = referenceMesh();
  Host first{mesh};
  Host second{mesh};
  TableFlow::HostStepThread thread;

  Pair() {
    if (!thread.start()) fail("the host thread could not be started");
    pinThreads();
  }

  void sequential(float dt) {
    first.pre(dt);
    second.pre(dt);
    const bool a = first.table.process(dt, 1.0f);
    const bool b = second.table.process(dt, 1.0f);
    first.post(a, dt);
    second.post(b, dt);
  }

  void sideBySide(float dt) {
    first.pre(dt);
    second.pre(dt);
    thread.begin(second.table, dt, 1.0f);
    const bool a = first.table.process(dt, 1.0f);
    const bool b = thread.end();
    first.post(a, dt);
    second.post(b, dt);
  }
};

void BM_Sequential(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) pair.sequential(kDt);
}
BENCHMARK(BM_Sequential)->Unit(benchmark::kMicrosecond);

void BM_SideBySide(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) pair.sideBySide(kDt);
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond);

// The thread's round trip alone: a frame of dt 0 steps nothing.
void BM_StartToDone(benchmark::State& state) {
  Pair pair;
  for (auto _ : state) {
    pair.thread.begin(pair.second.table, 0.0f, 1.0f);
    benchmark::DoNotOptimize(pair.thread.end());
  }
}
BENCHMARK(BM_StartToDone)->Unit(benchmark::kMicrosecond);

bool samePlace(const Rv::Point3_float& a, const Rv::Point3_float& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double run(bool sideBySide) {
  Pair pair;
  const Rv::Point3_float started = pair.first.balls[0].m_position;
  const auto start = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    if (sideBySide) {
      pair.sideBySide(kDt);
    } else {
      pair.sequential(kDt);
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const char* way = sideBySide ? "side by side" : "one after the other";
  if (samePlace(started, pair.first.balls[0].m_position)) fail(std::string("the first table did not play, ") + way);
  for (int n = 0; n < referencescene::kBalls; ++n) {
    if (!samePlace(pair.first.balls[n].m_position, pair.second.balls[n].m_position))
      fail(std::string("the second table did not play as the first, ") + way);
  }
  return ms;
}

// The machine may be busy with other work: both ways are run kRuns times,
// alternating, and the fastest and the median run of each are compared.
const int kRuns = rvtest::fixedCount(9, 1);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void report() {
  std::vector<double> sequential, sideBySide;
  for (int r = 0; r < kRuns; ++r) {
    sequential.push_back(run(false));
    sideBySide.push_back(run(true));
  }
  const double bestSequential = *std::min_element(sequential.begin(), sequential.end());
  const double bestSideBySide = *std::min_element(sideBySide.begin(), sideBySide.end());
  Pair pair;
  const int rounds = rvtest::fixedCount(2000, 100);
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    pair.thread.begin(pair.second.table, 0.0f, 1.0f);
    pair.thread.end();
  }
  const double latency = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
  std::printf("two tables, %d frames at 1/60 s, best of %d runs: one after the other %.1f ms, side by side %.1f ms, "
              "ratio %.3f; medians %.1f ms and %.1f ms, ratio %.3f (target <= 0.65 on 2 cores; %u hardware threads "
              "here); start-to-done latency %.1f us\n",
              kFrames, kRuns, bestSequential, bestSideBySide, bestSideBySide / bestSequential, median(sequential),
              median(sideBySide), median(sideBySide) / median(sequential), std::thread::hardware_concurrency(),
              latency);
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  report();
  return 0;
}
