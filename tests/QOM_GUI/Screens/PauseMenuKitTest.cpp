// Screens of the kit's pause menu (pause_menu.cfg) over the kit's English
// texts: the skin-only screen's five tips in a shuffled order, each shown
// once before any comes again, each wrapped into the screen's two lines;
// and the single-play pause screen as it is drawn, headless and on a window
// of the offscreen driver alike, against one golden.
#include "QOM_GUI/Screens/PauseScreen.h"
#include "QOM_GUI/Screens/SkinOnlyScreen.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIScreen.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "rv/Random.h"

#include "KitScreenSuite.h"
#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TestBytes.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

std::string ascii(const Rv::PureUcs2& s) {
  std::string out;
  for (s32 i = 0; i < s.length(); ++i) out += s[i] < 0x80 ? char(s[i]) : '?';
  return out;
}

// The kit's pause-menu entry alone in a screen layer (the entry up to the
// one after it).
std::string kitLayers(const char* entry, const char* next) {
  const std::string menu = rvtest::GuiLayerSet::KitSource("pause_menu.cfg");
  const size_t from = menu.find(std::string("  ") + entry + " = ");
  const size_t to = menu.find(std::string("  ") + next + " = ", from);
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  return "Menu = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1\n"
         "  BackgroundMovie = pause_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n" +
         menu.substr(from, to - from) + "}\n";
}

template <bool Window>
class PauseMenuKitSuite : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenKit(Window); }
  void TearDown() override {
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    std::filesystem::remove("pause_kit_layers.cfg");
    KitScreenSuite::TearDown();
  }
  // The entry's screen running.
  template <class Handler>
  Handler& open(const char* entry, const char* next) {
    rvtest::writeFile("pause_kit_layers.cfg", kitLayers(entry, next));
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath("pause_kit_layers.cfg"), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    m_menu->Activate(PureString(entry), 0);
    for (s32 i = 0; i < 60; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetPhase() == GUI::cGUIScreen::kRunning) break;
      s_rig->frame();
    }
    return *dynamic_cast<Handler*>(m_menu->GetScreenByName(PureString(entry))->GetHandler());
  }
  cSkinOnlyScreen& open() { return open<cSkinOnlyScreen>("SkinOnlyScreen", "TableGuide"); }
  std::vector<u8> draw() { return drawKit(m_layers->scene()); }
  std::string line(cSkinOnlyScreen& screen, s32 id) const {
    auto* text = dynamic_cast<cDynamicTextComponent*>(screen.GetComponentGroup()->GetComponent(id));
    return text ? ascii(text->GetText()) : "<none>";
  }
  // The tip shown: both lines joined.
  std::string shown(cSkinOnlyScreen& screen) const {
    const std::string lower = line(screen, cSkinOnlyScreen::kLowerTipId);
    return line(screen, cSkinOnlyScreen::kUpperTipId) + (lower.empty() ? "" : " " + lower);
  }

  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;

  // The single-play menu after its buttons have come in.
  void pauseScreenFrame() {
    // The captions' texts, as the game's text source gives them.
    for (const char* key : {"RULESHEET", "PAUSE_RESUME", "PAUSE_RESTART", "STATISTICS", "PAUSE_OPMENU", "PAUSE_OPTIONS",
                            "TROPHIES", "LEADERBOARDS", "PAUSE_DASHBOARD"}) {
      const Rv::PureUcs2 text = s_strings->getData(PureString(key));
      s_rig->holder().texts[key] =
          std::u16string(reinterpret_cast<const char16_t*>(text.data()), std::size_t(text.length()));
    }
    open<cPauseScreen>("PauseScreen", "MultiPauseScreen");
    s_rig->frames(60);
    EXPECT_TRUE(rvtest::matchesGolden("pause_screen_single", draw(), kWidth, kHeight, 8));
  }
};

using SkinOnlyKit = PauseMenuKitSuite<false>;
using PauseScreenKit = PauseMenuKitSuite<false>;
using PauseScreenKitWindow = PauseMenuKitSuite<true>;

TEST_F(PauseScreenKit, TheSinglePlayMenu) { pauseScreenFrame(); }
TEST_F(PauseScreenKitWindow, TheSinglePlayMenu) { pauseScreenFrame(); }

TEST_F(SkinOnlyKit, TheFiveTipsComeShuffledEachOnceBeforeAnyRepeats) {
  std::map<std::string, std::string> keyOf;
  for (const char* key : cSkinOnlyScreen::kTipKeys) keyOf[ascii(s_strings->getData(PureString(key)))] = key;
  ASSERT_EQ(keyOf.size(), 5u) << "five different texts";
  std::set<std::vector<std::string>> orders;
  for (u32 seed : {7u, 11u, 12345u}) {
    Rv::fastRandom.setState(seed);
    cSkinOnlyScreen& screen = open();
    ASSERT_EQ(screen.GetTipCount(), 5);
    // The tips as they change, frame by frame, over a little more than
    // five tips' time: five different keys, then the first again.
    std::vector<std::string> seen;
    std::string last;
    for (s32 f = 0; f < 5 * cSkinOnlyScreen::kTipUpdates + 60; ++f) {
      if (shown(screen) != last) {
        last = shown(screen);
        const auto found = keyOf.find(last);
        ASSERT_NE(found, keyOf.end()) << "shown: \"" << last << "\"";
        seen.push_back(found->second);
      }
      s_rig->frame();
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.begin() + 5).size(), 5u);
    EXPECT_EQ(seen[5], seen[0]);
    orders.insert(std::vector<std::string>(seen.begin(), seen.begin() + 5));
    m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    m_menu = nullptr;
  }
  EXPECT_GT(orders.size(), 1u) << "the order is shuffled";
}

TEST_F(SkinOnlyKit, ALongTipWrapsIntoTheTwoLines) {
  Rv::fastRandom.setState(7);
  cSkinOnlyScreen& screen = open();
  bool wrapped = false;
  for (s32 tip = 0; tip < 5; ++tip) {
    const std::string upper = line(screen, cSkinOnlyScreen::kUpperTipId);
    const std::string lower = line(screen, cSkinOnlyScreen::kLowerTipId);
    const std::string key = screen.GetTipKey((screen.GetTipPosition() + 4) % 5);
    const std::string full = ascii(s_strings->getData(PureString(key.c_str())));
    EXPECT_FALSE(upper.empty()) << key;
    // Two lines hold the whole tip: nothing is lost between them.
    EXPECT_EQ(upper + (lower.empty() ? "" : " " + lower), full) << key;
    wrapped = wrapped || !lower.empty();
    s_rig->frames(cSkinOnlyScreen::kTipUpdates);
  }
  EXPECT_TRUE(wrapped) << "the kit's tips are longer than a line";
}

}  // namespace
