// The kit's help screen and book screen (the main menu's "HelpScreen" and
// "BookScreen" entries of main_menu.cfg) over the kit's English texts: the
// help screen's pad navigation, the books its buttons open, and frames of
// the how-to-play book (its first page, a turn at a scripted frame, its
// last page) in both orientations, headless and on a window of the
// offscreen driver alike, against the same goldens.
#include "QOM_GUI/Screens/BookScreen.h"
#include "QOM_GUI/Screens/HelpScreen.h"

#include "GUI/GUINavigation.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "support/GoldenImage.h"
#include "support/GuiKitFrame.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiScreenRig.h"
#include "support/TestBytes.h"

#include "KitScreenSuite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Rv::PureString;

std::string str(const PureString& s) { return std::string(s.data(), std::size_t(s.length())); }

// The kit's help and book entries in a menu layer with a start page.
std::string kitLayers() {
  const std::string menu = rvtest::GuiLayerSet::KitSource("main_menu.cfg");
  const size_t from = menu.find("  HelpScreen = ");
  const size_t to = menu.find("\n}\n", from);
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  return "Menu = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1\n"
         "  BackgroundMovie = main_menu_bg.cfg Handler = { Class = cTabletScreenLayerHandler }\n"
         "  Start = { Handler = cGuiRigRecordingScreenHandler Movie = main_menu_collection.cfg }\n" +
         menu.substr(from, to - from) + "\n}\n";
}

// A 160 x 160 frame through a camera over 8 x 8 units: the landscape
// (8 x 4.5) and the portrait (4.5 x 8) screens both whole.
constexpr s32 kSize = 160;

template <bool Window>
class BookKitSuite : public rvtest::KitScreenSuite {
 protected:
  static void SetUpTestSuite() { OpenKit(Window, kSize, kSize, 0); }
  void TearDown() override {
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    std::filesystem::remove("book_kit_layers.cfg");
    s_rig->holder().orientation = 0;
    KitScreenSuite::TearDown();
  }

  // The layer loaded in the orientation, its start page running.
  cQOMScreenLayer& load(s32 orientation = 0) {
    s_rig->holder().orientation = orientation;
    rvtest::writeFile("book_kit_layers.cfg", kitLayers());
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath("book_kit_layers.cfg"), 1);
    m_menu = m_layers->Get<cQOMScreenLayer>("Menu");
    m_menu->Activate(PureString("Start"), 0);
    for (s32 i = 0; i < 200 && (i < 3 || GUI::gGUI.GetOrientation() != orientation); ++i) s_rig->frame();
    EXPECT_EQ(GUI::gGUI.GetOrientation(), orientation);
    return *m_menu;
  }
  bool untilRunning(const char* name, s32 n = 120) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  template <class T>
  T& handler(const char* name) const {
    return *dynamic_cast<T*>(m_menu->GetScreenByName(PureString(name))->GetHandler());
  }
  cHelpScreen& help() const { return handler<cHelpScreen>("HelpScreen"); }
  cBookScreen& book() const { return handler<cBookScreen>("BookScreen"); }
  bool press(s32 code) {
    GUI::sButtonEventData e;
    e.m_Button = code;
    e.m_Kind = GUI::sButtonEventData::kPressed;
    const bool taken = m_menu->OnButtonEvent(e);
    s_rig->frame();
    return taken;
  }
  // Frames until the book rests on one page with its picture shown.
  bool rest(s32 n = 300) {
    for (s32 i = 0; i < n; ++i) {
      cBookScreen& b = book();
      if (!b.IsScrolling() && b.GetDial()->GetState() == cDialSwitchBaseComponent::STATE_IDLE &&
          b.GetActivePageCount() == 1 && b.GetImageHolder()->GetState() == cBookImageHolder::kIdle) {
        return true;
      }
      s_rig->frame();
    }
    return false;
  }
  std::vector<u8> draw() { return rvtest::drawKitFrame(m_layers->scene(), s_rig->holder(), kSize, kSize, 4.0f, 4.0f); }
  // The how-to-play book from the help screen: its first page, the third
  // frame of a turn to the next one, and the last page.
  void checkFrames(s32 orientation, const std::string& name) {
    load(orientation);
    m_menu->NavForward(PureString("HelpScreen"), 0, 0);
    ASSERT_TRUE(untilRunning("HelpScreen"));
    help().OnComponentEvent(0, cHelpScreen::kHowToPlayId);
    ASSERT_TRUE(untilRunning("BookScreen"));
    ASSERT_TRUE(rest());
    EXPECT_TRUE(rvtest::matchesGolden("book_" + name + "_first", draw(), kSize, kSize, 8));
    press(29);
    s_rig->frames(2);
    ASSERT_TRUE(book().IsScrolling());
    EXPECT_TRUE(rvtest::matchesGolden("book_" + name + "_turning", draw(), kSize, kSize, 8));
    ASSERT_TRUE(rest());
    press(28);
    ASSERT_TRUE(rest());
    press(28);
    ASSERT_TRUE(rest());
    ASSERT_EQ(book().GetCurrentPage(), book().GetPageCount() - 1);
    EXPECT_TRUE(rvtest::matchesGolden("book_" + name + "_last", draw(), kSize, kSize, 8));
  }

  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
};

using BookKitTest = BookKitSuite<false>;
using BookKitWindowTest = BookKitSuite<true>;

TEST_F(BookKitTest, HelpNavigationRunsDownThroughHomeAndRoundAgain) {
  load();
  m_menu->NavForward(PureString("HelpScreen"), 0, 0);
  ASSERT_TRUE(untilRunning("HelpScreen"));
  GUI::cGUINavigationLayout& layout = *help().GetNavigationLayout();
  GUI::cGUIComponentGroup& group = *help().GetComponentGroup();
  const auto nodeOf = [&](s32 id) { return &dynamic_cast<cBasicNavComponent*>(group.GetComponent(id))->GetNavigationNode(); };
  EXPECT_EQ(layout.GetFocused(), nodeOf(cHelpScreen::kHowToPlayId)) << "how to play starts";
  GUI::cGUINavigationNode* home = &help().GetHomeNode();
  ASSERT_TRUE(home->IsNavigationActive()) << "the page's home button is shown";
  layout.SetFocused(nodeOf(cHelpScreen::kAboutId));
  press(4);
  EXPECT_EQ(layout.GetFocused(), home) << "down from about";
  press(4);
  EXPECT_EQ(layout.GetFocused(), nodeOf(cHelpScreen::kHowToPlayId)) << "down from home";
  press(7);
  EXPECT_EQ(layout.GetFocused(), home) << "up from how to play";
  // The back button's links and home's neighbours.
  GUI::cGUINavigationNode* back = &help().GetBackNode();
  EXPECT_EQ(back->GetUp(), nodeOf(cHelpScreen::kAboutId));
  EXPECT_EQ(back->GetDown(), nodeOf(cHelpScreen::kHowToPlayId));
  EXPECT_EQ(home->GetLeft(), back);
  EXPECT_EQ(home->GetRight(), back);
  EXPECT_EQ(back->GetLeft(), home);
  EXPECT_EQ(back->GetRight(), home);
  EXPECT_EQ(nodeOf(cHelpScreen::kCreditsId)->GetDown(), nodeOf(cHelpScreen::kAboutId));
}

TEST_F(BookKitTest, TheButtonsOpenTheirBooksAndOnlyAPressOpens) {
  load();
  struct Case {
    s32 button;
    const char* firstText;
    const char* title;
    s16 hAlign;
    s32 pages;
  };
  const Case cases[] = {{cHelpScreen::kHowToPlayId, "HTP_GENERAL_01_1", "HOWTOPLAY", 4, 5},
                        {cHelpScreen::kCreditsId, "CREDITS_SCROLLING_01_1", "CREDITS", 2, 1},
                        {cHelpScreen::kAboutId, "ABOUT_01_1", "ABOUT", 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    m_menu->NavForward(PureString("HelpScreen"), 0, 0);
    ASSERT_TRUE(untilRunning("HelpScreen"));
    // Focus and value events open nothing.
    for (s32 event : {1, 2, 4}) help().OnComponentEvent(event, c.button);
    s_rig->frames(3);
    EXPECT_EQ(m_menu->GetCurrentScreen()->GetName(), PureString("HelpScreen"));
    help().OnComponentEvent(0, c.button);
    ASSERT_TRUE(untilRunning("BookScreen"));
    const BookInfo& info = book().GetInfo();
    ASSERT_EQ(info.GetPageCount(), c.pages);
    EXPECT_EQ(str(info.GetPage(0)->m_TextKey.view()), c.firstText);
    EXPECT_EQ(str(info.m_TitleKey.view()), c.title);
    EXPECT_EQ(str(book().GetTitleKey()), c.title);
    EXPECT_EQ(info.m_HAlign, c.hAlign);
    EXPECT_EQ(info.m_VAlign, 1);
    EXPECT_EQ(str(info.m_ImageFolder.view()), "gui_iphone.rvp|");
    ASSERT_TRUE(rest());
    EXPECT_EQ(book().GetImageHolder()->GetShownTexture().GetIndex() > 0, true) << "the chapter picture loaded";
    m_menu->NavBack(1, 0, 0);
    ASSERT_TRUE(untilRunning("HelpScreen"));
    m_menu->NavBack(1, 0, 0);
    ASSERT_TRUE(untilRunning("Start"));
  }
  EXPECT_EQ(logged("cannot be loaded"), 0u);
}

TEST_F(BookKitTest, Landscape) { checkFrames(0, "landscape"); }
TEST_F(BookKitTest, Portrait) { checkFrames(1, "portrait"); }
TEST_F(BookKitWindowTest, Landscape) { checkFrames(0, "landscape"); }
TEST_F(BookKitWindowTest, Portrait) { checkFrames(1, "portrait"); }

}  // namespace
