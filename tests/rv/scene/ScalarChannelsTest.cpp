// The scalar, point, flag and compound channel kinds, read from hand-built
// records through the channel registry.
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_float_Bezier_float.h"
#include "rv/scene/AnimationChannel_float_Channel3.h"
#include "rv/scene/AnimationChannel_float_IndependentEulerAngles3_float.h"
#include "rv/scene/AnimationChannel_float_List_bool.h"
#include "rv/scene/AnimationChannel_float_MaxNoise_float.h"
#include "support/AnimationDoubles.h"
#include "support/ChannelRecords.h"
#include "support/Command.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rvtest::Kind;
using rvtest::RecordBytes;
using rvtest::TargetDouble;
using Scalar = Rv::AnimationChannel_float_float;

// Every test starts with the test channels registered. The static builders write a record as a
// type id followed by its payload, and scalar() reads such a record through the registry as a
// Scalar. A wrong field order in a builder would therefore show up as a refused record or wrong
// values in the tests.
class ScalarChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::registerTestChannels(); }

  static Rv::SharedPointer<Scalar> scalar(const RecordBytes& record) {
    return rvtest::readChannel<Scalar>(record.data);
  }
  // A channel of float pairs (time, value).
  static RecordBytes keyed(u32 id, std::initializer_list<std::pair<float, float>> keys) {
    // The layout is the id, the key count, then the pairs. The count is taken from the list, so a
    // record built here never disagrees with its data; the malformed cases are written by hand
    // instead.
    RecordBytes r;
    r.u32(id).u32(u32(keys.size()));
    for (auto [t, v] : keys) r.f32(t).f32(v);
    return r;
  }
  // Each segment is two cubics in a parameter u from 0 to 1, coefficients in ascending powers:
  // four for time, then four for value. {0, 10, 0, 0, 0, 1, 0, 0} means t = 10u and v = u, so the
  // segment runs from time 0 to time 10.
  static RecordBytes bezier(std::initializer_list<std::array<float, 8>> segments) {
    RecordBytes r;
    r.u32(0x3004).u32(u32(segments.size()));
    for (const auto& s : segments)
      for (float c : s) r.f32(c);
    return r;
  }
  // TCB keys {time, value, tension, continuity, bias, easeTo, easeFrom}.
  static RecordBytes tcb(std::initializer_list<std::array<float, 7>> keys) {
    RecordBytes r;
    r.u32(0x3005).u32(u32(keys.size()));
    for (const auto& k : keys)
      for (float c : k) r.f32(c);
    return r;
  }
  // Fields go in as seed, frequency, strength, offset, roughness, four further words and the
  // fractal flag as a single byte. The tests here look at no result of the words 1 to 4; they have
  // to be present to keep the flag at its place.
  static RecordBytes noise(u32 seed, float frequency, float strength, float offset, float roughness, bool fractal) {
    RecordBytes r;
    r.u32(0x3008).u32(seed).floats({frequency, strength, offset, roughness}).u32(1).u32(2).u32(3).u32(4).u8(fractal);
    return r;
  }
};

TEST_F(ScalarChannelsTest, ListHoldsEachKeyUntilTheNext) {
  auto list = scalar(keyed(0x3007, {{0, 0}, {10, 100}}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->value(-1), 0);
  EXPECT_EQ(list->value(9.99f), 0);
  EXPECT_EQ(list->value(10), 100);
  EXPECT_EQ(list->value(25), 100);
  // The order matters: 100 * 2 + 1 = 201, while adding first would give 202. The key of value 0
  // becomes 1.
  list->multiplyValues(2);
  list->addToValues(1);
  EXPECT_EQ(list->value(10), 201);
  EXPECT_EQ(list->value(0), 1);
  // A copy is the same kind and independent.
  Rv::SharedPointer<Scalar> copy(static_cast<Scalar*>(list->clone()));
  // 201 + 5 = 206 in the copy, while the source stays at 201, so the two cannot be sharing their
  // keys.
  copy->addToValues(5);
  EXPECT_EQ(copy->value(10), 206);
  EXPECT_EQ(list->value(10), 201);

  // The constant kind has no key count, just its value after the id.
  auto constant = scalar(RecordBytes().u32(0x3006).f32(2.5f));
  EXPECT_EQ(constant->value(-1e9f), 2.5f);
  constant->multiplyValues(2);
  u8 block[4];
  Rv::Pointer state(block, 4);
  // The time 77 has no influence on a constant. The state written is the scaled value 2.5 * 2 = 5,
  // which valueState then reads back from the same four bytes.
  constant->getState(77, state);
  Rv::ConstPointer back(block, 4);
  EXPECT_EQ(constant->valueState(back), 5.0f);
}

TEST_F(ScalarChannelsTest, BezierSegmentSolvesForItsTimeAndEndsOnItsEndValue) {
  // Here t = 10u and v = u, so time 5 is reached at u = 0.5 and the value there is 0.5.
  auto channel = scalar(bezier({{0, 10, 0, 0, 0, 1, 0, 0}}));
  ASSERT_TRUE(channel);
  // The cache is one 32-bit segment index.
  EXPECT_EQ(channel->cacheSize(), 4);
  // The parameter is found numerically, hence a tolerance of 2^-20, about one millionth. The two
  // ends below are compared exactly because they must not pass through the solver.
  EXPECT_NEAR(channel->value(5), 0.5, std::ldexp(1.0, -20));
  EXPECT_EQ(channel->value(10), 1.0f);
  EXPECT_EQ(channel->value(-3), 0.0f);

  // The cached index: -1 before, the segment inside, the count past the end.
  struct Case {
    float t;
    s32 index;
  };
  // Time 10 already counts as past the end, so its index is 1, the segment count, and not 0.
  for (Case c : {Case{-3, -1}, Case{0, 0}, Case{9.5f, 0}, Case{10, 1}, Case{30, 1}}) {
    // 99 is no possible index for one segment, so a call that fails to write the cache is noticed.
    s32 cached = 99;
    // A Pointer is a cursor that moves on as it is used, so each call gets a new one over the same
    // storage.
    Rv::Pointer cache(&cached, 4);
    EXPECT_EQ(channel->setToAndValue(c.t, cache), channel->value(c.t)) << c.t;
    EXPECT_EQ(cached, c.index) << c.t;
  }
  // Forward play past the end gives the end value, as random access does,
  // and so does blending.
  s32 cached = 0;
  // The start at time 0 leaves index 0 in the cache. The forward step then begins in the segment
  // and has to leave it, rather than finding an index that is already past the end.
  Rv::Pointer start(&cached, 4);
  channel->setToAndValue(0, start);
  Rv::Pointer step(&cached, 4);
  EXPECT_EQ(channel->forwardToAndValue(12, step), 1.0f);
  EXPECT_EQ(cached, 1);
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds);
  Rv::Fp::AnimationBlender blender;
  const int n = channel->regTo(blender, node, 0);
  Rv::Pointer blendCache(&cached, 4);
  // The cache still holds 1 from the step before. The end value 1 times the weight 0.5 adds 0.5 to
  // the blend sum.
  channel->forwardToAndBlend(40, blender, n, 0.5f, blendCache);
  EXPECT_EQ(blender.floatNodes()[0].sum, 0.5f);
}

TEST_F(ScalarChannelsTest, BezierForwardPlayMatchesRandomAccessAcrossSegments) {
  // Two curved segments: 0..4 and 4..10.
  auto channel = scalar(bezier({{0, 2, 1, 1, 0, 3, -1, 0.5f}, {4, 3, 2, 1, 2.5f, -1, 0.5f, 0.25f}}));
  // This index is carried through the whole loop, so each forward step resumes where the last one
  // stopped. The random access beside it gets a fresh index every time and has to search. The
  // times must ascend for the forward path.
  s32 cached = 0;
  Rv::Pointer first(&cached, 4);
  // Starting before the first key puts -1 in the cache, so the loop also covers the step into the
  // first segment.
  channel->setToAndValue(-1, first);
  for (float t : {-1.0f, 0.0f, 1.5f, 3.99f, 4.0f, 6.0f, 9.9f, 10.0f, 10.5f, 20.0f}) {
    Rv::Pointer forward(&cached, 4);
    const float stepped = channel->forwardToAndValue(t, forward);
    s32 fresh = 0;
    Rv::Pointer search(&fresh, 4);
    // At the very end the forward path still solves the last segment.
    EXPECT_NEAR(stepped, channel->setToAndValue(t, search), 1e-5) << t;
    // Only the values are compared at time 10, since the two paths may report different indices
    // there. At 10.5 both are past the end and must agree again.
    if (t != 10.0f) {
      EXPECT_EQ(cached, fresh) << t;
    }
  }
  EXPECT_NEAR(channel->value(4), 2.5f, 1e-5);
  EXPECT_EQ(channel->value(10), 2.5f - 1 + 0.5f + 0.25f);
  // Adding first and scaling second gives (0 + 1) * 2 = 2 before the start and (2.25 + 1) * 2 =
  // 6.5 after the end. In the expected sum only the constant term 2.5 grows to 3.5; the higher
  // coefficients are scaled but not shifted.
  channel->addToValues(1);
  channel->multiplyValues(2);
  EXPECT_EQ(channel->value(-1), 2.0f);
  EXPECT_EQ(channel->value(100), 2 * (3.5f - 1 + 0.5f + 0.25f));
}

// The expected numbers follow from a cubic Hermite curve between neighbouring keys, with tangents
// shaped by tension, continuity and bias, and with the eases bending time before the curve is
// evaluated.
TEST_F(ScalarChannelsTest, TcbCurves) {
  // Zero parameters: the straight line between two keys.
  auto line = scalar(tcb({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}}));
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f}) EXPECT_NEAR(line->value(t), t, 1e-6) << t;
  EXPECT_EQ(line->value(-1), 0);
  EXPECT_EQ(line->value(2), 1);
  // Ease 0.5 out of the first key and 0.5 into the second: 0.25 -> 0.125.
  auto eased = scalar(tcb({{0, 0, 0, 0, 0, 0, 0.5f}, {1, 1, 0, 0, 0, 0.5f, 0}}));
  EXPECT_NEAR(eased->value(0.25f), 0.125f, 1e-6);
  EXPECT_NEAR(eased->value(0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(eased->value(0.75f), 0.875f, 1e-6);
  // Full tension flattens both tangents: the smooth step 3u^2 - 2u^3.
  auto tense = scalar(tcb({{0, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0}}));
  EXPECT_NEAR(tense->value(0.25f), 0.15625f, 1e-6);
  // Three keys: the end tangents follow from the middle key's; through
  // (0, 0), (1, 1), (2, 0) the curve is symmetric, 0.6875 half way.
  auto arch = scalar(tcb({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}}));
  EXPECT_NEAR(arch->value(0.5f), 0.6875f, 1e-6);
  EXPECT_NEAR(arch->value(1.5f), 0.6875f, 1e-6);
  EXPECT_EQ(arch->value(1), 1);
  // Scaling has to reach the tangents as well as the keys: 0.6875 * 2 = 1.375. With unscaled
  // tangents the result would be 1 + 0.1875.
  arch->multiplyValues(2);
  EXPECT_NEAR(arch->value(0.5f), 1.375f, 1e-6);
  EXPECT_EQ(arch->stateSize(), 0);
  // One key holds everywhere.
  EXPECT_EQ(scalar(tcb({{3, 7, 0, 0, 0, 0, 0}}))->value(5), 7);
}

TEST_F(ScalarChannelsTest, NoiseTablesAndOffset) {
  // The heads pin the start of both tables. The loop below checks properties of all 256 entries,
  // which catches a damaged entry further on without repeating the tables here.
  const u8 permutationHead[] = {0, 158, 82, 22, 127, 183, 105, 71, 170, 62, 203, 150, 171, 152, 37, 195};
  const float gradientHead[] = {-0.851563f, -0.324219f, -0.539063f, 0.707031f,
                                -0.902344f, 0.554688f,  -0.769531f, -0.753906f};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Rv::maxNoisePermutation[i], permutationHead[i]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Rv::maxNoise1d[i], gradientHead[i]);
  // 256 entries that index 256 flags without hitting one twice must be a permutation. A duplicate
  // would leave some gradient unreachable.
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    EXPECT_FALSE(seen[Rv::maxNoisePermutation[i]]);
    seen[Rv::maxNoisePermutation[i]] = true;
    // k / 256 written with six decimals, rounded half away from zero.
    const double k = std::round(double(Rv::maxNoise1d[i]) * 256);
    EXPECT_TRUE(k >= -256 && k <= 254) << i;
    // 1000000 / 256 is 3906.25, so this is k / 256 in millionths. For k = -218 it is -851562.5,
    // which llround takes away from zero to -851563.
    const long long millionths = std::llround(k * 3906.25);
    const long long magnitude = millionths < 0 ? -millionths : millionths;
    // The sign is written separately because a whole part of 0 would lose it. Adding 1000000 and
    // dropping the leading 1 keeps the zeros of the fraction: 3906 millionths become 1003906 and
    // then 003906.
    const std::string written = std::string(millionths < 0 ? "-" : "") + std::to_string(magnitude / 1000000) + "." +
                                std::to_string(1000000 + magnitude % 1000000).substr(1);
    EXPECT_EQ(Rv::maxNoise1d[i], std::strtof(written.c_str(), nullptr)) << i << " " << written;
  }

  // Strength 0: the offset at every time, one octave or six.
  for (bool fractal : {false, true}) {
    // With strength 0 the noise term vanishes whatever seed, frequency or octaves are used, so the
    // comparison with the offset can be exact.
    auto flat = scalar(noise(7, 1.3f, 0, 0.75f, 0.5f, fractal));
    for (float t : {-10.0f, 0.0f, 0.013f, 1.7f, 1e6f}) EXPECT_EQ(flat->value(t), 0.75f) << t;
  }
  // On a lattice point the noise is 0: at t = 0, x = P[seed] exactly.
  auto plain = scalar(noise(3, 2, 5, 0.25f, 0, false));
  EXPECT_EQ(plain->value(0), 0.25f);
  // Between lattice points it follows the gradients: x = 0.5 from seed 0.
  const float g0 = Rv::maxNoise1d[Rv::maxNoisePermutation[0]];
  const float g1 = Rv::maxNoise1d[Rv::maxNoisePermutation[1]];
  // The fade weight is x * x * (3 - 2x), here 0.25 * 2 = 0.5. The two sides contribute 0.5 * g0
  // and -0.5 * g1, the gradient times the distance from its lattice point, and the weight mixes
  // them.
  const float s = 0.25f * 2.0f;
  auto half = scalar(noise(0, 1.0f / 48, 1, 0, 0, false));
  EXPECT_NEAR(half->value(1), 0.5f * g0 + s * (-0.5f * g1 - 0.5f * g0), 1e-5);
  // Octave weights (2^k)^(roughness - 1); the offset and strength scale.
  auto fractal = rvtest::readChannel<Rv::AnimationChannel_float_MaxNoise_float>(noise(0, 1, 1, 0, 0.5f, true).data);
  ASSERT_TRUE(fractal);
  EXPECT_FLOAT_EQ(fractal->weights()[1], std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(fractal->weights()[5], 1.0f / std::sqrt(32.0f));
  // Scaling takes the strength from 1 to 3 and leaves the offset at 0 * 3. Adding then moves the
  // offset alone, to 1.
  fractal->multiplyValues(3);
  fractal->addToValues(1);
  EXPECT_EQ(fractal->strength(), 3);
  EXPECT_EQ(fractal->offset(), 1);
  // Huge and non-finite times stay inside the tables.
  for (float t : {3e38f, -3e38f, INFINITY, NAN}) (void)fractal->value(t);
}

TEST_F(ScalarChannelsTest, BoolListStatesBlendsAndCuts) {
  // A key is a float time and one byte. True is written as 7 to show that a byte other than 0 and
  // 1 still reads as true.
  auto read = [](std::initializer_list<std::pair<float, bool>> keys) {
    RecordBytes r;
    r.u32(0x3061).u32(u32(keys.size()));
    for (auto [t, v] : keys) r.f32(t).u8(v ? 7 : 0);
    return rvtest::readChannel<Rv::AnimationChannel_float_List_bool>(r.data);
  };
  auto flag = read({{0, false}, {2, true}, {5, false}});
  ASSERT_TRUE(flag);
  EXPECT_FALSE(flag->value(1.99f));
  EXPECT_TRUE(flag->value(2));
  EXPECT_FALSE(flag->value(50));

  // States are words; a blend takes the second state whatever f is.
  u32 a = 0, b = 0, mixed = 5;
  Rv::Pointer pa(&a, 4), pb(&b, 4);
  flag->getState(3, pa);
  flag->getState(0, pb);
  EXPECT_EQ(a, 1u);
  Rv::Pointer dest(&mixed, 4);
  Rv::ConstPointer ca(&a, 4), cb(&b, 4);
  // With f = 0.01 a numeric blend would stay close to the first state, 1. The result is the second
  // state, 0. The first cursor is still moved past its word, which matters when several blocks lie
  // one after another.
  flag->interpolateState(dest, 0.01f, ca, cb);
  EXPECT_EQ(mixed, 0u);
  EXPECT_EQ(ca.remaining(), 0);
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds);
  Rv::ConstPointer state(&a, 4);
  flag->applyState(state, node, 6);
  ASSERT_EQ(node.calls().size(), 1u);
  EXPECT_EQ(node.calls()[0].kind, Kind::Bool);
  EXPECT_EQ(node.calls()[0].values[0], 1);
  Rv::Fp::AnimationBlender blender;
  const int n = flag->regTo(blender, node, 6);
  Rv::Pointer none;
  // At time 3 the flag is true and adds 1 * 0.25. At time 6 it is false and adds 0 * 0.5. The sum
  // is therefore 0.25, while the weight counts both, 0.75.
  flag->setToAndBlend(3, blender, n, 0.25f, none);
  flag->forwardToAndBlend(6, blender, n, 0.5f, none);
  EXPECT_EQ(blender.floatNodes()[0].sum, 0.25f);
  EXPECT_EQ(blender.floatNodes()[0].weight, 0.75f);

  struct Cut {
    float from, to;
    std::vector<std::pair<float, bool>> keys;
  };
  // Each row cuts the same list: false at 0, true at 2, false at 5. The result must begin with the
  // value in force at from. A key 0.00005 after from stands for that start itself, while a key
  // just before from hands its value to a new key at from.
  const Cut cuts[] = {
      {3, 4, {{3, true}}},                        // no key inside: the value in force
      {1, 6, {{1, false}, {2, true}, {5, false}}},  // a key at from keeps the value before
      {2, 4.99995f, {{2, true}, {5, false}}},     // ends within the tolerance
      {-1, 2, {{0, false}, {2, true}}},           // from before the first key
      {2.00005f, 9, {{2.00005f, true}, {5, false}}},  // the key before from sets the value at from
      {1.99995f, 9, {{2, true}, {5, false}}},         // a key within the tolerance of from is kept alone
      {6, 9, {{6, false}}},
  };
  for (const Cut& c : cuts) {
    // cut changes the channel in place, so each row reads the list anew.
    auto copy = read({{0, false}, {2, true}, {5, false}});
    copy->cut(c.from, c.to);
    std::vector<std::pair<float, bool>> kept;
    for (const auto& k : copy->keys()) kept.emplace_back(k.time, k.value);
    EXPECT_EQ(kept, c.keys) << c.from << " " << c.to;
  }
}

TEST_F(ScalarChannelsTest, PointKinds) {
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds);
  // This returns a copy of the newest call's values, so it stays valid after later calls. At least
  // one call must have been recorded before it is used.
  auto lastPoint = [&] {
    EXPECT_EQ(node.calls().back().kind, Kind::Point);
    return node.calls().back().values;
  };
  // A key is a time and then x, y, z. At 0.5 a quarter of the interval has passed: x = 0.25 * 2, y
  // = 10 + 0.25 * 10 and z = -4 + 0.25 * 8.
  auto linear = rvtest::readChannel(RecordBytes().u32(0x3041).u32(2).floats({0, 0, 10, -4}).floats({2, 2, 20, 4}).data);
  ASSERT_TRUE(linear);
  linear->apply(0.5f, node, 1);
  EXPECT_EQ(lastPoint(), (std::vector<float>{0.5f, 12.5f, -2}));
  linear->apply(9, node, 1);
  EXPECT_EQ(lastPoint(), (std::vector<float>{2, 20, 4}));
  // This kind gives no copy, so code that clones a channel has to expect null.
  EXPECT_EQ(linear->clone(), nullptr);

  // Straight TCB lines per component.
  RecordBytes tcb;
  // A key is a time, three components and one set of five parameters shared by them. At 0.25, y =
  // 1 + 0.25 * 2 = 1.5, and z stays at 2.
  tcb.u32(0x3043).u32(2).floats({0, 0, 1, 2, 0, 0, 0, 0, 0}).floats({1, 1, 3, 2, 0, 0, 0, 0, 0});
  auto curve = rvtest::readChannel(tcb.data);
  curve->apply(0.25f, node, 0);
  const std::vector<float> v = lastPoint();
  EXPECT_NEAR(v[0], 0.25f, 1e-6);
  EXPECT_NEAR(v[1], 1.5f, 1e-6);
  EXPECT_NEAR(v[2], 2, 1e-6);

  // Cubic segments chosen by x: x is linear in time, y and z are curves of
  // their own.
  RecordBytes bez;
  // The count is of segment triples, one cubic each for x, y and z. Every cubic carries its own
  // time polynomial, so one time can mean a different u in each component. All three end at time
  // 4.
  bez.u32(0x3042).u32(1);
  bez.floats({0, 4, 0, 0, 0, 1, 0, 0});  // x
  bez.floats({0, 2, 2, 0, 1, 0, 1, 0});  // y: t = 2u + 2u^2, v = 1 + u^2
  bez.floats({0, 4, 0, 0, 5, 0, 0, 1});  // z
  auto cubic = rvtest::readChannel(bez.data);
  ASSERT_EQ(cubic->stateSize(), 12);
  cubic->apply(-1, node, 0);
  EXPECT_EQ(lastPoint(), (std::vector<float>{0, 1, 5}));
  cubic->apply(4, node, 0);
  EXPECT_EQ(lastPoint(), (std::vector<float>{1, 2, 6}));
  cubic->apply(2, node, 0);  // x: u = 0.5; y: 2u + 2u^2 = 2 at u = (sqrt(5) - 1) / 2
  const std::vector<float> mid = lastPoint();
  const float uy = (std::sqrt(5.0f) - 1) / 2;
  EXPECT_NEAR(mid[0], 0.5f, 1e-5);
  EXPECT_NEAR(mid[1], 1 + uy * uy, 1e-5);
  EXPECT_NEAR(mid[2], 5.125f, 1e-5);
  float sa[3], sb[3], sm[3];
  Rv::Pointer pa(sa, 12), pb(sb, 12), dest(sm, 12);
  cubic->getState(0, pa);
  cubic->getState(4, pb);
  Rv::ConstPointer ca(sa, 12), cb(sb, 12);
  // The states are {0, 1, 5} and {1, 2, 6}, taken at the two ends, so a quarter of the way gives
  // {0.25, 1.25, 5.25}.
  cubic->interpolateState(dest, 0.25f, ca, cb);
  Rv::ConstPointer state(sm, 12);
  cubic->applyState(state, node, 3);
  const std::vector<float> blended = lastPoint();
  EXPECT_NEAR(blended[0], 0.25f, 1e-5);
  EXPECT_NEAR(blended[1], 1.25f, 1e-5);
  EXPECT_NEAR(blended[2], 5.25f, 1e-5);
  Rv::Fp::AnimationBlender blender;
  const int n = cubic->regTo(blender, node, 3);
  Rv::Pointer none;
  // At time 4 z is 6, and the weight 2 makes its sum 12.
  cubic->setToAndBlend(4, blender, n, 2, none);
  EXPECT_EQ(blender.float3Nodes()[0].sum[2], 12);
}

TEST_F(ScalarChannelsTest, Channel3SetsThreeParametersFromThePresentChannels) {
  // Only the second place is taken: only parameter + 1 is set.
  RecordBytes record;
  // A zero word marks an empty place. State and cache sizes count just the channel that is
  // present, four bytes each, and no space is kept for the empty places.
  record.u32(0x3200).u32(0).u32(0x3004).u32(1).floats({0, 10, 0, 0, 0, 1, 0, 0}).u32(0);
  auto channel = rvtest::readChannel(record.data);
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->stateSize(), 4);
  EXPECT_EQ(channel->cacheSize(), 4);
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds);
  channel->apply(5, node, 10);
  // 7 is not a valid index here, so the 1 found later shows that the inner channel received the
  // cache and advanced the cursor past it.
  s32 cached = 7;
  Rv::Pointer cache(&cached, 4);
  channel->setToAndApply(20, node, 10, cache);
  EXPECT_EQ(cached, 1);
  EXPECT_EQ(cache.remaining(), 0);
  ASSERT_EQ(node.calls().size(), 2u);
  for (const auto& call : node.calls()) EXPECT_EQ(call.parameter, 11);

  // All three places: the blocks lie one after another, in order.
  RecordBytes full;
  // The three kinds differ on purpose: a constant, a flag and a curve. Each puts one word into the
  // state, and a swapped order would show at once.
  full.u32(0x3200).bytes(RecordBytes().u32(0x3006).f32(1).data);
  full.u32(0x3061).u32(1).f32(0).u8(1);
  full.u32(0x3004).u32(1).floats({0, 10, 0, 0, 0, 1, 0, 0});
  auto three = rvtest::readChannel(full.data);
  ASSERT_EQ(three->stateSize(), 12);
  u32 block[3];
  Rv::Pointer state(block, 12);
  three->getState(5, state);
  float first, third;
  // The block is declared as words because the middle state is one. The floats are copied out
  // bytewise, since reading them through a cast pointer would break the aliasing rules.
  std::memcpy(&first, &block[0], 4);
  std::memcpy(&third, &block[2], 4);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(block[1], 1u);
  EXPECT_NEAR(third, 0.5f, 1e-5);
  node.clearCalls();
  Rv::ConstPointer back(block, 12);
  three->applyState(back, node, 0);
  ASSERT_EQ(node.calls().size(), 3u);
  EXPECT_EQ(node.calls()[1].kind, Kind::Bool);
  EXPECT_EQ(node.calls()[2].parameter, 2);
}

// The rotation matrices of the twelve axis orders, from numpy: R = R3 R2 R1
// about the fixed axes in the order's sequence (column vectors), printed
// column by column.
std::vector<std::vector<double>> referenceRotations(const std::vector<std::array<float, 3>>& angles) {
  std::ostringstream program;
  program << "import numpy as np\n"
             "def r(axis, a):\n"
             "    c, s = np.cos(a), np.sin(a)\n"
             "    i, j = (axis + 1) % 3, (axis + 2) % 3\n"
             "    m = np.eye(3)\n"
             "    m[i, i] = c; m[j, j] = c; m[j, i] = s; m[i, j] = -s\n"
             "    return m\n"
             "orders = ['xyx','xyz','xzx','xzy','yxy','yxz','yzx','yzy','zxy','zxz','zyx','zyz']\n"
             "angles = [";
  // Angles are written with the stream's default six significant digits. That is enough for values
  // like -1.1; longer ones would be rounded and no longer match the channel's angle.
  for (const auto& a : angles) program << "(" << a[0] << "," << a[1] << "," << a[2] << "),";
  program << "]\n"
             "for o in orders:\n"
             "    for a in angles:\n"
             "        ax = ['xyz'.index(ch) for ch in o]\n"
             "        m = r(ax[2], a[2]) @ r(ax[1], a[1]) @ r(ax[0], a[0])\n"
             "        print(' '.join('%.9f' % v for v in m.flatten(order='F')))\n";
  std::istringstream lines(rvtest::runSystemPython(program.str()));
  std::vector<std::vector<double>> out;
  // Each output line becomes a row of as many numbers as could be parsed. The caller checks the
  // row count and the nine values before indexing.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream values(line);
    out.emplace_back(std::istream_iterator<double>(values), std::istream_iterator<double>());
  }
  return out;
}

TEST_F(ScalarChannelsTest, EulerAnglesBuildTheRotationOfTheirOrder) {
  // Three constant channels come first and the order word follows them, so the angles do not
  // depend on the time passed to apply.
  auto euler = [](float a, float b, float c, u32 order) {
    RecordBytes r;
    r.u32(0x3201);
    for (float angle : {a, b, c}) r.u32(0x3006).f32(angle);
    r.u32(order);
    return rvtest::readChannel(r.data);
  };
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds);
  // Order 1 (Xyz) with (0, 0, c): a pure rotation about Z.
  const float c = 0.7f;
  auto z = euler(0, 0, c, 1);
  ASSERT_TRUE(z);
  z->apply(0, node, 2);
  ASSERT_EQ(node.calls().back().kind, Kind::Matrix3x3);
  const std::vector<float> m = node.calls().back().values;
  // The matrix is stored column by column, so the first four entries are the image of the x axis:
  // cos c, sin c, 0, 0.
  const float expected[16] = {std::cos(c), std::sin(c), 0, 0, -std::sin(c), std::cos(c), 0, 0, 0, 0, 1, 0,
                              0,           0,           0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
  // Forward play hands over the quaternion of the same rotation.
  Rv::Pointer none;
  z->forwardToAndApply(1, node, 2, none);
  ASSERT_EQ(node.calls().back().kind, Kind::Quaternion);
  const std::vector<float> q = node.calls().back().values;
  // A rotation by c about Z has sin(c / 2) in z and cos(c / 2) in w, so w is the last of the four
  // values.
  EXPECT_NEAR(q[2], std::sin(c / 2), 1e-6);
  EXPECT_NEAR(q[3], std::cos(c / 2), 1e-6);

  // Every order against numpy.
  const std::vector<std::array<float, 3>> angles = {{0.3f, -1.1f, 2.0f}, {-2.5f, 0.4f, 0.9f}};
  const auto reference = referenceRotations(angles);
  // Twelve orders times two angle triples. This must hold before the rows are indexed below.
  ASSERT_EQ(reference.size(), 24u);
  for (u32 order = 0; order < 12; ++order) {
    for (size_t k = 0; k < angles.size(); ++k) {
      auto channel = euler(angles[k][0], angles[k][1], angles[k][2], order);
      channel->apply(0, node, 0);
      const std::vector<float>& got = node.calls().back().values;
      const std::vector<double>& want = reference[order * angles.size() + k];
      ASSERT_EQ(want.size(), 9u);
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
          EXPECT_NEAR(got[4 * col + row], want[3 * col + row], 1e-5) << "order " << order << " angles " << k;
    }
  }
}

TEST_F(ScalarChannelsTest, EulerAnglesShareStateAndCacheCursors) {
  RecordBytes r;
  r.u32(0x3201);
  r.u32(0x3004).u32(1).floats({0, 10, 0, 0, 0, 1, 0, 0});  // cached, 4 bytes
  r.u32(0x3003).u32(2).floats({0, 0, 10, 2});
  r.u32(0x3006).f32(0.5f);
  r.u32(10);  // Zyx
  auto channel = rvtest::readChannel(r.data);
  ASSERT_TRUE(channel);
  // Each of the three angles gives four bytes of state, but just the Bezier channel needs a cache.
  EXPECT_EQ(channel->stateSize(), 12);
  EXPECT_EQ(channel->cacheSize(), 4);
  TargetDouble direct(Rv::kAnimatableCategorySpace, "a", rvtest::kAllKinds);
  TargetDouble cached(Rv::kAnimatableCategorySpace, "b", rvtest::kAllKinds);
  TargetDouble captured(Rv::kAnimatableCategorySpace, "c", rvtest::kAllKinds);
  s32 index = 0;
  Rv::Pointer cache(&index, 4);
  // The same rotation at time 5 is reached by three routes: directly, through the cache, and by
  // capturing and applying a state. They are compared exactly, so all must arrive at the same
  // angles and build the matrix alike.
  channel->apply(5, direct, 0);
  channel->setToAndApply(5, cached, 0, cache);
  EXPECT_EQ(index, 0);
  float block[3];
  Rv::Pointer state(block, 12);
  channel->getState(5, state);
  Rv::ConstPointer back(block, 12);
  channel->applyState(back, captured, 0);
  EXPECT_EQ(back.remaining(), 0);
  EXPECT_EQ(direct.calls().back().values, cached.calls().back().values);
  EXPECT_EQ(direct.calls().back().values, captured.calls().back().values);
}

TEST_F(ScalarChannelsTest, MalformedRecordsAreRefused) {
  // A valid angle channel, used as a building block so that the rest of a record can be broken one
  // piece at a time.
  const std::string angle = RecordBytes().u32(0x3006).f32(1).data;
  struct Case {
    std::string record;
    const char* why;
  };
  // Order 12 is the first past the twelve known ones. A count of 0x80000000 is negative as a
  // signed 32-bit number and is refused like 0, whereas 0x7FFFFFFF is positive and refused for its
  // size.
  const Case cases[] = {
      {RecordBytes().u32(0x3201).bytes(angle + angle + angle).u32(12).data, "rotation order"},
      {RecordBytes().u32(0x3201).bytes(angle + angle + angle).u32(0xFFFFFFFF).data, "rotation order"},
      {RecordBytes().u32(0x3201).bytes(angle + angle).u32(0).u32(1).data, "without its angle channels"},
      // An angle channel must be a scalar kind.
      {RecordBytes().u32(0x3201).bytes(angle + angle).u32(0x3041).u32(1).floats({0, 1, 2, 3}).u32(1).data,
       "unknown type id"},
      {RecordBytes().u32(0x3201).bytes(angle).data, "past the end"},
      {RecordBytes().u32(0x3004).u32(0).data, "without keys"},
      {RecordBytes().u32(0x3005).u32(0x80000000).data, "without keys"},
      {RecordBytes().u32(0x3007).u32(0x7FFFFFFF).data, "too large"},
      {RecordBytes().u32(0x3041).u32(3).floats({0, 1, 2, 3}).data, "past the end"},
      {RecordBytes().u32(0x3042).u32(0).data, "without keys"},
      {RecordBytes().u32(0x3043).u32(0).data, "without keys"},
      {RecordBytes().u32(0x3061).u32(0).data, "without keys"},
      {RecordBytes().u32(0x3008).u32(1).floats({1, 1}).data, "past the end"},
      {RecordBytes().u32(0x3200).u32(0x3999).data, "unknown type id"},
  };
  for (const Case& c : cases) {
    // The expected text has to occur somewhere in the refusal message; the rest of the wording is
    // free. On failure the whole message is printed.
    EXPECT_NE(rvtest::refusalOf(c.record).find(c.why), std::string::npos) << rvtest::refusalOf(c.record);
  }
  // Compound channels nested beyond any real animation.
  std::string nested;
  // Two empty places, then the next compound as the third: every repetition goes one level deeper.
  // The depth limit must stop the reader before it reaches the end of the data.
  for (int i = 0; i < 40; ++i) nested += RecordBytes().u32(0x3200).u32(0).u32(0).data;
  EXPECT_NE(rvtest::refusalOf(nested).find("nested too deeply"), std::string::npos);
  std::string fine;
  // Twenty levels, nested through the second place and ending in a constant, are still accepted,
  // so the limit must not be set below that.
  for (int i = 0; i < 20; ++i) fine += RecordBytes().u32(0x3200).u32(0).data;
  fine += RecordBytes().u32(0x3006).f32(1).data;
  for (int i = 0; i < 20; ++i) fine += RecordBytes().u32(0).u32(0).data;
  EXPECT_TRUE(rvtest::readChannel(fine));
}

}  // namespace
