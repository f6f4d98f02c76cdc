// The ball collision parameters: both orders of a pair get the values and
// the sound; setters withdraw and re-register; pairs outside the table and
// sounds beyond the sixteenth are ignored.
#include "Ball/BallCollisionParameters.h"

#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Physics::Scene;
using rvtest::makeSkeleton;
using rvtest::TestTable;

namespace {

std::vector<Physics::Sfx> sounds(const Scene::BallPair& p) {
  return std::vector<Physics::Sfx>(p.sounds, p.sounds + p.soundCount);
}

// Parameter objects "p<i>" for the material pairs, each with its own sound
// (file "s<i>", handle 100 + i), restitution 0.1 (i + 1) and velocities i + 1, i + 2.
void build(TestTable& t, const std::vector<std::pair<int, int>>& pairs) {
  std::string lines;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string p = "p" + std::to_string(i), s = "s" + std::to_string(i);
    lines += s + " = obj(1, \"sound" + std::to_string(i) + "\")\n" + s + ".sample = \"" + s + "\"\n";
    lines += p + " = obj(0, \"pair" + std::to_string(i) + "\")\n";
    lines += p + ".material_0 = " + std::to_string(pairs[i].first) + "\n";
    lines += p + ".material_1 = " + std::to_string(pairs[i].second) + "\n";
    lines += p + ".RestitutionCoefficient = 0." + std::to_string(i + 1) + "\n";
    lines += p + ".SfxMinVelocity = " + std::to_string(i + 1) + "\n";
    lines += p + ".SfxMaxVelocity = " + std::to_string(i + 2) + "\n";
    lines += p + ".collisionSfx = " + s + "\n";
  }
  ASSERT_TRUE(t.parse(makeSkeleton({"BallCollisionParameters", "Sample"}, lines)));
  t.audio.firstId = 100;
  t.initialize();
}

}  // namespace

TEST(BallCollisionParameters, BothOrdersOfThePairGetTheValuesAndTheSound) {
  TestTable t;
  build(t, {{1, 2}, {3, 3}});
  const Scene& scene = t.scene();
  for (const Scene::BallPair* p : {&scene.ballPair(1, 2), &scene.ballPair(2, 1)}) {
    EXPECT_FLOAT_EQ(p->restitution, 0.1f);
    EXPECT_FLOAT_EQ(p->hitMinVelocity, 1.0f);
    EXPECT_FLOAT_EQ(p->hitMaxVelocity, 2.0f);
    EXPECT_FLOAT_EQ(p->hitMinVolume, 0.05f);
    EXPECT_EQ(sounds(*p), (std::vector<Physics::Sfx>{100}));
  }
  EXPECT_EQ(sounds(scene.ballPair(3, 3)), (std::vector<Physics::Sfx>{101}));
  EXPECT_FLOAT_EQ(scene.ballPair(3, 3).restitution, 0.2f);
  for (int m : {0, 1, 2}) {
    EXPECT_EQ(scene.ballPair(m, m).soundCount, 0) << m;
    EXPECT_FLOAT_EQ(scene.ballPair(m, m).restitution, Scene::BallPair().restitution) << m;
  }
}

TEST(BallCollisionParameters, SettersWithdrawAndRegisterAgain) {
  TestTable t;
  build(t, {{1, 2}, {2, 1}});
  const Scene& scene = t.scene();
  auto* p0 = t.object<BallCollisionParameters>("pair0");
  // Two objects of one pair: both sounds in initialization order, the later
  // object's values.
  EXPECT_EQ(sounds(scene.ballPair(1, 2)), (std::vector<Physics::Sfx>{100, 101}));
  EXPECT_FLOAT_EQ(scene.ballPair(1, 2).restitution, 0.2f);

  TestTable::call(p0, "setSfxMaxVelocity", 3.0f);
  EXPECT_FLOAT_EQ(scene.ballPair(1, 2).hitMaxVelocity, 3.0f);
  EXPECT_FLOAT_EQ(scene.ballPair(2, 1).hitMaxVelocity, 3.0f);
  EXPECT_EQ(sounds(scene.ballPair(2, 1)), (std::vector<Physics::Sfx>{101, 100}));

  TestTable::call(p0, "setMaterial_1", s64(0));
  EXPECT_EQ(sounds(scene.ballPair(1, 2)), (std::vector<Physics::Sfx>{101}));
  EXPECT_FLOAT_EQ(scene.ballPair(1, 2).hitMaxVelocity, 3.0f);  // the old pair keeps its values
  for (const Scene::BallPair* p : {&scene.ballPair(1, 0), &scene.ballPair(0, 1)}) {
    EXPECT_EQ(sounds(*p), (std::vector<Physics::Sfx>{100}));
    EXPECT_FLOAT_EQ(p->restitution, 0.1f);
  }

  TestTable::call(p0, "setcollisionSfx", PSampleBase{t.object<VTTarget>("sound1")});
  EXPECT_EQ(sounds(scene.ballPair(0, 1)), (std::vector<Physics::Sfx>{101}));
  // Only a sound object is taken.
  TestTable::call(p0, "setcollisionSfx", PSampleBase{t.object<VTTarget>("pair1")});
  EXPECT_EQ(scene.ballPair(0, 1).soundCount, 0);
  EXPECT_EQ(*p0->GetcollisionSfx(), nullptr);
}

TEST(BallCollisionParameters, PairsOutsideTheTableAndASeventeenthSoundAreIgnored) {
  TestTable t;
  std::vector<std::pair<int, int>> pairs(17, {0, 1});
  pairs.push_back({4, 0});
  pairs.push_back({0, -1});
  build(t, pairs);
  const Scene& scene = t.scene();
  EXPECT_EQ(scene.ballPair(0, 1).soundCount, Scene::kMaxBallPairSounds);
  EXPECT_EQ(scene.ballPair(1, 0).soundCount, Scene::kMaxBallPairSounds);
  EXPECT_EQ(scene.ballPair(0, 1).sounds[15], 115);
  // The values of the last pair in the table won; nothing else changed.
  EXPECT_FLOAT_EQ(scene.ballPair(0, 1).hitMinVelocity, 17.0f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if ((i == 0 && j == 1) || (i == 1 && j == 0)) continue;
      EXPECT_EQ(scene.ballPair(i, j).soundCount, 0) << i << j;
      EXPECT_FLOAT_EQ(scene.ballPair(i, j).hitMinVelocity, Scene::BallPair().hitMinVelocity) << i << j;
    }
  // Setters of an object outside the table write nothing either.
  TestTable::call(t.object<BallCollisionParameters>("pair17"), "setRestitutionCoefficient", 0.5f);
  EXPECT_FLOAT_EQ(scene.ballPair(0, 0).restitution, Scene::BallPair().restitution);
}
