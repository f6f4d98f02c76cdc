// The hot-seat turn change on generated tables of 1,000 and 5,000 objects
// (timers with their alarms set, beside the ball manager, its launcher,
// ball saver, ball house and drain): the current player's table saved into
// its slot and the next player's loaded, with the handlers' notification,
// the texts and the player selection. Prints the time of one turn change
// against the target (a quarter of a 60 Hz frame, 4,167 us), the size of a
// player's snapshot and, in the same run, the engine's own Save + Load of
// the whole table.
#include "BallManager/BallManager.h"

#include "Ball/TableServicesInterface.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/NudgeServices.h"
#include "BallManager/ScoreBoardServices.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"
#include "Logic/Timer.h"

#include "support/BenchmarkRates.h"
#include "support/NullTableHost.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kTargetMicroseconds = 1e6 / 60.0 / 4.0;

class Table : public VTEngine,
              public rvtest::NullTableHost,
              public GameFlowServices,
              public rvtest::GameStateDefaults,
              public ScoreBoardServices,
              public NudgeServices,
              public CameraServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  explicit Table(int objects) : VTEngine(objects + 100) {
    VTSensor* house = static_cast<VTSensor*>(Add("Sensor", "house"));
    Add("BallSaver", "saver");
    LauncherBase* launcher = static_cast<LauncherBase*>(Add("PlungerLauncher", "launcher"));
    launcher->SetballHouse(house);
    Add("HotSeatHandler", "handler");
    manager = static_cast<BallManager*>(Add("BallManager", "bm"));
    for (int i = static_cast<int>(GetObjectCount()); i < objects; ++i) {
      Timer* timer = static_cast<Timer*>(Add("Timer", "t" + std::to_string(i)));
      m_timers.push_back(timer);
    }
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    Reset();
    manager->InitialReset();
    manager->Start();
    for (size_t i = 0; i < m_timers.size(); ++i) m_timers[i]->OnsetAlarmDelta(1.0f + 0.001f * static_cast<f32>(i));
    manager->OnstartGame(2);
  }
  ~Table() override { DestroyGeometry(); }

  // One turn change: the ball is over, the next Process changes the turn.
  void turn() {
    manager->SetBallsLeft(1000000);
    m_score += 1000;
    manager->OnballoutFinished();
    manager->Process(1.0f / 60.0f);
  }

  BallManager* manager = nullptr;

  // --- TableServices: the nodes and the engine version.
  Physics::SceneNode* GetSpaceByName(const Rv::PureString&) override { return nullptr; }
  s32 GetEngineVersion() override { return 4; }
  // --- GameFlowServices.
  u32& GetBallsInPlay() override { return m_ballsInPlay; }
  s32 GetGameMode() override { return 0; }
  s32 GetPlayerCount() override { return 0; }
  s32 MultiPlayerIndex(s32) override { return -1; }
  s32 GetPenaltyPercent() override { return 0; }
  f32& GetBallSaveTimeFactor() override { return m_saveFactor; }
  f32 GetGameTime() override { return 0.0f; }
  s32 PipMode() override { return 0; }
  void GameBegin() override {}
  void GameEnd(u64, u64, s64, s32) override {}
  void HotseatGameEnd(s32, u64, u64, u64, u64) override {}
  ScoreBoardServices* GetScoreBoard() override { return this; }
  NudgeServices* GetNudgeManager() override { return this; }
  CameraServices* GetCameraManager() override { return this; }
  Rv::DynamicArray<VTResourceOwner*>& GetGameModes() override { return m_modes; }
  void Start() override {}
  bool IsGameOver() override { return false; }
  bool IsMultiplayGameStarted() override { return false; }
  void SetNBalls(s32) override {}
  void SetScorePS3(u64) override {}
  void SetMultiDotmatrixColor(s32) override {}
  void PlayerChanged(s32) override {}
  void SetDotmatrixVisible(bool) override {}
  s32 GetExtraBallBonus() override { return 0; }
  s32 GetBallBonus() override { return 0; }
  void StopControllerVibration() override {}
  void ResetAllLights() override {}
  // --- GameStateServices.
  void SetHotseatSaveMode(bool on) override { m_hotseat = on; }
  bool CheckUserFlag(const VTStr& flag) override { return m_hotseat && flag == Rv::PureString("HotseatSaveMode"); }
  // --- ScoreBoardServices, NudgeServices, CameraServices.
  u64 GetScore() override { return m_score; }
  void SetScore(u64 score) override { m_score = score; }
  u64 GetBestMinuteScore() override { return 0; }
  void StartScoreLog() override {}
  f32 GetScoreSpeed() override { return 0.0f; }
  s64 GetTilt() override { return 0; }
  s64 GetTiltLimit() override { return 0; }
  void FullReset() override {}
  void TiltEnableAll() override {}
  void TiltDisableAll() override {}

 private:
  VTTarget* Add(const char* type, const std::string& name) {
    const VTStr id = Allocate(Rv::PureString(name.c_str()));
    return AddObject(Rv::PureString(type), id, id, false);
  }

  Rv::DynamicArray<VTResourceOwner*> m_modes;
  std::vector<Timer*> m_timers;
  u32 m_ballsInPlay = 1;
  f32 m_saveFactor = 1.0f;
  u64 m_score = 0;
  bool m_hotseat = false;
};

// The table's restart (GameFlowServices) and the camera's start share
// Start(); neither does anything here.
Table& table(int objects) {
  static Table* small = new Table(1000);
  static Table* large = new Table(5000);
  return objects <= 1000 ? *small : *large;
}

void BM_TurnChange(benchmark::State& state) {
  Table& t = table(static_cast<int>(state.range(0)));
  for (auto _ : state) t.turn();
}
BENCHMARK(BM_TurnChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

struct Figures {
  double turnMicroseconds;
  double saveLoadMicroseconds;
  s32 snapshotBytes;
  u32 fullBytes;
};

// The best mean over batches of turn changes, and of the engine's own save
// and load of the whole table.
Figures measure(int objects) {
  Table& t = table(objects);
  for (int n = 0; n < 20; ++n) t.turn();
  constexpr int kTurns = 50;
  constexpr int kBatches = 5;
  double bestTurn = 1e30;
  double bestSaveLoad = 1e30;
  std::vector<u8> buffer(64 << 20);
  u32 fullBytes = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kTurns; ++n) t.turn();
    auto end = std::chrono::steady_clock::now();
    bestTurn = std::min(bestTurn, std::chrono::duration<double, std::micro>(end - start).count() / kTurns);
    start = std::chrono::steady_clock::now();
    for (int n = 0; n < kTurns; ++n) {
      DataBufferIOHandler out(buffer.data(), static_cast<int>(buffer.size()));
      t.Save(out, false);
      fullBytes = out.GetPosition();
      DataBufferIOHandler in(buffer.data(), static_cast<int>(fullBytes));
      t.Load(in, false, false);
    }
    end = std::chrono::steady_clock::now();
    bestSaveLoad = std::min(bestSaveLoad, std::chrono::duration<double, std::micro>(end - start).count() / kTurns);
  }
  return Figures{bestTurn, bestSaveLoad, t.manager->GetSlotSize(*t.manager->GetPlayer()), fullBytes};
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  for (int objects : {1000, 5000}) {
    const Figures f = measure(objects);
    std::printf("%d objects: %.1f us per turn change (target: %.0f us, %s), a player's snapshot %d bytes; "
                "engine Save + Load of the table (%u bytes) %.1f us\n",
                objects, f.turnMicroseconds, kTargetMicroseconds,
                f.turnMicroseconds <= kTargetMicroseconds ? "met" : "missed", f.snapshotBytes, f.fullBytes,
                f.saveLoadMicroseconds);
  }
  return 0;
}
