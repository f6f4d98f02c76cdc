// Animation files, binding to a model, and playing instances with
// iterators and states. Files are made with the tools' writer and read back
// through the game's loader.
#include "rv/scene/Animation.h"

#include "lib/RvaWriter.h"
#include "rv/scene/AnimationChannel_float_Linear_float.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/graphics/AnimationLog.h"
#include "rv/scene/AnimationRepository.h"
#include "rv/scene/AnimationState.h"
#include "rv/FileSystem_General.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/Rvp.h"
#include "support/AnimationDoubles.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using Rv::Fp::Animation;
using Rv::Fp::AnimationInstance;
using Rv::Fp::AnimationIterator;
using Rv::Fp::AnimationState;
using RvTools::RvaAnimation;
using RvTools::RvaChannel;
using rvtest::TargetDouble;

constexpr u32 kSpace = Rv::kAnimatableCategorySpace;

// A channel of the stepped test kind (with a key cache).
RvaChannel stepped(const std::vector<std::pair<float, float>>& keys) {
  // The stepped kind reads the same record as the linear one, a count and pairs of time and value,
  // so changing the id is enough.
  RvaChannel channel = RvaChannel::linearFloat(keys);
  channel.typeId = 0x30F0;
  return channel;
}

RvaChannel stateless(float value) {
  // A single key makes the value the same at all times.
  RvaChannel channel = RvaChannel::linearFloat({{0, value}});
  channel.typeId = 0x30F1;
  return channel;
}

std::vector<u8> bytesOf(const RvaAnimation& description, bool unchecked = false) {
  // With unchecked set, the writer also lets through descriptions that it would normally refuse.
  // The tests of the reader need that to get broken files.
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(description, bytes, error, unchecked)) << error;
  return bytes;
}

// The default error code is None, so a result that no exception touched counts as accepted.
struct LoadResult {
  Rv::SysError error;
  std::string what;
  bool refused() const { return error.code() != Rv::SysError::None; }
};

// Loads the file into the animation as the load repository does.
LoadResult load(Animation& animation, const std::vector<u8>& bytes) {
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // Without the throwing handler a bad file would not come back here as a LoadError, and the tests
  // could not tell why it was refused.
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  LoadResult result;
  try {
    EXPECT_TRUE(animation.loadableLoad("test.rva", stream, nullptr));
  } catch (const Rv::LoadError& error) {
    result.error = error.error();
    // Copies the text while the exception is still alive.
    result.what.assign(error.what().data(), size_t(error.what().length()));
  }
  return result;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::registerTestChannels(); }
};

// --- The file.

TEST_F(AnimationTest, VersionSixHasNoRateAndVersionSevenScalesClipTimes) {
  RvaAnimation description;
  description.version = 6;
  description.length = 80;
  description.loopMode = 1;
  description.addClip("all", 0, 80);
  Animation six;
  ASSERT_FALSE(load(six, bytesOf(description)).refused());
  // The version 6 file stores no rate. A rate of 1 makes one unit of clip time equal to one
  // second, so dividing by the rate works for both versions.
  EXPECT_EQ(six.rate(), 1.0f);
  EXPECT_EQ(six.length(), 80);
  EXPECT_EQ(six.loopMode(), 1u);
  ASSERT_EQ(six.clips().count(), 1);
  EXPECT_EQ(six.clips()[0].end, 80);

  description.version = 7;
  description.rate = 30;
  description.addClip("second", 60, 75);
  Animation seven;
  ASSERT_FALSE(load(seven, bytesOf(description)).refused());
  EXPECT_EQ(seven.rate(), 30);
  const Animation::Clip& clip = seven.clips()[seven.findClipIndexByName("second")];
  // Clip times are kept in the file's units and become seconds when divided by the rate: 60 / 30 =
  // 2 and 75 / 30 = 2.5.
  EXPECT_EQ(clip.start / seven.rate(), 2.0f);
  EXPECT_EQ(clip.end / seven.rate(), 2.5f);
}

TEST_F(AnimationTest, NodesNamedByCategoryCarryANameAndChannelZeroEndsANode) {
  RvaAnimation description;
  description.addNode(3, 7, RvaChannel::linearFloat({{0, 1}}));
  description.addNamedNode(kSpace, "Flipper", 2, RvaChannel::none());
  description.addNamedNode(0x100000, "", 1, RvaChannel::none());
  // A named target without a name, put in directly because it has to differ from the empty name of
  // the node before.
  description.nodes.push_back({0x201000, {}, true, 4, RvaChannel::linearFloat({{0, 2}, {1, 3}})});
  description.addNode(0, 9, RvaChannel::none());
  // The node records come to 24, 20, 13, 33 and 12 bytes. Names are not padded: "Flipper" takes
  // eight bytes, and the empty and the missing name take one each. With the 36 bytes in front, the
  // file has 138.
  const std::vector<u8> bytes = bytesOf(description);
  // Header, version, reserved, length, rate, loop mode, no clips, 5 nodes;
  // index node: target, parameter, id, count, key; then target, name,
  // parameter, id 0; and so on: every byte is read.
  EXPECT_EQ(bytes.size(), size_t(9 * 4 + (4 + 4 + 4 + 4 + 8) + (4 + 8 + 4 + 4) + (4 + 1 + 4 + 4) +
                                 (4 + 1 + 4 + 4 + 4 + 16) + (4 + 4 + 4)));

  Animation animation;
  ASSERT_FALSE(load(animation, bytes).refused());
  const auto& nodes = animation.nodes();
  ASSERT_EQ(nodes.count(), 5);
  EXPECT_EQ(nodes[0].target, 3);
  EXPECT_TRUE(nodes[0].name.isNull());
  EXPECT_EQ(nodes[0].parameter, 7);
  ASSERT_TRUE(nodes[0].channel);
  EXPECT_TRUE(nodes[0].channel->isKindOf<Rv::AnimationChannel_float_Linear_float>());
  EXPECT_EQ(nodes[1].target, s32(kSpace));
  EXPECT_EQ(nodes[1].name, "Flipper");
  EXPECT_EQ(nodes[1].parameter, 2);
  EXPECT_FALSE(nodes[1].channel);
  // An empty name and a missing one both occupy one byte in the file, yet they stay distinct after
  // loading.
  EXPECT_FALSE(nodes[2].name.isNull());
  EXPECT_TRUE(nodes[2].name.isEmpty());
  EXPECT_TRUE(nodes[3].name.isNull());
  EXPECT_EQ(nodes[3].parameter, 4);
  // The animation holds the sole reference as long as nothing is bound to it.
  EXPECT_EQ(nodes[3].channel->referenceCount(), 1);
  // The last node comes out right only if the records ahead of it were read to their exact length,
  // including those that ended with channel id 0.
  EXPECT_EQ(nodes[4].parameter, 9);
  EXPECT_FALSE(nodes[4].channel);

  // Interned names are shared with every other use of the text.
  EXPECT_EQ(nodes[1].name, Rv::IString("Flipper"));

  // Destroying empties the animation and releases its name.
  animation.setLoadableName("a.rva");
  animation.destroy();
  EXPECT_TRUE(animation.nodes().isEmpty());
  EXPECT_TRUE(animation.clips().isEmpty());
  EXPECT_TRUE(animation.loadableName().isNull());
  // The rate goes back to 1 and not to 0, so dividing by it stays valid for an emptied animation.
  EXPECT_EQ(animation.rate(), 1.0f);
}

// One good animation is loaded first, and the broken files are then loaded into that same object.
// For the final checks to hold, a load must not alter the animation before the whole file has been
// read and accepted.
TEST_F(AnimationTest, FilesTheReaderMustNotTrustAreRefusedAndLeaveTheAnimationAsItWas) {
  RvaAnimation good;
  good.length = 5;
  good.addClip("idle", 0, 5);
  good.addNode(0, 0, RvaChannel::linearFloat({{0, 1}, {5, 2}}));
  good.addNamedNode(kSpace, "lid", 1, RvaChannel::linearFloat({{0, 1}}));
  Animation animation;
  ASSERT_FALSE(load(animation, bytesOf(good)).refused());

  // Each case changes a fresh copy of the good description, so there is just one thing wrong per
  // file. The file is written unchecked, as the writer would refuse some of these itself.
  auto with = [&](auto change) {
    RvaAnimation d = good;
    change(d);
    return bytesOf(d, true);
  };
  // Puts the given bytes behind the id unchanged. Counts have the lowest byte first, so {0, 0, 0,
  // 0x40} is 0x40000000, a huge positive count, and {0, 0, 0, 0x80} is 0x80000000, negative when
  // read as signed.
  auto raw = [](u32 id, std::vector<u8> record) { return RvaChannel::raw(id, std::move(record)); };
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    const char* what;
  };
  // The clip name of 25 bytes is one over the limit. The abstract id is followed by a complete
  // record of one key, so the id alone is to blame.
  const Case cases[] = {
      {"clip name of 25 bytes", with([](RvaAnimation& d) { d.clips[0].name = std::string(25, 'c'); }),
       "animation clip name longer than 24 bytes"},
      {"negative target", with([](RvaAnimation& d) { d.nodes[0].target = -1; }), "negative animation target"},
      {"unknown channel id", with([&](RvaAnimation& d) { d.nodes[0].channel = raw(0x3222, {}); }), "unknown type id"},
      {"abstract channel id",
       with([&](RvaAnimation& d) { d.nodes[1].channel = raw(0x3002, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }),
       "abstract animation channel type"},
      {"channel without keys", with([&](RvaAnimation& d) { d.nodes[0].channel = raw(0x3003, {0, 0, 0, 0}); }),
       "animation channel without keys"},
      {"absurd key count", with([&](RvaAnimation& d) { d.nodes[0].channel = raw(0x3003, {0, 0, 0, 0x40}); }),
       "animation key count too large"},
      {"negative key count", with([&](RvaAnimation& d) { d.nodes[0].channel = raw(0x3003, {0, 0, 0, 0x80}); }),
       "animation channel without keys"},
  };
  for (const Case& c : cases) {
    const LoadResult result = load(animation, c.bytes);
    EXPECT_EQ(result.error.code(), Rv::SysError::CorruptData) << c.name;
    EXPECT_EQ(result.what, c.what) << c.name;
  }

  // Counts below zero, set straight into the bytes: the clip count follows
  // seven words (rate included), the node count the one clip.
  std::vector<u8> bytes = bytesOf(good);
  std::vector<u8> clips = bytes, nodes = bytes;
  // Offset 31 is the highest byte of the clip count. Setting it to 0x80 sets the sign bit and
  // makes the count negative.
  clips[4 * 7 + 3] = 0x80;
  // Behind the eight words up to the clip count come the five bytes of the name "idle" and the
  // eight of its start and end. The node count therefore begins at 32 + 5 + 8 = 45, and its
  // highest byte is at 48. The 0xFF there turns a count of 2 into 0xFF000002.
  nodes[4 * 8 + 1 + 4 + 8 + 3] = 0xFF;
  EXPECT_EQ(load(animation, clips).what, "negative animation clip count");
  EXPECT_EQ(load(animation, nodes).what, "negative animation node count");

  // Every truncation of the file runs into the end of its data.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const LoadResult result = load(animation, std::vector<u8>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
    EXPECT_TRUE(result.refused()) << n;
  }

  // None of it changed the animation.
  EXPECT_EQ(animation.length(), 5);
  ASSERT_EQ(animation.nodes().count(), 2);
  // The name and the clip lookup would show a partial load that had replaced just some of the
  // lists.
  EXPECT_EQ(animation.nodes()[1].name, "lid");
  EXPECT_EQ(animation.findClipIndexByName("idle"), 0);
}

TEST_F(AnimationTest, ClipNamesMatchByExactLengthAndBytes) {
  RvaAnimation description;
  description.addClip("Open", 0, 10);
  description.addClip("open", 10, 20);
  // A name of exactly 24 bytes, the longest allowed, has to be stored and found whole.
  description.addClip(std::string(24, 'x'), 20, 30);
  Animation animation;
  animation.setLoadableName("door.rva");
  ASSERT_FALSE(load(animation, bytesOf(description)).refused());
  EXPECT_EQ(animation.findClipIndexByName("open"), 1);
  EXPECT_EQ(animation.findClipIndexByName("Open"), 0);
  // The temporary string lives until the end of the full expression, so its characters are valid
  // during the lookup.
  EXPECT_EQ(animation.findClipIndexByName(Rv::PureString(std::string(24, 'x').c_str())), 2);
  // A longer text that begins with a clip name does not match, and neither does a shorter one that
  // the name begins with.
  EXPECT_EQ(animation.findClipIndexByName("opened"), -1);
  EXPECT_EQ(animation.findClipIndexByName("ope"), -1);
  EXPECT_EQ(animation.findClipIndexByName(""), -1);
  EXPECT_EQ(Animation().findClipIndexByName("open"), -1);

  rvtest::LogCapture log(Rv::log_animation);
  EXPECT_EQ(animation.clipIndexByName("open"), 1);
  EXPECT_EQ(animation.clipIndexByName("close"), -1);
  // One message for two lookups: the hit logs nothing, and the miss gives the file name and the
  // clip name.
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "animation \"door.rva\" has no clip \"close\"");
}

// --- Binding.

TEST_F(AnimationTest, BindingByIndexByNameThroughJointsAndToEveryMatch) {
  TargetDouble lid(kSpace, "lid", rvtest::kSpaceKinds);
  TargetDouble flapA(kSpace, "flap", rvtest::kSpaceKinds);
  TargetDouble flapB(kSpace, "flap", rvtest::kSpaceKinds);
  TargetDouble glass(Rv::kAnimatableCategoryEffectMaterial, "glass", rvtest::kEffectMaterialKinds);
  TargetDouble shader(Rv::kAnimatableCategoryNone, nullptr, rvtest::kShaderKinds);
  TargetDouble skeleton(Rv::kAnimatableCategorySkeleton, nullptr, rvtest::kSkeletonKinds);
  // The joint stands for a part of the skeleton and has index 2 there. It is not an entry of the
  // animatable list itself, so index nodes cannot reach it.
  rvtest::JointDouble arm("arm", skeleton, 2);
  rvtest::ModelDouble model;
  // The order here sets the target indices: lid 0, flapA 1, glass 2, shader 3, skeleton 4, flapB
  // 5. Node target 3 is therefore the shader, and 6 is the first index outside the list.
  for (TargetDouble* t : {&lid, &flapA, &glass, &shader, &skeleton, &flapB}) model.addAnimatable(t);
  model.addJoint(&arm);

  RvaAnimation description;
  description.length = 10;
  description.rate = 2;
  description.loopMode = 1;
  // One key, so each channel yields its own number at any time, which later tells which channel
  // reached which target.
  auto value = [](float v) { return RvaChannel::linearFloat({{0, v}}); };
  description.addNode(3, 5, value(1));                    // the shader, by index only
  description.addNode(6, 0, value(2));                    // outside the list
  description.addNamedNode(kSpace, "lid", 7, value(3));   // a scene node
  description.addNamedNode(kSpace, "flap", 1, value(4));  // two nodes of that name
  description.addNamedNode(kSpace, "arm", 0, value(5));   // a joint: its skeleton, 4 x 2
  description.addNamedNode(kSpace, "arm", 3, value(6));   // other parameters pass unchanged
  description.addNamedNode(0x201000, "glass", 2, value(7));
  description.addNamedNode(kSpace, "glass", 2, value(8));     // category differs
  description.addNamedNode(0x202000, "lid", 2, value(9));     // category differs
  description.addNamedNode(kSpace, "nobody", 2, value(10));   // no such name
  description.addNamedNode(kSpace, "LID", 2, value(11));      // names are exact
  description.addNode(0, 4, RvaChannel::none());              // no channel
  Animation animation;
  animation.setLoadableName("bind.rva");
  ASSERT_FALSE(load(animation, bytesOf(description)).refused());

  AnimationInstance instance;
  // Gives the instance a node before binding. If createAnimationInstance did not clear first,
  // eight nodes would be found below instead of seven.
  instance.add(lid, 99, animation.nodes()[0].channel.get());  // cleared by binding
  rvtest::LogCapture log(Rv::log_animation);
  model.createAnimationInstance(animation, instance);
  EXPECT_EQ(instance.length(), 10);
  EXPECT_EQ(instance.rate(), 2);
  EXPECT_EQ(instance.loopMode(), 1u);

  struct Expected {
    Rv::Animatable* target;
    int parameter;
    int node;  // of the animation
  };
  // Nodes come out in the animation's order and, for one name, in the order of the model's list,
  // so flapA precedes flapB. The joint's parameter 0 arrives at the skeleton as 4 * 2 + 0 = 8,
  // while parameter 3 stays 3.
  const Expected expected[] = {{&shader, 5, 0},   {&lid, 7, 2},      {&flapA, 1, 3},
                               {&flapB, 1, 3},    {&skeleton, 8, 4}, {&skeleton, 3, 5},
                               {&glass, 2, 6}};
  ASSERT_EQ(instance.nodes().count(), 7);
  for (int i = 0; i < 7; ++i) {
    const AnimationInstance::Node& node = instance.nodes()[i];
    EXPECT_EQ(node.target, expected[i].target) << i;
    EXPECT_EQ(node.parameter, expected[i].parameter) << i;
    // The same channel object and not a copy: instances share the keys with the animation.
    EXPECT_EQ(node.channel.get(), animation.nodes()[expected[i].node].channel.get()) << i;
  }
  // One reference of the animation, one per instance node.
  EXPECT_EQ(animation.nodes()[3].channel->referenceCount(), 3);
  ASSERT_EQ(log.messages.size(), 1u);
  // Just the index outside the list is reported. The four names that match nothing in their
  // category and the node without a channel are skipped silently.
  EXPECT_EQ(log.messages[0], "animation \"bind.rva\": target 6 is not in the model's list of 6; node skipped");

  // The values reach the targets.
  AnimationIterator iterator;
  // Done after binding, since the iterator plays the nodes the instance has by then.
  iterator.initialize(instance);
  iterator.setToAndApply(0);
  EXPECT_EQ(shader.lastFloat(5), 1);
  EXPECT_EQ(flapA.lastFloat(1), 4);
  EXPECT_EQ(flapB.lastFloat(1), 4);
  EXPECT_EQ(skeleton.lastFloat(8), 5);
  EXPECT_EQ(glass.lastFloat(2), 7);
  // Forwarding happened once, at binding. While playing, the values go straight to the skeleton
  // and the joint is not called.
  EXPECT_TRUE(arm.calls().empty());

  // An owner that removes a target removes its nodes.
  EXPECT_EQ(instance.removeTarget(skeleton), 2);
  EXPECT_EQ(instance.nodes().count(), 5);
  // The instance node for this channel was the skeleton's, so its removal leaves the animation as
  // the sole owner.
  EXPECT_EQ(animation.nodes()[4].channel->referenceCount(), 1);
}

// --- Playing.

// One target driven by a linear channel whose value is its channel time
// (from 0 to 100).
struct Player {
  explicit Player(float length, float rate, u32 loopMode) {
    RvaAnimation description;
    description.length = length;
    description.rate = rate;
    description.loopMode = loopMode;
    // The line through (0, 0) and (100, 100) returns its own input, so the value seen at the
    // target is the channel time, held at 0 and 100 outside that range.
    description.addNode(0, 0, RvaChannel::linearFloat({{0, 0}, {100, 100}}));
    EXPECT_FALSE(load(animation, bytesOf(description)).refused());
    model.addAnimatable(&target);
    model.createAnimationInstance(animation, instance);
    // The last step, because it needs the instance that the binding has just filled.
    iterator.initialize(instance);
  }
  float value() const { return target.lastFloat(0); }

  // Members are destroyed from the bottom up: the iterator before its instance, and the instance
  // before the animation, model and target it refers to.
  TargetDouble target{kSpace, "t", rvtest::kSpaceKinds};
  rvtest::ModelDouble model;
  Animation animation;
  AnimationInstance instance;
  AnimationIterator iterator;
};

// Looping works in seconds and is applied before the rate. With a duration of 100 / 25 = 4, 9
// becomes 1, 10.5 becomes 2.5 and exactly 4 becomes 0, while negative times pass unwrapped. In
// mode 2 a random access changes nothing and applies the previous time again: 0 at first, then the
// 1 that the forward step to 9 left.
TEST_F(AnimationTest, LoopModesChooseTheAppliedTime) {
  struct Step {
    bool forward;
    float seconds;
    float applied;  // seconds after looping
  };
  struct Case {
    const char* name;
    float length;
    u32 loopMode;
    std::vector<Step> steps;
  };
  // Rate 25 throughout: a length of 100 lasts 4 seconds.
  const Case cases[] = {
      {"once: times pass unchanged", 100, 0, {{false, 9, 9}, {true, 2, 2}, {true, 3.5f, 3.5f}, {false, -1, -1}}},
      {"loop: wrapped into the duration", 100, 1,
       {{false, 9, 1}, {true, 9, 1}, {true, 10.5f, 2.5f}, {false, -1, -1}, {true, 4, 0}}},
      {"loop without length: always 0", 0, 1, {{false, 9, 0}, {true, 3, 0}}},
      {"other modes: random access repeats, forward loops", 100, 2,
       {{false, 3, 0}, {true, 9, 1}, {false, 3, 1}, {true, 6, 2}, {false, 0.5f, 2}}},
  };
  for (const Case& c : cases) {
    // A new player for each case, because in mode 2 the result depends on the time applied before.
    Player player(c.length, 25, c.loopMode);
    for (const Step& step : c.steps) {
      if (step.forward) {
        player.iterator.forwardToAndApply(step.seconds);
      } else {
        player.iterator.setToAndApply(step.seconds);
      }
      // The requested time is kept as it was passed, apart from the applied one, so a caller can
      // carry on from its own clock after a wrap.
      EXPECT_EQ(player.iterator.requestedTime(), step.seconds) << c.name;
      EXPECT_FLOAT_EQ(player.iterator.appliedTime(), step.applied) << c.name << " at " << step.seconds;
      // The channel is evaluated at the applied time times the rate, its
      // value held at the ends.
      const float channelTime = step.applied * 25;
      // Without looping, 9 s is channel time 225 and gives the held end value 100, and -1 s is -25
      // and gives 0.
      EXPECT_FLOAT_EQ(player.value(), std::fmin(100.0f, std::fmax(0.0f, channelTime))) << c.name;
    }
  }
}

TEST_F(AnimationTest, ForwardPlayFromBeforeTheStartMatchesRandomAccess) {
  RvaAnimation description;
  description.length = 50;
  description.rate = 2;
  description.loopMode = 1;  // a duration of 25 seconds
  const std::vector<std::pair<float, float>> keys = {{0, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 5}, {50, 6}};
  description.addNode(0, 0, stepped(keys));
  description.addNode(0, 1, RvaChannel::linearFloat(keys));
  // The first key lies at channel time 5, that is 2.5 s, so play runs for several calls ahead of
  // this channel's first key and has to pass into it later.
  description.addNode(1, 0, stepped({{5, 10}, {15, 20}}));
  Animation animation;
  ASSERT_FALSE(load(animation, bytesOf(description)).refused());
  // The counters sit on the channel, which both instances share, so they count the calls of both
  // iterators together. The cast holds because node 0 was written with the stepped kind's id.
  auto& cached = static_cast<const rvtest::SteppedChannel&>(*animation.nodes()[0].channel);

  // Two models, one played forward and one by random access.
  TargetDouble forwardA(kSpace, "a", rvtest::kSpaceKinds), forwardB(kSpace, "b", rvtest::kSpaceKinds);
  TargetDouble randomA(kSpace, "a", rvtest::kSpaceKinds), randomB(kSpace, "b", rvtest::kSpaceKinds);
  rvtest::ModelDouble forwardModel, randomModel;
  forwardModel.addAnimatable(&forwardA);
  forwardModel.addAnimatable(&forwardB);
  randomModel.addAnimatable(&randomA);
  randomModel.addAnimatable(&randomB);
  AnimationInstance forwardInstance, randomInstance;
  forwardModel.createAnimationInstance(animation, forwardInstance);
  randomModel.createAnimationInstance(animation, randomInstance);
  AnimationIterator forward, random;
  forward.initialize(forwardInstance);
  random.initialize(randomInstance);
  // Four bytes for each stepped channel. The linear channel between them takes none, so the second
  // cache follows directly on the first.
  EXPECT_EQ(forward.cacheSize(), 8);  // the two stepped channels

  // Starts ahead of the animation, repeats 5, and passes the duration of 25 s at the end: 26
  // becomes 1 s and 30 becomes 5 s, channel times 2 and 10.
  const float times[] = {-1, -0.5f, 0, 2, 5, 5, 7.5f, 11, 19.99f, 20, 24.5f, 26, 30};
  int searchesBefore = cached.searches;
  int stepsBefore = cached.forwardSteps;
  for (float t : times) {
    forward.forwardToAndApply(t);
    random.setToAndApply(t);
    // Exact comparison on purpose: stepping from a cached key must end at the same key as a
    // search, so the values agree to the last bit.
    for (int p = 0; p < 2; ++p) EXPECT_EQ(forwardA.lastFloat(p), randomA.lastFloat(p)) << t << " parameter " << p;
    EXPECT_EQ(forwardB.lastFloat(0), randomB.lastFloat(0)) << t;
  }
  // Random access searched at every call. Forward play searched only for
  // its first call, the repeated 5 s and the wrap at 26 s (1 s); every
  // other call stepped on from the cached key.
  const int calls = int(std::size(times));
  // There are 13 times. The shared counter holds 13 searches of the random iterator, which are
  // taken off here, and 3 of the forward one. The other 10 forward calls must appear as steps.
  EXPECT_EQ(cached.searches - searchesBefore - calls, 3);
  EXPECT_EQ(cached.forwardSteps - stepsBefore, calls - 3);
  // Stepping passed each key once: the keys at channel times 0 to 40 on the
  // way to 24.5 s (channel time 49), the one at 10 again after the wrap.
  EXPECT_EQ(cached.keysStepped, 5 + 1);
}

TEST_F(AnimationTest, ASetterTheTargetDoesNotTakeIsLoggedOnceAndIgnored) {
  RvaAnimation description;
  description.length = 10;
  description.addNode(0, 3, RvaChannel::linearFloat({{0, 0}, {10, 1}}));
  description.addNode(1, 0, RvaChannel::linearFloat({{0, 5}}));
  Animation animation;
  ASSERT_FALSE(load(animation, bytesOf(description)).refused());
  // A target that takes matrices only, and one that takes floats.
  TargetDouble matrixOnly(kSpace, "m", rvtest::kindBit(rvtest::Kind::Matrix));
  TargetDouble floats(kSpace, "f", rvtest::kSpaceKinds);
  rvtest::ModelDouble model;
  model.addAnimatable(&matrixOnly);
  model.addAnimatable(&floats);
  AnimationInstance instance;
  model.createAnimationInstance(animation, instance);

  rvtest::LogCapture log(Rv::log_animation);
  // An earlier refusal of a float elsewhere would otherwise keep the expected message from being
  // logged.
  Rv::detail::resetAnimatableLog();
  AnimationIterator iterator;
  iterator.initialize(instance);
  for (float t : {0.0f, 1.0f, 2.0f}) iterator.forwardToAndApply(t);
  EXPECT_TRUE(matrixOnly.calls().empty());
  // The refused node comes first in each frame, so these three calls show that the nodes after it
  // were still played.
  EXPECT_EQ(floats.calls().size(), 3u);  // the frames went on
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "animation target \"m\" (category 0x200000) does not take float values (parameter 3)");
}

TEST_F(AnimationTest, StatesCaptureBlendAndApply) {
  RvaAnimation description;
  description.length = 10;
  description.addNode(0, 0, RvaChannel::linearFloat({{0, 0}, {10, 100}}));
  // Placed between two channels that do have a state. If it took up room or moved the position in
  // the buffer, parameter 2 would be read from the wrong bytes.
  description.addNode(0, 1, stateless(42));  // no state operations
  description.addNode(0, 2, stepped({{0, 1}, {5, 2}}));
  Animation animation;
  ASSERT_FALSE(load(animation, bytesOf(description)).refused());
  TargetDouble target(kSpace, "t", rvtest::kSpaceKinds);
  rvtest::ModelDouble model;
  model.addAnimatable(&target);
  AnimationInstance instance;
  model.createAnimationInstance(animation, instance);

  rvtest::LogCapture log(Rv::log_animation);
  // The absent operations are logged once, and another test may already have used up those
  // messages.
  Rv::detail::resetAnimationChannelLog();
  AnimationState a, b, mixed;
  for (AnimationState* s : {&a, &b, &mixed}) s->initialize(instance);
  EXPECT_EQ(a.size(), 8);  // two states of 4 bytes; the stateless channel adds none
  // At time 2 the state holds 20 and the stepped value 1, at time 6 it holds 60 and 2. A quarter
  // of the way gives 20 + 0.25 * 40 = 30 and 1 + 0.25 * 1 = 1.25. Stepped values are blended
  // between states although the channel itself jumps.
  a.set(2);
  b.set(6);
  const struct {
    float f;
    float linear;
    float step;
  } cases[] = {{0, 20, 1}, {1, 60, 2}, {0.25f, 30, 1.25f}};
  for (const auto& c : cases) {
    mixed.setInterpolated(c.f, a, b);
    // Forgets the values of the round before. Otherwise a state that applied nothing would go
    // unnoticed.
    target.clearCalls();
    mixed.apply();
    EXPECT_FLOAT_EQ(target.lastFloat(0), c.linear) << c.f;
    EXPECT_FLOAT_EQ(target.lastFloat(2), c.step) << c.f;
    EXPECT_TRUE(std::isnan(target.lastFloat(1)));  // the stateless channel set nothing
  }
  // The stateless channel's calls were logged, once per operation.
  ASSERT_EQ(log.messages.size(), 3u);
  EXPECT_NE(log.messages[0].find("TestChannel_Stateless_float has no getState operation"), std::string::npos);
  EXPECT_NE(log.messages[1].find("no interpolateState"), std::string::npos);
  EXPECT_NE(log.messages[2].find("no applyState"), std::string::npos);

  // States of another layout are not blended.
  AnimationInstance other;
  // One node with four bytes of state, against the eight of the other instance.
  other.add(target, 0, animation.nodes()[0].channel.get());
  AnimationState small;
  small.initialize(other);
  small.set(9);
  // The sizes differ, so the call is logged and mixed keeps its earlier content. The 30 seen below
  // is from the last round of the loop; blending 20 with 90 would have given 55.
  mixed.setInterpolated(0.5f, a, small);
  target.clearCalls();
  mixed.apply();
  EXPECT_FLOAT_EQ(target.lastFloat(0), 30);
  EXPECT_EQ(log.messages.size(), 4u);
}

// --- The repository and the loader.

// A general file system over the disk, installed as Rv::fileSystem while
// alive.
class DiskFiles {
 public:
  DiskFiles() : m_previous(Rv::fileSystem) {
    // The manager is given a size only if it has none, so an earlier set-up, or an earlier
    // DiskFiles, is left alone.
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_fs.setNMaxOpenedFiles(8);
    Rv::fileSystem = &m_fs;
  }
  // The global pointer is put back first, so it does not refer to a file system that is already
  // being destroyed.
  ~DiskFiles() {
    Rv::fileSystem = m_previous;
    m_fs.destroy();
  }

 private:
  Rv::FileSystem* m_previous;
  Rv::FileSystem_General m_fs;
};

TEST_F(AnimationTest, RepositoryKeepsOneAnimationPerPathAndLoadsThemFromFiles) {
  const std::string dir = rvtest::testTempDir();
  // The text form that the packer reads, one entry on each line. The quotes let a clip name
  // contain a space.
  const std::string text =
      "# a lid that opens\n"
      "version 7\n"
      "length 60\n"
      "rate 30\n"
      "loop 1\n"
      "clip open 0 30\n"
      "clip \"stay open\" 30 60\n"
      "named 0x200000 lid 0 linear 0 0 30 1.5\n"
      "node 0 1 none\n";
  rvtest::writeFile(dir + "/lid.txt", text);
  std::string output;
  // Runs the real tool as a separate process. Its exit status must be zero before the file it
  // wrote is looked at.
  ASSERT_EQ(rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/rvapack " + rvtest::shellQuote(dir + "/lid.txt") + " " +
                                   rvtest::shellQuote(dir + "/lid.rva"),
                               output),
            0);
  RvaAnimation parsed;
  std::string error;
  ASSERT_TRUE(RvTools::parseRvaText(text, parsed, error)) << error;
  std::vector<u8> expected;
  ASSERT_TRUE(RvTools::writeRva(parsed, expected, error));
  // The tool and the writer called in this process must agree byte for byte, so the other tests,
  // which use the writer directly, speak for packed files too.
  EXPECT_EQ(rvtest::readFile(dir + "/lid.rva"), std::string(expected.begin(), expected.end()));

  // Declared before the load repository, so the global file system stays in place until everything
  // that loads through it is gone.
  DiskFiles files;
  Rv::LoadRepository loads;
  loads.addSearchPath((dir + "/").c_str());
  Rv::Fp::AnimationRepository repository;
  Animation& lid = repository.add(loads, "lid.rva");
  // A second add of the same path returns the first object and does not queue it for loading
  // again.
  EXPECT_EQ(&repository.add(loads, "lid.rva"), &lid);
  EXPECT_EQ(loads.nLoadables(), 1);
  // Elements never move, however many are added.
  for (int i = 0; i < 70; ++i) repository.add(loads, ("other" + std::to_string(i) + ".rva").c_str());
  // Callers keep references such as lid, so growth must not move an element. Seventy further
  // additions are meant to force storage to be extended.
  EXPECT_EQ(repository.find("lid.rva"), &lid);
  EXPECT_EQ(repository.count(), 71);
  // No files were written for the seventy other names, so loading them would fail. The list is
  // emptied and just the real file put back.
  loads.removeAll();
  loads.add(lid);

  ASSERT_TRUE(loads.load_(nullptr, true))
      << std::string(loads.lastFailure().reason.data(), size_t(loads.lastFailure().reason.length()));
  EXPECT_EQ(lid.rate(), 30);
  EXPECT_EQ(lid.loopMode(), 1u);
  ASSERT_EQ(lid.clips().count(), 2);
  // The clip starts at 30 with a rate of 30, so after 1 second.
  EXPECT_EQ(lid.clips()[lid.findClipIndexByName("stay open")].start / lid.rate(), 1.0f);
  ASSERT_EQ(lid.nodes().count(), 2);
  EXPECT_EQ(lid.nodes()[0].name, "lid");
  // Time 15 is halfway between the keys (0, 0) and (30, 1.5), hence 0.75.
  EXPECT_FLOAT_EQ(static_cast<Rv::AnimationChannel_float_float&>(*lid.nodes()[0].channel).value(15), 0.75f);

  // A corrupt file fails its load, with the reason.
  std::vector<u8> bad = expected;
  // The file ends with the channel id of a node without a channel, so dropping three bytes leaves
  // one byte of that last word.
  bad.resize(bad.size() - 3);
  rvtest::writeFile(dir + "/bad.rva", std::string(bad.begin(), bad.end()));
  Animation& broken = repository.add(loads, "bad.rva");
  EXPECT_FALSE(loads.load_(nullptr, true));
  const Rv::String& failed = loads.lastFailure().name;
  EXPECT_EQ(std::string(failed.data(), size_t(failed.length())), "bad.rva");
  // The failed load leaves the new animation empty; the complete first node is not kept.
  EXPECT_TRUE(broken.nodes().isEmpty());
  repository.destroy();
  EXPECT_EQ(repository.count(), 0);
}

TEST(RvaWriter, RefusesWhatTheGameWouldMisreadAndNamesTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The long clip name has 25 letters, one more than the file format takes.
  const Case cases[] = {
      {"version 6\nrate 30\n", "a file of version 6 has no rate (it reads as 1)"},
      {"clip aaaaaaaaaaaaaaaaaaaaaaaaa 0 1\n", "clip name longer than 24 bytes: aaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"length 1\nnode 0x100000 0 none\n", "line 2: an index target lies below 0x100000 (use named)"},
      {"named 0x1000 x 0 none\n", "line 1: a category is 0x100000 or more"},
      {"node 1 0 linear 0\n", "line 1: linear takes pairs of time and value"},
      {"node 1 0 spline 0 1\n", "line 1: unknown channel kind spline"},
      {"clip \"open 0 1\n", "line 1: unterminated quote"},
      {"\n\nlength x\n", "line 3: cannot read: length"},
      {"node -1 0 none\n", "node 0: negative target"},
  };
  for (const Case& c : cases) {
    RvaAnimation a;
    std::string error;
    std::vector<u8> bytes;
    // The && keeps a description that was not fully parsed from being written, and keeps the
    // parser's message from being replaced by another.
    const bool ok = RvTools::parseRvaText(c.text, a, error) && RvTools::writeRva(a, bytes, error);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
