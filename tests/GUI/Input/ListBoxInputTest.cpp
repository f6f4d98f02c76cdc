// A list box driven by the player's buttons as a layer receives them: keys
// on a real window and a virtual game controller walk the same sequence of
// focused items (down, down and on to the end with a wrap, then up).
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUI.h"
#include "GUI/GUIComponent.h"

#include "support/GuiRig.h"
#include "support/GuiWindowSuite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using rvtest::GuiRig;
using rvtest::GuiRigLayer;

struct Rows final : cGUIListBox::cHandlerInterface {
  int GetDataSize() const override { return 7; }
  int Initialize(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override { return 7; }
  int OnMovieChanged(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner&) override { return 7; }
  void SetupRow(GUI::cGUIComponentGroup&, int, int, bool) override {}
  void SetFocused(GUI::cGUIComponentGroup&, int, int) override {}
};

class ListBoxInput : public rvtest::GuiWindowSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    layer = new GuiRigLayer;
    layer->SetLayerName(Rv::String("list"));
    GUI::gGUI.AddGUILayer(layer);
    s_rig->frame();
    list = new cGUIListBox(&group, cGUIListBox::sDescriptor(), new Rows(), nullptr, Rv::PureString(""), 1);
    list->Initialize();
    list->PostInitialize();
    list->SetFlag(GUI::cGUIComponent::kNavigable, true);
    list->Activate();
    list->OnFocused();
  }
  void TearDown() override { GUI::gGUI.RemoveGUILayer(Rv::PureString("list")); }

  // One frame: the layer's new button events go to the list, which updates;
  // the focused item after each press.
  void frame() {
    s_rig->frame();
    for (GuiRigLayer::Button& b : layer->buttons) {
      const bool press = b.event.m_Kind == GUI::sButtonEventData::kPressed;
      list->OnButtonEvent(b.event);
      if (press) focused.push_back(list->GetFocusedIndex());
    }
    layer->buttons.clear();
    list->Update(GuiRig::kFrameTime);
  }

  GuiRigLayer* layer = nullptr;
  GUI::cGUIComponentGroup group;
  cGUIListBox* list = nullptr;
  std::vector<int> focused;
};

// Seven items in five rows: eight downs wrap to the first item after the
// last, two ups wrap back to the last.
const std::vector<int> kSequence = {1, 2, 3, 4, 5, 6, 0, 1, 0, 6};

TEST_F(ListBoxInput, KeysWalkTheList) {
  for (int i = 0; i < 10; ++i) {
    const s32 key = i < 8 ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP;
    tapKey(key, [&] { frame(); });
  }
  EXPECT_EQ(focused, kSequence);
}

TEST_F(ListBoxInput, AGameControllerWalksTheSameWay) {
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  frame();
  for (int i = 0; i < 10; ++i) {
    const s32 button = i < 8 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP;
    tapPad(button, [&] { frame(); });
  }
  EXPECT_EQ(focused, kSequence);
}

}  // namespace
