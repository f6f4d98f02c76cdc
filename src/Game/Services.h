#pragma once
// What the application shell asks of the subsystems around it that are not
// part of it: the GUI framework and the game's GUI (Game/GuiServices.h),
// the online services and persistence (Game/OnlineServices.h), and the
// shell's own managers that are built on their own (Game/ShellServices.h).
//
// The shell reaches each through one interface object, installed in
// `Game::services`. The base classes do the least each operation asks for
// (mostly nothing; NeutralServices.cpp holds the ones that do more, and the
// services installed at first); the game installs its own at start-up, and
// tests install recording doubles. Main thread only.
#include "Game/GuiServices.h"
#include "Game/OnlineServices.h"
#include "Game/ShellServices.h"

namespace Game {

struct Services {
  GuiServices* gui;
  OnlineServices* online;
  ShellServices* shell;
};

// The services in use; never null members (initially the base classes).
extern Services services;

// Puts the base classes back.
void resetServices();

}  // namespace Game
