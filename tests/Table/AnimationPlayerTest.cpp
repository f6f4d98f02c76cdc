#include "Table/AnimationPlayer.h"
#include "Table/Table.h"

#include "ElementFixtures.h"
#include "TableFixtures.h"

#include "support/LogCapture.h"

#include "support/TestStreams.h"

#include <gtest/gtest.h>

namespace {

using Table::AnimationPlayer;

// A model with two nodes, and an animation at 20 frames a second with the
// clips 10-40 and 60-80.
struct PlayerFixture : ::testing::Test {
  Rv::Fp::Model model;
  Rv::Fp::Animation animation;
  void SetUp() override {
    ASSERT_TRUE(rvtest::loadModel(model, rvtest::modelBytes("node root {\n  node arm {\n  }\n  node lid {\n  }\n}\n")));
    ASSERT_TRUE(rvtest::loadAnimation(animation, rvtest::frameAnimationBytes(20.0f, {{10.0f, 40.0f}, {60.0f, 80.0f}})));
  }
  float arm() const { return rvtest::shownFrame(model, "arm"); }
  static void run(AnimationPlayer& p, float seconds, float dt) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) p.process(dt);
  }
};

TEST_F(PlayerFixture, ClipRunsToItsEndAtEitherSpeed) {
  // Speed 1: frame 10 at once, frame 40 after 1.5 s, ended on the next
  // advance with the pose kept; speed -1: 40 down to 10.
  struct Case {
    float speed, first, last;
  } cases[] = {{1.0f, 10.0f, 40.0f}, {-1.0f, 40.0f, 10.0f}};
  for (const Case& c : cases) {
    AnimationPlayer p(animation, "arm");
    p.initialize(model);
    p.setSpeed(c.speed);
    ASSERT_TRUE(p.playClip(0));
    EXPECT_FLOAT_EQ(arm(), c.first);
    EXPECT_EQ(p.playedClip(), -1);
    run(p, 1.5f, 0.05f);
    EXPECT_NEAR(arm(), c.last, 1e-3f) << c.speed;
    p.process(0.05f);
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(p.playedClip(), 0);
    EXPECT_FLOAT_EQ(arm(), c.last);
  }
}

TEST_F(PlayerFixture, LoopWindowWrapsInsideTheClip) {
  AnimationPlayer p(animation, "arm");
  p.initialize(model);
  p.playClip(0);
  p.setLoop(1.0f, 1.5f);  // frames 20 to 30
  run(p, 1.0f, 0.1f);     // frame 30 reached: wraps to 20
  EXPECT_NEAR(arm(), 20.0f, 1e-3f);
  run(p, 2.0f, 0.1f);
  EXPECT_TRUE(p.playing());
  EXPECT_GE(arm(), 20.0f - 1e-3f);
  EXPECT_LT(arm(), 30.0f);
}

TEST_F(PlayerFixture, BlendsStartFromThePoseOnScreen) {
  AnimationPlayer p(animation, "arm");
  p.initialize(model);
  p.clipPlayed(0);  // frame 40 shown
  EXPECT_FLOAT_EQ(arm(), 40.0f);
  EXPECT_FALSE(p.playing());

  // A 0.25 s blend into clip 1 (frames 60-80) shows the old pose on the
  // call's frame, then moves from it toward the clip's pose.
  ASSERT_TRUE(p.playClip(1, 0.25f));
  EXPECT_FLOAT_EQ(arm(), 40.0f);
  EXPECT_FALSE(p.direct());
  p.process(0.05f);  // factor 0 at this move: still the old pose
  EXPECT_NEAR(arm(), 40.0f, 1e-3f);
  p.process(0.05f);  // factor 0.2 toward frame 62
  EXPECT_NEAR(arm(), 40.0f + 0.2f * (62.0f - 40.0f), 1e-3f);
  run(p, 0.25f, 0.05f);
  EXPECT_TRUE(p.direct());
  EXPECT_NEAR(arm(), 60.0f + 20.0f * 0.35f, 1e-3f);  // the clip's own pose at 0.35 s

  // A blend begun halfway through another starts from the half-blended
  // pose, not from the clip's own.
  AnimationPlayer q(animation, "lid");
  q.initialize(model);
  q.clipPlayed(0);  // lid at 40
  q.playClip(1, 0.2f);
  q.process(0.1f);  // factor 0
  q.process(0.1f);  // factor 0.5: halfway from 40 to frame 64 = 52
  const float half = rvtest::shownFrame(model, "lid");
  EXPECT_NEAR(half, 52.0f, 1e-3f);
  q.playClip(0, 0.2f);
  EXPECT_NEAR(rvtest::shownFrame(model, "lid"), half, 1e-3f);
  q.process(0.1f);  // factor 0 again: still the half-blended pose
  EXPECT_NEAR(rvtest::shownFrame(model, "lid"), half, 1e-3f);
}

TEST_F(PlayerFixture, ClipOutsideTheAnimationIsRefused) {
  AnimationPlayer p(animation, "arm");
  p.initialize(model);
  p.playClip(0);
  rvtest::LogCapture log(Table::log_table);
  for (s32 clip : {-1, 2, 1000}) {
    EXPECT_FALSE(p.playClip(clip));
    EXPECT_FALSE(p.playClip(clip, 0.5f));
    EXPECT_FALSE(p.clipPlayed(clip));
  }
  EXPECT_EQ(log.messages.size(), 9u);
  EXPECT_EQ(p.presentClip(), 0);
  EXPECT_FLOAT_EQ(arm(), 10.0f);
}

TEST_F(PlayerFixture, EveryMoveTakesTheNextStampAndResetClearsIt) {
  AnimationPlayer::gtimeStamp = 0;
  AnimationPlayer a(animation, "arm"), b(animation, "lid");
  a.initialize(model);
  b.initialize(model);
  EXPECT_EQ(a.timeStamp(), -1);
  a.playClip(0);
  b.playClip(1);
  EXPECT_LT(a.timeStamp(), b.timeStamp());
  a.process(0.1f);
  EXPECT_GT(a.timeStamp(), b.timeStamp());
  a.reset();
  EXPECT_EQ(a.timeStamp(), -1);
  EXPECT_FALSE(a.playing());
}

TEST_F(PlayerFixture, StateRecordRestoresThePlayer) {
  AnimationPlayer p(animation, "arm");
  p.initialize(model);
  p.setSpeed(-0.5f);
  p.playClip(0, 0.3f);
  p.setLoop(0.75f, 1.25f);
  run(p, 0.4f, 0.1f);
  rvtest::StringOutputStream out;
  p.saveState(out);
  ASSERT_EQ(out.text().size(), size_t(AnimationPlayer::kStateBytes));

  Rv::Fp::Model other;
  ASSERT_TRUE(rvtest::loadModel(other, rvtest::modelBytes("node root {\n  node arm {\n  }\n  node lid {\n  }\n}\n")));
  AnimationPlayer q(animation, "arm");
  q.initialize(other);
  Rv::MemoryInputStream in(reinterpret_cast<const u8*>(out.text().data()), s32(out.text().size()));
  q.loadState(in);
  EXPECT_EQ(q.playing(), p.playing());
  EXPECT_EQ(q.speed(), p.speed());
  EXPECT_EQ(q.loopStart(), p.loopStart());
  EXPECT_EQ(q.loopEnd(), p.loopEnd());
  EXPECT_EQ(q.endTime(), p.endTime());
  EXPECT_EQ(q.startTime(), p.startTime());
  EXPECT_EQ(q.presentClip(), p.presentClip());
  EXPECT_EQ(q.playedClip(), p.playedClip());
  EXPECT_EQ(q.time(), p.time());
  EXPECT_TRUE(q.direct());
  EXPECT_EQ(q.blendFactor(), AnimationPlayer::kNoBlend);
  // Loading shows the clip's own pose at once (the blend ends).
  EXPECT_NEAR(rvtest::shownFrame(other, "arm"), p.time() * 20.0f, 1e-3f);
}

}  // namespace
