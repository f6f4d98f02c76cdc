#pragma once
// A suite of GUI cases on one rig with a real window (the offscreen
// driver, 160 x 90), opened once for the suite (the slow part), and one
// press and release of a key or of a virtual game controller's button.
//
//   class MyWindow : public rvtest::GuiWindowSuite {
//     void SetUp() override { ASSERT_TRUE(s_rig->error().empty()) << s_rig->error(); ... }
//   };
//   tapKey(SDL_SCANCODE_DOWN);                 // down, a frame, up, a frame
//   tapPad(SDL_CONTROLLER_BUTTON_A, [&] { frame(); });  // the suite's own frame
#include "support/GuiRig.h"

#include <gtest/gtest.h>

namespace rvtest {

// The key (an SDL scan code) down, a frame, up, a frame, on any rig with a
// window; frame() steps.
template <class Frame>
void tapKey(GuiRig& rig, s32 scancode, Frame&& frame) {
  rig.pushKey(scancode, true);
  frame();
  rig.pushKey(scancode, false);
  frame();
}
// The same with a button of the rig's virtual game controller.
template <class Frame>
void tapPad(GuiRig& rig, s32 button, Frame&& frame) {
  rig.padButton(button, true);
  frame();
  rig.padButton(button, false);
  frame();
}

class GuiWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GuiRig::Options options;
    options.window = true;
    options.width = 160;
    options.height = 90;
    s_rig = new GuiRig(options);
    if (s_rig->error().empty()) s_rig->initialize();
  }
  static void TearDownTestSuite() {
    delete s_rig;
    s_rig = nullptr;
  }

  // The key (an SDL scan code) down, a frame, up, a frame; frame() steps
  // (the rig's frame when not given).
  template <class Frame>
  static void tapKey(s32 scancode, Frame&& frame) {
    rvtest::tapKey(*s_rig, scancode, frame);
  }
  static void tapKey(s32 scancode) {
    tapKey(scancode, [] { s_rig->frame(); });
  }
  // The same with a button of the virtual game controller (attached by
  // the case).
  template <class Frame>
  static void tapPad(s32 button, Frame&& frame) {
    rvtest::tapPad(*s_rig, button, frame);
  }
  static void tapPad(s32 button) {
    tapPad(button, [] { s_rig->frame(); });
  }

  static inline GuiRig* s_rig = nullptr;
};

}  // namespace rvtest
