// The table frame's sensor pass (queue 6): 80 polygon sensors (spheres of
// 3 cm on a grid of 8 x 10, 10 cm apart), 20 of them with two sensor
// interfaces each (switched on, their game mode always running), and 4
// balls rolling to and fro along four rows of the grid, through the
// sensors that have listeners. The physics step that marks the sensors
// runs before each pass and is not timed. Prints the time of one pass
// against the target (0.3 % of a 60 Hz frame, 50 us) and the heap
// allocations per warm pass (target: none).
#include "Sensors/Sensor.h"
#include "Sensors/SensorInterface.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSphere.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/NullTableHost.h"
#include "support/PhysicsDoubles.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 10;
constexpr int kSensors = kColumns * kRows;
constexpr int kListened = 20;
constexpr int kBalls = 4;
constexpr float kSpacing = 0.1f;
constexpr double kTargetMicroseconds = 1e6 / 60.0 * 0.003;

// Root nodes at fixed places.
using Node = rvtest::FakeSceneNode;

// The table: its engine, its host (the physics scene and the sensor
// nodes) and nothing more than the sensors ask for.
class Table : public VTEngine,
              public rvtest::NullTableHost {
  rvtest::OfferedServices m_offered{*this};

 public:
  Table() : VTEngine(512) {
    m_scene.setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < kSensors; ++i) {
      const Rv::Point3_float at(kSpacing * static_cast<float>(i % kColumns), 0.0f,
                                kSpacing * static_cast<float>(i / kColumns));
      m_nodes.push_back(std::make_unique<Node>("n" + std::to_string(i), at));
      m_spheres.push_back(std::make_unique<Physics::Sphere>(0.03f, 1));
    }
    for (int b = 0; b < kBalls; ++b) {
      m_balls.push_back(std::make_unique<Physics::Ball>());
      m_balls.back()->m_radius = 0.0135f;
      m_scene.add(*m_balls.back());
    }
    VTResourceOwnerBase* owner = static_cast<VTResourceOwnerBase*>(Add("FakeResourceOwner", "mode"));
    int listened = 0;
    for (int i = 0; i < kSensors; ++i) {
      PolySensor* s = static_cast<PolySensor*>(Add("PolySensor", "s" + std::to_string(i)));
      m_sensors.push_back(s);
      s->SetGeometry(Allocate(Rv::PureString(("n" + std::to_string(i)).c_str())));
      // Rows 1, 3, 5 and 7 carry the balls; their first five sensors listen.
      const int row = i / kColumns;
      const bool listens = row % 2 == 1 && row < 8 && i % kColumns < 5 && listened < kListened;
      if (!listens) {
        s->SetprocessEnabled(true);
        continue;
      }
      ++listened;
      for (int k = 0; k < 2; ++k) {
        VTSensorInterface* face =
            static_cast<VTSensorInterface*>(Add("SensorInterface", "i" + std::to_string(i) + "_" + std::to_string(k)));
        face->SetOwner(owner);
        face->Setsensor(s);
        m_faces.push_back(face);
      }
    }
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    Reset();
    for (VTSensorInterface* face : m_faces) face->set(true);
  }
  ~Table() override { DestroyGeometry(); }

  // Ball b rolls along row 2b + 1 at 2 cm per frame, to and fro.
  void physics(int frame) {
    for (int b = 0; b < kBalls; ++b) {
      const int span = 2 * kColumns * 5;
      const int step = (frame + 7 * b) % span;
      const int x = step < span / 2 ? step : span - step;
      m_balls[static_cast<size_t>(b)]->m_position =
          Rv::Point3_float(0.02f * static_cast<float>(x) - 0.05f, 0.0f, kSpacing * static_cast<float>(2 * b + 1));
      m_balls[static_cast<size_t>(b)]->m_velocity = Rv::Vector3_float();
    }
    m_scene.step(1.0f / 60.0f);
    for (const VTSensor* s : m_sensors) entries += __builtin_popcount(s->Entered());
  }
  void pass() { ProcessQueue(kVTProcessSensors, 1.0f / 60.0f); }
  int listeners() const { return static_cast<int>(m_faces.size()); }

  // Balls that entered a sensor, over all physics steps so far.
  long long entries = 0;

  // --- TableServices: the nodes and the engine version.
  Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) override { return Find(name); }
  s32 GetEngineVersion() override { return 1; }

  // --- TableHostServices: the sensors' bodies take the spheres of their
  // nodes.
  using rvtest::NullTableHost::add;
  bool add(const Rv::PureString& name, Physics::Sensor& sensor) override {
    Node* node = Find(name);
    if (!node) return false;
    sensor.setCollidable(*m_spheres[IndexOf(node)]);
    sensor.setNode(node);
    m_scene.add(sensor);
    return true;
  }

 private:
  VTTarget* Add(const char* type, const std::string& name) {
    const VTStr id = Allocate(Rv::PureString(name.c_str()));
    return AddObject(Rv::PureString(type), id, id, false);
  }
  Node* Find(const Rv::PureString& name) {
    for (const std::unique_ptr<Node>& node : m_nodes) {
      if (node->name() == name) return node.get();
    }
    return nullptr;
  }
  size_t IndexOf(const Node* node) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      if (m_nodes[i].get() == node) return i;
    }
    return 0;
  }

  std::vector<std::unique_ptr<Node>> m_nodes;
  std::vector<std::unique_ptr<Physics::Sphere>> m_spheres;
  std::vector<std::unique_ptr<Physics::Ball>> m_balls;
  std::vector<VTSensor*> m_sensors;
  std::vector<VTSensorInterface*> m_faces;
};

Table& table() {
  static Table* t = new Table();
  return *t;
}

int g_frame = 0;

void BM_SensorPass(benchmark::State& state) {
  Table& t = table();
  for (auto _ : state) {
    t.physics(g_frame++);
    const auto start = std::chrono::steady_clock::now();
    t.pass();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_SensorPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct Figures {
  double bestMicroseconds;
  double allocationsPerPass;
  double entriesPerPass;
};

// The best mean pass over batches of frames, the allocations of warm
// passes, and the balls that entered a sensor per frame.
Figures measure() {
  Table& t = table();
  for (int n = 0; n < 200; ++n) {
    t.physics(g_frame++);
    t.pass();
  }
  constexpr int kFrames = 1000;
  constexpr int kBatches = 10;
  double best = 1e30;
  long long allocations = 0;
  const long long entries = t.entries;
  for (int batch = 0; batch < kBatches; ++batch) {
    double total = 0.0;
    for (int n = 0; n < kFrames; ++n) {
      t.physics(g_frame++);
      rvtest::AllocationCounter counter;
      const auto start = std::chrono::steady_clock::now();
      t.pass();
      const auto end = std::chrono::steady_clock::now();
      allocations += counter.stop();
      total += std::chrono::duration<double, std::micro>(end - start).count();
    }
    best = std::min(best, total / kFrames);
  }
  return Figures{best, static_cast<double>(allocations) / (kBatches * kFrames),
                 static_cast<double>(t.entries - entries) / (kBatches * kFrames)};
}

}  // namespace

int main(int argc, char** argv) {
  if (!rvtest::runBenchmarks(argc, argv)) return 1;

  const Figures f = measure();
  rvtest::benchRequire(f.entriesPerPass > 0, "no ball entered a sensor");
  std::printf("%d sensors, %d interfaces, %d balls (%.2f entries per frame): %.3f us per sensor pass "
              "(target: %.1f us, %s), %.4f allocations per pass (target: 0)\n",
              kSensors, table().listeners(), kBalls, f.entriesPerPass, f.bestMicroseconds, kTargetMicroseconds,
              f.bestMicroseconds <= kTargetMicroseconds ? "met" : "missed", f.allocationsPerPass);
  return 0;
}
