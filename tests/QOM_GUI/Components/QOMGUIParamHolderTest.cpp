// The game's parameter holder: package names by device class, the font
// scale's clamp, the colour table of colors.cfg, the mirrored flag, and
// what it installs and answers.
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "GUI/GUILog.h"
#include "Game/Applet.h"
#include "Game/PlatformFunctions.h"
#include "QomGuiTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qomtest {
namespace {

using ParamHolder = QomGuiFixture;

// Copies exactly length() characters, so the comparisons do not depend on a terminating zero
// behind the view and a failure prints the whole text.
std::string text(Rv::PureString view) { return std::string(view.data(), size_t(view.length())); }

TEST_F(ParamHolder, PackagesFollowTheDeviceClass) {
  struct Case {
    int platform;
    const char* config;
    const char* fonts;
  };
  // applePlatform is a global shared with the other tests. The checks in the loop are EXPECTs,
  // which do not leave the function, so the restore after the loop is reached even when a case
  // fails.
  const int saved = applePlatform;
  for (const Case& c : {Case{1, "gui_cfg_iphone.rvp|", "gui_iphone.rvp|"}, Case{0, "gui_cfg_ipad.rvp|", "gui_ipad.rvp|"}}) {
    // Set before the holder is constructed, so the case holds whether the packages are picked in
    // the constructor or at each call.
    applePlatform = c.platform;
    cQOMGUIParamHolder holder;
    EXPECT_EQ(text(holder.GetConfigPath()), c.config);
    EXPECT_EQ(text(holder.GetFontPath()), c.fonts);
    EXPECT_EQ(text(holder.GetGFxPath()), c.fonts);
    // The init file's name is the config package's prefix with the member appended: platform 1
    // gives "gui_cfg_iphone.rvp|preinit.cfg".
    EXPECT_EQ(text(holder.GetInitCfgName()), std::string(c.config) + "preinit.cfg");
  }
  applePlatform = saved;
}

TEST_F(ParamHolder, AnswersAndInstallations) {
  // Constructing a holder replaces this global loader. The inner block ends the holder's life
  // early, so that the checks after it see what the destructor puts back.
  cGUIConfigLoader* saved = gGUIConfigLoader;
  {
    cQOMGUIParamHolder holder;
    EXPECT_EQ(cQOMGUIParamHolder::Get(), &holder);
    EXPECT_EQ(gGUIConfigLoader, &holder.GetConfigLoader());
    EXPECT_TRUE(holder.OSRotateDisplay());
    EXPECT_TRUE(holder.FreeTexturesFromMainMemory());
    EXPECT_FALSE(holder.IsXOSwitch());
    EXPECT_EQ(holder.GetDisplayWidth(), kWidth);
    EXPECT_EQ(holder.GetDisplayHeight(), kHeight);
    EXPECT_EQ(holder.GetGraphicsContext(), displayManager.context());
    EXPECT_EQ(text(holder.GetLanguage()), text(gApplet.language()));
    // The focusable dispatcher, priority 0 and id 1, under the key root.
    ASSERT_EQ(holder.GetKeyEventHandlersRoot()->GetHandlerCount(), 1);
    EXPECT_EQ(holder.GetKeyEventHandlersRoot()->GetHandler(0), &holder.GetFocusableDispatcher());
    EXPECT_EQ(holder.GetFocusableDispatcher().m_Priority, 0);
    EXPECT_EQ(holder.GetFocusableDispatcher().m_Id, 1);
    // The holder is not rebuilt after the swap, so the answer has to follow the applet's current
    // setting. The setting is put back because gApplet outlives the test.
    gApplet.setConfirmBackSwapped(true);
    EXPECT_TRUE(holder.IsXOSwitch());
    gApplet.setConfirmBackSwapped(false);
  }
  EXPECT_EQ(gGUIConfigLoader, saved);
  EXPECT_EQ(cQOMGUIParamHolder::Get(), nullptr);
}

TEST_F(ParamHolder, FontScaleIsClamped) {
  // 0.3 is raised to 0.5 and 3.0 lowered to 2.0. Values between the limits, and the limits
  // themselves, pass unchanged.
  const std::vector<std::pair<float, float>> cases = {{0.3f, 0.5f}, {3.0f, 2.0f}, {1.0f, 1.0f}, {1.25f, 1.25f},
                                                      {0.5f, 0.5f}, {2.0f, 2.0f}};
  // One holder serves all the cases, so a scale remembered from construction would fail here.
  cQOMGUIParamHolder holder;
  for (const auto& [scale, expected] : cases) {
    displayManager.setScale(scale);
    EXPECT_FLOAT_EQ(holder.GetFontScale(), expected) << scale;
  }
  displayManager.setScale(1.0f);
}

TEST_F(ParamHolder, ColorsComeFromColorsCfg) {
  struct Case {
    const char* name;
    const char* file;  // null: no colors.cfg
    std::vector<s32> colors;
    int messages;
  };
  const std::vector<Case> cases = {
      {"absent", nullptr, {}, 0},
      {"scalar", "Colors = 16711935\n", {16711935}, 0},
      {"list", "Colors = [ 1 -2 0x10 ]\n", {1, -2, 16}, 0},
      {"no Colors", "Other = 3\n", {}, 0},
      {"a word among numbers", "Colors = [ 4 red 5 ]\n", {4, 5}, 1},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> members{{"preinit.cfg", "\n"}};
    // A null file leaves colors.cfg out of the package altogether, which must give an empty table
    // without a message.
    if (c.file) members["colors.cfg"] = c.file;
    setPackage(members);
    // Capturing starts before the holder exists, so messages from its construction count as well
    // as those from GetColors.
    rvtest::LogCapture log(GUI::log_gui);
    cQOMGUIParamHolder holder;
    std::vector<s32> colors;
    for (s32 value : holder.GetColors()) colors.push_back(value);
    // A scalar gives a table of one entry, and 0x10 is read as 16. In "[ 4 red 5 ]" the word is
    // dropped with one message and reading goes on, leaving 4 and 5.
    EXPECT_EQ(colors, c.colors) << c.name;
    EXPECT_EQ(int(log.messages.size()), c.messages) << c.name;
    // The file is not kept once read.
    EXPECT_EQ(holder.GetConfigLoader().GetEntryCount(), 0) << c.name;
  }
}

TEST_F(ParamHolder, MirroredFollowsTheTextDirection) {
  for (bool rightToLeft : {false, true}) {
    DevConfig.rightToLeft = rightToLeft;
    cQOMGUIParamHolder holder;
    EXPECT_EQ(holder.IsMirrored(), !gApplet.IsTextFromLeftToRight());
    // The check above would also pass if the applet ignored the configuration. This one ties the
    // result to the flag set for the case.
    EXPECT_EQ(holder.IsMirrored(), rightToLeft);
  }
  DevConfig.rightToLeft = false;
}

}  // namespace
}  // namespace qomtest
