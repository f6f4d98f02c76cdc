/*
 * Reads animation channels from hand-made records and checks their evaluation, state capture and
 * blending. A record is a type id followed by the data of that kind, here a key count and pairs of
 * time and value. The id is looked up within the family the caller asks for, and either a channel
 * comes back or the stream's error handler is called. Channels then drive a recording target
 * directly, through captured states, or through a blender that collects weighted sums. Two kinds
 * made for the tests, 0x30F0 and 0x30F1, stand beside the regular ones.
 */
#include "rv/scene/AnimationChannel.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_float_Linear_float.h"
#include "rv/scene/AnimationKeys.h"
#include "rv/graphics/AnimationLog.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeIds.h"
#include "support/AnimationDoubles.h"
#include "support/LoadErrors.h"
#include "support/LogCapture.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rvtest::Kind;
using rvtest::TargetDouble;

// Little-endian record bytes.
struct Bytes {
  std::string data;
  // Appends the lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
  // Returning the object lets a record be written as one chain.
  Bytes& u32(u32 v) {
    for (int i = 0; i < 4; ++i) data += char(v >> (8 * i));
    return *this;
  }
  // Copies the bit pattern, so the float is read back exactly, without a numeric conversion.
  Bytes& f32(float f) {
    ::u32 bits;
    std::memcpy(&bits, &f, 4);
    return u32(bits);
  }
  Bytes& keys(std::vector<std::pair<float, float>> keys) {
    // Within this struct the plain name u32 means the method, so the type needs the leading
    // colons. The pairs {{0, 1}} give twelve bytes: the count 1, then 0.0 and 1.0.
    u32(::u32(keys.size()));
    for (auto [t, v] : keys) f32(t).f32(v);
    return *this;
  }
};

class AnimationChannelTest : public ::testing::Test {
 protected:
  // Runs before each test, so the registration has to bear being repeated.
  void SetUp() override { rvtest::registerTestChannels(); }

  template <class Channel = Rv::AnimationChannel_float>
  Rv::SharedPointer<Channel> read(const std::string& bytes) {
    Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    // Channel picks the family whose ids are accepted, and with it the static type of the result.
    // An id of zero gives a null pointer.
    return Channel::read(stream);
  }

  // The error a record gives when read in the family of Channel.
  template <class Channel = Rv::AnimationChannel_float>
  Rv::SysError refusal(const std::string& bytes, std::string* what = nullptr) {
    Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
    // The throwing handler turns the first read error into an exception, which ends the read there
    // and carries both code and text out.
    stream.setErrorHandler(&Rv::throwingErrorHandler);
    try {
      Channel::read(stream);
    } catch (const Rv::LoadError& error) {
      // Copied into a string because the error object is gone once the handler is left.
      if (what) *what = std::string(error.what().data(), size_t(error.what().length()));
      return error.error();
    }
    ADD_FAILURE() << "the record was accepted";
    return Rv::SysError();
  }
};

TEST_F(AnimationChannelTest, ClassesAreRegisteredUnderTheirIdsNamesAndParents) {
  const Rv::TypeInfo* records[] = {
      &Rv::AnimationChannel::staticTypeInfo(),
      &Rv::AnimationChannel_float::staticTypeInfo(),
      &Rv::AnimationChannel_float_float::staticTypeInfo(),
      &Rv::AnimationChannel_float_Point3_float::staticTypeInfo(),
      &Rv::AnimationChannel_float_bool::staticTypeInfo(),
      &Rv::AnimationChannel_float_Quaternion_float::staticTypeInfo(),
      &Rv::AnimationChannel_float_Linear_float::staticTypeInfo(),
  };
  for (const Rv::TypeInfo* record : records) {
    const Rv::TypeIdRecord* listed = Rv::findTypeIdRecord(record->typeId());
    ASSERT_NE(listed, nullptr) << record->name();
    EXPECT_STREQ(record->name(), listed->name);
    // A root type has no parent record, which the id table expresses as parent 0.
    EXPECT_EQ(record->parent() ? record->parent()->typeId() : 0u, listed->parentId) << record->name();
    // Compares addresses: the lookup from the root has to reach this very record, not another one
    // with the same id.
    EXPECT_EQ(Rv::AnimationChannel::staticTypeInfo().find(record->typeId()), record);
  }
  EXPECT_TRUE(Rv::AnimationChannel_float_Linear_float::staticTypeInfo().isKindOf(
      Rv::AnimationChannel_float_float::staticTypeInfo()));
}

TEST_F(AnimationChannelTest, EveryListedChannelIdIsRegisteredInItsFamily) {
  const Rv::TypeInfo& root = Rv::AnimationChannel::staticTypeInfo();
  const Rv::TypeInfo& scalars = Rv::AnimationChannel_float_float::staticTypeInfo();
  int listed = 0;
  for (const Rv::TypeIdRecord& record : Rv::kTypeIds) {
    // The table also covers ids of other kinds, so it is narrowed to 0x3000 to 0x3FFF.
    if (record.id < 0x3000 || record.id > 0x3FFF) continue;
    ++listed;
    const Rv::TypeInfo* type = root.find(record.id);
    ASSERT_NE(type, nullptr) << std::hex << record.id;
    EXPECT_STREQ(type->name(), record.name);
    EXPECT_EQ(type->parent() ? type->parent()->typeId() : 0u, record.parentId) << record.name;
    // The scalar family holds exactly the kinds listed under 0x3002.
    EXPECT_EQ(scalars.find(record.id) != nullptr, record.id == 0x3002 || record.parentId == 0x3002) << record.name;
  }
  // Guards against a loop that matched too little and so passed without checking much. A channel
  // kind added to the table changes this number.
  EXPECT_EQ(listed, 28);
  // The tests below use 0x3222 as an id nobody knows, which holds as long as it stays
  // unregistered.
  EXPECT_EQ(root.find(0x3222), nullptr);
}

TEST_F(AnimationChannelTest, IdZeroIsNoChannelAndTheNextFieldFollows) {
  const std::string bytes = Bytes().u32(0).u32(0x12345678).data;
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  EXPECT_FALSE(Rv::AnimationChannel_float::read(stream));
  // The id alone was consumed. A reader that also looked for a key count would have eaten this
  // word and put all later fields out of step.
  EXPECT_EQ(stream.fread_le_u32(), 0x12345678u);
}

TEST_F(AnimationChannelTest, UnknownAbstractAndForeignIdsAreRefused) {
  const std::string keys = Bytes().keys({{0, 1}}).data;
  struct Case {
    u32 id;
    const char* what;
  };
  // The float-channel family.
  for (Case c : {Case{0x3222, "unknown type id"}, Case{0x9999, "unknown type id"}, Case{0x3000, "unknown type id"},
                 Case{0x3001, "abstract animation channel type"}, Case{0x3002, "abstract animation channel type"},
                 Case{0x3040, "abstract animation channel type"}, Case{0x3060, "abstract animation channel type"},
                 Case{0x3080, "abstract animation channel type"}}) {
    std::string what;
    // A valid single key follows each id, so the id is the one possible reason for the refusal.
    EXPECT_EQ(refusal(Bytes().u32(c.id).data + keys, &what).code(), Rv::SysError::CorruptData) << std::hex << c.id;
    EXPECT_EQ(what, c.what) << std::hex << c.id;
  }
  // The scalar family does not hold the other value kinds.
  EXPECT_EQ(refusal<Rv::AnimationChannel_float_float>(Bytes().u32(0x3040).data + keys).code(),
            Rv::SysError::CorruptData);
  // The same bytes behind 0x3003 are accepted, which shows that the family and not the data caused
  // the refusal of 0x3040.
  EXPECT_TRUE(read<Rv::AnimationChannel_float_float>(Bytes().u32(0x3003).data + keys));
}

// The search gives the last key whose time is not after t, and -1 ahead of the first key. With
// keys at 0, 10 and 20, 9.999 gives 0, exactly 10 gives 1, and 25 stays at the last key, 2.
TEST_F(AnimationChannelTest, KeySearchBoundaries) {
  const float times[] = {0, 10, 20};
  auto at = [&](s32 i) { return times[i]; };
  struct Case {
    float t;
    s32 index;
  };
  for (Case c : {Case{-1, -1}, Case{0, 0}, Case{9.999f, 0}, Case{10, 1}, Case{19.99f, 1}, Case{20, 2}, Case{25, 2}}) {
    EXPECT_EQ(Rv::AnimationKeys::find(3, c.t, at), c.index) << c.t;
  }
  // One key, and a NaN time, still end inside the keys.
  EXPECT_EQ(Rv::AnimationKeys::find(1, std::nanf(""), at), 0);
  // Comparisons with NaN are false, so which key comes out depends on how the search branches. The
  // test asks just for a value that cannot index outside the array.
  const s32 nan = Rv::AnimationKeys::find(3, std::nanf(""), at);
  EXPECT_TRUE(nan >= -1 && nan <= 2);
  // Forward steps from a position, and from one that no search gave.
  EXPECT_EQ(Rv::AnimationKeys::stepForward(-1, 3, 10, at), 1);
  // Stepping stops at the last key, even for a time far behind it.
  EXPECT_EQ(Rv::AnimationKeys::stepForward(1, 3, 30, at), 2);
  // A start of 77 cannot be a position among three keys, so it must not be used as an index. The
  // result is the one a search for 15 gives.
  EXPECT_EQ(Rv::AnimationKeys::stepForward(77, 3, 15, at), 1);

  // Through a keyed kind: t = 10 selects the interval from 10 to 20.
  auto stepped = read(Bytes().u32(0x30F0).keys({{0, 100}, {10, 200}, {20, 300}}).data);
  auto& scalar = static_cast<const Rv::AnimationChannel_float_float&>(*stepped);
  // Ahead of the first key the channel holds the value of that key, although the search itself
  // reports -1.
  EXPECT_EQ(scalar.value(-1), 100);
  EXPECT_EQ(scalar.value(9.999f), 100);
  EXPECT_EQ(scalar.value(10), 200);
  EXPECT_EQ(scalar.value(20), 300);
  EXPECT_EQ(scalar.value(1000), 300);
}

TEST_F(AnimationChannelTest, LinearFloatEvaluatesBetweenAndBeyondItsKeys) {
  auto channel = read<Rv::AnimationChannel_float_float>(Bytes().u32(0x3003).keys({{0, 0}, {10, 100}}).data);
  ASSERT_TRUE(channel);
  // The returned pointer is the sole owner; a second count would mean the reader leaked a
  // reference.
  EXPECT_EQ(channel->referenceCount(), 1);
  // Halfway between the keys: 0 + 100 * 5 / 10 = 50. Outside the keys the end values are held and
  // not extrapolated.
  EXPECT_FLOAT_EQ(channel->value(5), 50);
  EXPECT_EQ(channel->value(-1), 0);
  EXPECT_EQ(channel->value(10), 100);
  EXPECT_EQ(channel->value(25), 100);

  // A clone is independent of the original and starts without references.
  Rv::SharedPointer<Rv::AnimationChannel_float_float> copy(
      static_cast<Rv::AnimationChannel_float_float*>(channel->clone()));
  EXPECT_EQ(copy->referenceCount(), 1);
  EXPECT_EQ(&copy->getTypeInfo(), &Rv::AnimationChannel_float_Linear_float::staticTypeInfo());
  // The order matters: 50 * 2 + 1 = 101, while adding first would give 102. The original still
  // answers 50, so the keys were copied and not shared.
  copy->multiplyValues(2);
  copy->addToValues(1);
  EXPECT_FLOAT_EQ(copy->value(5), 101);
  EXPECT_FLOAT_EQ(channel->value(5), 50);

  // Evaluation through the target's float setter.
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kSpaceKinds);
  channel->apply(2.5f, node, 3);
  // An array cannot have length zero, so one byte stands behind a cache of size zero. The linear
  // channel keeps no cached key and must leave the pointer where it is.
  u8 none[1];
  Rv::Pointer emptyCache(none, 0);
  channel->setToAndApply(7.5f, node, 4, emptyCache);
  EXPECT_FLOAT_EQ(node.lastFloat(3), 25);
  EXPECT_FLOAT_EQ(node.lastFloat(4), 75);
  EXPECT_EQ(emptyCache.remaining(), 0);
}

TEST_F(AnimationChannelTest, KeyCountsTheDataCannotHoldAreRefused) {
  struct Case {
    std::string record;
    const char* what;
  };
  // The count is taken as signed, so 0xFFFFFFFF is -1 and is refused like zero. 0x7FFFFFFF is
  // positive and meets the upper limit, before it can be used to size the key array.
  const Case cases[] = {
      {Bytes().u32(0x3003).u32(0).data, "animation channel without keys"},
      {Bytes().u32(0x3003).u32(0xFFFFFFFF).data, "animation channel without keys"},
      {Bytes().u32(0x3003).u32(0x7FFFFFFF).f32(0).f32(1).data, "animation key count too large"},
      // Within the limit but beyond the data: the read runs into its end.
      {Bytes().u32(0x3003).u32(100000).f32(0).f32(1).data, "past the end"},
  };
  for (const Case& c : cases) {
    std::string what;
    const Rv::SysError error = refusal(c.record, &what);
    EXPECT_NE(what.find(c.what), std::string::npos) << what;
    EXPECT_NE(error.code(), Rv::SysError::None);
  }
}

TEST_F(AnimationChannelTest, ScalarStateCaptureInterpolationAndBlending) {
  auto channel = read<Rv::AnimationChannel_float_float>(Bytes().u32(0x3003).keys({{0, 0}, {10, 100}}).data);
  ASSERT_EQ(channel->stateSize(), 4);
  // Each call moves the pointer it is given past the four bytes of its state. This is how several
  // channels can share one buffer, and why the remaining size is checked after each step.
  u8 a[4], b[4], mixed[4];
  Rv::Pointer pa(a, 4), pb(b, 4);
  channel->getState(2, pa);
  channel->getState(6, pb);
  EXPECT_EQ(pa.remaining(), 0);
  Rv::Pointer dest(mixed, 4);
  Rv::ConstPointer ca(a, 4), cb(b, 4);
  // The states hold the values 20 and 60, so a quarter of the way gives 20 * 0.75 + 60 * 0.25 =
  // 30.
  channel->interpolateState(dest, 0.25f, ca, cb);
  EXPECT_EQ(dest.remaining(), 0);
  EXPECT_EQ(ca.remaining(), 0);
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kSpaceKinds);
  Rv::ConstPointer state(mixed, 4);
  channel->applyState(state, node, 1);
  EXPECT_FLOAT_EQ(node.lastFloat(1), 20 * 0.75f + 60 * 0.25f);
  // applyState has used up its pointer, so reading the same state again needs a new one.
  Rv::ConstPointer again(mixed, 4);
  EXPECT_FLOAT_EQ(channel->valueState(again), 30);

  Rv::Fp::AnimationBlender blender;
  const int n = channel->regTo(blender, node, 1);
  // Registering the same target and parameter again returns the same node, so several animations
  // can add to one sum.
  EXPECT_EQ(channel->regTo(blender, node, 1), n);
  Rv::Pointer cache;
  channel->setToAndBlend(5, blender, n, 0.5f, cache);
  channel->forwardToAndBlend(10, blender, n, 0.25f, cache);
  ASSERT_EQ(blender.floatNodes().count(), 1);
  // The node keeps the plain weighted sum, 25 + 25 = 50, and the weights 0.5 + 0.25 beside it.
  // Nothing has been divided by the weight at this point.
  EXPECT_FLOAT_EQ(blender.floatNodes()[0].sum, 0.5f * 50 + 0.25f * 100);
  EXPECT_FLOAT_EQ(blender.floatNodes()[0].weight, 0.75f);
}

TEST_F(AnimationChannelTest, AbsentOperationsAreLoggedOnceAndDoNothing) {
  rvtest::LogCapture log(Rv::log_animation);
  Rv::detail::resetAnimationChannelLog();
  auto channel = read<Rv::AnimationChannel_float_float>(Bytes().u32(0x30F1).keys({{0, 5}}).data);
  TargetDouble node(Rv::kAnimatableCategorySpace, "n", rvtest::kSpaceKinds);
  Rv::Fp::AnimationBlender blender;
  for (int frame = 0; frame < 2; ++frame) {
    // Null pointers without room: an absent operation may neither read, write nor advance them.
    Rv::Pointer state, cache;
    Rv::ConstPointer a, b, read;
    channel->getState(0, state);
    channel->interpolateState(state, 0.5f, a, b);
    channel->applyState(read, node, 0);
    EXPECT_EQ(channel->valueState(read), 0);
    // -1 is the answer for no node, and the blend calls below get it passed on, as a caller would
    // do.
    EXPECT_EQ(channel->regTo(blender, node, 0), -1);
    channel->setToAndBlend(0, blender, -1, 1, cache);
    channel->forwardToAndBlend(0, blender, -1, 1, cache);
  }
  EXPECT_TRUE(node.calls().empty());
  EXPECT_TRUE(blender.floatNodes().isEmpty());
  const char* operations[] = {"getState", "interpolateState", "applyState",       "valueState",
                              "regTo",    "setToAndBlend",    "forwardToAndBlend"};
  ASSERT_EQ(log.messages.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    // The messages follow the calls of the first frame; the second frame adds none.
    EXPECT_EQ(log.messages[i], std::string("animation channel TestChannel_Stateless_float has no ") + operations[i] +
                                   " operation; the call is ignored");
  }
}

TEST(AnimationBlender, NodesPerTargetAndParameterAndHemisphereKeptRotations) {
  TargetDouble a(Rv::kAnimatableCategorySpace, "a", rvtest::kAllKinds);
  TargetDouble b(Rv::kAnimatableCategorySpace, "b", rvtest::kAllKinds);
  Rv::Fp::AnimationBlender blender;
  // Each value type has its own node list, numbered from zero. The three float nodes take 0 to 2,
  // while the first float3 and the first tqs node are both 0.
  EXPECT_EQ(blender.add_float(a, 0), 0);
  EXPECT_EQ(blender.add_float(a, 1), 1);
  EXPECT_EQ(blender.add_float(b, 0), 2);
  EXPECT_EQ(blender.add_float(a, 1), 1);
  EXPECT_EQ(blender.add_float3(a, 0), 0);
  EXPECT_EQ(blender.add_tqs(b, 0), 0);

  const float v[3] = {1, 2, 3};
  blender.blend_float3(0, 2, v);
  EXPECT_EQ(blender.float3Nodes()[0].sum[2], 6);
  EXPECT_EQ(blender.float3Nodes()[0].weight, 2);

  // The first rotation is taken as it is; one in the other hemisphere is
  // subtracted, one in the same added.
  blender.blend_tqs(0, 0.5f, {2, 0, 0}, {0, 0, 0, 1}, {1, 1, 1});
  // The rotation sum so far is (0, 0, 0, 0.5), and w = -0.8 points away from it, so this one is
  // subtracted: z = -0.3, w = 0.5 + 0.4 = 0.9. The next is added whole and gives z = 0.3, w = 1.7.
  // Without the sign change, the two forms of one rotation would cancel out.
  blender.blend_q(0, 0.5f, {0, 0, 0.6f, -0.8f});
  blender.blend_tq(0, 1.0f, {4, 0, 0}, {0, 0, 0.6f, 0.8f});
  const auto& node = blender.tqsNodes()[0];
  EXPECT_FLOAT_EQ(node.rotation[2], 0.5f * -0.6f + 0.6f);
  EXPECT_FLOAT_EQ(node.rotation[3], 0.5f + 0.5f * 0.8f + 0.8f);
  // The subtracted rotation counts with its positive weight: 0.5 + 0.5 + 1.
  EXPECT_FLOAT_EQ(node.rotationWeight, 2);
  EXPECT_FLOAT_EQ(node.translation[0], 1 + 4);
  // Each part has its own weight, because blend_q brings no translation and blend_tq no scale.
  // Translation has 0.5 + 1 and scale just the 0.5 of the first call.
  EXPECT_FLOAT_EQ(node.translationWeight, 1.5f);
  EXPECT_FLOAT_EQ(node.scale[1], 0.5f);
  EXPECT_FLOAT_EQ(node.scaleWeight, 0.5f);

  // Node indices the blender does not hold change nothing.
  blender.blend_float(-1, 1, 1);
  // Three float nodes exist, so 3 is the first index past the end.
  blender.blend_float(3, 1, 1);
  blender.blend_q(5, 1, {});
  for (const auto& n : blender.floatNodes()) EXPECT_EQ(n.weight, 0);
}

}  // namespace
