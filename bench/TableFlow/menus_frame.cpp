// The menus' frame as the game runs it on the headless EGL context (the
// phone's 640x1136), with the program's own services, from the build folder
// where the demo table and the GUI data kit lie:
//
// - the main menu: the demo table and 63 fixture tables (folders of the
//   player's library, each a description and an icon) in the collection,
//   the first-start tip closed. The GUI's work of a frame (the flow's
//   process, pre-render and render: the GUI root's frame, its drawing
//   submitted) against the target of 1/4 of a 60 Hz frame (4,167 us), and
//   the whole frame (the application's tick: controls, the step, the
//   drawing and the swap);
// - the demo table started directly, in play (its ball waiting at the
//   plunger), and the pause menu opened over it: the whole frame of each;
//   the pause menu may add at most 1/10 of a 60 Hz frame (1,667 us) to the
//   table's frame.
//
// Heap allocations are counted over each measured run, after the first
// second of its state: the target is none.
//
//   bench_menus_frame [google benchmark flags]   (run anywhere: it changes
//   to the build folder)
#include "Game/Application.h"
#include "Game/Controls.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/GameServices.h"
#include "Game/Options.h"
#include "Game/Services.h"
#include "Game/TableInfoHolder.h"
#include "Process/OnlineLayerServices.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/TableFlowServices.h"

#include "Process/PlatformLib/Singleton.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/System.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr double kFrameUs = 1e6 / 60.0;
constexpr double kMenuTargetUs = kFrameUs / 4.0;
constexpr double kPauseTargetUs = kFrameUs / 10.0;
constexpr int kFixtureTables = 63;
// Frames of one measured run, after a second of frames in its state (fewer
// of both in smoke mode).
const int kFrames = rvtest::fixedCount(600, 10);
const int kSettleFrames = rvtest::fixedCount(60, 5);

[[noreturn]] void fail(const std::string& what) { rvtest::benchFail(what); }

double since(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

// The fixture tables in the player's library: a description and a 2x2
// icon each (texpack writes the icon).
void writeFixtureTables(const fs::path& library, const fs::path& work) {
  const fs::path raw = work / "icon.raw";
  {
    std::ofstream out(raw, std::ios::binary);
    const unsigned char header[12] = {'R', 'G', 'B', 'A', 2, 0, 0, 0, 2, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 16; ++i) out.put(char(0x7f));
  }
  const fs::path icon = work / "icon.rvt";
  const std::string command = std::string(RV_TEXPACK) + " '" + raw.string() + "' '" + icon.string() + "'";
  if (std::system(command.c_str()) != 0) fail("texpack did not write the fixture icon");
  for (int i = 0; i < kFixtureTables; ++i) {
    const fs::path meta = library / ("fixture_" + std::to_string(i)) / "meta";
    fs::create_directories(meta);
    std::ofstream(meta / "table.cfg") << "name=Fixture " << i << "\ncontextId=" << 1000 + i << "\n";
    fs::copy_file(icon, meta / "icon.rvt", fs::copy_options::overwrite_existing);
  }
}

// The main thread's processor time, in us: the frame's own work without
// the graphics driver's rasteriser threads (a software one here) and
// without the waits of a machine that other work shares.
double threadUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
  double meanUs = 0;
  double medianUs = 0;
  double slowestUs = 0;
  double threadMeanUs = 0;
  s64 allocations = 0;
  // The measured frames that allocated.
  std::vector<int> allocating;
};

// kSettleFrames frames, then kFrames frames timed one by one with the heap
// allocations counted; after each frame the untimed rest of it (when
// given).
Figures measure(const std::function<void()>& frame, const std::function<void()>& rest = {}) {
  for (int i = 0; i < kSettleFrames; ++i) {
    frame();
    if (rest) rest();
  }
  std::vector<double> times(kFrames);
  double thread = 0;
  std::vector<int> allocating;
  allocating.reserve(kFrames);
  rvtest::AllocationCounter counter;
  s64 before = 0;
  for (int i = 0; i < kFrames; ++i) {
    const double threadStart = threadUs();
    const Clock::time_point start = Clock::now();
    frame();
    times[size_t(i)] = since(start);
    thread += threadUs() - threadStart;
    if (rest) rest();
    const s64 now = counter.count();
    if (now != before) allocating.push_back(i);
    before = now;
  }
  Figures f;
  f.allocations = counter.stop();
  f.allocating = std::move(allocating);
  for (double t : times) f.meanUs += t;
  f.meanUs /= kFrames;
  f.threadMeanUs = thread / kFrames;
  f.slowestUs = *std::max_element(times.begin(), times.end());
  std::sort(times.begin(), times.end());
  f.medianUs = times[kFrames / 2];
  return f;
}

void print(const char* what, const Figures& f) {
  std::printf("menus_frame: %s: mean %.1f us, median %.1f us, slowest %.1f us, main thread's processor time %.1f us; "
              "%lld heap allocations in %d frames\n",
              what, f.meanUs, f.medianUs, f.slowestUs, f.threadMeanUs, static_cast<long long>(f.allocations), kFrames);
  if (!f.allocating.empty()) {
    std::printf("menus_frame:   allocating in %zu frames, the first:", f.allocating.size());
    for (size_t i = 0; i < f.allocating.size() && i < 8; ++i) std::printf(" %d", kSettleFrames + f.allocating[i]);
    std::printf(" (of the state's frames)\n");
  }
  std::fflush(stdout);
}

// The figures against a target: the mean, the median and the main thread's
// processor time each; the median decides (a shared machine's stalls
// weigh on the mean).
bool against(const char* what, const char* share, double target, double mean, double median, double thread) {
  auto said = [&](double us) { return us <= target ? "met" : "MISSED"; };
  std::printf("menus_frame: %s, target %.0f us (%s): mean %.1f us (%s, %.2f of it), median %.1f us (%s, %.2f), "
              "main thread %.1f us (%s, %.2f)\n",
              what, target, share, mean, said(mean), mean / target, median, said(median), median / target, thread,
              said(thread), thread / target);
  std::fflush(stdout);
  return median <= target;
}

bool boxShown() {
  const cGUIMsgBoxHandler* boxes = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek();
  return boxes && boxes->IsActive();
}

// The game, headless, as the program runs it.
class GameRun {
 public:
  explicit GameRun(s32 table) {
    ::Game::Options options;
    options.headless = true;
    options.frames = 1;
    options.table = table;
    if (!m_app.launchHeadless(options)) fail("the game did not launch: " + m_app.error());
  }
  ~GameRun() { m_app.terminate(); }

  void tick() { m_app.tick(kDt); }
  // Ticks until done() holds (at most two minutes).
  template <class Done>
  void until(Done done, const char* what) {
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
    while (!done()) {
      if (Clock::now() > deadline) fail(std::string("no ") + what);
      tick();
    }
  }
  // A control held for four frames.
  void press(::Game::Control control) {
    m_app.controls().setControl(control, true);
    for (int i = 0; i < 4; ++i) tick();
    m_app.controls().setControl(control, false);
    for (int i = 0; i < 4; ++i) tick();
  }
  // The GUI's share of a frame: the flow's process, pre-render and render,
  // as the step runs them.
  // Its three parts' wall times are summed into parts (us).
  void guiWork() {
    Clock::time_point start = Clock::now();
    gameFlow.process(kDt);
    parts[0] += since(start);
    if (Rv::Graphics* graphics = displayManager.graphics()) {
      graphics->lock();
      displayManager.release();
      ::Game::services.gui->setFrameTime(kDt);
      start = Clock::now();
      gameFlow.prerender();
      parts[1] += since(start);
      start = Clock::now();
      gameFlow.render();
      parts[2] += since(start);
      graphics->unlock();
    }
  }

  double parts[3] = {};

 private:
  ::Game::Application m_app;
};

TableFlow::TablePauseMenu* pauseMenu() {
  auto* table = dynamic_cast<TableFlow::GameFlowObject_Table*>(gameFlow.current());
  return table && table->loaded() ? table->pauseMenu() : nullptr;
}

GameRun* g_game = nullptr;

void BM_MainMenuFrame(benchmark::State& state) {
  for (auto _ : state) g_game->tick();
  state.SetItemsProcessed(state.iterations());
}

void BM_MainMenuGuiWork(benchmark::State& state) {
  for (auto _ : state) {
    g_game->guiWork();
    state.PauseTiming();
    displayManager.context()->swap();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TableOrPauseFrame(benchmark::State& state) {
  for (auto _ : state) g_game->tick();
  state.SetItemsProcessed(state.iterations());
}

// Runs the benchmarks of one state (the library is initialised once).
void runBenchmarks(const std::vector<std::pair<const char*, void (*)(benchmark::State&)>>& list) {
  for (const auto& [name, function] : list) benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
  // A reporter of its own each time: the library's default one is made
  // for one run only.
  benchmark::ConsoleReporter reporter;
  if (!rvtest::runSpecifiedBenchmarks(&reporter)) std::exit(1);
  benchmark::ClearRegisteredBenchmarks();
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::initBenchmarks(argc, argv)) return 2;
  const fs::path work = fs::path(RV_BENCH_TEMP_DIR) / "menus_frame";
  fs::remove_all(work);
  fs::create_directories(work);
  ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  ::unsetenv("PINBALL_GAME_SERVICE");
  std::ofstream(work / "alsoft.conf") << "drivers = null\n";
  ::setenv("ALSOFT_CONF", (work / "alsoft.conf").c_str(), 1);
  writeFixtureTables(work / "data" / "pinball" / "library", work);
  fs::current_path(RV_BINARY_DIR);

  static const std::string program = std::string(RV_BINARY_DIR) + "/pinball";
  const char* const arguments[] = {program.c_str()};
  Rv::initializeSystem(1, arguments);
  ::Game::installGameServices();
  installOnlineLayerServices();
  TableFlow::installTableFlow();
  QOMGui::installGuiServices();

  bool met = true;
  {
    GameRun game(-1);
    g_game = &game;
    game.until([] { return dynamic_cast<cGUIMainMenuGameFlowObject*>(gameFlow.current()) && boxShown(); },
               "main menu with its first-start tip");
    // Once the tip has opened, launch closes it.
    for (int i = 0; i < rvtest::fixedCount(120, 30); ++i) game.tick();
    game.press(::Game::Control::Launch);
    game.until([] { return !boxShown(); }, "closed tip");
    // The profile's save that the closed tip asks for (a file written once,
    // about a second later) is not the menu's frame (smoke mode, which
    // asserts no target, does not wait for it).
    for (int i = 0; i < rvtest::fixedCount(180, 0); ++i) game.tick();
    s32 tables = 0;
    for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) tables += gTableInfoHolder.GetTableInfo(i)->IsInstalled();
    if (tables != kFixtureTables + 1) {
      fail("the catalogue holds " + std::to_string(tables) + " installed tables, not " +
           std::to_string(kFixtureTables + 1));
    }
    // The swap after each frame's GUI work, and the wait for the renderer
    // to finish drawing it (untimed): each frame's drawing is submitted to
    // an idle renderer, so that the GUI's work is not charged with the
    // rasterising of the frame before (done by the processor here, by the
    // graphics chip on a phone).
    const Figures gui = measure([&] { game.guiWork(); }, [] {
      displayManager.context()->swap();
      glFinish();
    });
    const double frames = kSettleFrames + kFrames;
    std::printf("menus_frame: main menu, GUI work by part (mean wall time): process %.1f us, pre-render %.1f us, "
                "render %.1f us\n",
                game.parts[0] / frames, game.parts[1] / frames, game.parts[2] / frames);
    const Figures whole = measure([&] { game.tick(); });
    std::printf("menus_frame: the main menu with %d installed tables (%d in the catalogue)\n", tables,
                gTableInfoHolder.GetCount());
    print("main menu, GUI work (process, pre-render, render)", gui);
    print("main menu, whole frame", whole);
    const bool guiMet = against("main-menu GUI work", "1/4 of a 60 Hz frame", kMenuTargetUs, gui.meanUs,
                                gui.medianUs, gui.threadMeanUs);
    met = met && guiMet && gui.allocations == 0 && whole.allocations == 0;
    runBenchmarks({{"BM_MainMenuFrame", BM_MainMenuFrame}, {"BM_MainMenuGuiWork", BM_MainMenuGuiWork}});
    g_game = nullptr;
  }
  {
    GameRun game(::Game::kDemoTableContextId);
    g_game = &game;
    game.until([] { return pauseMenu() != nullptr; }, "demo table");
    const Figures play = measure([&] { game.tick(); });
    game.press(::Game::Control::Pause);
    game.until([] { return pauseMenu()->shown(); }, "pause menu");
    const Figures paused = measure([&] { game.tick(); });
    print("the demo table in play, whole frame", play);
    print("the pause menu over the table, whole frame", paused);
    const bool pauseMet = against("what the pause menu adds to the table's frame", "1/10 of a 60 Hz frame",
                                  kPauseTargetUs, paused.meanUs - play.meanUs, paused.medianUs - play.medianUs,
                                  paused.threadMeanUs - play.threadMeanUs);
    met = met && pauseMet && play.allocations == 0 && paused.allocations == 0;
    runBenchmarks({{"BM_PauseMenuFrame", BM_TableOrPauseFrame}});
    g_game = nullptr;
  }
  std::printf("menus_frame: no heap allocation per frame after the first second and the time targets: %s\n",
              met ? "met" : "MISSED");
  benchmark::Shutdown();
  Rv::shutdownSystem();
  return 0;
}
