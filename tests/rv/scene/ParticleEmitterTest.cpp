/*
 * Checks particle curves, shapes, emission, force fields and the scene nodes that carry them.
 * Curve, shape and node tests write a binary record with Bytes and load it through a
 * MemoryInputStream, while the emission tests build their emitters in code with makeEmitter and
 * step them with process. Expected counts follow from rate times time, and some tests replay the
 * random draws to prove that the generator was advanced by the right amount. Tests that create
 * objects from a type id run TypeInfo::update() first. References between nodes are stored as
 * table indices and resolved in a second step after loading.
 */
#include "rv/MemoryInputStream.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/ForceField.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/ParticleEmitter.h"
#include "support/AllocationCounter.h"
#include "support/LoadErrors.h"
#include "support/MaterialDoubles.h"
#include "support/ModelBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::Bytes;

namespace {

using Tables = tModelMeta<Tc>;
constexpr float kPi = std::numbers::pi_v<float>;

// With no keys the curve runs straight from a at 0 to b at 1.
ParticleParameter line(float a, float b) {
  ParticleParameter p;
  p.startValue = a;
  p.endValue = b;
  return p;
}

// Keys go in as given, without sorting, so the caller has to list them by rising time.
ParticleParameter keyed(std::initializer_list<ParticleParameter::Key> keys) {
  ParticleParameter p;
  for (const auto& k : keys) p.keys.add(k);
  return p;
}

TEST(ParticleParameter, LinesAndKeysEvaluateAndIntegrateExactly) {
  ParticleParameter l = line(2, 4);
  EXPECT_FLOAT_EQ(l.evaluate(0.5f), 3.0f);
  // The line is 2 + 2t, so its mean over this range is 3, and 3 times the width 0.5 gives 1.5.
  EXPECT_FLOAT_EQ(l.integrate_(0.25f, 0.75f), 1.5f);
  EXPECT_EQ(l.integrate_(0.3f, 0.3f), 0.0f);

  ParticleParameter k = keyed({{0, 0}, {0.5f, 1}, {1, 0}});
  EXPECT_FLOAT_EQ(k.evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(k.evaluate(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(k.integrate_(0.0f, 1.0f), 0.5f);
  // The range spans the middle key: each half is a trapezoid of width 0.25 and mean height 0.75,
  // so 0.1875 twice.
  EXPECT_FLOAT_EQ(k.integrate_(0.25f, 0.75f), 0.375f);
  // Past the end keys the curve holds the end values.
  EXPECT_FLOAT_EQ(k.evaluate(1.5f), 0.0f);
  // Before the first key, at 0.2, the curve holds that key's value.
  EXPECT_FLOAT_EQ(keyed({{0.2f, 3}, {1, 5}}).evaluate(0.0f), 3.0f);
  // A single key makes the curve constant, also for the integral.
  EXPECT_FLOAT_EQ(keyed({{0.5f, 2}}).integrate_(0.0f, 1.0f), 2.0f);

  // A cursor only moves forward and gives the same values.
  u8 cursor = 0;
  EXPECT_FLOAT_EQ(k.evaluate(0.25f, cursor), 0.5f);
  EXPECT_EQ(cursor, 0);
  EXPECT_FLOAT_EQ(k.evaluate(0.75f, cursor), 0.5f);
  // The cursor is the index of the current segment: 0.75 lies between the second and third key. At
  // 2.0 it stays at 1, since three keys have only two segments.
  EXPECT_EQ(cursor, 1);
  EXPECT_FLOAT_EQ(k.evaluate(2.0f, cursor), 0.0f);
  EXPECT_EQ(cursor, 1);
}

TEST(ParticleParameter, RecordsRefuseTooManyKeysAndDisorder) {
  // Loads one curve and returns the error that the load raised on the stream.
  auto readError = [](const Bytes& bytes) {
    MemoryInputStream stream(bytes.str().data(), s32(bytes.size()));
    ParticleParameter p;
    return rvtest::loadErrorOf(stream, [&] { p.load(stream); });
  };
  Bytes many;
  // A record starts with the key count, followed by a time and a value for each key. 256 keys is
  // one more than the limit.
  many.u32_(256);
  for (int i = 0; i < 256; ++i) many.f32_(float(i) / 256).f32_(0);
  EXPECT_EQ(readError(many).code(), SysError::CorruptData);
  // The second key's time, 0.25, lies before the first one's, 0.5.
  EXPECT_EQ(readError(Bytes().u32_(2).f32_(0.5f).f32_(0).f32_(0.25f).f32_(1)).code(), SysError::CorruptData);
  // At eight bytes a key this count asks for 0x80000000 bytes, one more than an s32 can hold, and
  // no key data follows it.
  EXPECT_EQ(readError(Bytes().u32_(0x10000000)).code(), SysError::CorruptData);

  Bytes ok;
  // The largest accepted count. Every segment index then still fits the u8 cursor used by
  // evaluate.
  ok.u32_(255);
  for (int i = 0; i < 255; ++i) ok.f32_(float(i) / 254).f32_(float(i));
  MemoryInputStream stream(ok.str().data(), s32(ok.size()));
  ParticleParameter p;
  p.load(stream);
  EXPECT_EQ(p.keys.count(), 255);
}

TEST(ParticleShapes, CylinderCapsComeFromNegativeRadii) {
  Bytes b;
  // The type id, radii -2 and 3, height 5 and the two angles.
  b.u32_(0x2004).f32_(-2).f32_(3).f32_(5).f32_(0).f32_(0.5f);
  MemoryInputStream stream(b.str().data(), s32(b.size()));
  ASSERT_TRUE(ForceLink::effects);
  TypeInfo::update();
  std::unique_ptr<ParticleEmitterShape> shape(ParticleEmitterShape::create(stream));
  auto& c = static_cast<ParticleEmitterShape_CylinderSurface&>(*shape);
  EXPECT_EQ(c.radiusX, 2.0f);
  EXPECT_FALSE(c.bottomCap);
  EXPECT_TRUE(c.topCap);
  // The top cap adds 6 pi and the side 20 pi; the missing bottom cap adds nothing. The side's area
  // is computed from the X radius alone.
  EXPECT_FLOAT_EQ(c.totalArea(), kPi * 2 * 3 + 2 * kPi * 2 * 5);

  // Every particle of the cylinder lies on its side or its top cap.
  FastRandom rng(7);
  for (int i = 0; i < 200; ++i) {
    Point3_float p;
    Vector3_float d;
    c.emit(rng, p, d);
    // The ellipse equation gives 1 on the side and at most 1 inside a cap. A particle on the
    // absent bottom cap would have z 0 and, away from the rim, a value below 1, and so fail the
    // check.
    const float e = (p.x / 2) * (p.x / 2) + (p.y / 3) * (p.y / 3);
    EXPECT_TRUE(std::fabs(e - 1) < 1e-4f || (p.z == 5.0f && e <= 1.0001f)) << p.x << " " << p.y << " " << p.z;
    EXPECT_NEAR(d.length(), 1.0f, 1e-4f);
  }
}

TEST(ParticleShapes, UnknownAndAbstractShapeIdsAreRefused) {
  ASSERT_TRUE(ForceLink::effects);
  TypeInfo::update();
  // 0x1001 is the id of a plain transformable, so an id that names a known class is still refused
  // when that class is not a shape.
  for (u32 id : {0x2000u, 0x2006u, 0x1001u, 0u}) {
    Bytes b;
    // Five floats are as many as the cylinder reads, so the refusal is not caused by a record that
    // ends too soon.
    b.u32_(id).f32_(0).f32_(0).f32_(0).f32_(0).f32_(0);
    MemoryInputStream stream(b.str().data(), s32(b.size()));
    // The delete frees the shape should create wrongly return one.
    EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { delete ParticleEmitterShape::create(stream); }).code(),
              SysError::CorruptData)
        << id;
  }
}

// An emitter built in code: OmniZ shape, constant rate, long lives.
struct EmitterSetup {
  float duration = 2;
  float rate = 10;
  bool looping = true;
  s32 maxParticles = 1000;
  // Longer than any test that keeps this default runs, so no particle dies and the live count
  // equals the births.
  float life = 100;
};

// Minimum and maximum of each range are equal, so life, speed and size do not depend on the draws,
// though the draws still happen. Tests that need a certain phase or extra flags set them on the
// returned emitter, after the reset.
std::unique_ptr<ParticleEmitter> makeEmitter(const EmitterSetup& s) {
  auto e = std::make_unique<ParticleEmitter>();
  e->duration = s.duration;
  e->flags = s.looping ? u32(ParticleEmitter::kLooping) : 0u;
  e->setMaxParticles(s.maxParticles);
  auto* shape = new ParticleEmitterShape_OmniZ();
  shape->angle0 = 0;
  // Angles from 0 to pi cover the full sphere of directions.
  shape->angle1 = kPi;
  e->setShape(shape);
  e->parameters[ParticleEmitter::kEmissionRate] = line(s.rate, s.rate);
  e->parameters[ParticleEmitter::kLifeMin] = line(s.life, s.life);
  e->parameters[ParticleEmitter::kLifeMax] = line(s.life, s.life);
  e->parameters[ParticleEmitter::kSpeedMin] = line(1, 1);
  e->parameters[ParticleEmitter::kSpeedMax] = line(1, 1);
  e->parameters[ParticleEmitter::kSizeMin] = line(1, 1);
  e->parameters[ParticleEmitter::kSizeMax] = line(1, 1);
  e->parameters[ParticleEmitter::kSpeedOverLife] = line(1, 1);
  e->seed = 1234;
  // Comes after the seed, so that the generator starts from it.
  e->reset();
  return e;
}

TEST(ParticleEmission, BirthCounts) {
  const Matrix_float identity;
  {
    auto e = makeEmitter({});
    for (int step = 1; step <= 4; ++step) {
      e->process(0.5f, identity);
      // Each half second at 10 per second adds 5.
      EXPECT_EQ(e->particleCount, 5 * step);
    }
    // Four steps fill the duration of 2 exactly. A phase that has just reached 1 does not count as
    // a new cycle; the next step does.
    EXPECT_EQ(e->cycleCount, 0);
    e->process(0.5f, identity);
    EXPECT_EQ(e->cycleCount, 1);
  }
  {
    // Phase 0.9, du 0.25: [0.9, 1] and [0, 0.15], one more cycle.
    auto e = makeEmitter({.duration = 4, .rate = 10});
    e->phase = 0.9f;
    e->process(1.0f, identity);
    EXPECT_NEAR(e->phase, 0.15f, 1e-6f);
    EXPECT_EQ(e->cycleCount, 1);
    // The stretch up to phase 1 lasts 0.4 s and gives 4 births; the stretch after the wrap lasts
    // 0.6 s and gives 6.
    EXPECT_EQ(e->particleCount, 10);
  }
  {
    // A one-shot emitter stops at phase 1 after [0.9, 1].
    auto e = makeEmitter({.duration = 4, .rate = 10, .looping = false});
    e->phase = 0.9f;
    e->process(1.0f, identity);
    EXPECT_EQ(e->phase, 1.0f);
    // Only the 0.4 s left before the end give births, and the rest of the step gives none.
    EXPECT_EQ(e->particleCount, 4);
  }
  {
    // Full buffer: at most maxParticles - live; the phase still moves,
    // the previous matrix does not.
    auto e = makeEmitter({.duration = 1, .rate = 12, .maxParticles = 8});
    Matrix_float moved;
    moved.loadTranslation({1, 2, 3});
    e->process(0.25f, identity);
    EXPECT_EQ(e->particleCount, 3);
    e->process(0.75f, moved);
    // The step asks for 9 births, but with 3 alive only 5 places are free.
    EXPECT_EQ(e->particleCount, 8);
    EXPECT_EQ(e->phase, 1.0f);
    EXPECT_EQ(e->previousMatrix, identity);
  }
  {
    // Duration 0: du 1 and no births.
    auto e = makeEmitter({.duration = 0});
    e->process(0.5f, identity);
    EXPECT_EQ(e->particleCount, 0);
  }
}

TEST(ParticleEmission, ShortLivedBirthsAreSkippedButUseTheirDraws) {
  // Lives of 0.1 s in a 1 s step: most births are older than their life.
  auto e = makeEmitter({.duration = 1, .rate = 20, .life = 0.1f});
  const Matrix_float identity;
  e->process(1.0f, identity);
  ASSERT_LT(e->particleCount, 20);
  // Each birth draws r1 and r2; a kept one draws 2 (OmniZ) + 5 more.
  FastRandom rng(e->seed);
  // Replays the emitter's draws to find how many births survive. A birth is kept when its time
  // since birth, (1 - r1) seconds, is below 0.1, so when r1 is above about 0.9.
  s32 kept = 0;
  for (int k = 0; k < 20; ++k) {
    const float r1 = rng.getFloat();
    // The life draw. It is consumed although both life limits are equal.
    rng.getFloat();
    if ((1 - r1) * 1.0f >= 0.1f) continue;
    ++kept;
    // Two draws for the direction, then speed, the random bits, size, spin and angle. Leaving one
    // out would shift all later births.
    for (int i = 0; i < 7; ++i) rng.next();
  }
  EXPECT_EQ(e->particleCount, kept);
  EXPECT_EQ(e->randomState, rng.state());
}

TEST(ParticleEmission, StoppedEmittersMoveTheirParticlesThenOnlyThePhase) {
  auto e = makeEmitter({.duration = 1, .rate = 10, .life = 1.5f});
  const Matrix_float identity;
  e->process(0.5f, identity);
  const s32 live = e->particleCount;
  ASSERT_GT(live, 0);
  e->setStopped(true);
  // Copied by value, because process moves the particles in place.
  const Point3_float before = e->particles()[0].position;
  const float ageBefore = e->particles()[0].age;
  e->process(0.1f, identity);
  // No births while stopped, and no deaths yet: the oldest particle is at most 0.6 s old with a
  // life of 1.5 s.
  EXPECT_EQ(e->particleCount, live);
  EXPECT_NE(e->particles()[0].position, before);
  EXPECT_GT(e->particles()[0].age, ageBefore);
  // Three more seconds, twice the life, so the buffer must end up empty.
  for (int i = 0; i < 30; ++i) e->process(0.1f, identity);
  EXPECT_EQ(e->particleCount, 0);
  const u32 state = e->randomState;
  const float phase = e->phase;
  e->process(0.25f, identity);
  // With no particles left a stopped step makes no draws, while the phase still advances and
  // wraps.
  EXPECT_EQ(e->randomState, state);
  EXPECT_NEAR(e->phase, std::fmod(phase + 0.25f, 1.0f), 1e-5f);
}

TEST(ParticleEmission, FinishedOneShotEmittersLetTheirParticlesDie) {
  auto e = makeEmitter({.duration = 1, .rate = 10, .looping = false, .life = 2});
  const Matrix_float identity;
  e->process(1.0f, identity);
  ASSERT_EQ(e->phase, 1.0f);
  const s32 live = e->particleCount;
  ASSERT_GT(live, 0);
  const Point3_float before = e->particles()[0].position;
  // The phase is already 1, so this step adds nothing; the particles are at most 1.5 s old with a
  // life of 2, so none is lost either.
  e->process(0.5f, identity);
  EXPECT_EQ(e->particleCount, live);
  EXPECT_NE(e->particles()[0].position, before);
  for (int i = 0; i < 10; ++i) e->process(0.5f, identity);
  EXPECT_EQ(e->particleCount, 0);
}

TEST(ParticleEmission, ResetReplaysTheSameParticles) {
  auto e = makeEmitter({.duration = 1, .rate = 50});
  auto* sphere = new ParticleEmitterShape_Sphere();
  sphere->radiusA = 1;
  sphere->radiusB = 2;
  sphere->angle1 = 0.5f;
  e->setShape(sphere);
  e->flags |= ParticleEmitter::kPoseInterpolation;
  Matrix_float m;
  // Moves the pose by one unit each step and copies the particles out, because the reset and the
  // second run reuse the emitter's buffer.
  auto run = [&] {
    std::vector<Particle> out;
    for (int i = 0; i < 5; ++i) {
      m.loadTranslation({float(i), 0, 0});
      e->process(0.1f, m);
    }
    out.assign(e->particles(), e->particles() + e->particleCount);
    return out;
  };
  const auto first = run();
  // Whatever the first run leaves behind in the random state, the phase or the previous pose would
  // make the second run differ.
  e->reset();
  const auto second = run();
  ASSERT_EQ(first.size(), second.size());
  // Two empty runs would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Particle)), 0);
}

TEST(ParticleEmission, WarmUpRunsAndAZeroStepDoesNotHang) {
  auto e = makeEmitter({.duration = 1, .rate = 10});
  e->warmUpTime = 1;
  e->warmUpStep = 0.25f;
  e->warmUp(Matrix_float());
  // Four steps of 0.25 s at 10 per second.
  EXPECT_EQ(e->particleCount, 10);
  e->reset();
  // A loop that advanced by a step of zero, or by the negative one below, would never reach the
  // end. The warm-up must still cover the full second and give the same 10 births.
  e->warmUpStep = 0;
  e->warmUp(Matrix_float());
  EXPECT_EQ(e->particleCount, 10);
  e->reset();
  e->warmUpStep = -1;
  e->warmUp(Matrix_float());
  EXPECT_EQ(e->particleCount, 10);
}

TEST(ParticleEmission, WorldSpaceSizesFollowTheMatrixScale) {
  Matrix_float scaled;
  // Only x is scaled. The particle size goes from 1 to exactly 2, so the three axis scales are not
  // averaged.
  scaled.setScale(2, 1, 1);
  auto world = makeEmitter({.duration = 1, .rate = 10});
  world->process(0.5f, scaled);
  ASSERT_GT(world->particleCount, 0);
  EXPECT_FLOAT_EQ(world->particles()[0].size, 2.0f);
  auto local = makeEmitter({.duration = 1, .rate = 10});
  local->flags |= ParticleEmitter::kLocalSpace;
  local->process(0.5f, scaled);
  ASSERT_GT(local->particleCount, 0);
  EXPECT_FLOAT_EQ(local->particles()[0].size, 1.0f);
}

TEST(ParticleEmission, AnimationSwitchesTheStoppedFlag) {
  ParticleEmitter e;
  // Numbers stop the emitter above one half: 0.6 does and 0.5 does not. A bool is taken as it is.
  e.animatableSet(0, 0.6f);
  EXPECT_TRUE(e.isStopped());
  e.animatableSet(0, 0.5f);
  EXPECT_FALSE(e.isStopped());
  e.animatableSet(0, true);
  EXPECT_TRUE(e.isStopped());
  EXPECT_EQ(e.animatableCategory(), 0x202000u);
}

// A field node reads only its own bytes after a transformable record.
template <class T>
std::unique_ptr<T> readField(u32 id, const Bytes& extra, const Matrix_float& local, Tables& tables) {
  rvtest::NodeFields fields;
  fields.local = local;
  Bytes b;
  // A node record is the type id, the part common to all transformables, then the fields of the
  // class itself.
  b.u32_(id).raw(rvtest::transformableRecord(fields)).raw(extra);
  MemoryInputStream stream(b.str().data(), s32(b.size()));
  ThrowingReads throwing(stream);
  std::unique_ptr<T> node(static_cast<T*>(Space::create(stream, tables)));
  EXPECT_TRUE(node->template isKindOf<T>());
  return node;
}

TEST(ForceFields, ConstantAndExponentialFieldsInBothSpaces) {
  ASSERT_TRUE(ForceLink::effects);
  TypeInfo::update();
  Tables tables;
  Matrix_float rotated;
  rotated.rotateX_float(kPi / 2);
  // The force is given in the node's own axes. The quarter turn about x takes (0, 0, -9.8) to (0,
  // 9.8, 0) in the world.
  auto constant = readField<ForceField_Constant>(0xA001, Bytes().f32_(0).f32_(0).f32_(-9.8f), rotated, tables);
  Particle p;
  constant->affect(p);
  EXPECT_NEAR(p.forceAccumulator.x, 0, 1e-5f);
  EXPECT_NEAR(p.forceAccumulator.y, 9.8f, 1e-5f);
  EXPECT_NEAR(p.forceAccumulator.z, 0, 1e-5f);

  auto exponential = readField<ForceField_PointExponentialDecay>(0xA003, Bytes().f32_(2).f32_(0.5f), Matrix_float(),
                                                                 tables);
  Particle q;
  q.position = Point3_float{0, 0, 4};
  exponential->affect(q);
  // Strength 2 and decay 0.5 at distance 4 give 2 exp(-2), about 0.27, directed back to the
  // field's centre.
  EXPECT_NEAR(q.forceAccumulator.z, -2 * std::exp(-2.0f), 1e-6f);
  // At the centre there is no direction to pull in, so the force must be exactly zero and not the
  // result of a division by zero.
  Particle centre;
  exponential->affect(centre);
  EXPECT_EQ(centre.forceAccumulator, (Vector3_float{0, 0, 0}));

  // Local space: an emitter turned a quarter about z sees the pull in its
  // own axes.
  Matrix_float toWorld, fromWorld;
  toWorld.rotateZ_float(kPi / 2);
  toWorld.setTranslation({0, 0, 4});
  toWorld.getInverse(fromWorld);
  Particle r;  // at the emitter's origin = world (0, 0, 4)
  // The position goes to world space through the first matrix and the force comes back through the
  // second. The turn is about z, so the pull along z is the same as for q.
  exponential->affect(toWorld, fromWorld, r);
  EXPECT_NEAR(r.forceAccumulator.z, -2 * std::exp(-2.0f), 1e-6f);
  Particle s;
  constant->affect(toWorld, fromWorld, s);
  // The expected value is the world force turned back into the emitter's axes; the emitter's
  // translation has no effect on a vector.
  const Vector3_float expected = fromWorld.transformVector({0, 9.8f, 0});
  EXPECT_NEAR(s.forceAccumulator.x, expected.x, 1e-5f);
  EXPECT_NEAR(s.forceAccumulator.y, expected.y, 1e-5f);

  auto quadratic = readField<ForceField_PointQuadraticDecay>(0xA002, Bytes().u32_(7), Matrix_float(), tables);
  Particle t;
  t.position = Point3_float{1, 0, 0};
  quadratic->affect(t);
  EXPECT_EQ(t.forceAccumulator, (Vector3_float{0, 0, 0}));
  std::unique_ptr<Space> copy(quadratic->clone(0, tables, tables));
  ASSERT_TRUE(copy->isKindOf<ForceField_PointQuadraticDecay>());
  EXPECT_EQ(static_cast<ForceField_PointQuadraticDecay&>(*copy).value, 7u);
}

// The emitter record of the node, in the layout the reader expects.
Bytes emitterRecord(u32 flags, u32 maxParticles, const Bytes& shape, std::vector<u32> fields, u32 material = 0) {
  Bytes b;
  b.name(std::string("sparks")).u8_(0).u8_(0).u8_(0).u32_(0).u32_(0);
  b.f32_(0.5f).f32_(0.125f).u32_(99).u32_(material).f32_(1).u32_(flags).u32_(maxParticles);
  b.raw(shape);
  // Every curve starts with its key count. Zero means that a start and an end value follow; the
  // alpha curve has three keys instead. Entry 0 is 20, the births per second that the load test
  // counts on, and the others are 1, the life limits included.
  for (int i = 0; i < 24; ++i) {
    if (i == ParticleEmitter::kAlphaOverLife)
      b.u32_(3).f32_(0).f32_(0).f32_(0.5f).f32_(1).f32_(1).f32_(0);
    else
      b.u32_(0).f32_(i == 0 ? 20.0f : 1.0f).f32_(i == 0 ? 20.0f : 1.0f);
  }
  b.f32_(0).f32_(1);
  b.u32_(2).u32_(1).u32_(2).f32_(10).u32_(0).u32_(1);
  b.u32_(u32(fields.size()));
  for (u32 f : fields) b.u32_(f);
  return b;
}

class EffectElements : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ForceLink::effects);
    rvtest::registerTestMaterial();
    // Runs after the test material is registered, so that the update covers its type as well.
    TypeInfo::update();
    // The one material, at index 0, which is the index emitterRecord writes by default.
    tables.materials.add(SharedPointer<Material>(new rvtest::TestMaterial()));
  }
  // Without an error argument a failed load is reported as a test failure. With one, the code is
  // stored there and the returned node is null; a success clears it, so a code from an earlier
  // call cannot be mistaken for a new one.
  std::unique_ptr<Space> read(u32 id, const Bytes& extra, SysError* error = nullptr) {
    Bytes b;
    b.u32_(id).raw(rvtest::transformableRecord({})).raw(extra);
    MemoryInputStream stream(b.str().data(), s32(b.size()));
    std::unique_ptr<Space> node;
    stream.setErrorHandler(&throwingErrorHandler);
    try {
      node.reset(Space::create(stream, tables));
      if (error) *error = SysError();
    } catch (const LoadError& e) {
      if (!error) ADD_FAILURE() << std::string(e.what().data(), size_t(e.what().length()));
      if (error) *error = e.error();
    }
    return node;
  }
  Tables tables;
};

TEST_F(EffectElements, EmitterNodesLoadWarmUpAndResolveFields) {
  auto field = read(0xA001, Bytes().f32_(0).f32_(0).f32_(-1));
  ASSERT_TRUE(field);
  // Puts the field at index 0 of the transformables, the index in the emitter's list below. It has
  // to be there before resolveReferences runs.
  field->addTo(tables);
  auto node = read(0x4001, emitterRecord(ParticleEmitter::kLooping, 64, Bytes().u32_(0x2002).f32_(1).f32_(1).f32_(0).f32_(0.3f),
                                         {0}));
  ASSERT_TRUE(node);
  auto& element = static_cast<EffectElement_ParticleEmitter&>(*node);
  ParticleEmitter& e = *element.emitter();
  EXPECT_EQ(std::string(e.name.data(), size_t(e.name.length())), "sparks");
  EXPECT_EQ(e.seed, 99u);
  EXPECT_EQ(e.maxParticles, 64);
  EXPECT_EQ(e.parameters[ParticleEmitter::kAlphaOverLife].keys.count(), 3);
  EXPECT_EQ(e.particleCount, 10);  // the warm-up: 0.5 s at 20 per second
  EXPECT_NE(e.optimizeType, -1);
  element.resolveReferences(tables);
  ASSERT_EQ(e.forceFields.count(), 1);
  EXPECT_EQ(e.forceFields[0], field.get());
  element.addTo(tables);
  EXPECT_EQ(tables.processables.count(), 1);

  element.process(0.5f);
  // Another half second adds 10, and no particle has outlived its life of 1 s yet.
  EXPECT_EQ(e.particleCount, 20);
  element.reset();
  // A reset repeats the warm-up, so the element returns to its state after loading and not to an
  // empty emitter.
  EXPECT_EQ(e.particleCount, 10);
  EXPECT_EQ(e.cycleCount, 0);

  // No allocation in a step once loaded.
  rvtest::AllocationCounter counter;
  // These 50 steps cover about 0.83 s, enough for new births and for the warm-up's older particles
  // to die.
  for (int i = 0; i < 50; ++i) element.process(1.0f / 60);
  EXPECT_EQ(counter.stop(), 0);
}

TEST_F(EffectElements, BadRecordsAreRefused) {
  auto transformable = read(0x1001, Bytes());
  // Takes index 0, so that the emitter's index below finds an object of the wrong kind.
  transformable->addTo(tables);
  const Bytes plane = Bytes().u32_(0x2002).f32_(1).f32_(1).f32_(0).f32_(0.3f);
  SysError error;
  EXPECT_FALSE(read(0x4001, emitterRecord(0, 8, Bytes().u32_(0x2009).f32_(0).f32_(0), {}), &error));
  EXPECT_EQ(error.code(), SysError::CorruptData);
  // Material index 5 in a table with a single material.
  EXPECT_FALSE(read(0x4001, emitterRecord(0, 8, plane, {}, 5), &error));
  EXPECT_EQ(error.code(), SysError::CorruptData);
  EXPECT_FALSE(read(0x4000, Bytes(), &error));
  EXPECT_FALSE(read(0xA000, Bytes(), &error));

  // A force-field index naming a plain transformable, or none.
  for (u32 index : {0u, 7u}) {
    // Loading succeeds with a bad index; it is only refused when the references are resolved.
    auto node = read(0x4001, emitterRecord(0, 8, plane, {index}));
    ASSERT_TRUE(node);
    Bytes none;
    MemoryInputStream stream(none.str().data(), 0);
    // resolveReferences receives only the tables, so it reports errors through the stream stored
    // there. The pointer is cleared again because the stream is local to this loop.
    tables.loadStream = &stream;
    EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { node->resolveReferences(tables); }).code(), SysError::CorruptData);
    tables.loadStream = nullptr;
  }
}

TEST_F(EffectElements, ClonesShareOrCopyTheEmitterAndFollowTheCopiedFields) {
  auto field = read(0xA001, Bytes().f32_(0).f32_(0).f32_(-1));
  field->addTo(tables);
  auto node = read(0x4001, emitterRecord(ParticleEmitter::kLooping, 64,
                                         Bytes().u32_(0x2001).f32_(0).f32_(1), {0}));
  auto& element = static_cast<EffectElement_ParticleEmitter&>(*node);
  element.resolveReferences(tables);
  // Gives the source a phase and particles that a freshly reset emitter would not have.
  element.process(0.3f);

  // Without flags the clone uses the very same emitter object.
  std::unique_ptr<Space> shared(element.clone(0, tables, tables));
  EXPECT_EQ(static_cast<EffectElement_ParticleEmitter&>(*shared).emitter(), element.emitter());

  Tables target;
  target.materials.add(SharedPointer<Material>(new rvtest::TestMaterial()));
  std::unique_ptr<Space> fieldCopy(field->clone(0, tables, target));
  // The copied field takes index 0 in the target, the place its source has in the first tables.
  target.transformables.add(static_cast<Transformable*>(fieldCopy.get()));
  std::unique_ptr<Space> own(element.clone(EffectElement_ParticleEmitter::kCloneEmitter, tables, target));
  // Right after cloning, the copied emitter still points at the source's field. resolveCopy then
  // switches it to the copy, so the copied field must already be in the target tables.
  ASSERT_EQ(static_cast<EffectElement_ParticleEmitter&>(*own).emitter()->forceFields[0], field.get());
  own->resolveCopy(tables, target);
  ParticleEmitter& copy = *static_cast<EffectElement_ParticleEmitter&>(*own).emitter();
  ParticleEmitter& source = *element.emitter();
  ASSERT_NE(&copy, &source);
  EXPECT_EQ(copy.phase, source.phase);
  ASSERT_EQ(copy.particleCount, source.particleCount);
  // The live particles are copied byte for byte, so the copy goes on from the same moment.
  EXPECT_EQ(std::memcmp(copy.particles(), source.particles(), sizeof(Particle) * size_t(copy.particleCount)), 0);
  // The material is the target's own, not the one the source uses.
  EXPECT_EQ(copy.material(), target.materials[0].get());
  ASSERT_EQ(copy.forceFields.count(), 1);
  EXPECT_EQ(copy.forceFields[0], fieldCopy.get());
}

TEST_F(EffectElements, SpritesReadTheirQuad) {
  // The record holds the material index, the width and the height.
  auto node = read(0x4002, Bytes().u32_(0).f32_(2).f32_(1));
  ASSERT_TRUE(node);
  auto& sprite = static_cast<EffectElement_Sprite3D&>(*node).sprite();
  EXPECT_EQ(sprite.width, 2.0f);
  EXPECT_EQ(sprite.height, 1.0f);
  EXPECT_EQ(sprite.material(), tables.materials[0].get());
  // The node hands out its own sprite, which is what gets drawn.
  EXPECT_EQ(node->renderable(), &sprite);
  std::unique_ptr<Space> copy(node->clone(0, tables, tables));
  EXPECT_EQ(static_cast<EffectElement_Sprite3D&>(*copy).sprite().width, 2.0f);
}

}  // namespace
