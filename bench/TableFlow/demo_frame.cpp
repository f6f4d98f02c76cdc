// The demo table's frame (its physics and engine, no rendering) while it
// plays the scripted 3-ball game of the headless golden runs
// (tests/fixtures/game/demo_game.txt): the build's demo.rvp loaded through
// the flow manager, the script's flipper and launch events given to the
// table's controller before their frame (frame 0 is the table's first),
// and GameFlowObject_Table::process at 1/60 s. Google Benchmark reports
// the whole game's frames; the fixed run behind it prints the mean and the
// slowest frame in microseconds against the target: at most 1/16 of a
// 60 Hz frame (1,042 us).
//
//   bench_demo_frame [google benchmark flags]   (run in the build folder)
#include "TableFlow/GameFlowObject_Table.h"

#include "BallManager/BallManager.h"
#include "Game/Controller.h"
#include "Game/InputScript.h"
#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"

#include "rv/FileSystem_General.h"
#include "rv/FlowManager.h"
#include "rv/Rvp.h"
#include "rv/TypeInfo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 2400;
constexpr double kTargetUs = 1e6 / 60.0 / 16.0;

void fail(const std::string& what) {
  std::fprintf(stderr, "demo_frame: %s\n", what.c_str());
  std::exit(1);
}

class Parts final : public TableFlow::TableFlowParts {
 public:
  class Music final : public TableFlow::MusicOutput {
   public:
    Voice start(s32, f32) override { return 1; }
    void fade(Voice, f32, f32, bool) override {}
    void stop(Voice) override {}
    void release(Voice) override {}
  };
  std::unique_ptr<TableFlow::TablePauseMenu> createPauseMenu() override {
    return std::make_unique<TableFlow::HoldingPauseMenu>();
  }
  TableFlow::MusicOutput& musicOutput() override { return music; }
  s32 registerMusic(const Rv::PureString&) override { return 1; }
  u32 seed() override { return 1234; }
  void loadFailed(const Rv::PureString& message) override {
    fail(std::string(message.data(), size_t(message.length())));
  }
  Music music;
};

// The demo table loaded and its scripted game, replayed from the start on
// each pass.
struct Demo {
  ORVInterface host;
  Parts parts;
  TableInfo info;
  Rv::FlowManager manager;
  Game::InputScript script;
  TableFlow::GameFlowObject_Table* flow = nullptr;
  Controller::Node input;

  Demo() {
    Rv::fileSystem = &Rv::fileSystem_default;
    Rv::fileSystem_default.setNMaxOpenedFiles(1024);
    if (Rv::rvpManager.size() < 16) Rv::rvpManager.setSize(16);
    VTInterface::m_Instance = &host;
    const char* source = RV_SOURCE_DIR "/tests/fixtures/game/demo_game.txt";
    if (!script.load(source)) fail(std::string(script.error().data(), size_t(script.error().length())));
    info.basePath.set(Rv::PureString("./demo.rvp|"));
    info.contextId = 100;
    Rv::TypeInfo::update();
  }

  void load() {
    if (manager.current()) manager.removeCurrent();
    flow = new TableFlow::GameFlowObject_Table(&parts);
    if (!flow->setMetaInfo(info, 0, Rv::PureString("table.rvm"), Rv::PureString("score.rvm"))) fail("no table");
    manager.loadRepository().addSearchPath(Rv::PureString(""));
    manager.change(*flow);
    for (int i = 0; i < 10000000 && manager.isChanging(); ++i) {
      manager.process();
      std::this_thread::yield();
    }
    if (manager.isChanging()) fail("the table did not load (run in the build folder, where demo.rvp lies)");
    if (!flow->loaded()) flow->process(0.0f);
    if (!flow->loaded()) fail("the table did not load");
    input = Controller::Node();
    flow->table(0)->GetVTController().SetInputRecord(&input);
  }

  void apply(s64 frame) {
    for (s32 i = 0; i < script.events().count(); ++i) {
      const Game::InputEvent& e = script.events()[i];
      if (e.frame != frame || e.touch) continue;
      const u8 button = e.down ? 1 : 0;
      const f32 value = e.down ? 1.0f : 0.0f;
      switch (e.control) {
        case Game::Control::LeftFlipper:
          input.m_leftButton = button;
          input.m_leftPressure = value;
          break;
        case Game::Control::RightFlipper:
          input.m_rightButton = button;
          input.m_rightPressure = value;
          break;
        case Game::Control::Launch:
          input.m_launchButton = button;
          input.m_launchValue = value;
          break;
        default:
          break;
      }
    }
  }

  // The game's frames; the time of each in us into times (when given).
  void play(double* times) {
    for (int frame = 0; frame < kFrames; ++frame) {
      apply(frame);
      const Clock::time_point start = Clock::now();
      flow->process(kDt);
      if (times) times[frame] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
  }
};

Demo& demo() {
  static Demo* d = new Demo();
  return *d;
}

void BM_DemoFrame(benchmark::State& state) {
  Demo& d = demo();
  for (auto _ : state) {
    state.PauseTiming();
    d.load();
    state.ResumeTiming();
    d.play(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["us_per_frame"] =
      benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Demo& d = demo();
  static double times[kFrames];
  d.load();
  d.play(times);
  double sum = 0;
  double slowest = 0;
  for (double t : times) {
    sum += t;
    slowest = std::max(slowest, t);
  }
  const double mean = sum / kFrames;
  std::sort(times, times + kFrames);
  const double median = times[kFrames / 2];
  // The script played the game to its end: every ball was played.
  auto* manager = dynamic_cast<BallManager*>(&d.flow->table(0)->GetBallManager());
  if (!manager || *manager->GetRun() || *manager->GetBallsLeft() != 0) fail("the scripted game did not end");
  std::printf(
      "demo_frame: %d frames of the scripted game (ended), mean %.1f us, median %.1f us, slowest %.1f us, "
      "target %.0f us: %s\n",
      kFrames, mean, median, slowest, kTargetUs, mean <= kTargetUs ? "met" : "MISSED");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
