/*
 * Runs a table engine without the game around it: a real physics scene and engine, with named fake
 * nodes, shapes, toys and animation players in place of loaded models. A test parses a skeleton,
 * adds what the objects will ask for by name, calls initialize and then frame for each step. The
 * host methods look those names up and bind bodies, sensors and balls to what they find. Calls
 * that would reach the rest of the game are recorded in public fields, and in tiltLog when it is
 * set. The engine, player and physics state can be saved to one string and loaded again.
 */
#include "support/TableDoubles.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/ArcadeFX.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/Vacuum.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTBasicPVP.h"
#include "Logic/DelayedCall.h"
#include "Sensors/NudgeHandler.h"
#include "Sound/TableSoundFrame.h"

#include "support/TestStreams.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace rvtest {

VT_REGISTER(TestStickBarrier, "TestStickBarrier") {
  r.Slot("resetBallStickTimer", &Self::OnresetBallStickTimer);
  r.Implements<StickBarrierServices>(StickBarrierServices::kInterfaceName);
}

VT_REGISTER(BallProbe, "BallProbe") {
  r.Slot("s64", &Self::Ons64);
  r.Slot("float", &Self::Onfloat);
  r.Slot("bool", &Self::Onbool);
  r.Slot("void", &Self::Onvoid);
}

std::string toString(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

std::string makeSkeleton(const std::vector<std::string>& classes, const std::string& lines) {
  std::string text = "setupTypeTable([\n";
  for (const std::string& c : classes) text += "    \"" + c + "\",\n";
  return text + "])\nbd = Test\n" + lines;
}


// --- Building.

TestTable::TestTable() : VTEngine(64) {
  SetSaveVersion(16);
  vibrations.reserve(256);  // recording allocates nothing in a frame
  shakes.reserve(256);
  m_scene.setGravity(Rv::Vector3_float(0.0f, -9.74694f, 1.1105233f));
  m_scene.setSubStep(0.0012f);
  m_scene.setIterationCounts(3, 3, 3);
}

// Done in the destructor's body, while the scene, nodes and shapes held as members still exist.
TestTable::~TestTable() { DestroyGeometry(); }

bool TestTable::parse(const std::string& skeleton) {
  Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
  return ParseTxt(in, true);
}

FakeSceneNode& TestTable::addNode(const std::string& name, const Rv::Matrix_float& pose) {
  std::unique_ptr<FakeSceneNode>& slot = m_nodes[name];
  // Adding a name again destroys the earlier node, so a reference to it lasts only until then.
  slot = std::make_unique<FakeSceneNode>(name);
  slot->setWorldMatrix(pose);
  return *slot;
}

FakeSceneNode& TestTable::addNode(const std::string& name, const Rv::Point3_float& position) {
  Rv::Matrix_float pose;
  pose.setTranslation(position);
  return addNode(name, pose);
}

FakeSceneNode* TestTable::node(const std::string& name) {
  auto it = m_nodes.find(name);
  return it == m_nodes.end() ? nullptr : it->second.get();
}

void TestTable::addBallModel(const std::string& name, const std::vector<std::string>& emitters) {
  m_ballModels[name] = emitters;
}

void TestTable::setNodeShape(const std::string& node, Physics::Collidable& shape) { m_shapes[node] = &shape; }

FakeSceneNode& TestTable::addSphereNode(const std::string& name, const Rv::Point3_float& position, float radius) {
  // The table owns the sphere here, as m_shapes keeps only a plain pointer. A shape passed to
  // setNodeShape by a test must be kept alive by that test.
  m_spheres.push_back(std::make_unique<Physics::Sphere>(radius, 1));
  setNodeShape(name, *m_spheres.back());
  return addNode(name, position);
}

Physics::RigidBody* TestTable::addStaticBody(const std::string& name, std::unique_ptr<Physics::Mesh> mesh,
                                             const Rv::Matrix_float& pose) {
  FakeSceneNode& n = addNode(name, pose);
  auto body = std::make_unique<Physics::RigidBody>();
  body->m_matrix = Rv::Matrix3x4c_float(pose);
  body->setCollidable(*mesh);
  body->setNode(&n);
  // Moving the owner does not move the mesh, so the pointer the body took above stays good.
  m_meshes.push_back(std::move(mesh));
  Physics::RigidBody* raw = body.get();
  m_staticBodies.push_back(std::move(body));
  // A body the scene refuses gives null, though the table still owns it.
  return m_scene.add(*raw) ? raw : nullptr;
}

Physics::BallSpline& TestTable::addSpline(const std::string& name, const std::vector<Rv::Point3_float>& points) {
  auto spline = std::make_unique<Physics::BallSpline>();
  spline->m_node = &addNode(name);
  // Each segment joins a point to the one before, so three points give two segments, and one point
  // or none gives an empty spline.
  for (size_t i = 1; i < points.size(); ++i) spline->addSegment(points[i - 1], points[i]);
  spline->m_name.set(Rv::PureString(name.data(), s32(name.size())));
  m_scene.add(*spline);
  m_splines.push_back(std::move(spline));
  return *m_splines.back();
}

// --- Life cycle.

void TestTable::initialize() {
  // The steps build on each other: geometry is made before the objects initialize, the correctors
  // are collected and started before PostInitialize, and Reset comes last, when nudge handler and
  // arcade flags are in place.
  AddToLoadRepository("", "");
  PreInitialize();
  InitializeGeometry();
  Initialize();
  // The shot correctors, by ascending priority (its low 32 bits).
  m_vacuums.clear();
  VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("Vacuum"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) m_vacuums.push_back(static_cast<Vacuum*>(object));
  // Only the low 32 bits count, read as signed, so 0x100000005 sorts as 5 and 0xFFFFFFFF as -1,
  // ahead of 0. Correctors of equal priority keep the order the type manager gave them.
  std::stable_sort(m_vacuums.begin(), m_vacuums.end(), [](Vacuum* a, Vacuum* b) {
    return s32(u32(u64(*a->Getpriority()))) < s32(u32(u64(*b->Getpriority())));
  });
  for (Vacuum* v : m_vacuums) v->InitVacuum();
  PostInitialize();
  nudgeHandler = NudgeHandler::Find(*this);
  m_scene.postInitialize();
  setArcadeFXs(hostArcadeFlags);
  Reset();
}

void TestTable::Reset() {
  freeBalls = 0;
  SetTime(0.0f);
  // Calls deferred before the reset must not fire in the new run.
  DelayedCallBase::ResetDelayedCalls(this);
  directSounds.Reset();
  VTEngine::Reset();
}

bool TestTable::runShotCorrectors() {
  for (Vacuum* v : m_vacuums) {
    // A disabled corrector is passed over without being counted in shotCorrectorRuns.
    if (!*v->GetprocessEnabled()) continue;
    ++shotCorrectorRuns[v];
    // The first corrector that reports true ends the round; those of later priority neither run
    // nor count in this frame.
    if (v->Process()) return true;
  }
  return false;
}

void TestTable::frame(f32 dt) {
  // Everything below uses the scaled step: with timeScale 0.5 a frame of 0.02 s moves players,
  // physics, clocks and queues by 0.01 s.
  dt *= timeScale;
  // Players move first, so animated poses are up to date when the physics steps. Those that stop
  // are only noted here; their targets are told further down.
  advancePlayers(dt);
  m_scene.preSfx();
  m_scene.step(dt);
  // Correctors see the balls as the step left them, before the clock moves on.
  runShotCorrectors();
  SetTime(GetTime() + dt);
  SetTotalTime(GetTotalTime() + dt);
  // A test may change hostArcadeFlags at any time; the objects hear of it once, in the next frame.
  if (hostArcadeFlags != appliedArcadeFlags) setArcadeFXs(hostArcadeFlags);
  if (nudgePending && nudgeHandler) nudgeHandler->Nudge();
  // Cleared even when the table has no nudge handler, so a gesture never waits beyond one frame.
  nudgePending = false;
  // Queue order is part of the behaviour under test. These three run before the nudge handler and
  // the animation notices, the other four after them, and deferred calls follow all the queues.
  for (s32 queue : {5, 7, 6}) ProcessQueue(queue, dt);
  if (nudgeHandler) nudgeHandler->Process();
  notifyAnimFinished();
  for (s32 queue : {4, 0, 2, 3}) ProcessQueue(queue, dt);
  DelayedCallBase::ProcessDelayedCalls(this);
  ProcessTableSounds(*this);
  m_scene.postSfx();
}

void TestTable::setArcadeFXs(u32 flags) {
  appliedArcadeFlags = flags;
  VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("ArcadeFX"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) static_cast<ArcadeFX*>(object)->SetArcadeFXs(flags);
}

bool TestTable::CheckUserFlag(const VTStr& flag) {
  // A flag other than these two reads as false.
  if (flag == Rv::PureString("GodMode")) return godMode;
  return flag == Rv::PureString("HotseatSaveMode") ? hotseat : false;
}

// --- Saved state: a u32 length, the engine state, the physics state.

std::string TestTable::saveEngine() {
  std::vector<u8> engine(1 << 16);
  DataBufferIOHandler out(engine.data(), s32(engine.size()));
  EXPECT_TRUE(Save(out, true));
  // Only the bytes written are kept, not the whole 64 KiB buffer.
  return std::string(reinterpret_cast<const char*>(engine.data()), size_t(out.GetPosition()));
}

bool TestTable::loadEngine(const std::string& state) {
  // Waiting deferred calls are not part of the state.
  DelayedCallBase::ResetDelayedCalls(this);
  std::vector<u8> engine(state.begin(), state.end());
  DataBufferIOHandler in(engine.data(), s32(engine.size()));
  return Load(in, true, true);
}

std::string TestTable::saveState() {
  const std::string engine = saveEngine();
  StringOutputStream physics;
  m_scene.saveState(physics);
  std::string state(4, '\0');
  const u32 n = u32(engine.size());
  // Lowest byte first: an engine state of 300 bytes (0x12C) gives 2C 01 00 00.
  for (int i = 0; i < 4; ++i) state[size_t(i)] = char(n >> (8 * i));
  std::string players;
  // The players' records go between the engine and the physics state, without a count. Loading
  // therefore needs a table with the same players made in the same order.
  for (const std::unique_ptr<Player>& p : m_players) p->save(players);
  return state + engine + players + physics.text();
}

bool TestTable::loadState(const std::string& state) {
  if (state.size() < 4) return false;
  u32 n = 0;
  for (int i = 0; i < 4; ++i) n |= u32(u8(state[size_t(i)])) << (8 * i);
  // The size is at least 4 here, so the subtraction cannot wrap; a length beyond the end of the
  // string is refused.
  if (state.size() - 4 < n) return false;
  size_t offset = 4 + n;
  for (const std::unique_ptr<Player>& p : m_players) {
    // Each load moves offset past its record, so after the loop it stands at the physics state. A
    // failure from here on leaves the players already read in their restored state.
    if (!p->load(state, offset)) return false;
  }
  if (!loadEngine(state.substr(4, n))) return false;
  const std::string physics = state.substr(offset);
  Rv::MemoryInputStream stream(physics.data(), s32(physics.size()));
  return m_scene.eloadState(stream);
}

// --- Objects.

void TestTable::call(VTTarget* object, const char* slot, const void* value) {
  // A failed ASSERT only leaves this function: the slot is not called, but the test that asked for
  // it goes on.
  ASSERT_NE(object, nullptr);
  const s32 i = object->FindSlot(Rv::PureString(slot));
  ASSERT_GE(i, 0) << "no slot " << slot;
  // The value goes to the slot untyped, so the caller must pass a pointer to the type that slot
  // expects.
  object->GetDesc()->slots[i].setter._Call(object, value);
}

void TestTable::connect(VTTarget* source, const char* signal, BallProbe* probe, const char* slot) {
  EXPECT_TRUE(VTTarget::Connect(source, Rv::PureString(signal), probe, Rv::PureString(slot), 0))
      << signal << " -> " << slot;
}

// --- The table engine.

void TestTable::RegisterBall(VTBall& ball) {
  s64 index = ball.GetIndex();
  // A ball without an index takes the first gap, or the end if there is none: with entries ball,
  // null, ball it becomes 1, with three balls it becomes 3. The index is written back to the ball.
  if (index < 0) {
    index = m_balls.count();
    for (s32 i = 0; i < m_balls.count(); ++i) {
      if (!m_balls[i]) {
        index = i;
        break;
      }
    }
    ball.Setindex(index);
  }
  while (m_balls.count() <= index) m_balls.add(nullptr);
  m_balls[s32(index)] = &ball;
}

Physics::SceneNode* TestTable::GetSpaceByName(const Rv::PureString& name) { return node(toString(name)); }

// --- The table host.

void TestTable::add(const Rv::PureString& model, Physics::Ball& ball) {
  auto instance = std::make_unique<BallInstance>();
  auto it = m_ballModels.find(toString(model));
  // An unknown model still adds the ball to the scene, only without a model node or emitters.
  if (it != m_ballModels.end()) {
    ball.m_modelNode = &instance->modelNode;
    // Emitters beyond the ball's slots are ignored. Each one starts hidden.
    for (size_t i = 0; i < it->second.size() && i < size_t(Physics::Ball::kSpeedEmitterSlots); ++i) {
      instance->emitters.push_back(std::make_unique<FakeParticleEmitter>(it->second[i]));
      FakeParticleEmitter& emitter = *instance->emitters.back();
      emitter.node().setHidden(true);
      ball.m_speedEmitters[i].emitter = &emitter;
      ball.m_speedEmitters[i].threshold = 1e15f;
    }
  }
  m_instances.push_back(std::move(instance));
  m_scene.add(ball);
  // Set after the ball has joined the scene, so it starts at rest and active whatever it carried
  // before.
  ball.m_velocity = Rv::Vector3_float();
  ball.m_angularVelocity = Rv::Vector3_float();
  ball.m_active = 1;
}

bool TestTable::bindToNode(const Rv::PureString& nodeName, Physics::RigidBodyBase& body) {
  const std::string name = toString(nodeName);
  FakeSceneNode* n = node(name);
  auto shape = m_shapes.find(name);
  // Without the node the body is left untouched, and the callers then keep it out of the scene.
  if (!n) return false;
  body.m_matrix = Rv::Matrix3x4c_float(n->worldMatrix());
  body.m_velocity = Rv::Vector3_float();
  body.m_angularVelocity = Rv::Vector3_float();
  // A shape is optional for a body, which keeps the collidable it has when none was set for the
  // node.
  if (shape != m_shapes.end()) body.setCollidable(*shape->second);
  body.setNode(n);
  return true;
}

bool TestTable::add(const Rv::PureString& nodeName, Physics::RigidBody& body) {
  return bindToNode(nodeName, body) && m_scene.add(body);
}

bool TestTable::add(const Rv::PureString& nodeName, Physics::ResponsiveRigidBody& body) {
  return bindToNode(nodeName, body) && m_scene.add(body);
}

bool TestTable::add(const Rv::PureString& nodeName, Physics::Sensor& sensor) {
  const std::string name = toString(nodeName);
  FakeSceneNode* n = node(name);
  auto shape = m_shapes.find(name);
  // Unlike a body, a sensor needs a shape as well as a node.
  if (!n || shape == m_shapes.end()) return false;
  sensor.setCollidable(*shape->second);
  // The shape is used up: another sensor on this node is refused until setNodeShape is called
  // again. Only the entry goes, the shape itself is not destroyed.
  m_shapes.erase(shape);
  sensor.setNode(n);
  m_scene.add(sensor);
  sensors.push_back(&sensor);
  return true;
}

bool TestTable::add(const Rv::PureString& nodeName, Physics::WireSensor& sensor) {
  FakeSceneNode* n = node(toString(nodeName));
  if (!n) return false;
  sensor.setTransformable(*n);
  m_scene.add(sensor);
  wireSensors.push_back(&sensor);
  return true;
}

void TestTable::attachBallToSpline(s32 ball, const Rv::PureString& spline) {
  // A ball number out of range is ignored, and an unknown spline name leaves the ball as it was.
  if (ball < 0 || ball >= m_scene.balls().count()) return;
  for (Physics::BallSpline* s : m_scene.ballSplines()) {
    if (s->m_name == spline) {
      m_scene.balls()[ball]->setSpline(s);
      return;
    }
  }
}

void TestTable::detachBallFromSpline(s32 ball) {
  if (ball >= 0 && ball < m_scene.balls().count()) m_scene.balls()[ball]->setSpline(nullptr);
}

// --- The ball manager.

void TestTable::RegisterBalls() {
  // Balls register strictly by number, whatever order they were queued in. With 2, 0, 1 waiting
  // and 0 next, all three go in as 0, 1, 2; with only 2 and 1 waiting, none does until 0 arrives.
  for (;;) {
    auto it = std::find_if(m_queue.begin(), m_queue.end(),
                           [&](VTBall* b) { return b->GetIndex() == s64(m_nextBallNumber); });
    if (it == m_queue.end()) return;
    VTBall* ball = *it;
    // Taken off the queue before it registers, so the queue no longer holds the ball during that
    // call. The pointer was copied first because erasing ends the iterator.
    m_queue.erase(it);
    ball->RegisterBall();
    physicsOrder.push_back(ball->GetIndex());
    ++m_nextBallNumber;
  }
}

// --- Animated toys.

namespace {

// The players' change stamps come from one counter, as the host's do.
u32 g_changeStamp = 0;

void putWord(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

u32 getWord(const std::string& in, size_t& offset) {
  // Does not check the length; the caller makes sure four bytes are left.
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v |= u32(u8(in[offset + size_t(i)])) << (8 * i);
  offset += 4;
  return v;
}

u32 floatBits(f32 f) {
  u32 v;
  // Copies the bits, so a float comes back from a save exactly as it was.
  std::memcpy(&v, &f, 4);
  return v;
}

f32 bitsFloat(u32 v) {
  f32 f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

float TestTable::Toy::value(int parameter) const {
  auto it = values.find(parameter);
  // A parameter no animation has set reads as NaN, which equals nothing, so a test cannot mistake
  // it for a real 0.
  return it == values.end() ? std::numeric_limits<float>::quiet_NaN() : it->second;
}

TestTable::Player::Player(const Rv::Fp::Animation& animation, const Rv::Fp::AnimationBindingTargets& targets)
    : m_animation(animation) {
  // The instance is built first because all four iterators work on it: one for plain playing, and
  // three for the start, the target and the mix of a cross fade.
  Rv::Fp::createAnimationInstance(animation, m_instance, targets);
  m_iterator.initialize(m_instance);
  m_from.initialize(m_instance);
  m_to.initialize(m_instance);
  m_mix.initialize(m_instance);
}

f32 TestTable::Player::ClipStart(s32 clip) const {
  if (clip < 0 || clip >= ClipCount()) return 0.0f;
  // Clip bounds are divided by the animation's rate to give seconds: a start of 30 at rate 60 is
  // 0.5. An unknown clip gives 0.
  return m_animation.clips()[clip].start / m_animation.rate();
}

f32 TestTable::Player::ClipEnd(s32 clip) const {
  if (clip < 0 || clip >= ClipCount()) return 0.0f;
  return m_animation.clips()[clip].end / m_animation.rate();
}

void TestTable::Player::apply() {
  // Progress runs from 0 to 100. At 25 the pose is a quarter of the way from the one held in
  // m_from to the clip's pose at the current time; at 100 the fade is over and the clip is applied
  // directly.
  if (m_crossFadeProgress < 100.0f) {
    m_to.set(m_time);
    m_mix.setInterpolated(m_crossFadeProgress / 100.0f, m_from, m_to);
    m_mix.apply();
  } else {
    m_iterator.setToAndApply(m_time);
  }
  // Every apply takes a new number, and no two players share one, so a changed stamp means the
  // pose was applied again.
  m_changeStamp = ++g_changeStamp;
}

void TestTable::Player::playClip(s32 clip, f32 seconds) {
  if (clip < 0 || clip >= ClipCount()) return;
  if (seconds > 0.0f) {
    // Must come before m_time is changed below, as the fade starts from the pose being shown now.
    // A fade of 0.5 s gets a rate of 200, so a step of 0.1 s adds 20.
    m_from.set(m_time);
    m_crossFadeProgress = 0.0f;
    m_crossFadeRate = 100.0f / seconds;
  } else {
    m_crossFadeProgress = 100.0f;
    m_crossFadeRate = 0.0f;
  }
  m_clipStart = ClipStart(clip);
  m_clipEnd = ClipEnd(clip);
  m_currentClip = clip;
  m_finishedClip = -1;
  m_playing = true;
  // A player running backwards starts at the clip's end.
  m_time = m_speed < 0.0f ? m_clipEnd : m_clipStart;
  apply();
}

void TestTable::Player::clipPlayed(s32 clip) {
  if (clip < 0 || clip >= ClipCount()) return;
  // Shows the clip's last pose as if it had run to its end. Whether the player is playing, and the
  // bounds it plays between, stay as they were.
  m_time = ClipEnd(clip);
  m_currentClip = clip;
  m_finishedClip = clip;
  m_crossFadeProgress = 100.0f;
  apply();
}

void TestTable::Player::SetToAndApply(f32 time) {
  m_time = time;
  // Jumping to a time drops a running cross fade.
  m_crossFadeProgress = 100.0f;
  apply();
}

bool TestTable::Player::advance(f32 dt) {
  // A stopped player is not applied again, so its change stamp stays the same.
  if (!m_playing) return false;
  m_time += dt * m_speed;
  if (m_crossFadeProgress < 100.0f) m_crossFadeProgress = std::min(100.0f, m_crossFadeProgress + m_crossFadeRate * dt);
  bool ended = false;
  // A negative bound means no stop on that side. With the end at 2.0, a step from 1.95 by 0.1 at
  // speed 1 reaches 2.05 and is set back to 2.0.
  if (m_speed >= 0.0f && m_clipEnd >= 0.0f && m_time >= m_clipEnd) {
    m_time = m_clipEnd;
    ended = true;
  } else if (m_speed < 0.0f && m_clipStart >= 0.0f && m_time <= m_clipStart) {
    m_time = m_clipStart;
    ended = true;
  }
  apply();
  if (ended) {
    // Cleared after the last pose is applied; advancePlayers sees the change and notes the player
    // as stopped.
    m_playing = false;
    m_finishedClip = m_currentClip;
  }
  return ended;
}

void TestTable::Player::save(std::string& out) const {
  // Nine words of four bytes, 36 in all. load reads them in the same order and checks for that
  // size, so a new field has to be added in all three places.
  putWord(out, floatBits(m_time));
  putWord(out, m_playing ? 1u : 0u);
  putWord(out, floatBits(m_clipStart));
  putWord(out, floatBits(m_clipEnd));
  putWord(out, floatBits(m_speed));
  putWord(out, floatBits(m_crossFadeProgress));
  putWord(out, floatBits(m_crossFadeRate));
  putWord(out, u32(m_currentClip));
  putWord(out, u32(m_finishedClip));
}

bool TestTable::Player::load(const std::string& in, size_t& offset) {
  if (in.size() < offset + 36) return false;
  m_time = bitsFloat(getWord(in, offset));
  m_playing = getWord(in, offset) != 0;
  m_clipStart = bitsFloat(getWord(in, offset));
  m_clipEnd = bitsFloat(getWord(in, offset));
  m_speed = bitsFloat(getWord(in, offset));
  m_crossFadeProgress = bitsFloat(getWord(in, offset));
  m_crossFadeRate = bitsFloat(getWord(in, offset));
  m_currentClip = s32(getWord(in, offset));
  m_finishedClip = s32(getWord(in, offset));
  // The pose a fade started from is not kept: a restored player shows its
  // clip's own pose.
  m_crossFadeProgress = 100.0f;
  apply();
  return true;
}

TestTable::Toy& TestTable::addToy(const std::string& name) {
  // Toys are held by pointer, so the returned reference stays good when more are added.
  m_toys.push_back(std::make_unique<Toy>(name));
  m_animatables.push_back(m_toys.back().get());
  return *m_toys.back();
}

bool TestTable::addAnimation(const std::string& name, const std::string& rvaBytes) {
  // The channel kinds' records are linked at start-up in the game.
  Rv::TypeInfo::update();
  auto animation = std::make_unique<Rv::Fp::Animation>();
  Rv::MemoryInputStream in(rvaBytes.data(), s32(rvaBytes.size()));
  // Makes a faulty file throw, so it ends as a test failure with its message and the animation is
  // not stored.
  in.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    animation->loadableLoad(Rv::PureString(name.data(), s32(name.size())), in, nullptr);
  } catch (const Rv::LoadError& error) {
    ADD_FAILURE() << name << ": " << toString(error.what());
    return false;
  }
  m_animations[name] = std::move(animation);
  return true;
}

AnimationPlayer* TestTable::newPlayer(const Rv::PureString& animation, s32 ball) {
  // Noted before the lookup, so requests for animations the test never added are recorded too.
  playerRequests.push_back({toString(animation), ball});
  auto it = m_animations.find(toString(animation));
  if (it == m_animations.end()) return nullptr;
  const Rv::Fp::AnimationBindingTargets targets{
      Rv::StaticArray<Rv::Animatable* const>(m_animatables.data(), s32(m_animatables.size())), {}};
  m_players.push_back(std::make_unique<Player>(*it->second, targets));
  // Room for every player to stop at once, so noting them allocates nothing during a frame.
  m_stoppedPlayers.reserve(m_players.size());
  return m_players.back().get();
}

AnimationPlayer* TestTable::AddAnimationPlayer(const Rv::PureString& animation) { return newPlayer(animation, -1); }

AnimationPlayer* TestTable::AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) {
  return newPlayer(animation, ball);
}

void TestTable::RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) {
  s32 index = -1;
  for (size_t i = 0; i < m_players.size(); ++i) {
    // Entries keep the player's position rather than its pointer, to match the positions
    // advancePlayers notes.
    if (m_players[i].get() == &player) index = s32(i);
  }
  ASSERT_GE(index, 0) << "a player of another table";
  // The list never shrinks, so its size is a unique registration number that still settles ties
  // after sorting.
  m_animFinished.push_back({index, priority, s32(m_animFinished.size()), &target});
  m_animFinishedSorted = false;
}

void TestTable::advancePlayers(f32 dt) {
  m_stoppedPlayers.clear();
  for (size_t i = 0; i < m_players.size(); ++i) {
    const bool wasPlaying = m_players[i]->m_playing;
    m_players[i]->advance(dt);
    if (wasPlaying && !m_players[i]->m_playing) m_stoppedPlayers.push_back(s32(i));
  }
}

void TestTable::notifyAnimFinished() {
  if (!m_animFinishedSorted) {
    // Targets of one player are told by ascending priority, then in the order they registered.
    std::sort(m_animFinished.begin(), m_animFinished.end(), [](const AnimFinishedEntry& a, const AnimFinishedEntry& b) {
      if (a.player != b.player) return a.player < b.player;
      if (a.priority != b.priority) return a.priority < b.priority;
      return a.registration < b.registration;
    });
    m_animFinishedSorted = true;
  }
  // By index: a target told may register another one.
  for (s32 player : m_stoppedPlayers) {
    for (size_t i = 0; i < m_animFinished.size(); ++i) {
      // Copied out because a registration made during the call may move the entries. An entry
      // added for the same player is still reached in this pass, at the end and out of priority
      // order; the next call sorts it in.
      AnimFinishedNotificationTarget* target = m_animFinished[i].target;
      if (m_animFinished[i].player == player && target->NeedAnimNotification()) target->AnimFinished(true);
    }
  }
  m_stoppedPlayers.clear();
}

// --- Nudge and tilt.

namespace {

std::string fixed3(f32 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return text;
}

}  // namespace

void TestTable::injectNudge(f32 x, f32 y, f32 strength) {
  // Waits for the next frame; a second gesture before then replaces the first.
  nudgeGesture = {x, y, strength};
  nudgePending = true;
}

void TestTable::SetControllerTilt(bool tilted) {
  controllerTilt = tilted;
  // The log is optional, the field is always set. Sharing one log with other recorders shows the
  // order of calls between objects.
  if (tiltLog) tiltLog->push_back(std::string("controller.tilt=") + (tilted ? "1" : "0"));
}

void TestTable::Nudge(f32 x, f32 y) {
  shakes.push_back({x, y});
  if (tiltLog) tiltLog->push_back("table.Nudge(" + fixed3(x) + "," + fixed3(y) + ")");
}

void TestTable::SetBalloutAt(s32 balls) {
  balloutAt = balls;
  if (tiltLog) tiltLog->push_back("BalloutAt=" + std::to_string(balls));
}

void TestTable::SaveBallOff() {
  ++ballSaverOffs;
  if (tiltLog) tiltLog->push_back("ballSaver.off");
}

void TestTable::SetScoringEnabled(bool enabled) {
  scoringEnabled = enabled;
  if (tiltLog) tiltLog->push_back(std::string("scoreBoard.Enabled=") + (enabled ? "1" : "0"));
}

void TestTable::SetLampPriority(s32 priority) {
  lampPriority = priority;
  if (tiltLog) tiltLog->push_back("lamps.priority=" + std::to_string(priority));
}

void TestTable::SetLightsDirty() {
  ++lightsDirty;
  if (tiltLog) tiltLog->push_back("lamps.dirty");
}

// --- Playfield elements.

bool ElementTable::AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) {
  // A missing node is the only way this fails; the body joins the scene only once it is bound.
  if (!bindToNode(nodeName, body)) return false;
  scene().add(body);
  return true;
}

bool ElementTable::AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) {
  return bindToNode(nodeName, body) && scene().add(body);
}

AnimationPlayer* ElementTable::AddAnimationPlayer(const Rv::PureString& animation) {
  AnimationPlayer* player = TestTable::AddAnimationPlayer(animation);
  // Remembers the name each player was made from, as GetPhysicsPlayer goes from player to name to
  // the test's physicsPlayers entry.
  if (player) m_playerFiles[player] = toString(animation);
  return player;
}

Physics::AnimationPlayer* ElementTable::GetPhysicsPlayer(AnimationPlayer& player) {
  auto file = m_playerFiles.find(&player);
  if (file == m_playerFiles.end()) return nullptr;
  auto physics = physicsPlayers.find(file->second);
  // Looked up at each call, so a test may fill physicsPlayers after the players are made; null
  // until it does.
  return physics == physicsPlayers.end() ? nullptr : physics->second;
}

}  // namespace rvtest
