// Animation files holding every channel kind (the reader's seed files) load
// through the animation reader and play the same forward as by random
// access, through iterators, states and the blender.
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/AnimationState.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "support/AnimationDoubles.h"
#include "support/Command.h"
#include "support/TestChannels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using rvtest::TargetDouble;

// Loads one seed file per parameter and binds the same animation to two equal sets of recording
// targets, one driven by forward steps and the other by direct seeks. After each time the recorded
// calls of both sets are compared and cleared, so a difference shows up at the time where it
// arises. The forward instance then serves the state checks; its targets were emptied by the last
// clearing, so those checks count only the calls made by the blended state.
class ChannelKindsPlaybackTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { rvtest::registerTestChannels(); }
};

TEST_P(ChannelKindsPlaybackTest, ForwardPlayMatchesRandomAccess) {
  const std::string bytes = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/fuzz/corpus/rva/" + GetParam() + ".rva");
  ASSERT_FALSE(bytes.empty());
  Rv::Fp::Animation animation;
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  // Set before the load, so that a reader error surfaces as an exception which ASSERT_NO_THROW can
  // report.
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  ASSERT_NO_THROW(animation.loadableLoad("kinds.rva", stream, nullptr));
  ASSERT_EQ(stream.windowAvailable(), 0);  // every record read to its end
  ASSERT_GT(animation.nodes().count(), 1);
  std::set<u32> kinds;
  for (const auto& node : animation.nodes()) kinds.insert(node.channel->getTypeInfo().typeId());
  // Each node has a channel type of its own, except in "transforms", where two nodes share one and
  // the set is smaller by 1.
  EXPECT_EQ(kinds.size(), size_t(animation.nodes().count()) - (std::string(GetParam()) == "transforms" ? 1 : 0));

  std::vector<std::unique_ptr<TargetDouble>> forwardTargets, randomTargets;
  rvtest::ModelDouble forwardModel, randomModel;
  for (int i = 0; i < 4; ++i) {
    forwardTargets.push_back(std::make_unique<TargetDouble>(Rv::kAnimatableCategorySpace, "a", rvtest::kAllKinds));
    randomTargets.push_back(std::make_unique<TargetDouble>(Rv::kAnimatableCategorySpace, "a", rvtest::kAllKinds));
    forwardModel.addAnimatable(forwardTargets.back().get());
    randomModel.addAnimatable(randomTargets.back().get());
  }
  Rv::Fp::AnimationInstance forwardInstance, randomInstance;
  forwardModel.createAnimationInstance(animation, forwardInstance);
  randomModel.createAnimationInstance(animation, randomInstance);
  // With four targets of one name to bind, "scalars" gets three nodes more than the animation
  // holds; the other seeds keep their node count.
  ASSERT_EQ(forwardInstance.nodes().count(), animation.nodes().count() + (std::string(GetParam()) == "scalars" ? 3 : 0));
  Rv::Fp::AnimationIterator forward, random;
  forward.initialize(forwardInstance);
  random.initialize(randomInstance);
  // The times do not decrease, since this iterator is only stepped forward; the repeated 0.5
  // checks a step of zero length.
  for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.5f, 1.3f, 2.7f, 4.1f, 7.9f, 9.5f, 13.0f}) {
    forward.forwardToAndApply(t);
    random.setToAndApply(t);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(forwardTargets[i]->calls().size(), randomTargets[i]->calls().size()) << t;
      for (size_t c = 0; c < forwardTargets[i]->calls().size(); ++c) {
        const auto& f = forwardTargets[i]->calls()[c];
        const auto& r = randomTargets[i]->calls()[c];
        EXPECT_EQ(f.parameter, r.parameter);
        // The Euler-angle kind hands forward play a quaternion instead of
        // the matrix.
        if (f.kind != r.kind) {
          // A quaternion and a 3x3 matrix cannot be compared value by value, so only the pair of
          // kinds is checked.
          EXPECT_EQ(f.kind, rvtest::Kind::Quaternion);
          EXPECT_EQ(r.kind, rvtest::Kind::Matrix3x3);
          continue;
        }
        ASSERT_EQ(f.values.size(), r.values.size());
        for (size_t v = 0; v < f.values.size(); ++v) EXPECT_NEAR(f.values[v], r.values[v], 1e-5) << t;
      }
      forwardTargets[i]->clearCalls();
      randomTargets[i]->clearCalls();
    }
  }

  // States capture, blend and apply over the whole instance's layout.
  Rv::Fp::AnimationState a, b, mixed;
  for (Rv::Fp::AnimationState* s : {&a, &b, &mixed}) s->initialize(forwardInstance);
  a.set(0.5f);
  b.set(3);
  mixed.setInterpolated(0.5f, a, b);
  mixed.apply();
  // Nodes with state to capture should yield at least one call each; requiring captured > 0 keeps
  // that comparison from passing on nothing.
  size_t applied = 0, captured = 0;
  for (const auto& target : forwardTargets) applied += target->calls().size();
  for (const auto& node : forwardInstance.nodes()) captured += node.channel->stateSize() > 0;
  EXPECT_GE(applied, captured);
  EXPECT_GT(captured, 0u);
}

INSTANTIATE_TEST_SUITE_P(SeedFiles, ChannelKindsPlaybackTest,
                         ::testing::Values("scalars", "points", "compound", "rotations", "transforms"));

}  // namespace
