// The demo table's flippers answer in the frame their button was read: a
// press (or release) given before frame F drives the flipper in the first
// physics sub-step of frame F, so that the flipper stands elsewhere after
// frame F than in a run without it, and frame F draws it there.
//
// The input comes through the shell's controls as the game reads them: a
// key or a controller's shoulder button held in Game::ControlState,
// published once a frame, the input controller's record made from it, and
// the table's controller wrapper reading that record (no record of the
// test's own).
#include "DemoFixture.h"

#include "support/ArmSubStepProbe.h"

#include "Elements/Arm.h"
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Game/ProfileGlue.h"
#include "Profile/UserProfile.h"
#include "Table/PlayTable.h"

#include "rv/graphics/Gamepad.h"

#include <SDL.h>

#include <string>

namespace flowtest {
namespace {

enum class Path { Keyboard, Controller };

struct Case {
  Path path;
  s32 side;  // 0 left, 1 right
  const char* name;
};

const char* kArms[2] = {"left flipper", "right flipper"};

class DemoFlipperInput : public DemoGame, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    DemoGame::SetUp();
    savedControls = userProfile.m_ControlSection.m_Data;
    userProfile.m_ControlSection.ResetToDefault();
    controller.reset();
    controller.setSettings(&settings);
    Rv::gamepadSource = &source;
  }
  void TearDown() override {
    Rv::gamepadSource = nullptr;
    controller.setSettings(nullptr);
    controller.reset();
    userProfile.m_ControlSection.m_Data = savedControls;
    DemoGame::TearDown();
  }

  // The flipper button of the case held or let go, on its path.
  void hold(const Case& c, bool down) {
    if (c.path == Path::Keyboard) {
      controls.onKey(c.side == 0 ? SDL_SCANCODE_LSHIFT : SDL_SCANCODE_RSHIFT, down, false);
    } else {
      controls.onControllerButton(kPad, c.side == 0 ? SDL_CONTROLLER_BUTTON_LEFTSHOULDER
                                                    : SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down);
    }
  }
  // One frame as the shell runs it: the controls published, the input
  // controller's record made, the table's frame.
  void frame(Run& g) {
    controls.publish(source);
    controller.process(kDt);
    g.flow->process(kDt);
    ++g.frame;
  }
  // The demo loaded, its game started and its flippers at rest, with the
  // probe watching the host's physics step.
  Run start() {
    Run g = play();
    if (!g.flow) return g;
    g.table->GetVTController().SetInputRecord(nullptr);
    for (s32 i = 0; i < 90; ++i) frame(g);
    EXPECT_TRUE(*g.manager->GetRun());
    g.table->GetHost()->setStepObserver(&probe);
    return g;
  }
  ::Arm& body(Run& g, s32 side) { return *g.arm(kArms[side])->GetBody(); }
  // Where the flipper's node is drawn: its world matrix in the playfield.
  Rv::Matrix_float drawn(Run& g, s32 side) {
    Rv::Fp::Space* node = g.table->GetHost()->playfield().findSpaceByName(Rv::PureString(
        side == 0 ? "flipperLeft" : "flipperRight"));
    EXPECT_NE(node, nullptr);
    return node ? node->getWorldMatrix() : Rv::Matrix_float();
  }

  static constexpr float kDt = 1.0f / 60.0f;
  static constexpr s32 kPad = 3;
  Game::ControlState controls;
  Rv::GamepadSource source;
  Game::ProfileControllerSettings settings{userProfile};
  UserProfileControlSection::sData savedControls{};
  rvtest::ArmSubStepProbe probe;
};

// Press at frame F: the flipper leaves its rest in F's first sub-step and
// is drawn raised after F, where a run without the press keeps it down;
// the other flipper does not move. Release at frame F (the flipper held
// up): it leaves its stop within F (its drive, latched at the stop, is
// cleared by F's first sub-step and it falls from the second) and is drawn
// lower after F.
TEST_P(DemoFlipperInput, APressAndAReleaseMoveTheFlipperInTheFrameTheyWereRead) {
  const Case c = GetParam();
  Run g = start();
  ASSERT_NE(g.flow, nullptr);
  ::Arm& arm = body(g, c.side);
  ::Arm& other = body(g, 1 - c.side);
  ASSERT_EQ(arm.m_angle, 0.0f);

  // Frame F without the press: nothing moves.
  const Rv::Matrix_float atRest = drawn(g, c.side);
  probe.watch(arm);
  frame(g);
  EXPECT_FALSE(probe.changed());
  EXPECT_EQ(arm.m_angle, 0.0f);
  EXPECT_TRUE(drawn(g, c.side) == atRest);

  // The press before frame F.
  probe.watch(arm);
  hold(c, true);
  frame(g);
  EXPECT_EQ(probe.changedFrame, 0) << "the flipper did not move in the frame of its press";
  EXPECT_EQ(probe.changedSubStep, 1);
  EXPECT_GT(arm.m_angle, 0.0f);
  EXPECT_FALSE(drawn(g, c.side) == atRest) << "frame F draws the flipper where a run without the press does";
  EXPECT_EQ(other.m_angle, 0.0f);

  // Held up to its stop, then the release before frame F.
  for (s32 i = 0; i < 10; ++i) frame(g);
  ASSERT_EQ(arm.m_angle, arm.m_maxAngle);
  const Rv::Matrix_float up = drawn(g, c.side);
  probe.watch(arm);
  hold(c, false);
  frame(g);
  EXPECT_EQ(probe.changedFrame, 0) << "the flipper did not fall in the frame of its release";
  EXPECT_EQ(probe.changedSubStep, 2);
  EXPECT_LT(arm.m_angle, arm.m_maxAngle);
  EXPECT_FALSE(drawn(g, c.side) == up);
}

INSTANTIATE_TEST_SUITE_P(, DemoFlipperInput,
                         ::testing::Values(Case{Path::Keyboard, 0, "LeftShift"}, Case{Path::Keyboard, 1, "RightShift"},
                                           Case{Path::Controller, 0, "LeftShoulder"},
                                           Case{Path::Controller, 1, "RightShoulder"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flowtest
