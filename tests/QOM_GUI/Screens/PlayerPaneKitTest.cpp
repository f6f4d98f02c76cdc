// The kit's information panes' layer (main_menu.cfg's "InfoPane", from the
// packages the build made): its challenge pane and top-player pane load
// with their labels and avatar nodes, the description pane with its
// scrollable text and the three score panes with their rows and status
// text, in the landscape and the portrait movie, without a message; and
// the layer's frame holds its header and every pane of both layouts.
#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/Components/ScrollableTextComponent.h"
#include "QOM_GUI/Screens/ChallengePane.h"
#include "QOM_GUI/Screens/DescriptionPane.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "QOM_GUI/Screens/LBPane.h"
#include "QOM_GUI/Screens/PinballKingPane.h"

#include "rv/LoadRepository.h"
#include "rv/scene/Model.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/scene/Transformable_Mesh.h"

#include "support/GuiKitFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// An axis-aligned extent in GUI units.
struct Extent {
  f32 left, bottom, right, top;
  bool holds(const Extent& e) const {
    constexpr f32 kSlack = 1e-3f;
    return e.left >= left - kSlack && e.right <= right + kSlack && e.bottom >= bottom - kSlack && e.top <= top + kSlack;
  }
};

std::ostream& operator<<(std::ostream& out, const Extent& e) {
  return out << "(" << e.left << ", " << e.bottom << ") - (" << e.right << ", " << e.top << ")";
}

// What a node of a model covers in the model's frame, moved by (dx, dy): a
// rectangle its width x length, a mesh the kit's unit quad (1 x 1, centred
// on the node), both through the node's world matrix.
Extent extentOf(const Rv::Fp::Space& space, f32 width, f32 length, f32 dx = 0, f32 dy = 0) {
  const Rv::Matrix_float& m = space.getWorldMatrix();
  const f32 hx = (std::fabs(m[0]) * width + std::fabs(m[4]) * length) / 2;
  const f32 hy = (std::fabs(m[1]) * width + std::fabs(m[5]) * length) / 2;
  return {m[12] + dx - hx, m[13] + dy - hy, m[12] + dx + hx, m[13] + dy + hy};
}

// The packed models of the layer (gui_info_pane: the frame "info_frame";
// gui_info_box: the pane box with the centre "dummy_list" the panes are
// shown on, the dial's touch rectangle and the header's) and of the panes'
// movies in both layouts: the frame holds the touch rectangle, the header
// and every rectangle and mesh of every pane.
TEST_F(PlayerPaneKitTest, TheFrameHoldsTheHeaderAndEveryPaneInBothLayouts) {
  Rv::Fp::Model layer, box;
  {
    Rv::LoadRepository load;
    load.add(PureString("gui_iphone.rvp|gui_info_pane.rvm"), layer);
    load.add(PureString("gui_iphone.rvp|gui_info_box.rvm"), box);
    ASSERT_TRUE(load.load_(nullptr, false));
  }
  const Rv::Fp::Space* quad = layer.findSpaceByName(PureString("info_frame"));
  const Rv::Fp::Space* centre = box.findSpaceByName(PureString("dummy_list"));
  ASSERT_NE(quad, nullptr);
  ASSERT_NE(centre, nullptr);
  const Extent frame = extentOf(*quad, 1, 1);
  for (const char* name : {"info_dial_area", "info_header_text"}) {
    auto* rect = dynamic_cast<const Rv::Fp::Transformable_MaxRectangle*>(box.findSpaceByName(PureString(name)));
    ASSERT_NE(rect, nullptr) << name;
    const Extent e = extentOf(*rect, rect->width, rect->length);
    EXPECT_TRUE(frame.holds(e)) << name << " " << e << " outside the frame " << frame;
  }
  const f32 dx = centre->getWorldMatrix()[12], dy = centre->getWorldMatrix()[13];
  for (const char* pane : {"gui_info_player", "gui_info_player_p", "gui_info_desc", "gui_info_desc_p", "gui_info_lb",
                           "gui_info_lb_p"}) {
    SCOPED_TRACE(pane);
    Rv::Fp::Model model;
    Rv::LoadRepository load;
    const std::string file = std::string("gui_iphone.rvp|") + pane + ".rvm";
    load.add(PureString(file.c_str()), model);
    ASSERT_TRUE(load.load_(nullptr, false));
    s32 nodes = 0;
    for (const Rv::Fp::Space* space : model.spaces()) {
      Extent e{};
      if (auto* rect = dynamic_cast<const Rv::Fp::Transformable_MaxRectangle*>(space)) {
        e = extentOf(*rect, rect->width, rect->length, dx, dy);
      } else if (dynamic_cast<const Rv::Fp::Transformable_Mesh*>(space)) {
        e = extentOf(*space, 1, 1, dx, dy);
      } else {
        continue;
      }
      ++nodes;
      const Rv::IString& node = space->name();
      EXPECT_TRUE(frame.holds(e)) << std::string(node.data(), size_t(node.length())) << " " << e
                                  << " outside the frame " << frame;
    }
    EXPECT_GT(nodes, 2);
  }
}

}  // namespace
