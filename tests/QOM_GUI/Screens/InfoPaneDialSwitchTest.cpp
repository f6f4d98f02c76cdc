// The info-pane dial switches on the layer of InfoPaneFixture.h: the
// options they make of the panes, the page-turn sound rules of both
// variants, the RVA switch's page spaces and its colours.
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "Game/PlatformFunctions.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "InfoPaneFixture.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/Rvp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Rv::PureString;
using Dial = cDialSwitchBaseComponent;
using Layer = cInfoPaneLayer;

constexpr const char* kDefault = "cInfoPaneDefaultDialSwitch";
constexpr const char* kRVA = "cInfoPaneRVADialSwitch";

class InfoPaneDialSwitchTest : public iptest::InfoPaneSuite {
 protected:
  static void SetUpTestSuite() { OpenSuite("infopane_dial", false); }

  cInfoPaneDialSwitchBase& dial() { return *m_layer->GetDialSwitch(); }
  // The dial's update of the option centred at the dial position, as a
  // turn in that state and at that speed brings it there; the sounds it
  // played.
  size_t centre(s32 option, s32 state, f32 velocity) {
    s_rig->holder().sounds.clear();
    Dial::sVisibleOption visible;
    visible.m_Option = option;
    visible.m_Size = dial().GetOption(option).m_Width;
    visible.m_Position = dial().GetOption(option).m_Centre;
    dial().SetState(state);
    dial().GetScroller().m_Velocity = velocity;
    dial().UpdateVisibleOption(visible, 0, visible.m_Position);
    return s_rig->holder().sounds.size();
  }
};

TEST_F(InfoPaneDialSwitchTest, StartsWithItsSpeeds) {
  for (const char* name : {kDefault, kRVA}) {
    cObjectPtr object = cClassRTIRegistry::GetInstance().GetClass(PureString(name))->CreateObject();
    auto* made = object.GetInterface<cInfoPaneDialSwitchBase>();
    ASSERT_NE(made, nullptr) << name;
    const cSmoothScroller& s = made->GetScroller();
    EXPECT_EQ(s.m_MaxSpeed, 40.0f) << name;
    EXPECT_EQ(s.m_Acceleration, 50.0f) << name;
    EXPECT_EQ(s.m_Deceleration, 50.0f) << name;
    object.Delete();
  }
}

TEST_F(InfoPaneDialSwitchTest, OptionsAreTheValidPanesAndTheCurrentOne) {
  ASSERT_NE(make(iptest::layerConfig("Movie = ipl.cfg", {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg", "PaneC:pane_c.cfg"})),
            nullptr);
  pane(1)->SetValid(false);
  ASSERT_TRUE(open());
  ASSERT_EQ(dial().GetOptionNum(), 2);
  EXPECT_EQ(dial().GetOptionBits(), 0x5u);
  // One Area width each, end to end.
  EXPECT_FLOAT_EQ(dial().GetOption(0).m_Width, 8.0f);
  EXPECT_FLOAT_EQ(dial().GetOption(0).m_Centre, 4.0f);
  EXPECT_FLOAT_EQ(dial().GetOption(1).m_Centre, 12.0f);
  EXPECT_EQ(dial().GetOption(1).m_Screen, m_layer->GetPane(2));
  EXPECT_FLOAT_EQ(dial().GetStripLength(), 16.0f);
  // The pane's data becomes valid: the options follow within a frame.
  pane(1)->SetValid(true);
  frame();
  EXPECT_EQ(dial().GetOptionNum(), 3);
  EXPECT_EQ(dial().GetOptionBits(), 0x7u);
  // The current pane stays an option while its data is invalid, until
  // another is current.
  const s32 shown = current();
  pane(shown)->SetValid(false);
  frame();
  EXPECT_EQ(dial().GetOptionNum(), 3);
  ASSERT_TRUE(frameUntil(Layer::kShown));
  EXPECT_NE(current(), shown);
  frame();
  EXPECT_EQ(dial().GetOptionNum(), 2);
}

TEST_F(InfoPaneDialSwitchTest, PageTurnSoundRules) {
  struct Case {
    const char* dial;
    s32 state;
    f32 velocity;
    size_t sounds;
  };
  const Case cases[] = {
      {kDefault, Dial::STATE_BUTTON, 10.0f, 0},  // below 15: silent
      {kDefault, Dial::STATE_BUTTON, -14.9f, 0},
      {kDefault, Dial::STATE_BUTTON, 20.0f, 1},
      {kDefault, Dial::STATE_BUTTON, -30.0f, 1},
      {kDefault, Dial::STATE_SETTLE, 30.0f, 0},  // not turning by button nor started
      {kRVA, Dial::STATE_BUTTON, 1.0f, 1},       // any speed
      {kRVA, Dial::STATE_BUTTON, -0.5f, 1},
      {kRVA, Dial::STATE_SETTLE, 30.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dial) + " " + std::to_string(c.velocity));
    ASSERT_NE(makeDefault(c.dial), nullptr);
    ASSERT_TRUE(open());
    ASSERT_EQ(current(), 0);
    EXPECT_EQ(centre(1, c.state, c.velocity), c.sounds);
    EXPECT_EQ(current(), 1);
    // The same pane again is no change: silent.
    EXPECT_EQ(centre(1, c.state, c.velocity), 0u);
    TearDown();
  }
}

TEST_F(InfoPaneDialSwitchTest, ATouchTurnSoundsAtItsFirstChangeOnly) {
  struct Case {
    const char* dial;
    s32 state;
    size_t second;  // the sounds of the second change
  };
  for (const Case& c : {Case{kDefault, Dial::STATE_DRAG, 0}, Case{kRVA, Dial::STATE_DRAG, 0},
                        Case{kDefault, Dial::STATE_BUTTON, 1}}) {
    SCOPED_TRACE(std::string(c.dial) + " " + std::to_string(c.state));
    ASSERT_NE(makeDefault(c.dial), nullptr);
    ASSERT_TRUE(open());
    dial().OnScrollStarted();
    EXPECT_TRUE(dial().IsScrollStarted());
    EXPECT_EQ(m_layer->GetState(), Layer::kTurning);
    EXPECT_EQ(centre(1, c.state, 20.0f), 1u);
    EXPECT_FALSE(dial().IsScrollStarted());
    EXPECT_EQ(centre(0, c.state, 20.0f), c.second);
    TearDown();
  }
}

TEST_F(InfoPaneDialSwitchTest, RVAHidesTheOptionsBeyondItsPageSpaces) {
  ASSERT_NE(makeDefault(kRVA), nullptr);
  ASSERT_TRUE(open());
  auto& rva = dynamic_cast<cInfoPaneRVADialSwitch&>(dial());
  ASSERT_EQ(rva.GetPageSpaceCount(), 1);
  EXPECT_EQ(rva.GetColorNodeCount(), 2);
  // Halfway through a turn both panes are in view; one page space.
  dial().SetState(Dial::STATE_DRAG);
  m_layer->OnScrollStarted(true);
  // A finger half an Area to the left: the dial halfway to the next pane.
  dial().UpdateDialAnim(Rv::Point2_float{-0.5f, 0.0f});
  EXPECT_FLOAT_EQ(dial().GetDialPosition(), 8.0f);
  ASSERT_EQ(dial().GetVisibleOptions().count(), 2);
  const auto rootOf = [&](s32 visible) {
    return m_layer->GetPane(dial().GetVisibleOptions()[visible].m_Option)->GetMovie()->GetRoot();
  };
  EXPECT_TRUE(rootOf(0)->IsVisible());
  EXPECT_FALSE(rootOf(1)->IsVisible());
}

TEST_F(InfoPaneDialSwitchTest, ColourIndicesWrapAtTheShorterListAndAnEmptyListColoursNothing) {
  struct Case {
    s32 first, colours, options;
    s32 expected[4];
  };
  const Case cases[] = {
      {0, 3, 5, {0, 1, 2, 0}},  // 3 colours, 5 options, 4 material nodes
      {1, 3, 5, {1, 2, 0, 1}},
      {4, 6, 2, {0, 1, 0, 1}},  // fewer options than colours
      {0, 0, 5, {-1, -1, -1, -1}},
      {2, 3, 0, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    for (s32 k = 0; k < 4; ++k) {
      EXPECT_EQ(cInfoPaneRVADialSwitch::ColorIndex(c.first, k, c.colours, c.options), c.expected[k])
          << c.first << " " << c.colours << " " << c.options << " k " << k;
    }
  }
  // The game's holder with no colour table: the material nodes keep
  // their colour.
  ASSERT_NE(makeDefault(kRVA), nullptr);
  ASSERT_TRUE(open());
  if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
  const int saved = applePlatform;
  applePlatform = 0;
  auto holder = std::make_unique<cQOMGUIParamHolder>();
  applePlatform = saved;
  ASSERT_EQ(holder->GetColors().count(), 0);
  auto& rva = dynamic_cast<cInfoPaneRVADialSwitch&>(dial());
  rva.SetColors(0);
  for (s32 k = 0; k < rva.GetColorNodeCount(); ++k) {
    Rv::EffectMaterial* material = rva.GetColorNode(k).AsMaterial(0);
    ASSERT_NE(material, nullptr);
    const float* v = material->parameters[material->getParameterIndexByName("color")].value;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 1.0f);
  }
}

}  // namespace

namespace {

TEST_F(InfoPaneDialSwitchTest, RVAScrubsItsAnimationWithTheDialAndRestsAtItsStart) {
  ASSERT_NE(makeDefault(kRVA), nullptr);
  ASSERT_TRUE(open());
  auto& rva = dynamic_cast<cInfoPaneRVADialSwitch&>(dial());
  cGameGUIRVAnim* anim = rva.GetAnimNode().IsValid() ? rva.GetAnimNode().AsAnim() : nullptr;
  ASSERT_NE(anim, nullptr);
  dial().SetState(Dial::STATE_DRAG);
  m_layer->OnScrollStarted(true);
  struct Case {
    f32 finger;  // in Area widths
    f32 time;    // seconds: clip "in" 0-0.2 s for the pane left of the centre, "out" 0.2-0.4 s right of it
  };
  // The dial at 4 + 8 x finger: pane A (centre 4) is within half an Area
  // until 8, pane B (centre 12) from 8 on.
  for (const Case& c : {Case{-0.125f, 0.025f}, Case{-0.375f, 0.075f}, Case{-0.625f, 0.275f}}) {
    dial().UpdateDialAnim(Rv::Point2_float{c.finger, 0.0f});
    EXPECT_NEAR(anim->GetTime(), c.time, 1e-4f) << c.finger;
  }
  rva.OnScrollFinished();
  EXPECT_EQ(anim->GetTime(), 0.0f);
}

}  // namespace
