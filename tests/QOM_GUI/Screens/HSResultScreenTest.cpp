// The hot-seat result screen: the ranking (the selection sort and its
// ties), the panels' anchors by orientation and player count, and on the
// kit's movies (the pause menu's "HSResultScreen") the panels' texts,
// rank icons and colours.
#include "QOM_GUI/Screens/HSResultScreen.h"

#include "KitScreenSuite.h"

#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "rv/graphics/EffectMaterial.h"

#include "support/Command.h"
#include "support/GoldenImage.h"
#include "support/GuiScreenRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Player = cHSResultScreen::sHotSeatPlayer;
using Rv::PureString;

// The table host's list for these scores of players 1, 2, ...: the
// highest player number first.
std::vector<Player> hostList(const std::vector<s64>& scores) {
  std::vector<Player> list;
  // Counting down pairs scores[n - 1] with player n, so {10, 30, 20, 30} becomes 4:30, 3:20, 2:30,
  // 1:10. Tied players therefore enter the sort with the higher number first.
  for (int n = int(scores.size()); n >= 1; --n) list.push_back(Player{n, scores[std::size_t(n - 1)]});
  return list;
}

// The list is taken by value because SortPlayers reorders the array in place; only the player
// numbers come back, best place first.
std::vector<int> order(std::vector<Player> list) {
  cHSResultScreen::SortPlayers(list.data(), s32(list.size()));
  std::vector<int> players;
  for (const Player& p : list) players.push_back(p.m_Player);
  return players;
}

TEST(HotSeatRanking, SelectionSortKeepsItsTies) {
  struct Case {
    std::vector<s64> scores;  // of players 1, 2, ...
    std::vector<int> order;
  };
  // The first list is 4:30, 3:20, 2:30, 1:10. Player 4 keeps the top place because the tied player
  // 2 does not displace it, then 2 swaps with 3. In the second case a stable sort would give 1, 3,
  // 2. The last case holds a score above 32 bits: cut to its low half it would be 0, and player 3
  // would lose the first place.
  const Case cases[] = {
      {{10, 30, 20, 30}, {4, 2, 3, 1}},
      // The swap that brings player 1 up moves player 3 behind player 2.
      {{30, 20, 20}, {1, 2, 3}},
      {{50, 50}, {2, 1}},
      {{7, 9}, {2, 1}},
      {{-5, 0, 1LL << 40, 3}, {3, 4, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(order(hostList(c.scores)), c.order) << ::testing::PrintToString(c.scores);
}

TEST(HotSeatRanking, AnchorsByOrientationAndCount) {
  struct Case {
    s32 orientation, count;
    std::vector<s32> anchors;
  };
  // Three or four panels get different anchors in orientations 0 and 1, while two panels get 3 and
  // 5 in both orientations tried here.
  const Case cases[] = {
      {0, 4, {1, 3, 5, 7}}, {0, 3, {2, 4, 6}}, {2, 2, {3, 5}},
      {1, 4, {1, 2, 6, 7}}, {1, 3, {1, 2, 6}}, {3, 2, {3, 5}},
  };
  for (const Case& c : cases) {
    for (s32 place = 0; place < c.count; ++place) {
      // Both outputs are reset for each place, so a value left over from the place before cannot
      // satisfy the checks.
      s32 anchor = 0;
      f32 delay = 0;
      ASSERT_TRUE(cHSResultScreen::PanelAnchor(c.orientation, c.count, place, anchor, delay));
      EXPECT_EQ(anchor, c.anchors[std::size_t(place)]) << c.orientation << " " << c.count << " " << place;
      // The panels are staggered by 0.05 per place, starting at 0.05 rather than 0; the fourth
      // panel has 0.2.
      EXPECT_FLOAT_EQ(delay, 0.05f * f32(place + 1));
    }
  }
  s32 anchor = 0;
  f32 delay = 0;
  // Only 2 to 4 players have a layout, so the counts just outside that range are tried along with
  // 0.
  for (s32 count : {0, 1, 5}) EXPECT_FALSE(cHSResultScreen::PanelAnchor(0, count, 0, anchor, delay)) << count;
}

// The colour keys go by player number, not by place. There is no Color4, which gives the test
// below a player without a colour.
const char kLayers[] =
    "Screens = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1 PauseMenu = 1\n"
    "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
    "  HSResultScreen = { Handler = { Class = cHSResultScreen Color1 = 0xFF8000 Color2 = 0 Color3 = 0x00FF00 }\n"
    "    Movie = hs_result.cfg MovieP = hs_result_p.cfg } }\n";

std::string text(const Rv::PureUcs2& t) {
  std::string out;
  // Anything outside ASCII turns into '?', since a plain cast could cut a wide character down to a
  // matching letter: 0x141 would become 'A'.
  for (s32 i = 0; i < t.length(); ++i) out += t[i] < 0x80 ? char(t[i]) : '?';
  return out;
}

class HSResultScreenKit : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenKit(); }
  void TearDown() override {
    // m_menu points into m_layers, so it has to be deactivated before the set is reset. It is null
    // when a test ended before show() fetched it.
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    KitScreenSuite::TearDown();
  }
  cHSResultScreen& show(const std::vector<s64>& scores) {
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    rvtest::writeFile("hs_result_layers.cfg", kLayers);
    EXPECT_EQ(m_layers->LoadPath("hs_result_layers.cfg"), 1);
    // The configuration is needed on disk just for the load, so it is removed at once and no later
    // test finds it.
    std::filesystem::remove("hs_result_layers.cfg");
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    auto& screen = *dynamic_cast<cHSResultScreen*>(m_menu->GetScreenByName(PureString("HSResultScreen"))->GetHandler());
    std::vector<Table::HotseatResult> entries;
    for (const Player& p : hostList(scores)) entries.push_back({p.m_Player, u64(p.m_Score)});
    // The list is handed over before Activate, so the screen already has its players when it
    // opens. The 40 frames afterwards give the staggered panels time to reach kDone.
    screen.SetPlayers(entries.data(), s32(entries.size()));
    m_menu->Activate(PureString("HSResultScreen"), 0);
    s_rig->frames(40);
    return screen;
  }
  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
};

TEST_F(HSResultScreenKit, PanelsNameRankAndColourThePlayers) {
  // These are the scores of the first ranking case, so places 0 to 3 belong to players 4, 2, 3 and
  // 1.
  cHSResultScreen& screen = show({10, 30, 20, 30});
  ASSERT_EQ(screen.GetPlayerCount(), 4);
  // Portrait (the suite's window): anchors 1, 2, 6, 7.
  const std::vector<s32> anchors = {1, 2, 6, 7};
  const std::vector<std::string> names = {"Player 4", "Player 2", "Player 3", "Player 1"};
  const std::vector<std::string> scores = {"30", "30", "20", "10"};
  for (s32 place = 0; place < 4; ++place) {
    SCOPED_TRACE(place);
    EXPECT_EQ(screen.GetPlacedAnchor(place), anchors[std::size_t(place)]);
    cHSPlayerResultComponent* panel = screen.GetPanel(place);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStep(), cHSPlayerResultComponent::kDone);
    EXPECT_EQ(text(panel->GetName()), names[std::size_t(place)]);
    EXPECT_EQ(text(panel->GetScore()), scores[std::size_t(place)]);
    // Gold, silver, bronze; the fourth place shows no icon.
    ASSERT_NE(panel->GetIconNode().GetNode(), nullptr);
    EXPECT_EQ(panel->GetIconNode().GetNode()->IsVisible(), place < 3);
    // Either a texture or an index of 0 or more counts as an icon, so the fourth place must have
    // neither.
    EXPECT_EQ(panel->GetRankIcon().GetTexture() != nullptr || panel->GetRankIcon().GetIndex() >= 0, place < 3);
  }
  // Colours: player 1 0xFF8000, player 2 0 (the material's own), player 3
  // 0x00FF00, player 4 none set (0).
  const auto colour = [&](s32 place) {
    Rv::EffectMaterial* material = screen.GetPanel(place)->GetMaterialNode().AsMaterial(0);
    // ASSERT macros return void and cannot be used in a lambda that returns a value. A missing
    // material or parameter yields an empty vector instead, which the size checks below catch
    // before indexing.
    EXPECT_NE(material, nullptr);
    const s32 i = material ? material->getParameterIndexByName(PureString("color")) : -1;
    EXPECT_GE(i, 0);
    const float* v = i >= 0 ? material->parameters[i].value : nullptr;
    return v ? std::vector<float>{v[0], v[1], v[2]} : std::vector<float>{};
  };
  // The argument is a place: place 3 is player 1. The green byte 0x80 is 128 / 255, about 0.502.
  const std::vector<float> orange = colour(3);
  ASSERT_EQ(orange.size(), 3u);
  EXPECT_FLOAT_EQ(orange[0], 1.0f);
  EXPECT_NEAR(orange[1], 0.502f, 0.001f);
  EXPECT_FLOAT_EQ(orange[2], 0.0f);
  // Place 1 is player 2, whose colour 0 must leave the values the material was loaded with.
  const std::vector<float> own = colour(1);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_NEAR(own[0], 0.35f, 1e-6);
  EXPECT_NEAR(own[2], 0.4f, 1e-6);
  EXPECT_EQ(colour(2), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(rvtest::matchesGolden("hs_result_portrait", drawKit(m_layers->scene()), kWidth, kHeight, 8));
}

TEST_F(HSResultScreenKit, LeavingConsumesTheList) {
  cHSResultScreen& screen = show({100, 200});
  EXPECT_EQ(screen.GetPlacedAnchor(0), 3);
  EXPECT_EQ(screen.GetPlacedAnchor(1), 5);
  EXPECT_EQ(screen.GetPlayer(0).m_Player, 2);
  m_menu->Deactivate(0);
  s_rig->frames(30);
  // The list lasts for one visit, so SetPlayers has to be called again before the next one.
  EXPECT_EQ(screen.GetPlayerCount(), 0);
  EXPECT_FALSE(screen.GetPanel(0)->GetNodeOwner().IsVisible());
  // A count the host cannot write shows nothing.
  const Table::HotseatResult one[] = {{1, 5}};
  screen.SetPlayers(one, 1);
  EXPECT_EQ(screen.GetPlayerCount(), 0);
}

}  // namespace
