// Keys pressed on a real window (SDL's offscreen video driver) reach the
// menu through the shell's controls and input controller: Enter is the
// menu's Enter, V its Back, the left and right arrows move a page's
// selection.
#include "MenuRig.h"

#include "OperatorMenu/GUIMenu.h"

#include "Game/Application.h"
#include "Game/Controller.h"
#include "Game/GameServices.h"
#include "Game/ProfileGlue.h"

#include "Profile/UserProfile.h"
#include "support/GameDoubles.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using menutest::Obj;

double frameClock() {
  static int frames = 0;
  return ++frames / 60.0;
}

TEST(MenuInputEndToEnd, KeysMoveAPagesSelection) {
  rvtest::ScopedGameServices services;
  Game::GameShellServices shell;
  Game::ProfileControllerSettings settings{userProfile};
  const UserProfileControlSection::sData savedControls = userProfile.m_ControlSection.m_Data;
  userProfile.m_ControlSection.ResetToDefault();
  controller.reset();
  controller.setSettings(&settings);
  Game::services.shell = &shell;
  Game::Application app;
  Game::Options options;
  options.width = 90;
  options.height = 160;
  const bool launched = app.launchWindowed(options, "offscreen", true);
  app.setClock(&frameClock);

  if (launched) {
    menutest::MenuTable table;
    ASSERT_TRUE(table.build(menutest::MenuClasses(),
                            Obj("GUIMenu", "T") + Obj("GUIMenu", "S") + Obj("MenuInputProbe", "a") +
                                Obj("MenuInputProbe", "b") + Obj("MenuInputProbe", "c") + menutest::RootLines() +
                                "menu.connect(\"Childs\", T, \"parent\")\nT.connect(\"Childs\", S, \"parent\")\n" +
                                Obj("ReplicatorFocus", "r") + "S.connect(\"Childs\", r, \"input\")\n" +
                                "r.connect(\"Signal1\", a, \"parent\")\nr.connect(\"Signal2\", b, \"parent\")\n" +
                                "r.connect(\"Signal3\", c, \"parent\")\n"));
    table.fromController = true;
    table.menu()->Activate();
    GUIMenu* s = table.node<GUIMenu>("S");
    auto press = [&](SDL_Scancode key) {
      for (bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = key;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
        ASSERT_TRUE(app.windowFrame());
        table.menu()->Process();
      }
    };
    const struct {
      SDL_Scancode key;
      const char* focused;
      int selection;
    } steps[] = {{SDL_SCANCODE_RETURN, "S", 0}, {SDL_SCANCODE_RIGHT, "S", 1}, {SDL_SCANCODE_RIGHT, "S", 2},
                 {SDL_SCANCODE_RIGHT, "S", 0},  {SDL_SCANCODE_LEFT, "S", 2},  {SDL_SCANCODE_V, "T", 2}};
    for (const auto& step : steps) {
      SCOPED_TRACE(int(step.key));
      press(step.key);
      EXPECT_EQ(table.menu()->GetFocus(), table.obj(step.focused));
      EXPECT_EQ(s->GetAct(), step.selection);
    }
    EXPECT_EQ(table.as<rvtest::SampleProbe>("right")->plays, 3);
    EXPECT_EQ(table.as<rvtest::SampleProbe>("left")->plays, 1);
    EXPECT_EQ(table.as<rvtest::SampleProbe>("back")->plays, 1);
  }
  app.terminate();
  controller.reset();
  userProfile.m_ControlSection.m_Data = savedControls;
  ASSERT_TRUE(launched) << app.error();
}

}  // namespace
