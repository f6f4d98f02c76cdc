// Keys pressed on a real window (SDL's offscreen video driver) reach the
// menu through the shell's controls and input controller: Enter is the
// menu's Enter, V its Back, the left and right arrows move a page's
// selection.
#include "MenuRig.h"

#include "OperatorMenu/GUIMenu.h"

#include "support/GameDoubles.h"
#include "support/ShellKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using menutest::Obj;

// Presses real keys in a shell window and checks what the menu does with them. The pages are
// nested, menu over T over S, and a replicator attaches the three probes a, b and c to S through a
// single connection. Each press runs the menu's Process(), after which focus and selection are
// compared. The steps build on each other, so their order matters.
TEST(MenuInputEndToEnd, KeysMoveAPagesSelection) {
  rvtest::ShellKeys keys;
  if (keys.launched) {
    menutest::MenuTable table;
    ASSERT_TRUE(table.build(menutest::MenuClasses(),
                            Obj("GUIMenu", "T") + Obj("GUIMenu", "S") + Obj("MenuInputProbe", "a") +
                                Obj("MenuInputProbe", "b") + Obj("MenuInputProbe", "c") + menutest::RootLines() +
                                "menu.connect(\"Childs\", T, \"parent\")\nT.connect(\"Childs\", S, \"parent\")\n" +
                                Obj("ReplicatorFocus", "r") + "S.connect(\"Childs\", r, \"input\")\n" +
                                "r.connect(\"Signal1\", a, \"parent\")\nr.connect(\"Signal2\", b, \"parent\")\n" +
                                "r.connect(\"Signal3\", c, \"parent\")\n"));
    // Makes the table take its input from the controller that the pressed keys feed.
    table.fromController = true;
    table.menu()->Activate();
    GUIMenu* s = table.node<GUIMenu>("S");
    const struct {
      SDL_Scancode key;
      const char* focused;
      int selection;
    } steps[] = {{SDL_SCANCODE_RETURN, "S", 0}, {SDL_SCANCODE_RIGHT, "S", 1}, {SDL_SCANCODE_RIGHT, "S", 2},
                 {SDL_SCANCODE_RIGHT, "S", 0},  {SDL_SCANCODE_LEFT, "S", 2},  {SDL_SCANCODE_V, "T", 2}};
    for (const auto& step : steps) {
      SCOPED_TRACE(int(step.key));
      keys.press(step.key, [&] { table.menu()->Process(); });
      EXPECT_EQ(table.menu()->GetFocus(), table.obj(step.focused));
      EXPECT_EQ(s->GetAct(), step.selection);
    }
    // One sound per press: three to the right, one to the left, one back.
    EXPECT_EQ(table.as<rvtest::SampleProbe>("right")->plays, 3);
    EXPECT_EQ(table.as<rvtest::SampleProbe>("left")->plays, 1);
    EXPECT_EQ(table.as<rvtest::SampleProbe>("back")->plays, 1);
  }
  ASSERT_TRUE(keys.launched) << keys.app.error();
}

}  // namespace
