// The text switch in the GUI rig (one headless context for the suite):
// the layout of measured options, the opaque option under the reference
// point, taps, a linked switch that follows, and the drawn row.
//
// The model is seen through a camera 2.56 units wide: two switch windows
// 2.0 x 0.4 ("sw" above, "sw2" below). The texts are DejaVu Sans at 12
// pixels (fontpack); for exact widths the layout case turns the holder's
// font scale so that one "n" measures 0.05 and writes texts of 20, 40 and
// 30 of them.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/METROTextSwitch.h"

#include "support/EventRecordingGroup.h"
#include "support/GuiMovieFrame.h"
#include "support/TextMaterialDesc.h"

#include "rv/graphics/EffectMaterial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;

std::string switchModel() {
  return rvtest::writeGuiModel(rvtest::textMaterialLines() +
                               "node page {\n"
                               "  node text_keeper {\n    mesh quad.obj material text\n    scale 0.01 0.01 1\n"
                               "    translate 5 5 0\n  }\n"
                               "  node sw {\n    rectangle 2.0 0.4\n    translate 0 0.5 0\n  }\n"
                               "  node sw2 {\n    rectangle 2.0 0.4\n    translate 0 -0.5 0\n  }\n"
                               "}\n");
}

std::string switchNode(const char* name, const char* rectangle, int fontSize) {
  return std::string("  ") + name + " = { Class = cGUIRVGroupNode\n    Area = { Class = cGUIRVRectangleAreaNode Rectangle = " +
         rectangle + " }\n    Sample = { Class = cGUIRVDynamicTextNode Rectangle = " + rectangle +
         " Alpha = 1 FontSize = " + std::to_string(fontSize) + " VAlign = 2 HAlign = 4 Color = 0xFFFFFF } }\n";
}

std::string pageMovie(int fontSize) {
  return "Root = { Class = cGUIRVModelNode File = switches.rvm\n" + switchNode("A", "sw", fontSize) +
         switchNode("B", "sw2", fontSize) + "}\n";
}

std::u16string repeat(char16_t c, int n) { return std::u16string(size_t(n), c); }

class METROTextSwitchTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("metro_switch")) return;
    addTextFiles("switches.rvm");
    s_rig->addFile("gui/gfx/switches.rvm", switchModel());
    s_rig->holder().texts["FILTER_ALL"] = u"ALL";
    s_rig->initialize();
  }
  void TearDown() override {
    m_group.Deactivated();
    m_group.DeleteComponents();
    if (m_movie) m_movie->Hide();
    s_rig->holder().fontScale = 1.0f;
    GuiMovieSuite::TearDown();
  }

  // Switches on "Root.A" (and "Root.B") of a page whose texts have that
  // font size; post-initialised, not activated.
  cMETROTextSwitch& make(const char* path, int fontSize = 14) {
    if (!m_movie) {
      m_movie = movie("page.cfg", pageMovie(fontSize));
      m_movie->Show();
    }
    auto* made = new cMETROTextSwitch(&m_group, m_movie, PureString(path), 5);
    made->SetFlag(GUI::cGUIComponent::kEnabled, false);  // activated by the case
    made->PostInitialize();
    m_group.Activate();
    return *made;
  }
  static void add(cMETROTextSwitch& s, const std::vector<std::u16string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      s.AddTextOption(Rv::PureUcs2(reinterpret_cast<const u16*>(texts[i].data()), s32(texts[i].size())),
                      s32(10 * (i + 1)));
    }
  }
  // One "n" measures 0.05: font scale = 0.05 / (advance x size x 0.01 / height).
  void exactWidths(s32 fontSize) {
    GUI::cGUIBasicFont* font = lib().GetFontStorage().GetFont(0);
    ASSERT_NE(font, nullptr);
    const f32 advance = font->GetGlyphInfo(u'n')->m_Width;
    s_rig->holder().fontScale = 0.05f * font->m_Height / (advance * f32(fontSize) * 0.01f);
    // Glyph spacing (the scale, cut to hundredths) must vanish.
    ASSERT_LT(f32(fontSize) * 0.01f / font->m_Height * s_rig->holder().fontScale, 0.01f);
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_movie->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  void settle(cMETROTextSwitch& s) {
    for (int i = 0; i < 600 && s.GetState() != cDialSwitchBaseComponent::STATE_IDLE; ++i) frame();
    ASSERT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  }
  static f32 alpha(const cRenderableTextObject* text) {
    if (!text || !text->Material()) return -1;
    for (const auto& p : text->Material()->parameters) {
      if (p.name == PureString("alpha")) return p.value[0];
    }
    return -1;
  }
  // A tap x units right of the switch's window centre (world space: the
  // window "sw" lies at y 0.5).
  static GUI::sGestureData tap(f32 x, f32 y = 0.5f) {
    GUI::sGestureData g;
    g.m_Type = GUI::sGestureData::kTap;
    g.m_TouchId = 3;
    g.m_Point = {x, y, 10};
    g.m_Vector = {0, 0, -20};
    return g;
  }

  rvtest::EventRecordingGroup m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
};

TEST_F(METROTextSwitchTest, RegisteredAsALinearSwitch) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  cClassRTIBase* rti = registry.GetClass(PureString("cMETROTextSwitch"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cLinearSwitchBaseComponent"))));
  cObjectPtr object = rti->CreateObject();
  EXPECT_NE(object.m_Object, nullptr);
  rti->DestroyObject(object);
}

TEST_F(METROTextSwitchTest, MeasuredOptionsLieSideBySideWithinTheDialLimits) {
  struct Case {
    bool rightToLeft;
    f32 positions[3];
    f32 strip;
    f32 limits[4];  // min target, min position, max target, max position
  };
  // Right to left the row starts one window (2.0) in and an option's
  // position is its right end.
  const Case cases[] = {
      {false, {0, 1.3f, 3.6f}, 5.4f, {0, -0.65f, 3.6f, 4.5f}},
      {true, {3.3f, 5.6f, 7.4f}, 7.4f, {3.3f, 2.65f, 7.4f, 8.3f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rightToLeft);
    exactWidths(14);
    cMETROTextSwitch& s = make("Root.A");
    s.SetRightToLeft(k.rightToLeft);
    add(s, {repeat(u'n', 20), repeat(u'n', 40), repeat(u'n', 30)});
    s.Activate();
    const f32 widths[] = {1.3f, 2.3f, 1.8f};
    for (s32 i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.GetOption(i).m_Width, widths[i], 1e-4f) << i;
      EXPECT_NEAR(s.GetOption(i).m_Position, k.positions[i], 1e-4f) << i;
    }
    EXPECT_NEAR(s.GetStripLength(), k.strip, 1e-4f);
    EXPECT_NEAR(s.GetMinTarget(), k.limits[0], 1e-4f);
    EXPECT_NEAR(s.GetMinPosition(), k.limits[1], 1e-4f);
    EXPECT_NEAR(s.GetMaxTarget(), k.limits[2], 1e-4f);
    EXPECT_NEAR(s.GetMaxPosition(), k.limits[3], 1e-4f);
    EXPECT_NEAR(s.GetDialPosition(), k.positions[0], 1e-4f);
    TearDown();
    m_movie = nullptr;
  }
}

TEST_F(METROTextSwitchTest, OptionUnderTheReferencePointIsOpaque) {
  exactWidths(14);
  cMETROTextSwitch& s = make("Root.A");
  add(s, {repeat(u'n', 20), repeat(u'n', 40), repeat(u'n', 30)});
  s.SetStartIndex(1);
  s.Activate();
  frame();
  // The window (2.0) from the dial position 1.3 shows option 1 alone.
  EXPECT_EQ(s.GetReferenceOptionIndex(), 1);
  EXPECT_EQ(s.GetTextObject(0), nullptr);
  EXPECT_EQ(alpha(s.GetTextObject(1)), 1.0f);
  EXPECT_EQ(s.GetTextObject(2), nullptr);
  // 0.06 before option 2 the point 0.05 ahead is still in option 1; 0.04
  // before it, in option 2.
  struct Step {
    f32 position;
    s32 reference;
  };
  for (const Step& step : {Step{3.54f, 1}, Step{3.56f, 2}}) {
    s.GetScroller().m_Position = s.GetScroller().m_Target = step.position;
    s.SetState(cDialSwitchBaseComponent::STATE_SETTLE);
    frame();
    EXPECT_EQ(s.GetReferenceOptionIndex(), step.reference) << step.position;
    EXPECT_EQ(alpha(s.GetTextObject(step.reference)), 1.0f) << step.position;
    EXPECT_EQ(alpha(s.GetTextObject(3 - step.reference)), 0.5f) << step.position;
  }
}

TEST_F(METROTextSwitchTest, TapScrollsToAnotherOptionWithTheSound) {
  exactWidths(14);
  cMETROTextSwitch& s = make("Root.A");
  add(s, {repeat(u'n', 20), repeat(u'n', 40), repeat(u'n', 30)});
  s.Activate();
  frame();
  ASSERT_EQ(s.GetReferenceOptionIndex(), 0);
  s_rig->holder().sounds.clear();
  // The tapped place: x + 1.0 - 0.06 on the strip; -0.5 lies in option 0,
  // the reference: nothing happens (the tap is taken all the same).
  GUI::sGestureData g = tap(-0.5f);
  s.OnGesture(g);
  EXPECT_NE(g.m_Flags & GUI::sGestureData::kConsumed, 0);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_TRUE(s_rig->holder().sounds.empty());
  // Outside the window: not for the switch.
  GUI::sGestureData below = tap(0.7f, -0.5f);
  s.OnGesture(below);
  EXPECT_EQ(below.m_Flags & GUI::sGestureData::kConsumed, 0);
  // 0.7 lies in option 1: the switch scrolls there with the press sound.
  GUI::sGestureData other = tap(0.7f);
  s.OnGesture(other);
  EXPECT_EQ(s.GetState(), cDialSwitchBaseComponent::STATE_SETTLE);
  ASSERT_EQ(s_rig->holder().sounds.size(), 1u);
  EXPECT_EQ(s_rig->holder().sounds[0], gGUISFX.GetSfx(cGUISFX::kButtonPress));
  settle(s);
  EXPECT_NEAR(s.GetDialPosition(), 1.3f, 1e-3f);
  EXPECT_EQ(s.GetReferenceOptionIndex(), 1);
  // GoToIndex goes the same way, silently.
  s.GoToIndex(2);
  settle(s);
  EXPECT_NEAR(s.GetDialPosition(), 3.6f, 1e-3f);
  EXPECT_EQ(s_rig->holder().sounds.size(), 1u);
}

TEST_F(METROTextSwitchTest, LinkedSwitchFollowsToTheOptionOfTheSameValue) {
  exactWidths(14);
  cMETROTextSwitch& a = make("Root.A");
  cMETROTextSwitch& b = make("Root.B");
  add(a, {repeat(u'n', 20), repeat(u'n', 40), repeat(u'n', 30)});  // values 10, 20, 30
  add(b, {repeat(u'n', 30), repeat(u'n', 10), repeat(u'n', 20)});  // widths 1.8, 0.8, 1.3
  a.SetLinkedDial(&b);
  b.SetLinkedDial(&a);
  a.Activate();
  b.Activate();
  frame();
  GUI::sGestureData g = tap(0.7f);
  a.OnGesture(g);
  EXPECT_EQ(b.GetState(), cDialSwitchBaseComponent::STATE_LINKED);
  frame(20);
  // Half way: b lies between its options 0 and 1 as a does.
  EXPECT_GT(b.GetDialPosition(), 0.0f);
  EXPECT_LT(b.GetDialPosition(), 1.8f);
  settle(a);
  EXPECT_EQ(b.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_EQ(a.GetReferenceOptionIndex(), 1);
  EXPECT_EQ(b.GetReferenceOptionIndex(), 1);
  EXPECT_NEAR(b.GetDialPosition(), 1.8f, 0.05f);
}

TEST_F(METROTextSwitchTest, ThreeOptionsAreSeen) {
  cMETROTextSwitch& s = make("Root.A", 30);
  s.AddOption(PureString("FILTER_ALL"), 0);
  add(s, {u"NEW", u"TOP"});
  s.Activate();
  frame();
  ASSERT_EQ(s.GetReferenceOptionIndex(), 0);
  GUI::cGUIBasicFont* font = lib().GetFontStorage().GetFont(0);
  EXPECT_TRUE(rvtest::matchesGolden(
      "gui_text_switch",
      rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics,
                           dynamic_cast<GUI::cGUIRVFont*>(font), 1.28f),
      64, 64, 8));
}

}  // namespace
