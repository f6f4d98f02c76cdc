/*
 * Exercises the base behaviour that animation targets share: forwarding, refusal of values they do
 * not take, and registration with a model. The doubles record what reaches a target, and the
 * captured log shows what was turned away. Which kinds have been logged is remembered across
 * targets and tests, so a test that counts messages has to reset that record first.
 */
#include "rv/graphics/Animatable.h"

#include "rv/graphics/AnimationLog.h"
#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Scale3.h"
#include "support/AnimationDoubles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using rvtest::Kind;
using rvtest::TargetDouble;

// A target that overrides nothing but what it must.
class BareTarget : public Rv::Animatable {
 public:
  u32 animatableCategory() const override { return Rv::kAnimatableCategoryNone; }
  const Rv::IString& animatableName() const override { return noName(); }
};

TEST(Animatable, BaseForwardsToItselfWithTheParameterUnchanged) {
  BareTarget target;
  int parameter = 7;
  EXPECT_EQ(target.animatableForward(parameter), &target);
  EXPECT_EQ(parameter, 7);
  EXPECT_TRUE(target.animatableName().isNull());
}

TEST(Animatable, UnsupportedSettersAreLoggedOncePerValueKindAndIgnored) {
  rvtest::LogCapture log(Rv::log_animation);
  // A kind that an earlier test had already reported would stay silent here and spoil the count.
  Rv::detail::resetAnimatableLog();
  // A shader-like target: float and point only.
  TargetDouble shader(Rv::kAnimatableCategoryNone, nullptr, rvtest::kShaderKinds);
  TargetDouble material(Rv::kAnimatableCategoryEffectMaterial, "glass", rvtest::kEffectMaterialKinds);
  const float block[12] = {};
  for (int frame = 0; frame < 3; ++frame) {
    shader.animatableSet(1, true);
    shader.animatableSet(2, Rv::Quaternion_float());
    // Refused without a message, because the shader has already used up the one for quaternions.
    // Five refused calls in each of three frames give four messages, one each for bool,
    // quaternion, scale and 3x4 matrix.
    material.animatableSet(3, Rv::Quaternion_float());
    material.animatableSet(4, Rv::Scale3_float());
    shader.animatableSet_3x4(5, block);
    shader.animatableSet(6, 0.5f);  // accepted
  }
  // Nothing unsupported reached the targets' own records.
  ASSERT_EQ(shader.calls().size(), 3u);
  // The three records are the accepted floats, one from each frame.
  EXPECT_EQ(shader.calls()[0].kind, Kind::Float);
  EXPECT_TRUE(material.calls().empty());

  // One message for each value kind, the first target that met it named.
  ASSERT_EQ(log.messages.size(), 4u);
  EXPECT_EQ(log.messages[0], "animation target \"(no name)\" (category 0x0) does not take bool values (parameter 1)");
  EXPECT_EQ(log.messages[1], "animation target \"(no name)\" (category 0x0) does not take quaternion values (parameter 2)");
  EXPECT_EQ(log.messages[2], "animation target \"glass\" (category 0x201000) does not take scale values (parameter 4)");
  EXPECT_EQ(log.messages[3], "animation target \"(no name)\" (category 0x0) does not take 3x4 matrix values (parameter 5)");
}

TEST(Animatable, AddToRegistersOnceInTheModelsList) {
  rvtest::ModelDouble model;
  TargetDouble a(Rv::kAnimatableCategorySpace, "a", rvtest::kSpaceKinds);
  TargetDouble b(Rv::kAnimatableCategorySpace, "b", rvtest::kSpaceKinds);
  EXPECT_EQ(a.addTo(model), 0);
  EXPECT_EQ(b.addTo(model), 1);
  // Adding a target again returns its existing index, so indices already handed out stay valid.
  EXPECT_EQ(a.addTo(model), 0);
  ASSERT_EQ(model.animatables.size(), 2u);
  EXPECT_EQ(model.animatables[1], &b);
}

}  // namespace
