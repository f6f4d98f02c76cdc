// The kit's information panes' layer (main_menu.cfg's "InfoPane", from the
// packages the build made): its challenge pane and top-player pane load
// with their labels and avatar nodes, in the landscape and the portrait
// movie, without a message.
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "QOM_GUI/Screens/ChallengePane.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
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
    EXPECT_EQ(layer->GetPaneCount(), 2);
    CheckPane<cChallengePane>(*layer, 0, "ChallengePane");
    CheckPane<cPinballKingPane>(*layer, 1, "KingPane");
    EXPECT_TRUE(m_log.messages.empty()) << m_log.text();
    layer->Destroy();
  }
  s_rig->holder().orientation = 0;
}

}  // namespace
