// The animated spring: its body built on its node and bound to its
// animation object's player, driven by the slots, step by step against a
// float32 reference of the body (spring_reference.py, run here with the
// system's numpy); the tables it refuses.
#include "ElementRig.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include "support/TestPaths.h"

using elemtest::Rig;

namespace {

const char* const kSpring =
    "mecha = obj(5, \"mecha\")\nmecha.Animation = \"spring.rva\"\n"
    "sp = obj(4, \"sp\")\nsp.geometry = \"spring\"\nsp.mecha = mecha\nsp.strength = 3\n";

f32 number(const std::string& word) { return static_cast<f32>(std::strtod(word.c_str(), nullptr)); }

TEST(AnimatedSpring, FollowsItsTargetsAsTheFloat32Reference) {
  Rig rig(kSpring);
  auto* spring = rig.t.object<VTAnimatedSpring>("sp");
  AnimatedSpring& body = *spring->GetBody();
  EXPECT_EQ(body.m_player, &rig.springAnimation);
  EXPECT_EQ(body.m_springNode, rig.t.node("spring"));
  EXPECT_EQ(body.m_channel, 0);  // found at the scene's post-initialization
  EXPECT_EQ(body.m_strength, 3.0f);
  EXPECT_EQ(body.m_acceleration, 16.0f);
  // The properties reach the body at InitializeGeometry only; the slots
  // write through.
  spring->Setstrength(7.0f);
  spring->Setaccleration(8.0f);
  EXPECT_EQ(body.m_strength, 3.0f);
  EXPECT_EQ(body.m_acceleration, 16.0f);

  const std::string script =
      rvtest::readFile(std::string(RV_SOURCE_DIR) + "/tests/CVantor/ORV/Elements/spring_reference.py");
  ASSERT_FALSE(script.empty());
  std::istringstream lines(rvtest::runSystemPython(script));
  std::string line;
  int steps = 0;
  int arrivals = 0;
  f32 lastPush = 0.0f;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string op, value;
    words >> op >> value;
    const f32 v = number(value);
    if (op == "target") {
      rig.call(spring, "setTargetPosition", v);
    } else if (op == "strength") {
      rig.call(spring, "setStrength", v);
      EXPECT_EQ(*spring->Getstrength(), v);
    } else if (op == "acceleration") {
      rig.call(spring, "setAcceleration", v);
      EXPECT_EQ(*spring->Getaccleration(), v);
    } else {
      ASSERT_EQ(op, "step");
      std::string equals, position, push, fall;
      words >> equals >> position >> push >> fall;
      const f32 wasPosition = body.m_position;
      rig.t.scene().step(v);
      ++steps;
      ASSERT_EQ(body.m_position, number(position));
      ASSERT_EQ(body.m_pushSpeed, number(push));
      ASSERT_EQ(body.m_releaseVelocity, number(fall));
      // The body pushes along the node's x axis; the animation poses the
      // node at the position.
      EXPECT_EQ(body.m_velocity.x, body.m_pushSpeed);
      EXPECT_NEAR(rig.t.node("spring")->localMatrix().getTranslation().z, 0.6f - 0.1f * body.m_position, 1e-6f);
      // The step that arrives keeps a push; the next has none.
      if (body.m_position == body.m_targetPosition && wasPosition > body.m_position) {
        ++arrivals;
        EXPECT_GT(body.m_pushSpeed, lastPush);
      }
      lastPush = body.m_pushSpeed;
    }
  }
  EXPECT_EQ(steps, 625);
  EXPECT_EQ(arrivals, 2);
  // A reset leaves the spring where it is.
  const f32 position = body.m_position;
  spring->Reset();
  EXPECT_EQ(body.m_position, position);
}

TEST(AnimatedSpring, WithoutATableItsBodyIsBuiltInNoSceneWithoutAnimation) {
  VTEngine engine(16);
  auto* spring = static_cast<VTAnimatedSpring*>(
      engine.AddObject(Rv::PureString("AnimatedSpring"), VTStr::Ref("sp"), VTStr::Ref("sp"), false));
  ASSERT_NE(spring, nullptr);
  spring->OnsetTargetPosition(0.5f);  // no body yet: nothing
  spring->InitializeGeometry();
  ASSERT_NE(spring->GetBody(), nullptr);
  EXPECT_EQ(spring->GetBody()->m_player, nullptr);
  spring->OnsetTargetPosition(0.5f);
  EXPECT_EQ(spring->GetBody()->m_position, 0.5f);
  spring->DestroyGeometry();
  EXPECT_EQ(spring->GetBody(), nullptr);
}

}  // namespace
