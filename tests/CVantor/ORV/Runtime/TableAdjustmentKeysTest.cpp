// The operator's keys end to end: key events on a real window (SDL's
// offscreen video driver) reach the table's operator menu through the
// shell's controls and input controller; they open a page, edit an
// adjustment and save it into the profile's file. The table started again
// from that file gives the table logic the new value at its first reset.
#include "ProfileFolder.h"
#include "TableRig.h"

#include "OperatorMenu/GUIMenu.h"
#include "OperatorMenu/OperatorMenu.h"
#include "OperatorMenu/Setting.h"
#include "Values/Number.h"

#include "support/ShellKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;

// The menu: page "P" -> folder "F" -> adjustment "balls" (labels 0..2,
// factory 0), whose value the rule number "rule" receives.
std::string MenuTable() {
  return Singletons({"menu", "settings"}) + Obj("SettingsHandler", "settings") + Obj("GUIMenu", "P") +
         "P.tag = \"P\"\n" + Obj("GUIItemFolder", "F") + "F.tag = \"F\"\n" + Obj("Setting", "balls") +
         "balls.value_0 = \"B3\"\nballs.value_1 = \"B4\"\nballs.value_2 = \"B5\"\nballs.NormalFactory = 0\n" +
         Obj("IntNumber", "rule") + "balls.connect(\"setted\", rule, \"set\")\n" + Obj("OperatorMenu", "menu") +
         "menu.connect(\"Childs\", P, \"parent\")\nP.connect(\"Childs\", F, \"parent\")\n"
         "F.connect(\"Childs\", balls, \"parent\")\n";
}

s64 Rule(TableRig& rig) { return rig.object<IntNumber>("rule")->GetState(); }

TEST(TableAdjustmentKeys, KeysEditAndSaveAnAdjustmentThatTheRestartedTableApplies) {
  constexpr s32 kContext = 14;
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(kContext);
  node->Reset();
  const std::string docs = tabletest::UseProfileFolder();

  {
    rvtest::ShellKeys keys;
    ASSERT_TRUE(keys.launched) << keys.app.error();
    TableRig rig(MenuTable(), 0, false);
    rig.info.contextId = kContext;
    rig.initialize();
    ASSERT_FALSE(rig.table->LoadFailed());
    Setting* balls = rig.object<Setting>("balls");
    OperatorMenu* menu = rig.object<OperatorMenu>("menu");
    ASSERT_NE(balls, nullptr);
    ASSERT_EQ(Rule(rig), 0);
    menu->Activate();
    const struct {
      SDL_Scancode key;
      const char* focused;
      s32 state;
      s32 shown;
    } steps[] = {{SDL_SCANCODE_RETURN, "balls", 0, 0},
                 {SDL_SCANCODE_RETURN, "balls", 1, 0},
                 {SDL_SCANCODE_RIGHT, "balls", 1, 1},
                 {SDL_SCANCODE_RIGHT, "balls", 1, 2},
                 {SDL_SCANCODE_RETURN, "balls", 98, 2}};  // saved: the notice's first two frames
    for (const auto& step : steps) {
      SCOPED_TRACE(int(step.key));
      keys.press(step.key, [&] { rig.frame(); });
      EXPECT_EQ(menu->GetFocus(), rig.table->FindObjectByID(Rv::PureString(step.focused)));
      EXPECT_EQ(balls->EditState(), step.state);
      EXPECT_EQ(balls->GetAct(), step.shown);
    }
    EXPECT_EQ(balls->Stored().AsInt(), 2);
    EXPECT_EQ(Rule(rig), 2);
    EXPECT_FALSE(tabletest::ProfileFile(docs).empty());
  }

  // The next start: the profile from its file, the table from the profile.
  node->Reset();
  ASSERT_TRUE(tabletest::ReloadProfile(docs));
  TableRig again(MenuTable(), 0, false);
  again.info.contextId = kContext;
  again.initialize();
  ASSERT_FALSE(again.table->LoadFailed());
  EXPECT_EQ(again.object<Setting>("balls")->GetAct(), 2);
  EXPECT_EQ(Rule(again), 2);
  node->Reset();
}

}  // namespace
