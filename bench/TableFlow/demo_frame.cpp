// The demo table's frame (its physics and engine, no rendering) while it
// plays the scripted 3-ball game of the headless golden runs
// (tests/fixtures/game/demo_game.txt): the build's demo.rvp loaded through
// the flow manager as the game loads it, from the game's table catalogue
// (the tables of the build folder and the player's library) with a new
// player's profile, whose local high scores for the table are the
// catalogue's defaults (the game's profile host gives them), so that the
// scripted game's end asks for no initials; the script's flipper and
// launch events given to the table's controller before their frame (frame
// 0 is the table's first), and GameFlowObject_Table::process at 1/60 s.
// Google Benchmark reports
// the whole game's frames; the fixed run behind it prints the mean and the
// slowest frame in microseconds against the target: at most 1/16 of a
// 60 Hz frame (1,042 us).
//
// Then the flipper input's latency: on a freshly loaded table whose game
// has started, each flipper's button is pressed before a frame F, held,
// and released before a later frame F; the line names the frame (F or
// later) and the physics sub-step of that frame in which the flipper's
// angle first changes (support/ArmSubStepProbe.h), and the table time from
// the frame's start to the end of that sub-step. The target is sub-step 1
// of frame F for a press.
//
// The program fails when the table does not load, its default high scores
// are missing, the scripted game does not end or a flipper is missing.
//
//   bench_demo_frame [google benchmark flags]   (run in the build folder)
#include "TableFlow/GameFlowObject_Table.h"

#include "support/ArmSubStepProbe.h"
#include "support/BenchmarkRates.h"

#include "BallManager/BallManager.h"
#include "Elements/Arm.h"
#include "Game/Controller.h"
#include "Game/GameServices.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/Services.h"
#include "Game/TableInfo.h"
#include "Profile/UserProfile.h"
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

[[noreturn]] void fail(const std::string& what) { rvtest::benchFail(what); }

class Parts final : public TableFlow::TableFlowParts {
 public:
  class Music final : public TableFlow::MusicOutput {
   public:
    Voice start(s32, f32) override { return 1; }
    void fade(Voice, f32, f32, bool) override {}
    void stop(Voice) override {}
    void release(Voice) override {}
  };
  // The table is never paused here: a menu that never shows.
  class NoPauseMenu final : public TableFlow::TablePauseMenu {
   public:
    void open() override {}
    bool shown() override { return false; }
    bool holdsTable() override { return false; }
  };
  std::unique_ptr<TableFlow::TablePauseMenu> createPauseMenu() override { return std::make_unique<NoPauseMenu>(); }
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
    Rv::TypeInfo::update();
    // The game's services (its profile host among them) and its table
    // catalogue, as at start-up: the catalogue gives the profile's table
    // nodes their default local high scores.
    Game::installGameServices();
    Game::services.shell->initTableCatalogue();
    const s32 demo = findTableInfoByContextId(Game::kDemoTableContextId);
    if (demo < 0) fail("the catalogue holds no demo table (run in the build folder, where demo.rvp lies)");
    info = tableInfo[demo];
    const sTableNodeBase* node = userProfile.m_TablesSection.PeekNode(Game::kDemoTableContextId);
    if (!node || node->GetLocalHighScoreCount() == 0) fail("the profile holds no default high scores for the demo");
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

// Where the probe saw the flipper's first move, as text, and whether it
// moved in the frame the input was read (frame 0 of the watch).
bool describe(const rvtest::ArmSubStepProbe& probe, std::string& out) {
  char text[160];
  if (!probe.changed()) {
    std::snprintf(text, sizeof text, "no movement within 5 frames");
  } else {
    const double ms = 1e3 * kDt * (double(probe.changedFrame) + double(probe.changedSubStep) / probe.frameSubSteps);
    std::snprintf(text, sizeof text, "frame F%+d sub-step %d of %d (%.2f ms)", probe.changedFrame,
                  probe.changedSubStep, probe.frameSubSteps, ms);
  }
  out = text;
  return probe.changed() && probe.changedFrame == 0;
}

// The flipper latency run (see the head comment); false when a press did
// not move its flipper in sub-step 1 of its frame.
bool flipperLatency(Demo& d) {
  d.load();
  VTTable& table = *d.flow->table(0);
  for (int i = 0; i < 90; ++i) d.flow->process(kDt);
  rvtest::ArmSubStepProbe probe;
  table.GetHost()->setStepObserver(&probe);
  bool met = true;
  const char* names[2] = {"left flipper", "right flipper"};
  for (int side = 0; side < 2; ++side) {
    auto* arm = dynamic_cast<VTArm*>(table.FindObjectByID(Rv::PureString(names[side])));
    if (!arm || !arm->GetBody()) fail("no flipper");
    u8& button = side == 0 ? d.input.m_leftButton : d.input.m_rightButton;
    f32& pressure = side == 0 ? d.input.m_leftPressure : d.input.m_rightPressure;
    std::string press;
    std::string release;
    probe.watch(*arm->GetBody());
    button = 1;
    pressure = 1.0f;
    for (int i = 0; i < 5 && !probe.changed(); ++i) d.flow->process(kDt);
    met = describe(probe, press) && probe.changedSubStep == 1 && met;
    for (int i = 0; i < 15; ++i) d.flow->process(kDt);
    probe.watch(*arm->GetBody());
    button = 0;
    pressure = 0.0f;
    for (int i = 0; i < 5 && !probe.changed(); ++i) d.flow->process(kDt);
    describe(probe, release);
    for (int i = 0; i < 30; ++i) d.flow->process(kDt);
    std::printf("demo_frame: flipper latency, %s: press read before frame F moves it in %s; release in %s\n",
                names[side], press.c_str(), release.c_str());
  }
  table.GetHost()->setStepObserver(nullptr);
  return met;
}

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
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->Iterations(rvtest::fixedCount(3, 1));

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::initBenchmarks(argc, argv)) return 1;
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
  const bool latency = flipperLatency(d);
  std::printf("demo_frame: flipper latency target (a press moves its flipper in sub-step 1 of its frame): %s\n",
              latency ? "met" : "MISSED");
  const bool ran = rvtest::runSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran ? 0 : 1;
}
