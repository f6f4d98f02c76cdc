// A single game on the build's demo table (its scripted game) beside the
// kit's side layer of information panes: at the game's end the score makes
// the profile's local high scores (here empty), the player types initials
// on the table's console, the table enters the score under them, and the
// host's call at the end of the game shows it on the layer's local score
// pane ("LocalLBPane") at once, without the pane being turned to or opened
// again.
#include "GUI/GUI.h"
#include "GUI/GUIRVModelNode.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "QOM_GUI/Screens/LBPane.h"

#include "TableFlow/DemoFixture.h"

#include "DotMatrix/InitialsConsole.h"
#include "Table/PlayTable.h"

#include "Game/TableInfoHolder.h"
#include "Profile/UserProfile.h"
#include "rv/scene/Space.h"

#include "support/GoldenImage.h"
#include "support/GuiScreenRig.h"
#include "support/TableMenuFixture.h"

#include "KitScreenSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace flowtest {
namespace {

using Rv::PureString;

// The demo table's fixture, driven from the GUI suite's case.
class DemoRun final : public DemoGame {
 public:
  using DemoGame::Run;
  void TestBody() override {}
  // The table loaded with no local high scores for it in the profile.
  void Open() {
    SetUp();
    userProfile.m_TablesSection.GetNode(Game::kDemoTableContextId)->Reset();
    run = play(PureString("./demo.rvp|"), gameScript());
  }
  void Close() {
    run = Run();
    TearDown();
  }
  const std::vector<long long>& Ends() const { return host.ends; }
  Run run;
};

// The menu presses (the controller's pressed bits: 1 confirm, 0x10 right,
// 0x40 left) that type the initials on a console offering the characters
// (the delete sign last, offered once something is entered) and confirm
// them: the wheel turned the short way to each character from where it
// stands.
std::vector<u32> initialsPresses(const std::string& chars, const std::string& initials) {
  std::vector<u32> presses;
  s32 x = 0;
  for (size_t i = 0; i < initials.size(); ++i) {
    const s32 n = s32(i == 0 ? chars.size() - 1 : chars.size());
    const s32 target = s32(chars.find(initials[i]));
    const s32 right = ((target - x) % n + n) % n;
    for (s32 k = 0; k < std::min(right, n - right); ++k) presses.push_back(right <= n - right ? 0x10u : 0x40u);
    presses.push_back(1);
    x = target;
  }
  presses.push_back(1);
  return presses;
}

// The "InfoPane" layer of the kit's main_menu.cfg, alone.
std::string kitInfoPaneLayer() {
  const std::string menu = rvtest::GuiLayerSet::KitSource("main_menu.cfg");
  const size_t begin = menu.find("\nInfoPane = {");
  if (begin == std::string::npos) return std::string();
  const size_t end = menu.find("\n}\n", begin);
  return end == std::string::npos ? std::string() : menu.substr(begin + 1, end + 2 - begin);
}

// The pixels of a kit frame (drawKit's portrait camera: 4.5 x 8 GUI units,
// 40 pixels a unit at 180 x 320, cleared black) that are lit outside the
// layer's frame quad ("info_frame", the kit's unit quad scaled by its node)
// by more than a pixel: what the layer draws past its frame.
s32 litOutsideFrame(const std::vector<u8>& rgba, const cInfoPaneLayer& layer, s32 width, s32 height) {
  cGUIRVModelNode* root = layer.GetMovie() ? cGUIRVModelNode::AsModelNode(layer.GetMovie()->GetRoot()) : nullptr;
  Rv::Fp::Space* frame = root ? root->FindSpaceByName(PureString("info_frame")) : nullptr;
  if (!frame || rgba.size() != size_t(width) * size_t(height) * 4) {
    ADD_FAILURE() << "no frame quad \"info_frame\" in the layer's movie, or no pixels";
    return -1;
  }
  const Rv::Matrix_float& m = frame->getWorldMatrix();
  const f32 perUnit = f32(width) / 4.5f;
  const f32 left = (m[12] - std::fabs(m[0]) / 2 + 2.25f) * perUnit - 1;
  const f32 right = (m[12] + std::fabs(m[0]) / 2 + 2.25f) * perUnit + 1;
  const f32 top = (4.0f - (m[13] + std::fabs(m[5]) / 2)) * perUnit - 1;
  const f32 bottom = (4.0f - (m[13] - std::fabs(m[5]) / 2)) * perUnit + 1;
  s32 lit = 0;
  for (s32 y = 0; y < height; ++y) {
    for (s32 x = 0; x < width; ++x) {
      if (x + 0.5f >= left && x + 0.5f <= right && y + 0.5f >= top && y + 0.5f <= bottom) continue;
      const u8* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++lit;
    }
  }
  return lit;
}

class LocalScoresDemoTest : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenKit(); }
  void TearDown() override {
    if (m_layers) m_layers->Unload();
    m_layers.reset();
    if (m_screensAdded) GUI::gGUI.RemoveGUILayer(PureString("Screens"));
    s_rig->holder().texts.clear();
    s_rig->frame();
    std::filesystem::remove(kLayerFile);
    if (sTableNodeBase* node = userProfile.m_TablesSection.GetNode(Game::kDemoTableContextId)) node->Reset();
    KitScreenSuite::TearDown();
  }

  static constexpr const char* kLayerFile = "local_scores_layer.cfg";
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  bool m_screensAdded = false;
};

TEST_F(LocalScoresDemoTest, TheFinishedGamesScoreAppearsOnTheLocalPaneThroughTheHostsCall) {
  DemoRun demo;
  demo.Open();
  ASSERT_NE(demo.run.flow, nullptr) << "the demo table did not load";
  // The catalogue of the demo table; its profile node without scores.
  rvtest::FixtureCatalogue catalogue;
  catalogue.set({{Game::kDemoTableContextId}}, {});
  gTableInfoHolder.Clear();
  gTableInfoHolder.Init();
  gActiveTableID = Game::kDemoTableContextId;
  userProfile.m_TablesSection.GetNode(Game::kDemoTableContextId)->Reset();

  // The layer written where the game's files are read (the demo's folder).
  const std::string layer = kitInfoPaneLayer();
  ASSERT_FALSE(layer.empty()) << "main_menu.cfg has no InfoPane layer";
  rvtest::writeFile(kLayerFile, layer);
  m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
  ASSERT_EQ(m_layers->LoadPath(kLayerFile), 1);
  auto* panes = m_layers->Get<cInfoPaneLayer>("InfoPane");
  ASSERT_NE(panes, nullptr);
  GUI::cGUIScreen* screen = panes->GetPaneByName(PureString("LocalLBPane"));
  ASSERT_NE(screen, nullptr);
  auto* pane = dynamic_cast<cLBPane*>(screen->GetHandler());
  ASSERT_NE(pane, nullptr);
  // The pane's texts from the kit's English table.
  for (const char* key : {"LB_LOCAL_HEADER", "LBNOTRANKEDYET"}) {
    const Rv::PureUcs2 text = s_strings->getData(PureString(key));
    s_rig->holder().texts[key] = std::u16string(reinterpret_cast<const char16_t*>(text.data()), size_t(text.length()));
  }
  // The menus' screen layer whose spot the side layer takes to open.
  auto* screens = new cQOMScreenLayer();
  screens->SetLayerName(Rv::String(PureString("Screens")));
  GUI::gGUI.AddGUILayer(screens);
  m_screensAdded = true;
  panes->Activate(0);
  for (s32 i = 0; i < 120 && panes->GetState() != cInfoPaneLayer::kShown; ++i) s_rig->frame();
  ASSERT_EQ(panes->GetState(), cInfoPaneLayer::kShown);
  ASSERT_EQ(pane->GetTableID(), Game::kDemoTableContextId);
  EXPECT_EQ(pane->GetData()->m_Entries.count(), 0);

  // The game's end waits for the initials: typed on the table's console
  // with the menu controls, one press a frame.
  DemoRun::Run& g = demo.run;
  auto* console = dynamic_cast<InitialsConsole*>(g.table->FindObjectByID(PureString("initials console")));
  ASSERT_NE(console, nullptr);
  ASSERT_TRUE(g.until(3000, [&] { return *console->GetprocessEnabled(); })) << "no initials entry at the game's end";
  EXPECT_TRUE(demo.Ends().empty()) << "the game ends after the entry";
  EXPECT_EQ(g.table->GetHost()->operatorMenuMode(), 2);
  Controller::Node keys;
  g.table->GetVTController().SetInputRecord(&keys);
  for (u32 pressed : initialsPresses("ABCDEFGHIJKLMNOPQRSTUVWXYZ#", "YOU")) {
    for (u32 bits : {pressed, 0u}) {
      keys.m_pressed = bits;
      g.flow->process(1.0f / 60.0f);
    }
  }
  g.table->GetVTController().SetInputRecord(&g.input.node);
  EXPECT_FALSE(*console->GetprocessEnabled()) << "the entry did not end";
  ASSERT_TRUE(g.until(10, [&] { return !demo.Ends().empty(); })) << "the game did not end after the entry";
  const long long score = demo.Ends()[0];
  ASSERT_GT(score, 0);
  // The host's call came with the game's end: the pane holds the score
  // before the layer's next frame.
  ASSERT_EQ(pane->GetData()->m_Entries.count(), 1);
  const LBPaneData::sEntry& entry = pane->GetData()->m_Entries[0];
  EXPECT_EQ(entry.m_Score, score);
  EXPECT_EQ(entry.m_Rank, 1);
  EXPECT_TRUE(entry.m_Name.view() == Rv::PureUcs2(reinterpret_cast<const u16*>(u"YOU"), 3));
  EXPECT_TRUE(pane->IsDataValid());
  s_rig->frames(2);
  bool offered = false;
  for (GUI::cGUIScreen* s : panes->GetAvailablePanes()) offered = offered || s == screen;
  EXPECT_TRUE(offered);

  // Turned to, the pane shows the score in its first row (the kit's
  // portrait frame).
  for (s32 turns = 0; turns < 8 && panes->GetCurrentPane() != screen; ++turns) {
    GUI::sButtonEventData next;
    next.m_Button = cInfoPaneLayer::kButtonNextPane;
    ASSERT_TRUE(panes->OnButtonEvent(next));
    for (s32 i = 0; i < 120 && panes->GetState() != cInfoPaneLayer::kShown; ++i) s_rig->frame();
    s_rig->frames(2);
  }
  ASSERT_EQ(panes->GetCurrentPane(), screen);
  s_rig->frames(10);
  const std::vector<u8> pixels = drawKit(*panes->GetScene());
  EXPECT_TRUE(rvtest::matchesGolden("kit_local_pane", pixels, kWidth, kHeight, 8));
  // The frame holds the pane's title and its rows.
  EXPECT_EQ(litOutsideFrame(pixels, *panes, kWidth, kHeight), 0);

  panes->Deactivate(0);
  s_rig->frames(3);
  demo.Close();
}

}  // namespace
}  // namespace flowtest
