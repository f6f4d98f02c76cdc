// Screens on real movies in the GUI rig (a 64 x 64 headless context for
// the suite): two screens crossing, the one being left still drawn beneath
// the new one, against tests/golden/gui_screen_cross.png; touch buttons on
// a node's "Area" child and touch areas on a rectangle area node, hit by
// touch rays in camera space.
//
// The fixture models are written in the test with the model writer: "a"
// holds a large quad left of the centre and the rectangle "rect_hit"
// (1 x 1 at (0, -1, 0)); "b" a smaller quad nearer the camera, over the
// right edge of a's quad. Both use a 2 x 2 texture (red, green, blue, white).
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUITouchArea.h"
#include "GUI/GUITouchButton.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/AllocationCounter.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiButtonScreens.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/GuiScreenRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using GUI::sGestureData;
using GUI::sTouchEventData;
using rvtest::GuiRigScreens;
using Rv::PureString;

std::string Model(const char* quads) {
  const std::string text = std::string("material quad effect gui_textured.fx\nparam textureSampler texture icon.rvt\n") +
                           "node movie {\n" + quads +
                           "  node rect_hit {\n    rectangle 1 1\n    translate 0 -1 0\n  }\n"
                           "}\n";
  return rvtest::writeGuiModel(text);
}

class GuiScreenCrossTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig()) return;
    s_rig->addFile("gui/preinit.cfg", "");
    s_rig->addFile("gui/gfx/a.rvm", Model("  node quad {\n    mesh quad.obj material quad\n    scale 0.8 0.8 1\n"
                                          "    translate -1 0.5 0\n  }\n"));
    s_rig->addFile("gui/gfx/b.rvm", Model("  node quad {\n    mesh quad.obj material quad\n    scale 0.5 0.5 1\n"
                                          "    translate -0.5 0.2 0.5\n  }\n"));
    s_rig->addFile("gui/gfx/icon.rvt", rvtest::rgbwTexture());
    s_rig->addFile("gui/a.cfg",
                   "Root = { Class = cGUIRVModelNode File = \"a.rvm\"\n"
                   "  Button = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit } }\n"
                   "  Hit = { Class = cGUIRVRectangleAreaNode Rectangle = rect_hit }\n"
                   "}\n");
    s_rig->addFile("gui/b.cfg", "Root = { Class = cGUIRVModelNode File = \"b.rvm\" }\n");
    std::string error;
    s_rig->addFile("gui/gfx/buttons.rvm", rvtest::buttonGridModel(30, error));
    EXPECT_TRUE(error.empty()) << error;
    s_rig->addFile("gui/buttons.cfg", rvtest::buttonGridMovie("buttons.rvm", 30));
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    if (HasFatalFailure()) return;
    rvtest::lookAtButtonGrid(m_camera);
    m_scene.setActiveCamera(&m_camera);
    m_screens = GuiRigScreens::Make("cross");
    m_screens->SetScene(&m_scene);
    m_a = m_screens->Add("a", "a.cfg");
    m_b = m_screens->Add("b", "b.cfg");
    m_screens->Load(*s_rig);
  }
  void TearDown() override {
    m_screens->Drop();
    GuiMovieSuite::TearDown();
  }
  // A touch ray through the scene point (x, y), from z 10 to z -10.
  static sTouchEventData TouchAt(f32 x, f32 y, s32 phase) {
    sTouchEventData e;
    e.m_TouchId = 3;
    e.m_Phase = phase;
    rvtest::aimGuiTouch(e, x, y);
    return e;
  }
  static sGestureData GestureAt(f32 x, f32 y, s32 type) {
    sGestureData g;
    g.m_TouchId = 3;
    g.m_Type = type;
    rvtest::aimGuiTouch(g, x, y);
    return g;
  }

  Rv::Fp::OrthoCamera m_camera;
  GuiRigScreens* m_screens = nullptr;
  rvtest::RecordingScreenHandler* m_a = nullptr;
  rvtest::RecordingScreenHandler* m_b = nullptr;
};

TEST_F(GuiScreenCrossTest, TheScreenLeftIsDrawnBeneathTheNewOne) {
  m_a->deactivateFrames = 10;
  m_screens->Activate(PureString("a"), 0);
  m_screens->Process(rvtest::GuiRig::kFrameTime);
  m_screens->NavForward(PureString("b"), 0, 0);
  m_screens->Process(rvtest::GuiRig::kFrameTime);
  ASSERT_EQ(m_screens->Deactivating(), "a");
  ASSERT_EQ(m_screens->GetCurrentScreen()->GetName(), PureString("b"));
  m_screens->PreRender();
  m_screens->Render();

  Rv::Graphics& graphics = *s_rig->holder().graphics;
  EXPECT_TRUE(rvtest::matchesGolden("gui_screen_cross",
                                    rvtest::renderGuiFrame(m_scene, *s_rig->holder().context, graphics), 64, 64, 8));
  graphics.unlock();

  // Once a has finished, only b is shown.
  for (s32 i = 0; i < 12; ++i) m_screens->Process(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(m_screens->Deactivating(), "");
  EXPECT_FALSE(m_screens->GetScreenByName(PureString("a"))->GetMovie()->IsShown());
  EXPECT_TRUE(m_screens->GetScreenByName(PureString("b"))->GetMovie()->IsShown());
}

TEST_F(GuiScreenCrossTest, ButtonsHitTheirAreaChild) {
  m_screens->Activate(PureString("a"), 0);
  GUI::cGUIScreen& a = *m_screens->GetCurrentScreen();
  Rv::SharedPointer<cGUIRVMovie> movie = a.GetMovie();
  cGUITouchButton button(movie, movie->GetNode(PureString("Root.Button")), 4, true);
  ASSERT_TRUE(button.GetArea().IsValid());
  const struct {
    f32 x, y;
    bool hit;
  } rays[] = {{0, -1, true}, {0.45f, -1.45f, true}, {0, 0, false}, {0.6f, -1, false}};
  for (const auto& r : rays) EXPECT_EQ(button.CheckTouch(TouchAt(r.x, r.y, 0)), r.hit) << r.x << "," << r.y;
}

// An area on the rectangle at (0, -1): a drag from its centre to (2, -1),
// outside it.
struct ExclusiveRow {
  bool exclusive;
  bool mirrored;
  bool kept;       // the touch stays tracked outside the area
  f32 lastValueX;  // point value (type 3) after the last move
};

class GuiTouchAreaOnNodeTest : public GuiScreenCrossTest, public ::testing::WithParamInterface<ExclusiveRow> {};

TEST_P(GuiTouchAreaOnNodeTest, AnExclusiveAreaKeepsADragThatLeavesIt) {
  const ExclusiveRow& row = GetParam();
  m_screens->Activate(PureString("a"), 0);
  Rv::SharedPointer<cGUIRVMovie> movie = m_screens->GetCurrentScreen()->GetMovie();
  cGUITouchArea area;
  area.Init(movie, movie->GetNode(PureString("Root.Hit")), cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypePoint);
  area.SetExclusive(row.exclusive);
  area.SetMirrored(row.mirrored);
  area.Activate();
  EXPECT_FLOAT_EQ(area.GetAreaWidth(), 1.0f);
  sTouchEventData down = TouchAt(0.25f, -1, sTouchEventData::kBegan);
  ASSERT_TRUE(area.OnTouchEvent(down));
  sGestureData start = GestureAt(0.25f, -1, sGestureData::kStart);
  area.OnGesture(start);
  ASSERT_TRUE(area.IsProcessing());
  EXPECT_NEAR(area.GetValue().x, row.mirrored ? -0.25f : 0.25f, 1e-5f);
  for (f32 x : {0.5f, 1.0f, 2.0f}) {
    sTouchEventData moved = TouchAt(x, -1, sTouchEventData::kMoved);
    area.OnTouchEvent(moved);
    area.Update(0.01f);
    sGestureData move = GestureAt(x, -1, sGestureData::kMove);
    area.OnGesture(move);
  }
  EXPECT_EQ(area.IsTouchOver(3), row.kept);
  EXPECT_EQ(area.IsProcessing(), row.kept);
  if (!row.kept) return;
  EXPECT_NEAR(area.GetValue().x, row.lastValueX, 1e-5f);
  // A claimed touch comes from the GUI input unconverted: the area converts
  // it with its movie's camera. Pixel (53, 42) of the 64 x 64 display is
  // the scene point (1.96875, -0.9375).
  sGestureData raw;
  raw.m_TouchId = 3;
  raw.m_Type = sGestureData::kMove;
  raw.m_X = 53;
  raw.m_Y = 42;
  area.OnGesture(raw);
  EXPECT_NEAR(area.GetValue().x, row.mirrored ? -1.96875f : 1.96875f, 1e-4f);
  EXPECT_NEAR(area.GetValue().y, row.mirrored ? -0.0625f : 0.0625f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rows, GuiTouchAreaOnNodeTest,
                         ::testing::Values(ExclusiveRow{true, false, true, 2.0f}, ExclusiveRow{true, true, true, -2.0f},
                                           ExclusiveRow{false, false, false, 0}));

// Frames of a running screen of 30 buttons (and two idle ones) under two
// moving touches: the GUI input's events through the collection's camera
// to the buttons' hit tests, and the movie's processing, allocate nothing.
TEST_F(GuiScreenCrossTest, FramesOfButtonScreensAllocateNothing) {
  GuiRigScreens* buttons = GuiRigScreens::Make("buttons", 1);
  buttons->SetScene(&m_scene);
  for (const char* name : {"x", "y", "z"}) buttons->Add(name, "buttons.cfg", new rvtest::ButtonGridHandler(30));
  buttons->Load(*s_rig);
  buttons->Activate(PureString("y"), 0);
  s_rig->frame();  // the root takes the collection among its active layers
  auto& handler = *static_cast<rvtest::ButtonGridHandler*>(buttons->GetCurrentScreen()->GetHandler());
  // Button 0's centre (-1.5, 1.2) is at (0.25, 0.3) of the display,
  // button 7's (-0.9, 0.6) at (0.35, 0.4); the touches begin there and
  // scroll right across their rows and back.
  const s32 touches[2] = {s_rig->touchDown(0.25f, 0.3f), s_rig->touchDown(0.35f, 0.4f)};
  const auto sweep = [&](s32 frame) {
    const f32 dx = 0.002f * f32(frame % 200 < 100 ? frame % 100 : 100 - frame % 100);
    s_rig->touchMove(touches[0], 0.25f + dx, 0.3f);
    s_rig->touchMove(touches[1], 0.35f + dx, 0.4f);
    s_rig->frame();
  };
  for (s32 i = 0; i < 200; ++i) sweep(i);
  rvtest::AllocationCounter counter;
  for (s32 i = 200; i < 400; ++i) sweep(i);
  EXPECT_EQ(counter.stop(), 0);
  // The touches did reach the buttons: the buttons on their way saw them,
  // and button 7 (clicking on touch-down) clicked when its touch began.
  EXPECT_GT(handler.target.overs, 1);
  EXPECT_GE(handler.target.clicks, 1);
  for (s32 touch : touches) s_rig->touchUp(touch);
  s_rig->frame();
  buttons->Drop();
}

}  // namespace
