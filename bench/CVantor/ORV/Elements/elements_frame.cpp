// The playfield elements' share of a multiball frame: 10 pop bumpers and 2
// slingshots, each with 3 interfaces switched on (their game mode always
// running), all hit in the frame, 30 contacts recorded over their bodies
// (3 balls), and one animated spring falling over the frame's 42 physics
// sub-steps. Timed: the physics step (the 3 balls at rest away from
// everything, the spring's sub-steps), then queue 4 (bumpers and
// slingshots: reactions, clips, callbacks) and queue 2 (the interfaces);
// the staging of the hits and contacts between the two is not timed.
// Prints the time of one frame against the target (1/300 of a 60 Hz
// frame, 55.6 us) and the heap allocations per warm frame (target: none).
#include "Elements/Bumper.h"
#include "Elements/ElementInterface.h"
#include "Elements/Slingshot.h"
#include "Elements/Spring.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"
#include "Elements/ElementHostServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"
#include "Sensors/Mechanics.h"

#include "Physics/PhysicsAnimationPlayer.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSphere.h"

#include "support/AllocationCounter.h"
#include "support/BenchmarkRates.h"
#include "support/NullTableHost.h"
#include "support/PhysicsDoubles.h"
#include "support/TableServiceDefaults.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives bumpers, slingshots, their interfaces and one spring through repeated frames and times
// them without the set-up of the hits. A frame has three calls in fixed order: physics() moves the
// spring and the clip players, stage() marks the elements as hit and adds contacts, and queues()
// lets the engine react to them. The table supplies its own nodes, clip players and spring
// animation, which the engine's objects ask for by name during start-up, so these must exist
// beforehand. The benchmark and report() each time the same table, and report() also counts
// allocations.
constexpr int kBumpers = 10;
constexpr int kSlingshots = 2;
constexpr int kInterfacesEach = 3;
constexpr int kBalls = 3;
constexpr int kContacts = 30;
// The product is 0.0498 s. Since 41.5 lies midway between two whole counts, a small float error
// cannot change how many steps of 0.0012 s it spans.
constexpr float kFrame = 41.5f * 0.0012f;  // 42 sub-steps
constexpr double kTargetMicroseconds = 1e6 / 60.0 / 300.0;

// Root nodes at fixed places.
using Node = rvtest::FakeSceneNode;

// The hit clip "hit", a quarter of a second long, of every element.
class ClipPlayer final : public AnimationPlayer {
 public:
  s32 ClipCount() const override { return 1; }
  // The index 0 is the only valid clip; any other name gives -1.
  s32 FindClip(const Rv::PureString& name) const override { return name == Rv::PureString("hit") ? 0 : -1; }
  f32 ClipStart(s32) const override { return 0.0f; }
  f32 ClipEnd(s32) const override { return 0.25f; }
  void playClip(s32 clip) override { playClip(clip, 0.0f); }
  // Always starts from time zero and ignores the second argument, so playing a clip that is still
  // running restarts it.
  void playClip(s32 clip, f32) override {
    m_currentClip = clip;
    m_finishedClip = -1;
    m_playing = true;
    m_time = 0.0f;
  }
  void clipPlayed(s32) override {}
  void SetToAndApply(f32 time) override { m_time = time; }
  f32 GetTime() const override { return m_time; }
  // Called by Table::physics(), once per frame and player. At 1/60 s a step the clip stops after
  // about 15 calls; a stopped player returns at once and keeps its last time.
  void advance(f32 dt) {
    if (!m_playing) return;
    m_time += dt;
    if (m_time >= 0.25f) m_playing = false;
  }

 private:
  f32 m_time = 0.0f;
};

// The spring's animation: its node moves 10 cm along z over 1 s.
class SpringAnimation : public Physics::AnimationPlayer {
 public:
  // Holds only a reference, so the node must outlive the animation; Table declares m_nodes before
  // m_springAnimation for that order of destruction.
  explicit SpringAnimation(Physics::SceneNode& node) : m_node(node) {}
  float length() const override { return 1.0f; }
  // Compares addresses, not names: channel 0 belongs to this one node and any other gives -1.
  s32 findChannel(const Physics::SceneNode& node) const override { return &node == &m_node ? 0 : -1; }
  void setToAndApply(float time) override { setChannelToAndApply(0, time, m_node); }
  void setChannelToAndApply(s32, float time, Physics::SceneNode& node) override {
    // Starts from the current matrix so that only the translation is replaced and the rotation
    // stays. Time 0.5 puts the node at z = -0.05.
    Rv::Matrix_float m = node.localMatrix();
    m.setTranslation(Rv::Point3_float(0.0f, 0.0f, -0.1f * time));
    node.setLocalMatrix(m);
  }

 private:
  Physics::SceneNode& m_node;
};

// Combines the engine with the services its elements call, so a request for a node, a player or a
// body comes back to this object.
class Table : public VTEngine,
              public rvtest::NullTableHost,
              public TableAnimationServices,
              public rvtest::ElementHostDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  Table() : VTEngine(512), m_springShape(0.02f, 2) {
    // Without gravity the balls stay where they are placed, and every frame costs the same physics
    // work.
    m_scene.setGravity(Rv::Vector3_float(0.0f, 0.0f, 0.0f));
    for (int b = 0; b < kBalls; ++b) {
      m_balls.push_back(std::make_unique<Physics::Ball>());
      m_balls.back()->m_radius = 0.0135f;
      // Balls stand at x = 5, 6 and 7 with z = 5, far from the elements, whose nodes lie within
      // one unit of the origin.
      m_balls.back()->m_position = Rv::Point3_float(5.0f + static_cast<float>(b), 0.0f, 5.0f);
      m_scene.add(*m_balls.back());
    }
    // A base owner: always running.
    VTResourceOwnerBase* owner = static_cast<VTResourceOwnerBase*>(Add("FakeResourceOwner", "mode"));
    for (int i = 0; i < kBumpers; ++i) {
      const std::string name = "bumper" + std::to_string(i);
      // The node, the element and its geometry share one name, which is how AddEffector finds the
      // node for the body.
      m_nodes.push_back(std::make_unique<Node>(name, Rv::Point3_float(0.1f * static_cast<float>(i), 0.0f, 0.0f)));
      VTBumper* bumper = static_cast<VTBumper*>(Add("Bumper", name));
      bumper->Setgeometry(Allocate(Rv::PureString(name.c_str())));
      bumper->SetAnimation(VTStr::Ref("hit.rva"));
      bumper->SetClipname(VTStr::Ref("hit"));
      bumper->SetprocessEnabled(true);
      m_bumpers.push_back(bumper);
      for (int k = 0; k < kInterfacesEach; ++k) {
        auto* face = static_cast<BumperInterface*>(Add("BumperInterface", name + "_" + std::to_string(k)));
        face->SetOwner(owner);
        face->SetResource(bumper);
        m_faces.push_back(face);
      }
    }
    for (int i = 0; i < kSlingshots; ++i) {
      const std::string name = "sling" + std::to_string(i);
      for (int h = 0; h < 2; ++h) {
        // A slingshot has two geometries, so it needs two nodes, with the suffixes _0 and _1 that
        // are set on it below.
        m_nodes.push_back(std::make_unique<Node>(name + "_" + std::to_string(h),
                                                 Rv::Point3_float(0.2f * static_cast<float>(h), 0.0f, 0.5f)));
      }
      SlingShot* sling = static_cast<SlingShot*>(Add("SlingShot", name));
      sling->Setgeometry1(Allocate(Rv::PureString((name + "_0").c_str())));
      sling->Setgeometry2(Allocate(Rv::PureString((name + "_1").c_str())));
      sling->SetAnimation(VTStr::Ref("hit.rva"));
      sling->SetClipname(VTStr::Ref("hit"));
      sling->SetprocessEnabled(true);
      m_slings.push_back(sling);
      for (int k = 0; k < kInterfacesEach; ++k) {
        auto* face = static_cast<SlingShotInterface*>(Add("SlingShotInterface", name + "_" + std::to_string(k)));
        face->SetOwner(owner);
        face->SetResource(sling);
        m_faces.push_back(face);
      }
    }
    m_nodes.push_back(std::make_unique<Node>("spring", Rv::Point3_float(0.0f, 0.0f, 1.0f)));
    // Takes the node added just above, so nothing may be pushed to m_nodes in between. It must
    // also exist before start-up, when GetPhysicsPlayer can be asked for it.
    m_springAnimation = std::make_unique<SpringAnimation>(*m_nodes.back());
    VTAnimation* mecha = static_cast<VTAnimation*>(Add("Animation", "mecha"));
    mecha->SetAnimation(VTStr::Ref("spring.rva"));
    m_spring = static_cast<VTAnimatedSpring*>(Add("AnimatedSpring", "spring"));
    m_spring->Setgeometry(VTStr::Ref("spring"));
    m_spring->Setmecha(mecha);

    AddToLoadRepository(Rv::PureString(""), Rv::PureString(""));
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    m_scene.postInitialize();
    Reset();
    // Switched on after Reset, so that the reset cannot undo it.
    for (SBInterfaceBase* face : m_faces) face->Onset(true);
    // Four slingshot halves come first, then the ten bumper bodies: 14 in all, the order in which
    // stage() deals out contacts.
    for (SlingShot* sling : m_slings) {
      m_bodies.push_back(sling->GetHalf(0));
      m_bodies.push_back(sling->GetHalf(1));
    }
    for (VTBumper* bumper : m_bumpers) m_bodies.push_back(bumper->GetBody());
  }
  ~Table() override { DestroyGeometry(); }

  // The physics step: the balls (at rest, touching nothing) and the
  // spring's sub-steps; the spring is pulled back and released every frame.
  void physics() {
    m_spring->OnsetTargetPosition(1.0f);
    m_spring->OnsetTargetPosition(0.0f);
    // The scene advances by kFrame, about 0.05 s, while the clips and queues advance by 1/60 s;
    // the longer step is what gives the spring its 42 sub-steps.
    m_scene.step(kFrame);
    for (const std::unique_ptr<ClipPlayer>& player : m_players) player->advance(1.0f / 60.0f);
  }
  // What the step leaves: every element hit, the contacts spread over the
  // bodies.
  void stage() {
    // Sets the fired mark directly, as no ball touches anything. Only the first half of a
    // slingshot is marked; the second just receives contacts.
    for (SlingShot* sling : m_slings) sling->GetHalf(0)->m_fired = 1;
    for (VTBumper* bumper : m_bumpers) bumper->GetBody()->m_fired = 1;
    for (int c = 0; c < kContacts; ++c) {
      // Deals 30 contacts over 14 bodies in turn: bodies 0 and 1 get three, the rest two. Body 0
      // gets c = 0, 14 and 28, which are balls 0, 2 and 1.
      Physics::RigidBodyBase& body = *m_bodies[static_cast<size_t>(c) % m_bodies.size()];
      Physics::Contact contact;
      contact.ball = m_balls[static_cast<size_t>(c % kBalls)].get();
      contact.body = &body;
      contact.normalSpeed = 0.5f;
      m_scene.addContact(body, contact);
    }
  }
  // Has to follow stage(), whose marks and contacts are the work these two queues are timed on.
  void queues() {
    ProcessQueue(kVTProcessInterpolators, 1.0f / 60.0f);
    ProcessQueue(kVTProcessResources, 1.0f / 60.0f);
  }
  int elements() const { return static_cast<int>(m_bumpers.size() + m_slings.size()); }
  int interfaces() const { return static_cast<int>(m_faces.size()); }

  // --- TableServices: the nodes and the engine version.
  Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) override { return Find(name); }
  s32 GetEngineVersion() override { return 1; }

  // --- TableAnimationServices.
  AnimationPlayer* AddAnimationPlayer(const Rv::PureString&) override {
    m_players.push_back(std::make_unique<ClipPlayer>());
    return m_players.back().get();
  }
  AnimationPlayer* AddAnimationBallPlayer(const Rv::PureString& name, s32) override { return AddAnimationPlayer(name); }
  // Registrations are dropped, so no finished callback is sent from here.
  void RegisterAnimFinished(AnimationPlayer&, s32, AnimFinishedNotificationTarget&) override {}

  // --- ElementHostServices.
  bool AddEffector(const Rv::PureString& name, Physics::Effector& body) override {
    Node* node = Find(name);
    if (!node) return false;
    body.m_matrix = Rv::Matrix3x4c_float(node->worldMatrix());
    body.setNode(node);
    m_scene.add(body);
    return true;
  }
  bool AddProcessableBody(const Rv::PureString& name, Physics::ProcessableRigidBody& body) override {
    Node* node = Find(name);
    if (!node) return false;
    body.m_matrix = Rv::Matrix3x4c_float(node->worldMatrix());
    body.setCollidable(m_springShape);
    body.setNode(node);
    return m_scene.add(body);
  }
  // Returns the one spring animation whichever player is passed, which suffices because the table
  // has a single spring.
  Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer&) override { return m_springAnimation.get(); }

  // --- ControllerServices.
  void SetLeftVibration(f32, f32) override { ++vibrations; }

  long long vibrations = 0;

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

  Physics::Sphere m_springShape;
  std::vector<std::unique_ptr<Node>> m_nodes;
  // The scene was given references to these balls, so each is allocated separately to keep its
  // address when the vector grows.
  std::vector<std::unique_ptr<Physics::Ball>> m_balls;
  std::vector<std::unique_ptr<ClipPlayer>> m_players;
  std::unique_ptr<SpringAnimation> m_springAnimation;
  std::vector<VTBumper*> m_bumpers;
  std::vector<SlingShot*> m_slings;
  std::vector<SBInterfaceBase*> m_faces;
  std::vector<Physics::RigidBodyBase*> m_bodies;
  VTAnimatedSpring* m_spring = nullptr;
};

Table& table() {
  static Table* t = new Table();
  return *t;
}

void BM_ElementsFrame(benchmark::State& state) {
  Table& t = table();
  // Runs whole frames untimed first, so that growing containers do not count in the measured ones.
  for (int warm = 0; warm < 4; ++warm) {
    t.physics();
    t.stage();
    t.queues();
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t.physics();
    const auto stepped = std::chrono::steady_clock::now();
    t.stage();
    const auto staged = std::chrono::steady_clock::now();
    t.queues();
    const auto end = std::chrono::steady_clock::now();
    // Adds the physics and queue spans and leaves out the span between stepped and staged.
    // UseManualTime() makes the library use this figure in place of its own clock.
    state.SetIterationTime(std::chrono::duration<double>((stepped - start) + (end - staged)).count());
  }
  state.counters["elements"] = t.elements();
  state.counters["interfaces"] = t.interfaces();
}
BENCHMARK(BM_ElementsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void report() {
  Table& t = table();
  constexpr int kFrames = 2000;
  for (int warm = 0; warm < 8; ++warm) {
    t.physics();
    t.stage();
    t.queues();
  }
  double seconds = 0.0;
  s64 allocations = 0;
  for (int i = 0; i < kFrames; ++i) {
    auto start = std::chrono::steady_clock::now();
    // A second counter is made for the queues so that allocations in stage() are not counted. Both
    // counters work inside the timed spans, so their small cost is part of the result.
    rvtest::AllocationCounter count;
    t.physics();
    allocations += count.stop();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.stage();
    start = std::chrono::steady_clock::now();
    rvtest::AllocationCounter queues;
    t.queues();
    allocations += queues.stop();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Total seconds over 2000 frames give the mean, in microseconds; single slow frames are averaged
  // in.
  const double us = seconds / kFrames * 1e6;
  std::printf("elements frame (%d bumpers, %d slingshots, %d interfaces, %d contacts, spring at 42 sub-steps): "
              "%.2f us, target %.1f us (%.1f%% of it); %.2f heap allocations per warm frame (target 0)\n",
              kBumpers, kSlingshots, t.interfaces(), kContacts, us, kTargetMicroseconds,
              100.0 * us / kTargetMicroseconds, static_cast<double>(allocations) / kFrames);
}

}  // namespace

int main(int argc, char** argv) {
  // Benchmarks run first and use the same table, so report() starts on one that may already have
  // run many frames, and still warms it up in case none did.
  if (!rvtest::runBenchmarks(argc, argv)) return 1;
  report();
  return 0;
}
