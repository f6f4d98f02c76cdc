// The settings screens of the kit's main menu (main_menu.cfg), on the
// kit's movies in the rig's portrait frame: each opens from the options
// menu with its menu laid out and nothing refused, and the goldens of the
// audio settings screen and of the layout screen's preview after its
// display-position option stepped.
#include "QOM_GUI/Screens/LayoutScreen.h"
#include "QOM_GUI/Screens/SettingsScreens.h"

#include "CVantor/ORV/Runtime/ProfileFolder.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUILog.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/MenuOptions.h"

#include "KitScreenSuite.h"
#include "support/GoldenImage.h"
#include "support/GuiScreenRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Rv::PureString;

// Each case starts with the options screen running on a default profile kept in a temporary
// folder. The members are public because the Check templates below reach them from outside the
// class.
class SettingsKitTest : public rvtest::KitScreenSuite {
 public:
  static void SetUpTestSuite() { OpenKit(); }
  void SetUp() override {
    KitScreenSuite::SetUp();
    // The folder is switched before the defaults are set, so what the case stores goes to its own
    // directory.
    tabletest::UseProfileFolder(rvtest::testTempDir());
    tabletest::FlushProfile();
    userProfile.setDefaultValues();
    m_layers = std::make_unique<rvtest::GuiLayerSet>(*s_rig);
    EXPECT_EQ(m_layers->LoadPath("gui_cfg_iphone.rvp|main_menu.cfg"), 2);
    m_menu = m_layers->Get<cQOMScreenLayer>("Screens");
    ASSERT_NE(m_menu, nullptr);
    m_menu->Activate(PureString("OptionsScreen"), 0);
    // The cases navigate from this screen, so it has to be running, not merely activated, before
    // their bodies begin.
    ASSERT_TRUE(untilRunning("OptionsScreen"));
  }
  void TearDown() override {
    // The pointer is still null when SetUp failed before finding the layer. Otherwise the menu is
    // deactivated and gets three frames before its layer set is released.
    if (m_menu) m_menu->Deactivate(0);
    s_rig->frames(3);
    m_layers.reset();
    s_rig->frame();
    tabletest::FlushProfile();
    userProfile.setDefaultValues();
    KitScreenSuite::TearDown();
  }
  // The screen is tested before each frame, so one that is already running costs no frame. False
  // means that n frames went by without the test succeeding.
  bool untilRunning(const char* name, s32 n = 300) {
    for (s32 i = 0; i < n; ++i) {
      const GUI::cGUIScreen* s = m_menu->GetCurrentScreen();
      if (s && s->GetName() == PureString(name) && s->GetPhase() == GUI::cGUIScreen::kRunning) return true;
      s_rig->frame();
    }
    return false;
  }
  static void frames(s32 n) { s_rig->frames(n); }
  // Null stands both for a missing screen and for a handler of another class, which lets the first
  // case below skip screens that are not a cMenuScreen.
  template <class H>
  H* handler(const char* name) const {
    GUI::cGUIScreen* screen = m_menu->GetScreenByName(PureString(name));
    return screen ? dynamic_cast<H*>(screen->GetHandler()) : nullptr;
  }

  std::unique_ptr<rvtest::GuiLayerSet> m_layers;
  cQOMScreenLayer* m_menu = nullptr;
};

TEST_F(SettingsKitTest, EachSettingsScreenOpensFromTheOptionsMenuWithNothingRefused) {
  auto* options = handler<cMenuScreen>("OptionsScreen");
  ASSERT_NE(options, nullptr);
  ASSERT_NE(options->GetMenuSet(), nullptr);
  const cGUIMenuList* menu = options->GetMenuSet()->GetMenu(0);
  ASSERT_NE(menu, nullptr);
  // The names are in the order of the options menu: option i must open screens[i], so a reordered
  // menu needs the same change here.
  const char* const screens[] = {"AudioSettings",    "AFXSettings",    "VisualSettings", "Stereo3DSettings",
                                 "OnlineSettings",   "LayoutScreen",   "ControlsScreen"};
  ASSERT_EQ(menu->m_Options.count(), 7);
  for (s32 i = 0; i < 7; ++i) {
    SCOPED_TRACE(screens[i]);
    cGUIMenuOption* option = menu->m_Options[i];
    // The id indexes the widget pool in the next statement, so a negative one has to stop the case
    // here.
    ASSERT_GE(option->GetWidgetId(), 0) << "the option has a widget";
    options->GetWidgetPool()[option->GetWidgetId()]->GenerateEvent(0);
    ASSERT_TRUE(untilRunning(screens[i]));
    s_rig->frames(10);
    // Only handlers derived from cMenuScreen have a menu to check; for the others, reaching the
    // running phase is the whole test.
    if (auto* menuScreen = handler<cMenuScreen>(screens[i])) {
      const cGUIMenuList* own = menuScreen->GetMenuSet()->GetMenu(0);
      ASSERT_NE(own, nullptr);
      for (cGUIMenuOption* o : own->m_Options) EXPECT_GE(o->GetWidgetId(), 0) << std::string(o->GetCaption().data(), size_t(o->GetCaption().length()));
    }
    // The next round takes its option from the options screen, so that screen must be running
    // again first.
    m_menu->NavBack(1, 0, 0);
    ASSERT_TRUE(untilRunning("OptionsScreen"));
  }
  // The log is checked once after all seven visits, and its full text is printed on failure to
  // show which screen was at fault.
  EXPECT_EQ(logged("refused"), 0u) << m_log.text();
  EXPECT_EQ(logged("no widget"), 0u) << m_log.text();
}

// The goldens, the same headless and on a window of the offscreen driver.
template <class Suite>
void CheckAudioFrame(Suite& suite) {
  suite.m_menu->NavForward(PureString("AudioSettings"), 0, 0);
  ASSERT_TRUE(suite.untilRunning("AudioSettings"));
  suite.frames(30);
  // The headless and the window suite compare with the same golden name, so both ways of drawing
  // have to match one image.
  EXPECT_TRUE(rvtest::matchesGolden("settings_audio", Suite::drawKit(suite.m_layers->scene()), Suite::kWidth,
                                    Suite::kHeight, 8));
}

template <class Suite>
void CheckLayoutFrame(Suite& suite) {
  suite.m_menu->NavForward(PureString("LayoutScreen"), 0, 0);
  ASSERT_TRUE(suite.untilRunning("LayoutScreen"));
  suite.frames(30);
  // The template keyword is needed because the type of suite depends on the template parameter;
  // without it the < would be read as a comparison.
  auto* layout = suite.template handler<cLayoutScreen>("LayoutScreen");
  ASSERT_NE(layout, nullptr);
  // The display-position option (third) steps right: top centre.
  cGUIMenuOption* position = layout->GetMenuSet()->GetMenu(0)->m_Options[2];
  // The option holds only a widget id; the chooser itself comes from the screen's pool, and the
  // cast confirms that this option is one that can be stepped.
  auto* chooser = dynamic_cast<cGUIChooserBase*>(layout->GetWidgetPool()[position->GetWidgetId()]);
  ASSERT_NE(chooser, nullptr);
  GUI::sButtonEventData right;
  right.m_Button = GUI::kButtonRight;
  // The event goes straight to the chooser, so the step does not depend on which option has the
  // focus.
  chooser->OnButtonEvent(right);
  suite.frames(30);
  // The stored position is checked besides the picture, which separates a step that did not
  // register from a preview that was drawn differently.
  EXPECT_EQ(layout->GetDMPos(), 1);
  EXPECT_TRUE(rvtest::matchesGolden("settings_layout_dmpos", Suite::drawKit(suite.m_layers->scene()), Suite::kWidth,
                                    Suite::kHeight, 8));
}

class SettingsKitWindowTest : public SettingsKitTest {
 public:
  // This hides the base's static function, so the suite opens the kit with true, while the setup
  // and teardown of each case are inherited unchanged.
  static void SetUpTestSuite() { OpenKit(true); }
};

TEST_F(SettingsKitTest, TheAudioSettingsScreen) { CheckAudioFrame(*this); }
TEST_F(SettingsKitTest, TheLayoutPreviewAfterTheDisplayPositionStepped) { CheckLayoutFrame(*this); }
TEST_F(SettingsKitWindowTest, TheAudioSettingsScreen) { CheckAudioFrame(*this); }
TEST_F(SettingsKitWindowTest, TheLayoutPreviewAfterTheDisplayPositionStepped) { CheckLayoutFrame(*this); }

}  // namespace
