// The kit's information panes' layer (main_menu.cfg's "InfoPane", from the
// packages the build made): its challenge pane and top-player pane load
// with their labels and avatar nodes, the description pane with its
// scrollable text and the three score panes with their rows and status
// text, in the landscape and the portrait movie, without a message.
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "QOM_GUI/Screens/ChallengePane.h"
#include "QOM_GUI/Screens/DescriptionPane.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "QOM_GUI/Screens/LBPane.h"
#include "QOM_GUI/Screens/PinballKingPane.h"

#include "support/GuiKitFrame.h"

#include <gtest/gtest.h>

namespace {

using Rv::PureString;

class PlayerPaneKitTest : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig("player_pane_kit")) return;
    rvtest::KitPackages::open(s_rig->holder());
    s_rig->initialize();
  }
  static void TearDownTestSuite() {
    rvtest::KitPackages::close();
    GuiMovieSuite::TearDownTestSuite();
  }
};

// The panes' own parts, checked for both handlers alike.
template <class Pane>
void CheckPane(cInfoPaneLayer& layer, s32 index, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_LT(index, layer.GetPaneCount());
  EXPECT_EQ(layer.GetPane(index)->GetName(), PureString(name));
  auto* pane = dynamic_cast<Pane*>(layer.GetPaneHandler(index));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->GetContent().GetAvatarIcon().IsValid());
  EXPECT_TRUE(pane->GetContent().GetAvatarBG().IsValid());
  EXPECT_TRUE(pane->GetContent().GetAvatarBlack().IsValid());
  for (s32 id : {cPlayerPaneContent::kTopTextId, cPlayerPaneContent::kBottomTextId, cPlayerPaneContent::kCenterTextId}) {
    auto* label = dynamic_cast<cBasicGUIComponent*>(pane->GetScreen()->GetComponentGroup().GetComponent(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_TRUE(label->GetNodeOwner().IsValid()) << id;
  }
}

// A score pane: its kind, its rows (the list's visible ones and one above
// and below) and its status text.
void CheckScorePane(cInfoPaneLayer& layer, s32 index, const char* name, s32 type, s32 rows, bool total) {
  SCOPED_TRACE(name);
  ASSERT_LT(index, layer.GetPaneCount());
  EXPECT_EQ(layer.GetPane(index)->GetName(), PureString(name));
  auto* pane = dynamic_cast<cLBPane*>(layer.GetPaneHandler(index));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->m_Type, type);
  EXPECT_EQ(pane->GetBoardID(), total ? cLBPane::kSuperscoreBoard : -1);
  EXPECT_EQ(pane->GetData()->m_Rows.count(), rows);
  for (cLBPaneRowBase* row : pane->GetData()->m_Rows) {
    auto* shown = dynamic_cast<cLBPaneDefaultRow*>(row);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetRank().IsValid() && shown->GetName().IsValid() && shown->GetScore().IsValid());
    EXPECT_TRUE(shown->GetBackgroundOn().IsValid() && shown->GetBackgroundOff().IsValid());
  }
  ASSERT_NE(pane->GetLabel(), nullptr);
  EXPECT_TRUE(pane->GetLabel()->GetNodeOwner().IsValid());
  EXPECT_TRUE(pane->GetContentClipArea().IsValid());
}

TEST_F(PlayerPaneKitTest, TheLayersPanesLoadWithTheirContent) {
  for (s32 orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    s_rig->holder().orientation = orientation;
    Rv::DynamicArray<Rv::SharedPointer<GUI::cGUILayer>> layers;
    GUI::cGUILayer::CreateLayersFrom(PureString("gui_cfg_iphone.rvp|main_menu.cfg"), layers);
    cInfoPaneLayer* layer = nullptr;
    for (const Rv::SharedPointer<GUI::cGUILayer>& l : layers) {
      if (l->GetLayerName() == PureString("InfoPane")) layer = dynamic_cast<cInfoPaneLayer*>(l.get());
    }
    ASSERT_NE(layer, nullptr);
    layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
    loadAndUpload();
    layer->Upload(s_rig->holder().GetUploadRepository());
    layer->PostInitialize();
    EXPECT_EQ(layer->GetPaneCount(), 6);
    CheckPane<cChallengePane>(*layer, 0, "ChallengePane");
    CheckPane<cPinballKingPane>(*layer, 1, "KingPane");
    {
      SCOPED_TRACE("DescriptionPane");
      ASSERT_GT(layer->GetPaneCount(), 2);
      auto* description = dynamic_cast<cDescriptionPane*>(layer->GetPaneHandler(2));
      ASSERT_NE(description, nullptr);
      EXPECT_TRUE(description->m_Scrollable);
      auto* text = dynamic_cast<cScrollableTextComponent*>(description->GetTextComponent());
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->GetNodeOwner().IsValid());
      EXPECT_TRUE(description->GetContentClipArea().IsValid());
    }
    // Loaded, not yet shown: the landscape movie's five rows (a pane takes
    // its portrait movie when it is activated in portrait).
    CheckScorePane(*layer, 3, "LocalLBPane", cLBPane::kLocal, 5, false);
    CheckScorePane(*layer, 4, "FriendsLBPane", cLBPane::kOnline, 5, false);
    CheckScorePane(*layer, 5, "TotalLBPane", cLBPane::kOnline, 5, true);
    EXPECT_TRUE(m_log.messages.empty()) << m_log.text();
    layer->Destroy();
  }
  s_rig->holder().orientation = 0;
}

}  // namespace
