// The info-pane layer's frames with two test panes (InfoPaneFixture.h),
// headless and on a window of the offscreen driver alike, against the same
// goldens: the layer shown, mid-turn at a scripted frame and after the
// turn, in the landscape and the portrait movie.
#include "GUI/GUIInputEvents.h"

#include "InfoPaneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Layer = cInfoPaneLayer;

// The frames of one orientation, compared with the goldens of its name.
template <class Suite>
void CheckFrames(Suite& suite, s32 orientation, const std::string& name) {
  rvtest::GuiParamHolderDouble& holder = Suite::Rig().holder();
  holder.orientation = orientation;
  suite.Frames(3);
  Layer* layer = suite.Make(iptest::layerConfig(
      "SupportOrientationChange = 1 LandscapeMovie = ipl.cfg PortraitMovie = iplp.cfg",
      {"PaneA:pane_a.cfg", "PaneB:pane_b.cfg"}));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(suite.Open());
  EXPECT_EQ(layer->GetMovie(), orientation == 1 ? layer->GetPortraitMovie() : layer->GetLandscapeMovie());
  EXPECT_TRUE(rvtest::matchesGolden("infopane_" + name + "_shown", suite.Draw(), 64, 64, 8));
  GUI::sButtonEventData next;
  next.m_Button = Layer::kButtonNextPane;
  ASSERT_TRUE(layer->OnButtonEvent(next));
  suite.Frames(4);
  ASSERT_EQ(layer->GetState(), Layer::kTurning);
  EXPECT_TRUE(rvtest::matchesGolden("infopane_" + name + "_turning", suite.Draw(), 64, 64, 8));
  ASSERT_TRUE(suite.Until(Layer::kShown));
  EXPECT_TRUE(rvtest::matchesGolden("infopane_" + name + "_turned", suite.Draw(), 64, 64, 8));
}

class InfoPaneFramesTest : public iptest::InfoPaneSuite {
 public:
  static rvtest::GuiRig& Rig() { return *s_rig; }
  void Frames(s32 n) { frame(n); }
  Layer* Make(const std::string& config) { return make(config); }
  bool Open() { return open(); }
  bool Until(s32 state) { return frameUntil(state); }
  std::vector<u8> Draw() { return draw(); }

 protected:
  static void SetUpTestSuite() { OpenSuite("infopane_frames", false); }
};

class InfoPaneWindowFramesTest : public InfoPaneFramesTest {
 protected:
  static void SetUpTestSuite() { OpenSuite("infopane_window", true); }
};

TEST_F(InfoPaneFramesTest, Landscape) { CheckFrames(*this, 0, "landscape"); }
TEST_F(InfoPaneFramesTest, Portrait) { CheckFrames(*this, 1, "portrait"); }
TEST_F(InfoPaneWindowFramesTest, Landscape) { CheckFrames(*this, 0, "landscape"); }
TEST_F(InfoPaneWindowFramesTest, Portrait) { CheckFrames(*this, 1, "portrait"); }

}  // namespace
