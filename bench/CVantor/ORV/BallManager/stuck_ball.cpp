// The stuck-ball watchdog's frame and the per-ball contact selection.
//
// BM_StuckBallWatch: a table of 32 balls at rest (their stick timers
// running), 4 legal sensors holding some of them, 2 flippers whose bodies
// list 50 contacts each and 8 watched colliders with a few contacts each;
// one watchdog frame is timed.
// BM_ContactSelection/128x4 and /3x20: one frame's selection over a
// collider's contact list of 128 balls with 4 contacts each, and of 3
// balls with 20 each.
// Each prints its time against the target, 1/800 of a 60 Hz frame
// (20.8 us), and the heap allocations of a warm frame (target: none).
#include "BallManager/StickBarrier.h"

#include "Ball/BallManagerServices.h"
#include "Ball/ControllerServices.h"
#include "Ball/TableHostServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "Elements/Arm.h"
#include "Elements/Button.h"
#include "Engine/VTEngine.h"
#include "Logic/Timer.h"
#include "Sensors/Sensor.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSphere.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/BodyDoubles.h"
#include "support/PhysicsDoubles.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times the watchdog on one prepared table, then the contact selection on a bare scene of its own.
// The table is engine and services in one object: its constructor creates the objects, runs the
// start-up calls, and only then places the balls and writes the contacts by hand, because no
// physics step runs here. A frame moves the clock, runs the timer queue and calls the watchdog.
// Both benchmarks count allocations on one untimed run, add up their own clock readings and pass
// the two figures to Report.
constexpr int kBalls = 32;
constexpr int kFlippers = 2;
constexpr int kFlipperContacts = 50;
constexpr int kColliders = 8;
constexpr double kTargetMicroseconds = 1e6 / 60.0 / 800.0;

// "BenchSensor": a sensor whose ball sets the benchmark sets.
class BenchSensor : public VTSensor {
  VT_TARGET(BenchSensor, VTSensor)
  BenchSensor() : m_sets(new rvtest::FakeSensor) { SetPhysicsSensor(m_sets); }
  // Returns the object that was given to SetPhysicsSensor, so writing insideBalls through it
  // changes what the sensor holds without another call.
  rvtest::FakeSensor& sets() { return *m_sets; }

 private:
  rvtest::FakeSensor* m_sets;  // owned by the sensor
};

}  // namespace

// Add passes this string to AddObject, so the two must stay equal. The macro stands at global
// scope, between two parts of the unnamed namespace.
VT_REGISTER(BenchSensor, "BenchSensor") {}

namespace {

using Node = rvtest::FakeSceneNode;

class Table : public VTEngine,
              public rvtest::TableServicesDefaults,
              public TableHostServices,
              public BallManagerServices,
              public ControllerServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  Table() : VTEngine(512), m_shape(0.05f, 2) {
    m_scene.setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
    for (int b = 0; b < kBalls; ++b) {
      VTBall* ball = static_cast<VTBall*>(Add("Ball", "ball" + std::to_string(b)));
      // RegisterBall files a ball under its index, so m_balls[b] is ball b in the loops below and
      // in Contact.
      ball->Setindex(b);
    }
    for (int f = 0; f < kFlippers; ++f) {
      const std::string name = "flipper" + std::to_string(f);
      // The node carries the same name as the geometry because Bind looks a body's node up by name
      // and refuses the body when there is none.
      AddNode(name);
      VTArm* arm = static_cast<VTArm*>(Add("Arm", name));
      arm->Setgeometry(Allocate(Rv::PureString(name.c_str())));
    }
    for (int c = 0; c < kColliders; ++c) {
      const std::string name = "post" + std::to_string(c);
      AddNode(name);
      VTCollider* collider = static_cast<VTCollider*>(Add("Collider", name));
      collider->Setgeometry(Allocate(Rv::PureString(name.c_str())));
      collider->Setinclude_StickChecking(true);
    }
    StickBarrier* watchdog = static_cast<StickBarrier*>(Add("StickBarrier", "sb"));
    for (int s = 0; s < StickBarrier::kLegalSensors; ++s) {
      m_legal.push_back(static_cast<BenchSensor*>(Add("BenchSensor", "legal" + std::to_string(s))));
      // One bit for each sensor: s = 0, 1, 2, 3 gives bits 0, 7, 14 and 21. The shift must stay
      // below 32, so the formula serves at most five sensors.
      m_legal.back()->sets().insideBalls = 1u << (s * 7);
      watchdog->SetLegalSensor(s, m_legal.back());
    }
    m_aura = static_cast<BenchSensor*>(Add("BenchSensor", "aura"));
    watchdog->SetAura(m_aura);
    m_watchdog = watchdog;

    AddToLoadRepository(Rv::PureString(""), Rv::PureString(""));
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    Reset();
    // Must follow the start-up calls: m_balls is filled only through RegisterBall, and nothing in
    // this constructor calls that directly.
    for (int b = 0; b < kBalls; ++b) {
      m_balls[b]->GetPhysicsBall()->m_position = Rv::Point3_float(0.03f * static_cast<float>(b), 0.0f, 0.5f);
    }
    // The contacts the step left: 50 on each flipper (over 5 balls), 3 on
    // each collider.
    VTTypeManager::Iterator arms = GetTypeManager().GetIterator(Rv::PureString("Arm"));
    VTTarget* object = nullptr;
    int ball = 0;
    while (arms.GetNext(object)) {
      Physics::RigidBodyBase& body = *static_cast<VTArm*>(object)->GetBody();
      // Cycles through balls 8 to 12, so the 50 contacts of one flipper give each of the five
      // balls ten entries, never two in a row for the same ball.
      for (int k = 0; k < kFlipperContacts; ++k) Contact(body, (ball++ % 5) + 8);
    }
    VTTypeManager::Iterator colliders = GetTypeManager().GetIterator(Rv::PureString("Collider"));
    while (colliders.GetNext(object)) {
      Physics::RigidBodyBase& body = *static_cast<VTCollider*>(object)->GetBody();
      // The counter runs on from the flippers: at 100 the first body gets balls 24, 25 and 20, the
      // next one 21, 22 and 23.
      for (int k = 0; k < 3; ++k) Contact(body, 20 + (ball++ % 6));
    }
  }
  // Runs while the scene, the shape and the nodes still exist, since members are destroyed only
  // after this body returns.
  ~Table() override { DestroyGeometry(); }

  // One frame's time, the timers, then the watchdog.
  void frame() {
    SetTime(GetTime() + 1.0f / 60.0f);
    ProcessQueue(kVTProcessTimers, 1.0f / 60.0f);
    // Called directly and not through a queue, so a frame costs the timer queue and this one
    // object, with no other queue run.
    m_watchdog->Process();
  }

  // --- TableServices.
  Rv::DynamicArray<VTBall*>& GetBalls() override { return m_balls; }
  // Pads the array with nulls up to the index, so balls may register in any order: index 3 on an
  // empty array adds four nulls and fills the last. The index must not be negative; registering an
  // index again replaces its ball.
  void RegisterBall(VTBall& ball) override {
    const s32 index = static_cast<s32>(ball.GetIndex());
    while (m_balls.count() <= index) m_balls.add(nullptr);
    m_balls[index] = &ball;
  }
  u32& GetFreeBalls() override { return m_freeBalls; }
  BallManagerServices& GetBallManager() override { return *this; }
  ControllerServices& GetController() override { return *this; }
  TableHostServices& GetTable() override { return *this; }
  Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) override { return Find(name); }
  f32 GetTimeScale() override { return 1.0f; }
  s32 GetEngineVersion() override { return 1; }

  // --- TableHostServices: bodies take the sphere as their shape.
  Physics::Scene& scene() override { return m_scene; }
  void addModelRepository(const Rv::PureString&) override {}
  void add(const Rv::PureString&, Physics::Ball& ball) override { m_scene.add(ball); }
  // Binding comes first and short-circuits: a body without a node returns false and never enters
  // the scene.
  bool add(const Rv::PureString& name, Physics::RigidBody& body) override { return Bind(name, body) && m_scene.add(body); }
  bool add(const Rv::PureString& name, Physics::ResponsiveRigidBody& body) override {
    return Bind(name, body) && m_scene.add(body);
  }
  bool add(const Rv::PureString&, Physics::Sensor&) override { return false; }
  bool add(const Rv::PureString&, Physics::WireSensor&) override { return false; }
  u32 arcadeFxFlags() override { return 0; }
  void attachBallToSpline(s32, const Rv::PureString&) override {}
  void detachBallFromSpline(s32) override {}

  // --- BallManagerServices: balls reach the physics as they come (the
  // benchmark numbers them in order).
  void QueueBall(VTBall& ball) override { m_queued.push_back(&ball); }
  // Registering a ball must not queue another one, as growing m_queued would invalidate this loop.
  // Clearing it makes a second call handle only balls queued since.
  void RegisterBalls() override {
    for (VTBall* ball : m_queued) ball->RegisterBall();
    m_queued.clear();
  }
  void SetLeftVibration(f32, f32) override {}

 private:
  // The result is cast by the callers without a check, so the type string has to name the class
  // they cast to.
  VTTarget* Add(const char* type, const std::string& name) {
    const VTStr id = Allocate(Rv::PureString(name.c_str()));
    return AddObject(Rv::PureString(type), id, id, false);
  }
  // The x coordinate is the number of nodes so far: flippers stand at 0 and 1, posts at 2 to 9.
  // Bodies keep raw node pointers, which stay valid as the vector grows because each node is
  // allocated separately.
  void AddNode(const std::string& name) {
    const float x = static_cast<float>(m_nodes.size());
    m_nodes.push_back(std::make_unique<Node>(name, Rv::Point3_float(x, 0.0f, -1.0f)));
  }
  Node* Find(const Rv::PureString& name) {
    for (const std::unique_ptr<Node>& node : m_nodes) {
      if (node->name() == name) return node.get();
    }
    return nullptr;
  }
  // Copies the node's world matrix once, at binding. All bodies share m_shape, so it must outlive
  // them.
  bool Bind(const Rv::PureString& name, Physics::RigidBodyBase& body) {
    Node* node = Find(name);
    if (!node) return false;
    body.m_matrix = Rv::Matrix3x4c_float(node->worldMatrix());
    body.setCollidable(m_shape);
    body.setNode(node);
    return true;
  }
  void Contact(Physics::RigidBodyBase& body, int ball) {
    m_scene.addContact(body, rvtest::contactOf(*m_balls[ball]->GetPhysicsBall(), body, 0.2f));
  }

  Physics::Scene m_scene;
  Physics::Sphere m_shape;
  std::vector<std::unique_ptr<Node>> m_nodes;
  std::vector<VTBall*> m_queued;
  std::vector<BenchSensor*> m_legal;
  BenchSensor* m_aura = nullptr;
  StickBarrier* m_watchdog = nullptr;
  Rv::DynamicArray<VTBall*> m_balls;
  u32 m_freeBalls = 0;
};

// Built on the first call, before any timing starts, and never deleted.
Table& table() {
  static Table* t = new Table();
  return *t;
}

// Expects the summed seconds of all iterations and divides by their count, so it must be called
// after the timing loop has ended.
void Report(benchmark::State& state, const char* what, double seconds, s64 allocations) {
  const double us = seconds * 1e6 / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = us;
  state.counters["target_us"] = kTargetMicroseconds;
  state.counters["allocations_per_frame"] = static_cast<double>(allocations);
  std::printf("%s: %.3f us per frame (target %.1f us, %s); %lld allocations in a warm frame\n", what,
              us, kTargetMicroseconds, us <= kTargetMicroseconds ? "met" : "MISSED",
              static_cast<long long>(allocations));
}

void BM_StuckBallWatch(benchmark::State& state) {
  Table& t = table();
  // Lets containers grow to their working size first, so that the counted frame shows the steady
  // state.
  for (int warm = 0; warm < 4; ++warm) t.frame();
  s64 allocations = 0;
  {
    rvtest::AllocationCounter counter;
    t.frame();
    allocations = counter.stop();
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t.frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, "watchdog, 32 balls", seconds, allocations);
}
// With a fixed count the library does not rerun the function to search for one, so the report is
// not printed for trial runs.
BENCHMARK(BM_StuckBallWatch)->Iterations(rvtest::fixedCount(20000, 200));

// A collider body in a scene of one ball, its contact list filled with
// balls x contacts entries (contact k of ball b faster with k).
void BM_ContactSelection(benchmark::State& state) {
  const int balls = static_cast<int>(state.range(0));
  const int each = static_cast<int>(state.range(1));
  Physics::Scene scene;
  Physics::Ball sceneBall;
  scene.add(sceneBall);
  Physics::Sphere shape(0.05f, 2);
  Collider body;
  body.setCollidable(shape);
  scene.add(body);
  std::vector<Physics::Ball> fakes(static_cast<size_t>(balls));
  // Contacts are interleaved by ball: 3 x 20 lists balls 0, 1, 2, 0, 1, 2 and so on, 60 entries in
  // all, so one ball's contacts are not neighbours.
  for (int k = 0; k < each; ++k) {
    for (int b = 0; b < balls; ++b) {
      // The speed argument repeats every seven rounds. With 20 contacts a ball reaches its top
      // value of 0.6 twice, at k = 6 and k = 13, so the selection also meets ties.
      scene.addContact(body, rvtest::contactOf(fakes[static_cast<size_t>(b)], body, 0.1f * static_cast<float>(k % 7)));
    }
  }
  s64 allocations = 0;
  s32 selected = 0;
  {
    rvtest::AllocationCounter counter;
    const BallContactSelection selection(body.m_contacts);
    selected = selection.count();
    allocations = counter.stop();
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const BallContactSelection selection(body.m_contacts);
    // Keeps the compiler from dropping a selection whose result is otherwise unused.
    benchmark::DoNotOptimize(selection.count());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["selected"] = selected;
  char what[64];
  std::snprintf(what, sizeof what, "contact selection, %d balls x %d contacts", balls, each);
  Report(state, what, seconds, allocations);
}
BENCHMARK(BM_ContactSelection)->Args({128, 4})->Args({3, 20})->Iterations(rvtest::fixedCount(20000, 200));

}  // namespace

int main(int argc, char** argv) { return rvtest::runBenchmarks(argc, argv) ? 0 : 1; }
