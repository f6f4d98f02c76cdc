// The widgets on a movie in the GUI rig (one headless context for the
// suite): dynamic texts and their fades and backgrounds, the blinking
// label against Python's sine, the area layout, the touch scroller's
// release speed, the scroll bar (showing, hiding, dragging, placing its
// thumb, refusing a movie without its nodes), and a drawn row of labels
// with a scroll bar against its golden image.
//
// The model is written in the test with the model writer: planes with a
// fading material, the rectangles of the texts, the bar and the layout
// area; the font is fontpack's DejaVu Sans at 12 pixels; the show/hide
// clips come from rvapack.
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/TouchScroller.h"
#include "GUI/Font/GUIRVFont.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GraphicsLib.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RenderableTextObject.h"
#include "GUI/Layout/LayoutBox.h"

#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiFinger.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"
#include "support/TextMaterialDesc.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

std::string widgetsModel() {
  const std::string text =
      // Sorted by name: models find their materials by a binary search.
      "material barbg effect gui_text.fx priority 2\nparam alpha float 0.6\nparam color float4 0.2 0.3 0.9 1\n"
      "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
      "param textureSampler texture white.rvt\n"
      "material fade effect gui_text.fx priority 2\nparam alpha float 0.6\nparam color float4 0.2 0.3 0.9 1\n"
      "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
      "param textureSampler texture white.rvt\n"
      + rvtest::textMaterialLines() +
      "material thumb effect gui_text.fx priority 4\nparam alpha float 1\nparam color float4 1 0.5 0 1\n"
      "param fadeHorizontal float4 0 0 0 0\nparam fadeVertical float4 0 0 0 0\n"
      "param textureSampler texture white.rvt\n"
      "node widgets {\n"
      "  node camera {\n    camera ortho -0.32 0.32 -0.32 0.32 0.1 100\n    translate 0 0 10\n  }\n"
      // Out of the drawn frame: its material's fades are what the tests read.
      "  node background {\n    mesh quad.obj material fade\n    scale 0.2 0.05 1\n    translate 0 5 0\n  }\n"
      // The text material is kept only when a mesh uses it: one out of view.
      "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n    translate 5 5 0\n  }\n"
      "  node rect_title {\n    rectangle 0.5 0.12\n    translate 0 0.2 0\n  }\n"
      "  node rect_a {\n    rectangle 0.16 0.1\n    translate -0.2 0 0\n  }\n"
      "  node rect_b {\n    rectangle 0.16 0.1\n    translate 0 0 0\n  }\n"
      "  node rect_c {\n    rectangle 0.16 0.1\n    translate 0.2 0 0\n  }\n"
      "  node area {\n    rectangle 2 1\n  }\n"
      "  node row {\n    rectangle 0.56 0.12\n    translate -0.04 0 0\n  }\n"
      "  node bar {\n    rectangle 0.04 0.4\n    translate 0.28 -0.05 0\n  }\n"
      // The thumb is placed by its world matrix: its mesh has its size.
      "  node thumb {\n    mesh thumb.obj material thumb\n  }\n"
      "  node bar_bg {\n    mesh quad.obj material barbg\n    scale 0.02 0.2 1\n    translate 0.28 -0.05 0\n  }\n"
      "}\n";
  return rvtest::writeGuiModel(text, {{"thumb.obj", "v -0.02 -0.03 0\nv 0.02 -0.03 0\nv 0.02 0.03 0\nv -0.02 0.03 0\n"
                                                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"}});
}

// The scroll bar's movie: a bar, its thumb and background, and (with
// anim) the show/hide clips.
std::string barMovie(bool anim, bool thumb = true) {
  std::string text =
      "Root = { Class = cGUIRVModelNode File = widgets.rvm\n"
      "  Bar = { Class = cGUIRVGroupNode\n";
  if (thumb) text += "    Thumb = { Class = cGUIRVPlaneNode Plane = thumb }\n";
  text +=
      "    Bar = { Class = cGUIRVRectangleAreaNode Rectangle = bar }\n"
      "    Deco = { Class = cGUIRVGroupNode BG = { Class = cGUIRVPlaneNode Plane = bar_bg }\n"
      "      BarTouch = { Class = cGUIRVRectangleAreaNode Rectangle = bar } }\n";
  if (anim) text += "    Anim = { Class = cGUIRVAnimNode File = clips.rva }\n";
  text += "  }\n}\n";
  return text;
}

// A list that the bar scrolls: its position and whether it can scroll.
struct ListDouble {
  f32 pos = 0;
  bool scrollable = false;
  s32 next = 0;
  s32 prev = 0;
  void ScrollBar_SetScrollPos(f32 p) { pos = p; }
  f32 ScrollBar_GetScrollPos() const { return pos; }
  void ScrollBar_OnNext() { ++next; }
  void ScrollBar_OnPrev() { ++prev; }
};

}  // namespace

template <>
f32 tBasicScrollBarTarget<ListDouble>::GetScrollRangeSize() const {
  return 2.0f;
}
template <>
bool tBasicScrollBarTarget<ListDouble>::IsEnabled() const {
  return m_Owner->scrollable;
}

namespace {

class GuiWidgetsTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    GUI::log_gui.setLevel(Rv::logNotice);
    if (!OpenRig("gui_widgets")) return;
    addTextFiles("widgets.rvm");
    // Clip 0 shows the bar (0 to 0.5 s), clip 1 hides it (0.5 s to 1 s).
    s_rig->addFile("gui/gfx/clips.rva",
                   rvtest::toolOutput(s_dir, "rvapack", "length 10\nrate 10\nloop 0\nclip in 0 5\nclip out 5 10\n",
                              "clips.txt",
                              rvtest::shellQuote(s_dir + "/clips.txt") + " " + rvtest::shellQuote(s_dir + "/clips.rva"),
                              "clips.rva"));
    s_rig->addFile("gui/gfx/widgets.rvm", widgetsModel());
    s_rig->holder().texts["score"] = u"Score";
    s_rig->initialize();
  }
  // A movie, loaded and shown.
  Rv::SharedPointer<cGUIRVMovie> movie(const std::string& name, const std::string& text) {
    Rv::SharedPointer<cGUIRVMovie> made = GuiMovieSuite::movie(name, text);
    made->Show();
    made->Process(rvtest::GuiRig::kFrameTime);
    return made;
  }
  static f32 alphaOf(const cRenderableTextObject* text) {
    const Rv::EffectMaterial* material = text ? text->Material() : nullptr;
    if (!material) return -1;
    const s32 i = material->getParameterIndexByName("alpha");
    return i < 0 ? -1 : material->parameters[i].value[0];
  }
  static const float* parameter(Rv::EffectMaterial* material, const char* name) {
    const s32 i = material ? material->getParameterIndexByName(name) : -1;
    return i < 0 ? nullptr : material->parameters[i].value;
  }

  GUI::cGUIComponentGroup m_group;
};

const char* const kTitleMovie =
    "Root = { Class = cGUIRVModelNode File = widgets.rvm Abstract = true\n"
    "  Title = { Class = cGUIRVGroupNode\n"
    "    Text = { Class = cGUIRVDynamicTextNode Rectangle = rect_title Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 2 }\n"
    "    Background = { Class = cGUIRVPlaneNode Plane = background }\n"
    "  }\n"
    "  Bare = { Class = cGUIRVDynamicTextNode Rectangle = rect_a Alpha = 0.5 FontSize = 12 }\n"
    "  Blink = { Class = cGUIRVDynamicTextNode Rectangle = rect_b Alpha = 1 FontSize = 12 }\n"
    "}\n";

// --- Dynamic text.

// A change fades out in 10 updates and in in 10 more at any frame time;
// ForceText ends a fade at once; an unchanged text does nothing.
TEST_F(GuiWidgetsTest, DynamicTextFadesByUpdates) {
  auto m = movie("title.cfg", kTitleMovie);
  for (const f32 dt : {1.0f / 64, 0.1f, 1.0f}) {
    SCOPED_TRACE(::testing::Message() << "dt " << dt);
    auto* title = new cDynamicTextComponent(&m_group, m, PureString("Root.Title"), 1);
    title->PostInitialize();
    EXPECT_FALSE(title->GetTextNode().GetNode()->IsVisible());
    title->SetText(Rv::Ucs2("One"));
    title->Activate();  // at full alpha at once
    cRenderableTextObject* text = title->GetTextNode().AsText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title->GetState(), cDynamicTextComponent::STATE_STEADY);
    EXPECT_FLOAT_EQ(alphaOf(text), 1.0f);
    title->SetText(Rv::Ucs2("Two"));
    EXPECT_EQ(title->GetState(), cDynamicTextComponent::STATE_FADING_OUT);
    s32 out = 0;
    while (title->GetState() == cDynamicTextComponent::STATE_FADING_OUT && out < 100) {
      title->Update(dt);
      ++out;
    }
    s32 in = 0;
    while (title->GetState() == cDynamicTextComponent::STATE_FADING_IN && in < 100) {
      title->Update(dt);
      ++in;
    }
    // 1.0 - 10 x 0.1 in floats may stop a hair above 0: one more update.
    EXPECT_GE(out, 10);
    EXPECT_LE(out, 11);
    EXPECT_GE(in, 10);
    EXPECT_LE(in, 11);
    EXPECT_EQ(out + in, 21 - (out == 10 && in == 10));
    EXPECT_FLOAT_EQ(alphaOf(text), 1.0f);
    EXPECT_TRUE(title->GetText() == Rv::Ucs2("Two"));
    // The same text again: nothing.
    title->SetText(Rv::Ucs2("Two"));
    EXPECT_EQ(title->GetState(), cDynamicTextComponent::STATE_STEADY);
    // ForceText in the middle of a fade ends it at the target alpha.
    title->SetText(Rv::Ucs2("Three"));
    for (int i = 0; i < 4; ++i) title->Update(dt);
    EXPECT_LT(alphaOf(text), 0.7f);
    title->ForceText(Rv::Ucs2("Four"));
    EXPECT_EQ(title->GetState(), cDynamicTextComponent::STATE_STEADY);
    EXPECT_FLOAT_EQ(alphaOf(text), 1.0f);
    // Deactivation fades out and keeps the component busy until 0.
    title->Deactivate();
    EXPECT_TRUE(title->IsBusy());
    for (int i = 0; i < 12; ++i) title->Update(dt);
    EXPECT_FALSE(title->IsBusy());
    EXPECT_FLOAT_EQ(alphaOf(text), 0.0f);
    title->Deactivated();
    EXPECT_FALSE(title->GetTextNode().GetNode()->IsVisible());
    delete title;
  }
  m->Hide();
}

// The background is fitted over the measured text with borders of 0.3 and
// 0.1; an empty text hides it; a text node without a group has none.
TEST_F(GuiWidgetsTest, DynamicTextBackground) {
  auto m = movie("title.cfg", kTitleMovie);
  auto* title = new cDynamicTextComponent(&m_group, m, PureString("Root.Title"), 1);
  title->PostInitialize();
  title->SetText(Rv::Ucs2("Score"));
  title->Activate();
  const cRenderableTextObject* text = title->GetTextNode().AsText();
  ASSERT_TRUE(text && title->GetBackground().IsValid());
  EXPECT_TRUE(title->GetBackground().GetNode()->IsVisible());
  const GUI::sTextInfo& info = text->TextInfo();
  ASSERT_GT(info.m_Width, 0.0f);
  // The fade parameters hold the four points: horizontal (x0 s + 1, s,
  // -t, x3 (-t) + 1) with s = 1 / (x1 - x0), t = 1 / (x3 - x2), vertical
  // likewise with y down.
  Rv::EffectMaterial* material = title->GetBackground().AsMaterial(0);
  const float* h = parameter(material, "fadeHorizontal");
  const float* v = parameter(material, "fadeVertical");
  ASSERT_TRUE(h && v);
  const f32 x0 = (h[0] - 1) / h[1], x3 = (h[3] - 1) / h[2];
  const f32 y0 = (v[0] - 1) / v[1], y3 = (v[3] - 1) / v[2];
  EXPECT_NEAR(x3 - x0, info.m_Width + 2 * 0.3f, 1e-3f);
  EXPECT_NEAR(std::fabs(y0 - y3), info.m_Height + 2 * 0.1f, 1e-3f);
  EXPECT_NEAR(1 / h[1], 0.3f, 1e-3f);
  EXPECT_NEAR(std::fabs(1 / v[2]), 0.1f, 1e-3f);
  // Centred on the text's box (the text is centred in its rectangle).
  EXPECT_NEAR((x0 + x3) / 2, info.m_Left + info.m_Width / 2 - text->BoxWidth() / 2, 1e-3f);
  title->ForceText(Rv::Ucs2(""));
  EXPECT_FALSE(title->GetBackground().GetNode()->IsVisible());
  title->ForceText(Rv::Ucs2("Score"));
  EXPECT_TRUE(title->GetBackground().GetNode()->IsVisible());
  // Bound straight to a text node: no background, the same fades.
  auto* bare = new cDynamicTextComponent(&m_group, m, PureString("Root.Bare"), 2);
  bare->PostInitialize();
  bare->SetText(Rv::Ucs2("x"));  // inactive: only stored
  EXPECT_EQ(bare->GetState(), cDynamicTextComponent::STATE_STEADY);
  bare->Activate();
  EXPECT_FALSE(bare->GetBackground().IsValid());
  EXPECT_FLOAT_EQ(alphaOf(bare->GetTextNode().AsText()), 0.5f);
  bare->SetText(Rv::Ucs2("y"));
  for (int i = 0; i < 7; ++i) bare->Update(0.02f);
  EXPECT_EQ(bare->GetState(), cDynamicTextComponent::STATE_FADING_IN);
  delete bare;
  delete title;
  m->Hide();
}

// |sin| pulses between the minimum and the maximum, sampled by Python at
// the same steps.
TEST_F(GuiWidgetsTest, BlinkingLabelFollowsTheSine) {
  auto m = movie("title.cfg", kTitleMovie);
  const cBlinkingLabelComponent::sDescriptor d{0.2f, 1.0f, 3.14159265f};
  auto* blink = new cBlinkingLabelComponent(&m_group, m, PureString("Root.Blink"), d, 3);
  blink->PostInitialize();
  blink->Activate();
  cRenderableTextObject* text = blink->GetNodeOwner().AsText();
  ASSERT_NE(text, nullptr);
  EXPECT_FLOAT_EQ(alphaOf(text), 0.2f);
  const s32 steps = 64;
  const f32 dt = 1.0f / 64;
  std::string out;
  ASSERT_EQ(rvtest::runCommand("python3 -c \"import math\nfor i in range(1, 65): "
                               "print(repr(0.2 + 0.8 * abs(math.sin(i / 64 * 3.14159265))))\"",
                               out),
            0)
      << out;
  std::istringstream lines(out);
  for (s32 i = 1; i <= steps; ++i) {
    blink->Update(dt);
    f64 expected = 0;
    ASSERT_TRUE(lines >> expected) << i;
    EXPECT_NEAR(alphaOf(text), expected, 2e-5) << "step " << i;
  }
  // Activating again while active does not restart the pulse.
  blink->Activate();
  EXPECT_FLOAT_EQ(blink->GetTime(), 1.0f);
  blink->Deactivated();
  EXPECT_FALSE(blink->GetNodeOwner().GetNode()->IsVisible());
  delete blink;
  m->Hide();
}

// --- Layout on an area.

// Three boxes of 40 x 30 units in a row on a 2 x 1 rectangle (200 x 100
// units from (-100, -50)), padding 10, centred: x from -100 + (200 - 140) /
// 2 = -70, then -20 and 30; y -50 + (100 - 30) / 2 = -15. Centres -50, 0,
// 50 and 0.
TEST_F(GuiWidgetsTest, AreaLayoutPlacesButtonsOnTheRectangle) {
  auto m = movie("area.cfg",
                 "Root = { Class = cGUIRVModelNode File = widgets.rvm\n"
                 "  Area = { Class = cGUIRVRectangleAreaNode Rectangle = area }\n"
                 "}\n");
  auto* layout = new GUI::cGUILayoutLinear();
  layout->m_Orientation = 0;
  layout->m_Padding = 10;
  guitest::LayoutBox boxes[3] = {{40, 30}, {40, 30}, {40, 30}};
  for (auto& box : boxes) layout->AddObject(&box);
  auto* area = new cGUIAreaLayoutComponent(&m_group, m, PureString("Root.Area"), 4, layout);
  area->PostInitialize();
  area->Activate();
  const s32 centres[3] = {-50, 0, 50};
  for (s32 i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].m_At.x + boxes[i].m_Size.width / 2, centres[i]) << i;
    EXPECT_EQ(boxes[i].m_At.y + boxes[i].m_Size.height / 2, 0) << i;
    EXPECT_NE(boxes[i].m_At.space, nullptr);
  }
  layout->m_Objects.removeAll();
  delete area;
  m->Hide();
}

// --- Touches on areas.

using rvtest::Finger;

// A vertical list of one row per area unit (a 2 x 1 rectangle, one row):
// dragged 0.02 rows in the last frame, it flings at 0.02 x 33 = 0.66.
TEST_F(GuiWidgetsTest, TouchScrollerReleaseSpeed) {
  auto m = movie("list.cfg",
                 "Root = { Class = cGUIRVModelNode File = widgets.rvm\n"
                 "  List = { Class = cGUIRVRectangleAreaNode Rectangle = area }\n"
                 "}\n");
  cGUIRVMovieNodeOwner list;
  list.Set(m, PureString("Root.List"));
  cAbstractSelector selector;
  cAbstractSelector::sDescriptor d;
  d.m_Selector = {0.1f, 50, 0.3f, 20, 8, 50, 4.5f, 0.2f, 10, false};
  d.m_Scroller = {8.0f, 0.7f, 0.1f, &list, cGUITouchAreaBase::kFilterVertical, false};
  d.m_Vertical = true;
  selector.Init(d);
  selector.SetupTouchScroller(1);
  selector.SetRange(40);
  selector.Unlock();
  EXPECT_FLOAT_EQ(selector.GetScroller().GetItemHeight(), 1.0f);
  EXPECT_FLOAT_EQ(selector.GetScroller().GetItemWidth(), 2.0f);
  Finger<cAbstractSelector> finger{selector};
  finger.down(0, 0);
  selector.Process(1.0f / 64);
  f32 y = 0;
  for (int i = 0; i < 3; ++i) {
    y += 0.02f;
    finger.move(0, y, GUI::sGestureData::kVertical);
    selector.Process(1.0f / 64);
    EXPECT_EQ(selector.GetState(), cAbstractSelector::STATE_DRAGGING);
  }
  // Dragged 0.06 rows from row 1.
  EXPECT_NEAR(selector.GetScroller().GetScrollY(), 1.06f, 1e-4f);
  EXPECT_NEAR(selector.GetScroller().GetYScrollSpeed(), 0.66f, 1e-4f);
  finger.up();
  selector.Process(1.0f / 64);
  EXPECT_EQ(selector.GetState(), cAbstractSelector::STATE_ANIMATING);
  EXPECT_NEAR(selector.GetSelector().GetVelocity(), 0.66f, 1e-4f);
  selector.Lock();
  EXPECT_EQ(selector.GetState(), cAbstractSelector::STATE_IDLE);
  m->Hide();
}

}  // namespace

namespace {

// --- Scroll bars.

struct BarFixture {
  ListDouble list;
  tBasicScrollBarTarget<ListDouble> target{&list};
};

// Without "Anim": hidden at activation while the list cannot scroll, shown
// once it can; a drag above the bar gives 0, below it 1; the thumb at 0.5
// sits on the bar's centre; without a target it hides itself.
TEST_F(GuiWidgetsTest, ScrollBarFollowsItsTarget) {
  auto m = movie("bar.cfg", barMovie(false));
  BarFixture f;
  auto* bar = new cGUIScrollBar(&m_group, m, PureString("Root.Bar"), 7);
  bar->PostInitialize();
  ASSERT_TRUE(bar->HasNodes());
  bar->SetTarget(&f.target);
  bar->Activate();
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(bar->GetThumb().GetNode()->IsVisible());
  EXPECT_FALSE(bar->IsBusy());
  f.list.scrollable = true;
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(bar->GetThumb().GetNode()->IsVisible());
  // The thumb follows the list; at 0.5 it is on the bar's centre (0.28,
  // -0.05), at 0 on its top edge (0.15).
  const auto thumbAt = [&] { return bar->GetThumb().AsSpace()->getWorldMatrix().getTranslation(); };
  f.list.pos = 0.5f;
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_NEAR(thumbAt().x, 0.28f, 1e-5f);
  EXPECT_NEAR(thumbAt().y, -0.05f, 1e-5f);
  f.list.pos = 0;
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_NEAR(thumbAt().y, 0.15f, 1e-5f);
  // Drags: started on the bar, then above its top and below its bottom.
  Finger<cGUIScrollBarTouchArea> finger{bar->GetTouchArea()};
  finger.down(0.28f, -0.05f);
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(bar->GetDragState(), cGUIScrollBar::DRAG_DRAGGING);
  EXPECT_NEAR(f.list.pos, 0.5f, 1e-4f);
  struct Row {
    f32 y;
    f32 pos;
  };
  for (const Row row : {Row{0.4f, 0.0f}, Row{-0.45f, 1.0f}, Row{0.05f, 0.25f}}) {
    finger.move(0.28f, row.y, GUI::sGestureData::kVertical);
    bar->Update(rvtest::GuiRig::kFrameTime);
    EXPECT_NEAR(f.list.pos, row.pos, 1e-4f) << "y " << row.y;
  }
  finger.up();
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_EQ(bar->GetDragState(), cGUIScrollBar::DRAG_IDLE);
  // No target: hidden on the next update.
  bar->SetTarget(nullptr);
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(bar->GetThumb().GetNode()->IsVisible());
  bar->Deactivate();
  bar->Deactivated();
  delete bar;
  m->Hide();
}

// With "Anim": hidden at once (the end of clip 1, nothing playing) while
// the list cannot scroll; shown with clip 0 when it can; busy until the
// hide clip ends after deactivation.
TEST_F(GuiWidgetsTest, ScrollBarShowsAndHidesWithItsClips) {
  auto m = movie("bar_anim.cfg", barMovie(true));
  BarFixture f;
  auto* bar = new cGUIScrollBar(&m_group, m, PureString("Root.Bar"), 7);
  bar->PostInitialize();
  bar->SetTarget(&f.target);
  bar->SetPlayAnimOnDeactivate(true);
  bar->Activate();
  cGameGUIRVAnim* anim = bar->GetAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(anim->GetTime(), 1.0f);
  f.list.scrollable = true;
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(anim->GetActiveClip(), 0);
  EXPECT_TRUE(bar->IsBusy());
  bar->Deactivate();
  EXPECT_EQ(anim->GetActiveClip(), 1);
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_TRUE(bar->IsBusy());
  for (int i = 0; i < 40 && anim->IsPlaying(); ++i) {
    m->Process(0.05f);
    bar->Update(0.05f);
    EXPECT_TRUE(bar->IsBusy() || !anim->IsPlaying());
  }
  bar->Update(0.05f);
  EXPECT_FALSE(bar->IsBusy());
  bar->Deactivated();
  delete bar;
  m->Hide();
}

// A movie without "Thumb": refused at activation with the movie and the
// path, and hidden whatever the target says.
TEST_F(GuiWidgetsTest, ScrollBarWithoutThumbIsRefused) {
  auto m = movie("bar_nothumb.cfg", barMovie(false, false));
  BarFixture f;
  f.list.scrollable = true;
  auto* bar = new cGUIScrollBar(&m_group, m, PureString("Root.Bar"), 7);
  bar->PostInitialize();
  bar->SetTarget(&f.target);
  bar->Activate();
  EXPECT_EQ(logged("scroll bar \"Root.Bar\" of movie \"gui/bar_nothumb.cfg\": no \"Thumb\" or \"Bar\" below it; it stays hidden"),
            1u);
  bar->Update(rvtest::GuiRig::kFrameTime);
  EXPECT_FALSE(bar->IsShown());
  delete bar;
  m->Hide();
}

// The animated variant places the thumb by "PosAnim" at the position's
// share of its length.
TEST_F(GuiWidgetsTest, AnimatedScrollBarPlaysItsPosition) {
  std::string text = barMovie(false);
  text.insert(text.find("    Bar = {"), "    PosAnim = { Class = cGUIRVAnimNode File = clips.rva }\n");
  auto m = movie("bar_pos.cfg", text);
  auto* bar = new cGUIAnimatedScrollBar(&m_group, m, PureString("Root.Bar"), 8);
  bar->PostInitialize();
  cGameGUIRVAnim* anim = bar->GetPosAnim().AsAnim();
  ASSERT_NE(anim, nullptr);
  bar->SetScrollPos(0.25f);
  EXPECT_FLOAT_EQ(anim->GetTime(), 0.25f);
  bar->SetScrollPos(2.0f);
  EXPECT_FLOAT_EQ(anim->GetTime(), 1.0f);
  delete bar;
  m->Hide();
}

// --- Drawn.

// A label as a layout object: a slot of the label's rectangle size whose
// text is placed on the slot's centre (positions run down in y).
class LabelSlot : public GUI::cGUILayoutObjectInterface {
 public:
  explicit LabelSlot(cRenderableTextObject* text) : m_Text(text) {}
  void OnMeasure(const GUI::sGUILayoutMeasureParam&) override { m_Measured = {16, 10}; }
  void OnLayout(const GUI::sGUILayoutRefPosition& at, const GUI::sGUILayoutSize& size) override {
    Rv::Matrix_float offset;
    offset.loadTranslation({(f32(at.x) + f32(size.width) / 2) * 0.01f, -(f32(at.y) + f32(size.height) / 2) * 0.01f, 0});
    m_Text->SetWorldMatrix(at.space ? at.space->getWorldMatrix() * offset : offset);
  }
  GUI::cGUILayoutParam* GetParams() const override { return nullptr; }

 private:
  cRenderableTextObject* m_Text;
};

// A row of three labels laid out on an area (0.56 x 0.12 at (-0.04, 0):
// slots of 16 x 10 units with 4 between, centred) and a scroll bar with
// its thumb a quarter down.
TEST_F(GuiWidgetsTest, RowOfLabelsWithAScrollBarIsDrawn) {
  std::string text = barMovie(false);
  text.insert(text.rfind("}"),
              "  Row = { Class = cGUIRVRectangleAreaNode Rectangle = row }\n"
              "  A = { Class = cGUIRVDynamicTextNode Rectangle = rect_b Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 2 }\n"
              "  B = { Class = cGUIRVDynamicTextNode Rectangle = rect_b Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 2 }\n"
              "  C = { Class = cGUIRVDynamicTextNode Rectangle = rect_b Alpha = 1 FontSize = 12 VAlign = 2 HAlign = 2 }\n");
  auto m = movie("row.cfg", text);
  const char* const paths[] = {"Root.A", "Root.B", "Root.C"};
  const char16_t* const words[] = {u"Ab", u"cd", u"Ef"};
  auto* row = new GUI::cGUILayoutLinear();
  row->m_Orientation = 0;
  row->m_Padding = 4;
  std::vector<std::unique_ptr<LabelSlot>> slots;
  for (int i = 0; i < 3; ++i) {
    auto* label = new cSimpleLabelComponent(&m_group, m, PureString(paths[i]), 10 + i, true);
    label->PostInitialize();
    label->GetNodeOwner().Show();
    label->SetText(Rv::PureUcs2(reinterpret_cast<const u16*>(words[i]), 2));
    slots.emplace_back(new LabelSlot(label->GetNodeOwner().AsText()));
    row->AddObject(slots.back().get());
  }
  m->Process(rvtest::GuiRig::kFrameTime);
  auto* area = new cGUIAreaLayoutComponent(&m_group, m, PureString("Root.Row"), 20, row);
  area->PostInitialize();
  area->Activate();
  BarFixture f;
  f.list.scrollable = true;
  f.list.pos = 0.25f;
  auto* bar = new cGUIScrollBar(&m_group, m, PureString("Root.Bar"), 7);
  bar->PostInitialize();
  bar->SetTarget(&f.target);
  bar->Activate();
  auto* font = static_cast<GUI::cGUIRVFont*>(lib().GetFontStorage().GetFont(0));
  EXPECT_TRUE(rvtest::matchesGolden("gui_layout_row",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, font),
                                    64, 64, 8));
  row->m_Objects.removeAll();
  m_group.Deactivated();
  m->Hide();
}

}  // namespace
