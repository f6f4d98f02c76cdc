// A YES/NO box's focus driven by the player's buttons as the layer
// receives them from a real window: keys and a virtual game controller
// move the focus between the two buttons, around the ring, the same way.
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

#include "GUI/GUI.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "support/GuiRig.h"
#include "support/GuiWindowSuite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using rvtest::GuiRig;

class MsgBoxKeys : public rvtest::GuiWindowSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_rig->error().empty()) << s_rig->error();
    s_rig->addFile("gui/keys_box.cfg",
                   "Root = { Class = cGUIRVGroupNode Window = { Class = cGUIRVGroupNode\n"
                   "  Button00 = { Class = cGUIRVGroupNode } Button01 = { Class = cGUIRVGroupNode } } }\n");
    layer = new cGUIMsgBoxLayer();
    layer->SetLayerName(Rv::String("Keys"));
    layer->m_AllowNavigation = true;
    layer->SetMovie(Rv::PureString("keys_box.cfg"));
    layer->Initialize(s_rig->holder().GetLoadRepository(), GUI::gGUI.GetGraphicsLib());
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer.get());
    frame();
    request = RCOReference<cGUIDefaultMsgBoxInstance>(new cGUIDefaultMsgBoxInstance());
    request->AddButton(0, Rv::PureString("YES"));
    request->AddButton(1, Rv::PureString("GUI_NO"));
    PlatformLib::Singleton<cGUIMsgBoxHandler>::Get()->OpenMsgBox(request.Get());
    frame();
    frame();
    ASSERT_EQ(layer->GetState(), cGUIMsgBoxLayerBase::kShown);
  }
  void TearDown() override {
    PlatformLib::Singleton<cGUIMsgBoxHandler>::Get()->CloseMsgBox(request.Get());
    frame();
    frame();
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
    layer = nullptr;
    if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
      handler->Unregister();
      handler->Shutdown_AtExit();
    }
  }
  // A frame of the GUI and of the processes; the focused button after
  // each.
  void frame() {
    s_rig->frame();
    PlatformLib::gProcessManager.Update();
    if (layer->GetState() != cGUIMsgBoxLayerBase::kShown) return;
    const s32 now = layer->GetButton(0).IsFocused() ? 0 : layer->GetButton(1).IsFocused() ? 1 : -1;
    if (now != (focused.empty() ? -1 : focused.back())) focused.push_back(now);
  }

  Rv::SharedPointer<cGUIMsgBoxLayer> layer;
  RCOReference<cGUIDefaultMsgBoxInstance> request;
  std::vector<s32> focused;
};

// The first press shows the focus on YES and moves it on; the two buttons
// form a ring.
const std::vector<s32> kSequence = {1, 0, 1, 0};

TEST_F(MsgBoxKeys, KeysMoveTheFocusBetweenTheButtons) {
  for (s32 key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT}) {
    tapKey(key, [&] { frame(); });
  }
  EXPECT_EQ(focused, kSequence);
  EXPECT_EQ(request->m_Result, kMsgBoxNoAnswer);
}

TEST_F(MsgBoxKeys, AGameControllerMovesItTheSameWay) {
  ASSERT_TRUE(s_rig->attachVirtualPad()) << SDL_GetError();
  frame();
  for (s32 button : {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                     SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
    tapPad(button, [&] { frame(); });
  }
  EXPECT_EQ(focused, kSequence);
}

}  // namespace
