#pragma once
// The message-box suites' rig: the GUI suites' 64 x 64 rig
// (support/GuiMovieFrame.h) with the game's message-box layer on a movie
// of the suite's own, the message-box handler driven by the process
// manager on a fake clock, one frame at a time (the root's Process and
// PreRender, then the manager's update), and the player's input through
// the rig (buttons as the layer receives them, touches in pixels).
//
// The movie "msgbox.cfg": a model with the camera "Cam_GUI" (the frame's
// view, one pixel per hundredth of a unit, y up), a translucent black
// backdrop over the frame, the window (0.5 x 0.36: "window_area" and the
// text rectangle "msg" in its upper half) and the dummies
// "dummy_button01" .. "dummy_button03" at x -0.12, 0, 0.12, y -0.1; the
// buttons are copies of a button model (face and "area" 0.2 x 0.08, a
// caption). The window's and the backdrop's clips: "in" 0-0.2 s, "out"
// 0.2-0.4 s; the buttons' "default" and "select".
//
// Header only: its user links the model writer (rvtools) and qom_gui.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVModelNode.h"
#include "Process/PlatformLib/ProcessManager.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

#include "rv/scene/Model.h"
#include "rv/scene/Space.h"
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"

#include <string>

namespace rvtest {

inline std::string msgBoxModel() {
  return writeGuiModel(
      "material black effect gui_textured.fx priority 1\nparam textureSampler texture dim.rvt\n"
      "material window effect gui_textured.fx priority 2\nparam textureSampler texture window.rvt\n" +
      textMaterialLines() +
      "node msgbox {\n"
      "  node Cam_GUI {\n    camera ortho -0.32 0.32 -0.32 0.32 0.1 100\n    translate 0 0 10\n  }\n"
      "  node backdrop {\n    mesh quad.obj material black\n    scale 0.32 0.32 1\n    translate 0 0 -1\n  }\n"
      "  node window {\n    mesh quad.obj material window\n    scale 0.25 0.18 1\n    translate 0 0 -0.5\n  }\n"
      "  node window_area {\n    rectangle 0.5 0.36\n  }\n"
      "  node msg {\n    rectangle 0.44 0.14\n    translate 0 0.07 0\n  }\n"
      "  node dummy_button01 {\n    translate -0.12 -0.1 0\n  }\n"
      "  node dummy_button02 {\n    translate 0 -0.1 0\n  }\n"
      "  node dummy_button03 {\n    translate 0.12 -0.1 0\n  }\n"
      "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
      "}\n");
}

inline std::string msgBoxButtonModel() {
  return writeGuiModel(
      "material face effect gui_textured.fx priority 3\nparam textureSampler texture face.rvt\n" +
      textMaterialLines() +
      "node button {\n"
      "  node face {\n    mesh quad.obj material face\n    scale 0.1 0.04 1\n  }\n"
      "  node area {\n    rectangle 0.2 0.08\n  }\n"
      "  node caption {\n    rectangle 0.18 0.06\n  }\n"
      "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
      "}\n");
}

inline std::string msgBoxButtonNode(int i) {
  return "    Button0" + std::to_string(i) +
         " = { Class = cGUIRVModelNode File = \"button.rvm\" PosDummy = dummy_button02\n"
         "      Caption = { Class = cGUIRVDynamicTextNode Rectangle = caption FontSize = 12 VAlign = 2 HAlign = 2 "
         "Color = 0 SelectionColor = 16711680 }\n"
         "      Area = { Class = cGUIRVRectangleAreaNode Rectangle = area }\n"
         "      Anim = { Class = cGUIRVAnimNode File = button.rva } }\n";
}

inline std::string msgBoxMovie() {
  return "Root = { Class = cGUIRVModelNode File = \"msgbox.rvm\"\n"
         "  Anim = { Class = cGUIRVAnimNode File = window.rva }\n"
         "  Blackness = { Class = cGUIRVGroupNode Anim = { Class = cGUIRVAnimNode File = window.rva } }\n"
         "  Window = { Class = cGUIRVGroupNode\n"
         "    Msg = { Class = cGUIRVDynamicTextNode Rectangle = msg FontSize = 12 VAlign = 2 HAlign = 2 }\n"
         "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = window_area }\n" +
         msgBoxButtonNode(0) + msgBoxButtonNode(1) + "  }\n}\n";
}

class MsgBoxSuite : public GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    PlatformLib::gProcessManager.SetUptimeSource(&clock);
    if (!OpenRig("gui_msgbox")) return;
    addTextFiles("msgbox.rvm");
    const auto clips = [](const std::string& name, const std::string& text) {
      return toolOutput(s_dir, "rvapack", text, name + ".txt",
                        shellQuote(s_dir + "/" + name + ".txt") + " " + shellQuote(s_dir + "/" + name + ".rva"),
                        name + ".rva");
    };
    s_rig->addFile("gui/gfx/window.rva", clips("window", "length 4\nrate 10\nloop 0\nclip in 0 2\nclip out 2 4\n"));
    s_rig->addFile("gui/gfx/button.rva", clips("button", "length 4\nrate 10\nloop 0\nclip default 0 2\n"
                                                         "clip select 2 4\n"));
    s_rig->addFile("gui/gfx/msgbox.rvm", msgBoxModel());
    s_rig->addFile("gui/gfx/button.rvm", msgBoxButtonModel());
    s_rig->addFile("gui/gfx/dim.rvt", pixelTexture(0, 0, 0, 160));
    s_rig->addFile("gui/gfx/window.rvt", pixelTexture(60, 90, 160));
    s_rig->addFile("gui/gfx/face.rvt", pixelTexture(230, 230, 230));
    s_rig->addFile("gui/msgbox.cfg", msgBoxMovie());
    s_rig->holder().displayWidth = s_rig->holder().displayHeight = 64;
    s_rig->holder().texts["YES"] = u"Yes";
    s_rig->holder().texts["GUI_NO"] = u"No";
    s_rig->holder().texts["MBOK"] = u"OK";
    s_rig->initialize();
    s_layer = makeLayer("MsgBox", 100);
    frame();  // the handler starts
  }
  static void TearDownTestSuite() {
    if (s_layer) {
      GUI::gGUI.RemoveGUILayer(s_layer.get());
      s_layer->Destroy();
      s_layer = nullptr;
    }
    if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Take()) {
      handler->Unregister();
      handler->Shutdown_AtExit();
    }
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
    GuiMovieSuite::TearDownTestSuite();
  }
  void TearDown() override {
    // Nothing is left on screen or queued for the next case.
    frames(60);
    EXPECT_FALSE(handler().IsActive());
    EXPECT_EQ(handler().GetQueueCount(), 0);
    GuiMovieSuite::TearDown();
  }

  // A message-box layer on the movie, loaded and added to the root.
  static Rv::SharedPointer<cGUIMsgBoxLayer> makeLayer(const char* name, s16 priority) {
    Rv::SharedPointer<cGUIMsgBoxLayer> layer(new cGUIMsgBoxLayer());
    layer->SetLayerName(Rv::String(name));
    layer->SetPriority(priority);
    layer->SetMovie(Rv::PureString("msgbox.cfg"));
    layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer.get());
    return layer;
  }

  static cGUIMsgBoxHandler& handler() { return *PlatformLib::Singleton<cGUIMsgBoxHandler>::Get(); }
  static cGUIMsgBoxLayer& layer() { return *s_layer; }

  // A request with the buttons "YES" (code 0) and "GUI_NO" (code 1).
  static cGUIDefaultMsgBoxInstance* yesNoRequest(s8 priority, u8 flags) {
    auto* request = new cGUIDefaultMsgBoxInstance();
    request->m_Priority = priority;
    request->m_Flags = flags;
    request->AddButton(0, Rv::PureString("YES"));
    request->AddButton(1, Rv::PureString("GUI_NO"));
    return request;
  }

  // One frame of the GUI, then one update of the processes.
  static void frame() {
    s_rig->frame();
    s_now += GuiRig::kFrameTime;
    PlatformLib::gProcessManager.Update();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A pressed GUI button as the layer receives it.
  static bool press(s32 code) {
    GUI::sButtonEventData event;
    event.m_Kind = GUI::sButtonEventData::kPressed;
    event.m_Button = code;
    return layer().OnButtonEvent(event);
  }
  // A tap at the pixel (x from the left, y from the top), through the
  // root's input: down for a frame, then up.
  static void tap(f32 x, f32 y) {
    const s32 id = s_rig->touchDown(x / 64.0f, y / 64.0f);
    frame();
    s_rig->touchUp(id);
    frame();
  }
  // The world x of button i's root.
  static f32 buttonX(s32 i) {
    cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(layer().GetButton(i).GetRoot().GetNode());
    Rv::Fp::Model* copy = model ? model->GetModel() : nullptr;
    return copy && copy->root() ? copy->root()->getWorldMatrix()[12] : -99.0f;
  }
  // The frame as the menus draw the layer in the pass after the post
  // effect.
  std::vector<u8> draw() {
    Rv::Graphics& graphics = *s_rig->holder().graphics;
    Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
    graphics.lock();
    s_rig->holder().context->setBackFrameBuffer();
    graphics.setViewport(0, 0, 64, 64);
    glClearColor(0.9f, 0.6f, 0.2f, 1);  // the screen under the box
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(s_layer.get())->Render(0x0885);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<u8> pixels = readPixels(64, 64);
    graphics.unlock();
    Rv::Graphics::m_activeGraphics = active;
    return pixels;
  }

  static double clock() { return s_now; }
  static inline double s_now = 0;
  static inline Rv::SharedPointer<cGUIMsgBoxLayer> s_layer;
};

// UCS-2 text as a std::u16string, for comparisons.
inline std::u16string text16(const Rv::PureUcs2& text) {
  std::u16string out;
  for (s32 i = 0; i < text.length(); ++i) out += char16_t(text[i]);
  return out;
}

}  // namespace rvtest
