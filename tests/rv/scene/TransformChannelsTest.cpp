// The transform channel kinds: float and packed translation + rotation
// (+ scale) keys, held matrices, composites and constant placements.
#include "lib/RvaWriter.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A.h"
#include "support/AnimationDoubles.h"
#include "support/ChannelRecords.h"
#include "support/MathCompare.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rvtest::Kind;
using rvtest::RecordBytes;
using rvtest::SetCall;
using rvtest::TargetDouble;
using TqA = Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A;
using TqsA = Rv::AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A;

// Sine and cosine of 45 degrees. A quaternion holds the half angle, so {0, 0, kHalf, kHalf} in x,
// y, z, w order is a quarter turn about Z.
const float kHalf = std::sqrt(0.5f);

// A placement built from trigonometry: a turn by angle about Z, axes
// scaled by s, translated by t (columns in storage order).
std::vector<float> placement(float angle, std::array<float, 3> t, std::array<float, 3> s = {1, 1, 1}) {
  // A quarter turn without scale has c = 0 and n = 1: the first column is (0, 1, 0), the second
  // (-1, 0, 0), and the translation fills elements 12 to 14.
  const float c = std::cos(angle), n = std::sin(angle);
  return {c * s[0], n * s[0], 0, 0, -n * s[1], c * s[1], 0, 0, 0, 0, s[2], 0, t[0], t[1], t[2], 1};
}

::testing::AssertionResult near(const std::vector<float>& a, const std::vector<float>& b, float tolerance = 1e-5f) {
  // Checked first, because the loop indexes b by the size of a.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    // Written as a negated <= so that a NaN on either side fails. Comparisons with NaN are false,
    // so a plain > would let it pass.
    if (!(std::fabs(a[i] - b[i]) <= tolerance))
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
  }
  return ::testing::AssertionSuccess();
}

// TQ keys {time, translation, rotation}.
RecordBytes tq(std::initializer_list<std::array<float, 8>> keys) {
  RecordBytes r;
  // The count is taken from the list, so it agrees with the keys; records with a wrong count are
  // spelled out by hand in MalformedRecordsAreRefused.
  r.u32(0x3223).u32(u32(keys.size()));
  for (const auto& k : keys)
    for (float v : k) r.f32(v);
  return r;
}

// Keys of eleven floats: time, translation, rotation, scale.
RecordBytes tqs(std::initializer_list<std::array<float, 11>> keys) {
  RecordBytes r;
  r.u32(0x3224).u32(u32(keys.size()));
  for (const auto& k : keys)
    for (float v : k) r.f32(v);
  return r;
}

// Keys of thirteen floats: time, the three axes one after another, then the translation. There is
// no fourth row.
RecordBytes matrix3x4(std::initializer_list<std::array<float, 13>> keys) {
  RecordBytes r;
  r.u32(0x3221).u32(u32(keys.size()));
  for (const auto& k : keys)
    for (float v : k) r.f32(v);
  return r;
}

// Three packed keys at ticks 0, 5 and 10 with a constant scale of 2 (see
// the decoding test for what each byte means).
RecordBytes packedTq() {
  RecordBytes r;
  // One tick per unit of time, then the offset and the step of the translation codes. A component
  // is offset + code x step, so codes 0, 100 and 4 give -1, 25 and 6.
  r.u32(0x3225).f32(1).floats({-1, 0, 2}).floats({0.5f, 0.25f, 1});
  // Bit 31 of the count word announces a flags word, here 1, and the scale after it. The remaining
  // bits are the count, 3.
  r.u32(0x80000003u).u32(1).floats({2, 2, 2});
  r.u16(0).u16(4);
  r.u8(0x05).u16(0xFFFF).u8(u8(s8(-1))).u8(0x0B).u8(0).s16(0).s16(0);
  r.u8(0xA0);
  r.u8(0x5A).u8(5).u16(0).u16(100).u16(4).u8(0x1B).u8(0).u8(0).s16(23170);
  return r;
}

RecordBytes packedTqs() {
  RecordBytes r;
  // Two ticks per unit of time, then offset and step of the translation, then offset and step of
  // the scale. Scale code 50 is 1 + 50 x 0.01 = 1.5.
  r.u32(0x3226).f32(2).floats({0, 0, 0}).floats({1, 1, 1}).floats({1, 1, 1}).floats({0.01f, 0.01f, 0.01f});
  r.u32(2).u16(0).u16(0);
  r.u8(0x00).u8(0x0B).u8(0).s16(0).s16(0).u8(0x02).u16(100);
  r.u8(0x61).u8(4).u8(10).u8(0x04).u8(u8(s8(-100))).u8(50);
  return r;
}

// Chosen so that the middle is easy to work out: at time 5 the translation is (5, 10, -2) and the
// turn 45 degrees.
const std::array<float, 8> kTqKey0 = {0, 0, 0, 0, 0, 0, 0, 1};
const std::array<float, 8> kTqKey1 = {10, 10, 20, -4, 0, 0, kHalf, kHalf};

// Holds one target that accepts every value kind, so that set calls land in its list and none
// falls through to the base class.
class TransformChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::registerTestChannels(); }

  // Needs at least one recorded call. The reference points into the target's list, which a later
  // set call may move, so a test that compares two calls copies the first.
  const SetCall& last() const { return target.calls().back(); }

  TargetDouble target{Rv::kAnimatableCategorySpace, "n", rvtest::kAllKinds};
};

TEST_F(TransformChannelsTest, KeyedPlacementsAtTheEndsAndBetweenKeys) {
  auto channel = rvtest::readChannel(tq({kTqKey0, kTqKey1}).data);
  ASSERT_TRUE(channel);
  // Seven floats: three of translation and four of rotation.
  EXPECT_EQ(channel->stateSize(), 28);
  struct Case {
    float t;
    s32 index;
    std::vector<float> matrix;
  };
  // The index is that of the last key at or before t, or -1 ahead of the first key. At t = 5 the
  // halfway rotation is (0, 0, 0.354, 0.854), which becomes a 45 degree turn once normalised.
  const Case cases[] = {
      {-1, -1, placement(0, {0, 0, 0})},
      {5, 0, placement(float(M_PI) / 4, {5, 10, -2})},
      {10, 1, placement(float(M_PI) / 2, {10, 20, -4})},
      {20, 1, placement(float(M_PI) / 2, {10, 20, -4})},
  };
  for (const Case& c : cases) {
    // No key has index 99, so a right result shows that setToAndApply finds the key from the time
    // and overwrites whatever the cache held.
    s32 cached = 99;
    Rv::Pointer cache(&cached, 4);
    channel->setToAndApply(c.t, target, 3, cache);
    EXPECT_EQ(cached, c.index) << c.t;
    ASSERT_EQ(last().kind, Kind::Matrix);
    EXPECT_EQ(last().parameter, 3);
    EXPECT_TRUE(near(last().values, c.matrix)) << c.t;
  }
  // Forward play from before the first key over two keys in one call.
  auto three = rvtest::readChannel(tq({kTqKey0, kTqKey1, {20, 0, 0, 0, 0, 0, 1, 0}}).data);
  s32 cached = -1;
  Rv::Pointer forward(&cached, 4);
  // Starting at -1, the step passes the keys at 0 and 10 and stops short of the one at 20, which
  // leaves index 1.
  three->forwardToAndApply(15, target, 0, forward);
  EXPECT_EQ(cached, 1);
  const std::vector<float> stepped = last().values;
  s32 fresh = -1;
  Rv::Pointer search(&fresh, 4);
  three->setToAndApply(15, target, 0, search);
  // No tolerance here: stepping and searching reach the same key pair and must yield the same
  // floats.
  EXPECT_EQ(last().values, stepped);

  // Blending: translation and the unnormalised rotation between keys.
  Rv::Fp::AnimationBlender blender;
  const int node = channel->regTo(blender, target, 3);
  Rv::Pointer blendCache(&cached, 4);
  // Weight 2 doubles the halfway values: translation y is 2 x 10 = 20, rotation z 2 x 0.354 =
  // 0.707 and w 2 x 0.854 = 1.707. Had the rotation been normalised first, z would be 0.765.
  channel->setToAndBlend(5, blender, node, 2, blendCache);
  const auto& n = blender.tqsNodes()[0];
  EXPECT_FLOAT_EQ(n.translation[1], 20);
  EXPECT_FLOAT_EQ(n.rotation[2], kHalf);
  EXPECT_FLOAT_EQ(n.rotation[3], 1 + kHalf);
  EXPECT_EQ(n.scaleWeight, 0);
}

TEST_F(TransformChannelsTest, PackedKeysDecodeFromBytes) {
  auto channel = rvtest::readChannel<TqA>(packedTq().data);
  ASSERT_TRUE(channel);
  // The count word is 0x80000003, so 3 shows that bit 31 was split off before the keys were
  // counted.
  ASSERT_EQ(channel->keys().count(), 3);
  EXPECT_EQ(channel->headerFlags(), 1u);
  const TqA::Key& k0 = channel->keys()[0];
  const TqA::Key& k1 = channel->keys()[1];
  const TqA::Key& k2 = channel->keys()[2];
  // The first default step lands the first key on tick 0; a 16-bit code,
  // a byte delta below zero from 0 (65535) and the previous code.
  EXPECT_EQ(k0.tick, 0);
  EXPECT_EQ(k0.translation[0], 0xFFFF);
  EXPECT_EQ(k0.translation[1], 0xFFFF);
  EXPECT_EQ(k0.translation[2], 0);
  EXPECT_EQ(k0.rotation[3], 32767);
  // Bit 5: the rotation and (all digits 0) the translation carry over; the
  // second default step is 5.
  EXPECT_EQ(k1.tick, 5);
  EXPECT_EQ(std::vector<u16>(k1.translation, k1.translation + 3), std::vector<u16>(k0.translation, k0.translation + 3));
  EXPECT_EQ(std::vector<s16>(k1.rotation, k1.rotation + 4), std::vector<s16>(k0.rotation, k0.rotation + 4));
  EXPECT_EQ(k2.tick, 10);
  EXPECT_EQ(std::vector<u16>(k2.translation, k2.translation + 3), (std::vector<u16>{0, 100, 4}));
  // Components are scaled by 32767, so 23170 is about 0.7071. With x and y at 0, unit length
  // leaves sqrt(32767^2 - 23170^2) for w, which rounds to 23170 again.
  EXPECT_EQ(std::vector<s16>(k2.rotation, k2.rotation + 4), (std::vector<s16>{0, 0, 23170, 23170}));

  // Code 0xFFFF is offset + 65535 x step, not offset - step; the constant
  // scale multiplies the axes.
  channel->apply(-1, target, 0);
  // The first key is held before its time. The sums, 32766.5 and 16383.75, are exact in float, so
  // the 1e-5 tolerance can be met even though neighbouring floats at this size lie about 0.002
  // apart.
  EXPECT_TRUE(near(last().values, placement(0, {-1 + 0.5f * 65535, 0.25f * 65535, 2}, {2, 2, 2})));
  channel->apply(10, target, 0);
  // The looser tolerance leaves room for rotation components rounded to steps of 1/32767 and then
  // doubled by the scale.
  EXPECT_TRUE(near(last().values, placement(float(M_PI) / 2, {-1, 25, 6}, {2, 2, 2}), 1e-4f));

  auto scaled = rvtest::readChannel<TqsA>(packedTqs().data);
  ASSERT_TRUE(scaled);
  ASSERT_EQ(scaled->keys().count(), 2);
  EXPECT_EQ(scaled->keys()[1].tick, 4);
  EXPECT_EQ(scaled->keys()[1].translation[0], 10);
  // Code 0 means the offset itself, a scale of 1. The first key has x scale 2, code 100, so the x
  // scale falls between the keys while y rises.
  EXPECT_EQ(scaled->keys()[1].scale[0], 0);
  EXPECT_EQ(scaled->keys()[1].scale[1], 50);
  EXPECT_EQ(scaled->keys()[1].rotation[3], 32767);
  // Two ticks per unit: the second key lies at channel time 2.
  scaled->apply(2, target, 0);
  EXPECT_TRUE(near(last().values, placement(0, {10, 0, 0}, {1, 1.5f, 1})));
  // Time 1 is tick 2, halfway between ticks 0 and 4. The x scale runs from 2 to 1 and gives 1.5, y
  // from 1 to 1.5 gives 1.25, and translation x from 0 to 10 gives 5.
  scaled->apply(1, target, 0);
  EXPECT_TRUE(near(last().values, placement(0, {5, 0, 0}, {1.5f, 1.25f, 1})));
}

// Captures a channel's state at a time, replays it without the time, and requires the same setter
// and the same floats as applying directly.
TEST_F(TransformChannelsTest, StateCaptureThenApplyEqualsApply) {
  const std::array<float, 13> m0 = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  const std::array<float, 13> m1 = {1, 0, 1, 0, -1, 0, 0, 0, 0, 1, 4, 5, 6};
  const std::string records[] = {
      matrix3x4({m0, m1}).data,
      tq({kTqKey0, kTqKey1}).data,
      tqs({{0, 1, 2, 3, 0, 0, 0, 1, 1, 1, 1}, {4, 0, 0, 0, 0, 0, kHalf, kHalf, 2, 3, 4}}).data,
      packedTq().data,
      packedTqs().data,
  };
  for (const std::string& record : records) {
    auto channel = rvtest::readChannel(record);
    ASSERT_TRUE(channel);
    std::vector<u8> block(size_t(channel->stateSize()));
    // The times fall before, on, between and after keys, differently for each record: 2.5 lies
    // between the keys of the scaled float record but past the last matrix key at 1.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.5f, 7.0f, 50.0f}) {
      channel->apply(t, target, 2);
      // A copy, because the replay below adds to the list that last() refers into.
      const SetCall direct = last();
      Rv::Pointer capture(block.data(), s32(block.size()));
      channel->getState(t, capture);
      // Nothing remaining means that getState filled exactly stateSize() bytes; the same check on
      // replay shows that applyState consumed as many.
      EXPECT_EQ(capture.remaining(), 0);
      Rv::ConstPointer replay(block.data(), s32(block.size()));
      channel->applyState(replay, target, 2);
      EXPECT_EQ(replay.remaining(), 0);
      EXPECT_EQ(last().kind, direct.kind) << channel->kindName() << " " << t;
      EXPECT_EQ(last().values, direct.values) << channel->kindName() << " " << t;
      // The cached paths give the same values.
      s32 cached = 0;
      Rv::Pointer cache(&cached, 4);
      channel->setToAndApply(t, target, 2, cache);
      EXPECT_EQ(last().values, direct.values) << channel->kindName() << " " << t;
    }
  }
}

TEST_F(TransformChannelsTest, HeldMatricesStepAndTheirStatesBlendAsPlacements) {
  // Key 0: no turn, translation (2, 0, 0), axes scaled by 3; key 1: a
  // quarter turn about Z, translation (0, 4, 0).
  auto channel = rvtest::readChannel(
      matrix3x4({{0, 3, 0, 0, 0, 3, 0, 0, 0, 3, 2, 0, 0}, {1, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 4, 0}}).data);
  ASSERT_TRUE(channel);
  s32 cached = 5;
  Rv::Pointer cache(&cached, 4);
  // Just short of the key at time 1, key 0 must come out unchanged: these matrices step and are
  // not interpolated in time.
  channel->setToAndApply(0.99f, target, 7, cache);
  EXPECT_EQ(cached, 0);
  ASSERT_EQ(last().kind, Kind::Matrix3x4);
  EXPECT_EQ(last().values, (std::vector<float>{3, 0, 0, 0, 3, 0, 0, 0, 3, 2, 0, 0}));
  channel->apply(-5, target, 7);
  EXPECT_EQ(last().values[0], 3);

  float a[12], b[12], mixed[12];
  Rv::Pointer pa(a, 48), pb(b, 48), dest(mixed, 48);
  channel->getState(0, pa);
  channel->getState(1, pb);
  // Reading needs pointers of its own, since writing the states has moved pa and pb to the end of
  // their blocks.
  Rv::ConstPointer ca(a, 48), cb(b, 48);
  // The halfway result turns 45 degrees and moves to (1, 2, 0), the mean of both translations. Its
  // axes have length 1, not the mean of 3 and 1, so the scaling of key 0 does not enter.
  channel->interpolateState(dest, 0.5f, ca, cb);
  EXPECT_EQ(dest.remaining(), 0);
  const std::vector<float> expected = placement(float(M_PI) / 4, {1, 2, 0});
  const std::vector<float> got(mixed, mixed + 12);
  // Leaves out elements 3, 7, 11 and 15, the fourth row that a 3x4 matrix does not store.
  const std::vector<float> want = {expected[0], expected[1], expected[2],  expected[4],  expected[5],  expected[6],
                                   expected[8], expected[9], expected[10], expected[12], expected[13], expected[14]};
  EXPECT_TRUE(near(got, want));
}

TEST_F(TransformChannelsTest, ConstantPlacementsSetAndBlendByTheirParts) {
  struct Case {
    u32 flags;
    Kind sets;  // Count: nothing
    std::vector<float> values;
  };
  const std::vector<float> turn = {0, 0, kHalf, kHalf};
  // Bit 0 is translation, bit 1 rotation, bit 2 scale. Without a rotation nothing is set. A
  // rotation without a translation is sent as a bare quaternion, so flags 6 sends no scale; only 3
  // and 7 make a matrix.
  const Case cases[] = {
      {0, Kind::Count, {}},
      {1, Kind::Count, {}},
      {4, Kind::Count, {}},
      {5, Kind::Count, {}},
      {2, Kind::Quaternion, turn},
      {6, Kind::Quaternion, turn},
      {3, Kind::Matrix, placement(float(M_PI) / 2, {1, 2, 3})},
      {7, Kind::Matrix, placement(float(M_PI) / 2, {1, 2, 3}, {2, 3, 4})},
  };
  for (const Case& c : cases) {
    RecordBytes r;
    r.u32(0x3227).u32(c.flags);
    // The record holds only the parts whose bit is set, in this order: flags 5 is followed by six
    // floats.
    if (c.flags & 1) r.floats({1, 2, 3});
    if (c.flags & 2) r.floats({0, 0, kHalf, kHalf});
    if (c.flags & 4) r.floats({2, 3, 4});
    auto channel = rvtest::readChannel(r.data);
    ASSERT_TRUE(channel);
    // A constant has no key index to remember, which is why the calls below can pass an empty
    // cache pointer.
    EXPECT_EQ(channel->cacheSize(), 0);
    // The target outlives each round of the loop, so calls of the previous case would upset the
    // count of three.
    target.clearCalls();
    Rv::Pointer none;
    channel->apply(0, target, 1);
    channel->setToAndApply(5, target, 1, none);
    channel->forwardToAndApply(9, target, 1, none);
    if (c.sets == Kind::Count) {
      EXPECT_TRUE(target.calls().empty()) << c.flags;
    } else {
      ASSERT_EQ(target.calls().size(), 3u) << c.flags;
      for (const SetCall& call : target.calls()) {
        EXPECT_EQ(call.kind, c.sets) << c.flags;
        EXPECT_TRUE(near(call.values, c.values)) << c.flags;
      }
    }
    // Blending takes the same parts.
    Rv::Fp::AnimationBlender blender;
    const int node = channel->regTo(blender, target, 1);
    // The blender is new for each case, so two blends of weight 1 add up to the 2 expected below.
    // Translation counts only beside a rotation, and scale only when all three parts are there.
    channel->setToAndBlend(0, blender, node, 1, none);
    channel->forwardToAndBlend(0, blender, node, 1, none);
    const auto& n = blender.tqsNodes()[0];
    EXPECT_EQ(n.rotationWeight, c.flags & 2 ? 2 : 0) << c.flags;
    EXPECT_EQ(n.translationWeight, (c.flags & 3) == 3 ? 2 : 0) << c.flags;
    EXPECT_EQ(n.scaleWeight, c.flags == 7 ? 2 : 0) << c.flags;
    // The state path always sets the whole matrix, missing parts neutral.
    float block[10];
    // Ten floats whatever the flags: three of translation, four of rotation, three of scale.
    Rv::Pointer capture(block, 40);
    channel->getState(0, capture);
    Rv::ConstPointer replay(block, 40);
    channel->applyState(replay, target, 1);
    ASSERT_EQ(last().kind, Kind::Matrix);
    // Flags 1, for example, set nothing through apply, yet here they give an unturned matrix with
    // translation (1, 2, 3).
    const float angle = c.flags & 2 ? float(M_PI) / 2 : 0;
    const std::array<float, 3> t = c.flags & 1 ? std::array<float, 3>{1, 2, 3} : std::array<float, 3>{0, 0, 0};
    const std::array<float, 3> s = c.flags & 4 ? std::array<float, 3>{2, 3, 4} : std::array<float, 3>{1, 1, 1};
    EXPECT_TRUE(near(last().values, placement(angle, t, s))) << c.flags;
  }
}

TEST_F(TransformChannelsTest, PackedHeaderFlagScalesOnlyWhenSet) {
  RecordBytes plainRecord;
  // Bit 31 is clear, so neither a flags word nor a scale follows the count.
  plainRecord.u32(0x3225).f32(1).floats({0, 0, 0}).floats({1, 1, 1}).u32(1).u16(0).u16(0);
  plainRecord.u8(0x02).u16(7).u8(0x0B).u8(0).s16(0).s16(0);
  auto plain = rvtest::readChannel(plainRecord.data);
  auto scaled = rvtest::readChannel(packedTq().data);
  ASSERT_TRUE(plain && scaled);
  plain->apply(0, target, 0);
  EXPECT_TRUE(near(last().values, placement(0, {7, 0, 0})));
  struct Case {
    Rv::AnimationChannel_float* channel;
    float scaleWeight;
    float scaleX;
  };
  // With the flag, weight 1 times scale 2 adds 2 to the node. Without it both the scale and its
  // weight stay 0, so the channel has no say in the blended scale.
  for (Case c : {Case{plain.get(), 0, 0}, Case{scaled.get(), 1, 2}}) {
    Rv::Fp::AnimationBlender blender;
    const int node = c.channel->regTo(blender, target, 0);
    s32 cached = 0;
    Rv::Pointer cache(&cached, 4);
    c.channel->setToAndBlend(0, blender, node, 1, cache);
    EXPECT_EQ(blender.tqsNodes()[0].scaleWeight, c.scaleWeight);
    EXPECT_EQ(blender.tqsNodes()[0].scale[0], c.scaleX);
    EXPECT_EQ(blender.tqsNodes()[0].translationWeight, 1);
  }
}

TEST_F(TransformChannelsTest, CompositeWithAnEmptyFirstHalf) {
  RecordBytes r;
  // Type id 0 marks an empty half and has no body, so the second half begins right after it. The
  // empty half adds nothing to the state or cache size.
  r.u32(0x3220).u32(0).bytes(tq({kTqKey0, kTqKey1}).data);
  auto composite = rvtest::readChannel(r.data);
  ASSERT_TRUE(composite);
  EXPECT_EQ(composite->stateSize(), 28);
  EXPECT_EQ(composite->cacheSize(), 4);
  composite->apply(5, target, 9);
  // apply follows the matrix with a neutral scale on the same parameter. setToAndApply, further
  // down, sends the matrix alone.
  ASSERT_EQ(target.calls().size(), 2u);
  EXPECT_EQ(target.calls()[0].kind, Kind::Matrix);
  EXPECT_TRUE(near(target.calls()[0].values, placement(float(M_PI) / 4, {5, 10, -2})));
  EXPECT_EQ(target.calls()[1].kind, Kind::Scale);
  EXPECT_EQ(target.calls()[1].parameter, 9);
  EXPECT_EQ(target.calls()[1].values, (std::vector<float>{1, 1, 1}));
  target.clearCalls();
  s32 cached = 0;
  Rv::Pointer cache(&cached, 4);
  composite->setToAndApply(20, target, 9, cache);
  EXPECT_EQ(cached, 1);
  ASSERT_EQ(target.calls().size(), 1u);
  EXPECT_EQ(target.calls()[0].kind, Kind::Matrix);

  // Two halves share the blocks in order; both empty still set the scale.
  RecordBytes both;
  both.u32(0x3220).bytes(RecordBytes().u32(0x3082).u32(1).floats({0, 0, 0, 0, 1}).data);
  both.bytes(tq({kTqKey0, kTqKey1}).data);
  auto pair = rvtest::readChannel(both.data);
  // The first half's single key has four floats after its time, which makes 16 bytes of state; the
  // sizes of the halves add up.
  EXPECT_EQ(pair->stateSize(), 16 + 28);
  EXPECT_EQ(pair->cacheSize(), 8);
  // Stale values in both slots. The first half has one key, so its index becomes 0; time 20 is
  // past the second half's key at 10, so that one becomes 1.
  s32 two[2] = {7, 7};
  Rv::Pointer twoCache(two, 8);
  pair->setToAndApply(20, target, 0, twoCache);
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(two[1], 1);
  auto empty = rvtest::readChannel(RecordBytes().u32(0x3220).u32(0).u32(0).data);
  target.clearCalls();
  empty->apply(0, target, 4);
  ASSERT_EQ(target.calls().size(), 1u);
  EXPECT_EQ(target.calls()[0].kind, Kind::Scale);
  EXPECT_EQ(empty->stateSize(), 0);
}

TEST_F(TransformChannelsTest, WrittenPackedKeysReadBackCloseToTheirSource) {
  // Keys a tick apart and far apart, turning about a wandering axis, with
  // rotations of both signs and translations over a wide range.
  std::vector<RvTools::RvaPlacementKey> keys;
  for (int i = 0; i < 40; ++i) {
    RvTools::RvaPlacementKey key;
    // The first keys are one tick apart, and from key 20 on nine ticks: key 21 lies at tick 29.
    key.time = float(i < 20 ? i : 20 + (i - 20) * 9) / 30.0f;
    const float a = 0.37f * float(i), axis[3] = {std::sin(a), std::cos(1.3f * a), 0.5f};
    const float n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Negating all four components leaves the turn the same but hands the writer the opposite
    // quaternion, here for i = 3, 10, 17 and so on.
    const float sign = i % 7 == 3 ? -1.0f : 1.0f;
    for (int c = 0; c < 3; ++c) key.rotation[c] = sign * std::sin(a) * axis[c] / n;
    key.rotation[3] = sign * std::cos(a);
    key.translation[0] = 100.0f * std::sin(0.1f * float(i));
    key.translation[1] = -3.0f + 0.01f * float(i);
    // Jumps across the whole range at each key, whereas y creeps up by 0.01 at a time.
    key.translation[2] = i % 2 ? 1000.0f : -1000.0f;
    keys.push_back(key);
  }
  const RvTools::RvaChannel written = RvTools::RvaChannel::packedTranslationRotation(30, keys);
  RecordBytes record;
  // The type id is kept apart from the record bytes and has to be put in front before the channel
  // can be read.
  record.u32(written.typeId).bytes(std::string(written.record.begin(), written.record.end()));
  auto channel = rvtest::readChannel<TqA>(record.data);
  ASSERT_TRUE(channel);
  ASSERT_EQ(channel->keys().count(), 40);
  // Upper bounds for the size of one code step on each axis. The y values span only 0.39, well
  // within the 1 used here.
  const float range[3] = {200.0f / 65535, 1.0f / 65535, 2000.0f / 65535};
  for (s32 i = 0; i < 40; ++i) {
    EXPECT_EQ(channel->keys()[i].tick, i < 20 ? i : 20 + (i - 20) * 9) << i;
    const auto p = channel->at(i, keys[size_t(i)].time, true);
    // Rounding to the nearest code costs up to half a step; 0.6 of a step plus 1e-4 leaves room
    // for float error. On z a step is about 0.0305, so about 0.018 is allowed.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.translation[c], keys[size_t(i)].translation[c], range[c] * 0.6f + 1e-4f);
    const auto& q = keys[size_t(i)].rotation;
    EXPECT_TRUE(rvtest::quaternionNear(p.rotation, {q[0], q[1], q[2], q[3]}, 1e-4f)) << i;
  }
  // The text form writes the same record.
  RvTools::RvaAnimation text;
  std::string error;
  // The packed form takes its tick rate, 30, before its keys of eight numbers; the float form goes
  // straight to the keys.
  ASSERT_TRUE(RvTools::parseRvaText("node 0 0 tqa 30 0 1 2 3 0 0 0 1  0.5 4 5 6 0 0 0.6 0.8\n"
                                    "node 1 0 tq 0 1 2 3 0 0 0 1", text, error)) << error;
  const RvTools::RvaChannel pair = RvTools::RvaChannel::packedTranslationRotation(
      30, {{0, {1, 2, 3}, {0, 0, 0, 1}}, {0.5f, {4, 5, 6}, {0, 0, 0.6f, 0.8f}}});
  EXPECT_EQ(text.nodes[0].channel.typeId, 0x3225u);
  EXPECT_EQ(text.nodes[0].channel.record, pair.record);
  EXPECT_EQ(text.nodes[1].channel.typeId, 0x3223u);
  // Three numbers cannot fill a key of eight.
  EXPECT_FALSE(RvTools::parseRvaText("node 0 0 tq 0 1 2", text, error));
}

TEST_F(TransformChannelsTest, MalformedRecordsAreRefused) {
  // Some records have a count of zero or one that is negative as a signed value; others end too
  // early. The 0x3224 record declares two keys and holds one, and flags 7 call for ten floats
  // where five follow.
  const std::string cases[] = {
      RecordBytes().u32(0x3221).u32(0).data,
      RecordBytes().u32(0x3223).u32(0xFFFFFFFF).data,
      RecordBytes().u32(0x3224).u32(2).floats({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).data,
      // A packed key count of 0, with and without header flags.
      RecordBytes().u32(0x3225).f32(1).floats({0, 0, 0, 1, 1, 1}).u32(0).u16(0).u16(0).data,
      RecordBytes().u32(0x3225).f32(1).floats({0, 0, 0, 1, 1, 1}).u32(0x80000000u).u32(1).floats({1, 1, 1}).data,
      // The scaled packed kind has no flag bit: bit 31 is a negative count.
      RecordBytes().u32(0x3226).f32(1).floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}).u32(0x80000001u).data,
      RecordBytes().u32(0x3226).f32(1).floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}).u32(1).u16(0).u16(0).u8(0).data,
      RecordBytes().u32(0x3227).u32(7).floats({1, 2, 3, 0, 0}).data,
      RecordBytes().u32(0x3220).u32(0x3222).data,
  };
  for (const std::string& c : cases) EXPECT_FALSE(rvtest::refusalOf(c).empty());
}

}  // namespace
