// The rotation channel kinds: spherical and linear keys, and the packed
// form decoded from hand-built bytes.
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_float_Lerp_Quaternion_float_A.h"
#include "support/AnimationDoubles.h"
#include "support/ChannelRecords.h"
#include "support/MathCompare.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace {

using rvtest::Kind;
using rvtest::RecordBytes;
using rvtest::TargetDouble;
using Rotation = Rv::AnimationChannel_float_Quaternion_float;
using Packed = Rv::AnimationChannel_float_Lerp_Quaternion_float_A;
using Rv::Quaternion_float;

constexpr float kCode = 1.0f / 32767.0f;

RecordBytes rotationKeys(u32 id, std::initializer_list<std::pair<float, Quaternion_float>> keys) {
  RecordBytes r;
  r.u32(id).u32(u32(keys.size()));
  for (const auto& [t, q] : keys) r.floats({t, q.x, q.y, q.z, q.w});
  return r;
}

Quaternion_float recorded(const TargetDouble& target) {
  EXPECT_EQ(target.calls().back().kind, Kind::Quaternion);
  const std::vector<float>& v = target.calls().back().values;
  return {v[0], v[1], v[2], v[3]};
}

class RotationChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::registerTestChannels(); }
  TargetDouble target{Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds};
};

TEST_F(RotationChannelsTest, KeySearchAndCachedIndicesAtTheEnds) {
  const Quaternion_float q0(0, 0, 0, 1);
  const Quaternion_float q1(0, std::sin(0.5f), 0, std::cos(0.5f));
  // The packed keys of the same two rotations, at ticks 0 and 10 (rate 1).
  RecordBytes packed;
  packed.u32(0x3083).f32(1).u32(2).u16(9).u16(0);
  packed.u8(0x0B).u8(0).s16(0).s16(0);                                // identity, first default step
  packed.u8(0x0B).u8(0).s16(s16(std::lround(q1.y * 32767))).s16(0);  // y stored, w rebuilt
  struct Kind {
    u32 id;
    RecordBytes record;
  };
  const Kind kinds[] = {{0x3081, rotationKeys(0x3081, {{0, q0}, {10, q1}})},
                        {0x3082, rotationKeys(0x3082, {{0, q0}, {10, q1}})},
                        {0x3083, packed}};
  for (const Kind& kind : kinds) {
    auto channel = rvtest::readChannel<Rotation>(kind.record.data);
    ASSERT_TRUE(channel) << std::hex << kind.id;
    const float tolerance = kind.id == 0x3083 ? 2e-4f : 0.0f;
    EXPECT_TRUE(rvtest::quaternionNear(channel->value(-1), q0, tolerance));
    EXPECT_TRUE(rvtest::quaternionNear(channel->value(10), q1, tolerance));
    EXPECT_TRUE(rvtest::quaternionNear(channel->value(20), q1, tolerance));
    EXPECT_TRUE(rvtest::sameRotation(channel->value(5), Quaternion_float(0, std::sin(0.25f), 0, std::cos(0.25f)),
                                     2e-3f));
    struct Case {
      float t;
      s32 index;
      Quaternion_float q;
    };
    for (Case c : {Case{-1, -1, q0}, Case{10, 1, q1}, Case{20, 1, q1}}) {
      s32 cached = 99;
      Rv::Pointer cache(&cached, 4);
      channel->setToAndApply(c.t, target, 0, cache);
      EXPECT_TRUE(rvtest::quaternionNear(recorded(target), c.q, tolerance)) << c.t;
      if (channel->cacheSize() == 4) {
        EXPECT_EQ(cached, c.index) << std::hex << kind.id << " " << c.t;
        EXPECT_EQ(cache.remaining(), 0);
      } else {
        EXPECT_EQ(cached, 99);
      }
    }
    // Forward play from before the start over both keys in one call.
    if (channel->cacheSize() == 4) {
      s32 cached = -1;
      Rv::Pointer cache(&cached, 4);
      channel->forwardToAndApply(15, target, 0, cache);
      EXPECT_EQ(cached, 1);
    }
  }
}

TEST_F(RotationChannelsTest, SlerpWeights) {
  // From q to -q: the second key is negated and every value is q.
  const Quaternion_float q(0.5f, -0.5f, 0.5f, 0.5f);
  auto flip = rvtest::readChannel<Rotation>(rotationKeys(0x3081, {{0, q}, {1, -q}}).data);
  for (float t : {0.0f, 0.1f, 0.5f, 0.77f, 0.999f}) EXPECT_TRUE(rvtest::quaternionNear(flip->value(t), q, 1e-6f)) << t;

  // Keys closer than the threshold blend with linear weights, unnormalised.
  const Quaternion_float a(0, 0, 0, 1);
  const Quaternion_float b = Quaternion_float(0, 0, 0.004f, 1).getNormalized();
  ASSERT_GE(a.dot(b), 0.99999f);
  auto close = rvtest::readChannel<Rotation>(rotationKeys(0x3081, {{0, a}, {1, b}}).data);
  const Quaternion_float mid = close->value(0.5f);
  EXPECT_EQ(mid, Quaternion_float(0.5f * a.x + 0.5f * b.x, 0.5f * a.y + 0.5f * b.y, 0.5f * a.z + 0.5f * b.z,
                                  0.5f * a.w + 0.5f * b.w));
  EXPECT_LT(mid.lengthSquared(), 1.0f);

  // Otherwise the spherical weights: a quarter of a right angle about Z.
  const Quaternion_float right(0, 0, std::sin(0.25f * float(M_PI)), std::cos(0.25f * float(M_PI)));
  auto turn = rvtest::readChannel<Rotation>(rotationKeys(0x3081, {{0, a}, {4, right}}).data);
  const float half = 0.125f * float(M_PI);
  EXPECT_TRUE(rvtest::quaternionNear(turn->value(1), Quaternion_float(0, 0, std::sin(half / 2), std::cos(half / 2)),
                                     1e-6f));
  // Captured states blend on the short arc as well.
  float sa[4], sb[4], sm[4];
  Rv::Pointer pa(sa, 16), pb(sb, 16), dest(sm, 16);
  turn->getState(0, pa);
  turn->getState(4, pb);
  Rv::ConstPointer ca(sa, 16), cb(sb, 16);
  turn->interpolateState(dest, 0.25f, ca, cb);
  Rv::ConstPointer state(sm, 16);
  turn->applyState(state, target, 0);
  EXPECT_TRUE(rvtest::quaternionNear(recorded(target), turn->value(1), 1e-6f));
}

TEST_F(RotationChannelsTest, LerpTakesTheLongWayButStatesDoNot) {
  const Quaternion_float a(0, 0, 0, 1);
  const Quaternion_float b(0, 0, 0.6f, -0.8f);
  auto lerp = rvtest::readChannel<Rotation>(rotationKeys(0x3082, {{0, a}, {2, b}}).data);
  const float longWay = 1 / std::sqrt(0.09f + 0.01f);
  EXPECT_TRUE(rvtest::quaternionNear(lerp->value(1), Quaternion_float(0, 0, 0.3f * longWay, 0.1f * longWay)));
  float sa[4], sb[4], sm[4];
  Rv::Pointer pa(sa, 16), pb(sb, 16), dest(sm, 16);
  lerp->getState(0, pa);
  lerp->getState(2, pb);
  Rv::ConstPointer ca(sa, 16), cb(sb, 16);
  lerp->interpolateState(dest, 0.5f, ca, cb);
  EXPECT_EQ(dest.remaining(), 0);
  EXPECT_EQ(cb.remaining(), 0);
  const float shortWay = 1 / std::sqrt(0.09f + 0.81f);
  EXPECT_TRUE(
      rvtest::quaternionNear(Quaternion_float(sm[0], sm[1], sm[2], sm[3]), {0, 0, -0.3f * shortWay, 0.9f * shortWay}));
}

TEST_F(RotationChannelsTest, PackedKeysDecodeFromBytes) {
  RecordBytes r;
  r.u32(0x3083).f32(30).u32(4).u16(9).u16(29);  // default steps 10 and 30
  // Key 0: w left out, x a byte delta, y and z 16-bit; the first default
  // step from minus that step: tick 0. All zero: the identity.
  r.u8(0x0B).u8(0).s16(0).s16(0);
  // Key 1: a one-byte delta of 60; x left out and rebuilt from y, z, w,
  // which leave nothing for it (x = 0).
  r.u8(0x40).u8(60).s16(0).s16(23170).s16(23170);
  // Key 2: a two-byte delta of 256; z left out and negated.
  r.u8(0xC6).u16(256).s16(10000).s16(-20000).s16(5000);
  // Key 3: the second default step; y left out, x, z and w byte deltas.
  r.u8(0xB9).u8(u8(s8(-5))).u8(3).u8(100);
  auto channel = rvtest::readChannel<Packed>(r.data);
  ASSERT_TRUE(channel);
  ASSERT_EQ(channel->keys().count(), 4);
  const s16 z2 = s16(-std::lround(std::sqrt(32767.0 * 32767 - 1e8 - 4e8 - 2.5e7)));
  const s16 y3 = s16(std::lround(std::sqrt(32767.0 * 32767 - 9995.0 * 9995 - double(z2 + 3) * (z2 + 3) - 5100.0 * 5100)));
  struct Expected {
    u16 tick;
    s16 codes[4];
  };
  const Expected expected[] = {{0, {0, 0, 0, 32767}},
                               {60, {0, 0, 23170, 23170}},
                               {316, {10000, -20000, z2, 5000}},
                               {346, {9995, y3, s16(z2 + 3), 5100}}};
  for (int i = 0; i < 4; ++i) {
    const Packed::Key& key = channel->keys()[i];
    EXPECT_EQ(key.tick, expected[i].tick) << i;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(key.rotation[c], expected[i].codes[c]) << i << " " << c;
  }
  // Tick 60 at 30 ticks per unit lies at channel time 2; ends as codes /
  // 32767, unnormalised.
  const float n = 1 / std::sqrt(2.0f * 23170 * 23170);
  EXPECT_TRUE(rvtest::quaternionNear(channel->value(2), {0, 0, 23170 * n, 23170 * n}));
  EXPECT_EQ(channel->value(-1), Quaternion_float(0, 0, 0, 32767 * kCode));
  EXPECT_EQ(channel->value(100), Quaternion_float(9995 * kCode, y3 * kCode, (z2 + 3) * kCode, 5100 * kCode));
  EXPECT_EQ(kCode, std::bit_cast<float>(0x38000100u));

  // A stored step of 0xFFFF is a step of 0; a 16-bit code 0xFFFF is -1.
  RecordBytes zero;
  zero.u32(0x3083).f32(1).u32(3).u16(0xFFFF).u16(0);
  zero.u8(0x0B).u8(0).u16(0xFFFF).s16(0);
  zero.u8(0x0B).u8(0).s16(0).s16(0);
  zero.u8(0x8B).u8(0).s16(0).s16(0);
  auto steps = rvtest::readChannel<Packed>(zero.data);
  ASSERT_TRUE(steps);
  EXPECT_EQ(steps->keys()[0].tick, 0);
  EXPECT_EQ(steps->keys()[0].rotation[1], -1);
  EXPECT_EQ(steps->keys()[1].tick, 0);
  EXPECT_EQ(steps->keys()[2].tick, 1);
  EXPECT_EQ(steps->value(-1).y, -kCode);
}

TEST_F(RotationChannelsTest, PackedHeaderFlagsTurnTheRotationIntoAPlacement) {
  auto record = [](u32 flags) {
    RecordBytes r;
    r.u32(0x3083).f32(1).u32(0x80000002u).u32(flags);
    if (flags & 1) r.floats({1, 2, 3});
    if (flags & 2) r.floats({2, 3, 4});
    r.u16(0).u16(0);
    r.u8(0x0B).u8(0).s16(0).s16(0);
    r.u8(0x0B).u8(0).s16(0).s16(32767);  // half a turn about Z one tick later
    return rvtest::readChannel<Packed>(r.data);
  };
  auto plain = record(0);
  EXPECT_EQ(plain->headerFlags(), 0u);
  s32 cached;
  Rv::Pointer cache(&cached, 4);
  plain->setToAndApply(0.5f, target, 4, cache);
  EXPECT_EQ(target.calls().back().kind, Kind::Quaternion);

  auto placed = record(3);
  EXPECT_EQ(placed->translation(), Rv::Point3_float(1, 2, 3));
  Rv::Pointer again(&cached, 4);
  placed->setToAndApply(2, target, 4, again);
  ASSERT_EQ(target.calls().back().kind, Kind::Matrix);
  const std::vector<float> m = target.calls().back().values;
  // Half a turn about Z, axes scaled by (2, 3, 4), translated by (1, 2, 3).
  const float expected[16] = {-2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-3) << i;
  placed->apply(2, target, 4);
  EXPECT_EQ(target.calls().back().kind, Kind::Quaternion);
  float state[4];
  Rv::Pointer capture(state, 16);
  placed->getState(2, capture);
  Rv::ConstPointer replay(state, 16);
  placed->applyState(replay, target, 4);
  EXPECT_EQ(target.calls().back().values, m);

  // Blending by the flags.
  struct Case {
    u32 flags;
    float translationWeight, scaleWeight, translationX, scaleX;
  };
  for (Case c : {Case{0, 0, 0, 0, 0}, Case{1, 0.5f, 0, 0.5f, 0}, Case{2, 0.5f, 0.5f, 0, 1}, Case{3, 0.5f, 0.5f, 0.5f, 1}}) {
    auto channel = record(c.flags);
    Rv::Fp::AnimationBlender blender;
    const int node = channel->regTo(blender, target, 1);
    s32 index = -1;
    Rv::Pointer blendCache(&index, 4);
    channel->forwardToAndBlend(0.5f, blender, node, 0.5f, blendCache);
    EXPECT_EQ(index, 0);
    const auto& n = blender.tqsNodes()[0];
    EXPECT_EQ(n.rotationWeight, 0.5f) << c.flags;
    EXPECT_EQ(n.translationWeight, c.translationWeight) << c.flags;
    EXPECT_EQ(n.scaleWeight, c.scaleWeight) << c.flags;
    EXPECT_EQ(n.translation[0], c.translationX) << c.flags;
    EXPECT_EQ(n.scale[0], c.scaleX) << c.flags;
    // Between keys the blended rotation is the codes' mean, not normalised.
    EXPECT_FLOAT_EQ(n.rotation[2], 0.5f * 0.5f * 32767 * kCode);
    EXPECT_FLOAT_EQ(n.rotation[3], 0.5f * 0.5f * 32767 * kCode);
  }
}

TEST_F(RotationChannelsTest, MalformedRecordsAreRefused) {
  const std::string cases[] = {
      RecordBytes().u32(0x3081).u32(0).data,
      RecordBytes().u32(0x3082).u32(0x80000001).floats({0, 0, 0, 0, 1}).data,
      RecordBytes().u32(0x3083).f32(1).u32(0).u16(0).u16(0).data,
      RecordBytes().u32(0x3083).f32(1).u32(0x80000000).u32(0).u16(0).u16(0).data,
      RecordBytes().u32(0x3083).f32(1).u32(0x80000001).u32(3).floats({1, 2, 3}).data,  // short
      RecordBytes().u32(0x3083).f32(1).u32(2).u16(0).u16(0).u8(0x0B).u8(0).s16(0).s16(0).data,
  };
  for (const std::string& c : cases) EXPECT_FALSE(rvtest::refusalOf(c).empty());
}

}  // namespace
