#pragma once
// Game::GuiServices: the GUI framework and the game's GUI (starter object,
// skin handler, GUI root and sounds) as the application shell asks for
// them (Game/Services.h). The base class does the least each operation
// asks for; its two operations that do more are defined with the other
// neutral defaults (NeutralServices.cpp).
#include "rv/PureString.h"
#include "rv/String.h"

class GameFlowObject;

namespace Game {

// The GUI framework and the game's GUI layers, as the shell uses them.
class GuiServices {
 public:
  virtual ~GuiServices() = default;
  // The GUI class registry: every GUI class registers its properties (this
  // one: cClassRTIRegistry::Initialize).
  virtual void initializeClassRegistry();
  // Makes the game's GUI parameter holder and initialises the GUI root.
  virtual void initializeGui() {}
  // Tears the GUI root down (its holder with it), while the graphics
  // context is still there.
  virtual void shutdownGui() {}
  // Loads the GUI sound table.
  virtual void initializeSounds() {}
  // The folder of the GUI configuration files (with its trailing '/').
  virtual Rv::String configPath() { return Rv::String(); }
  // The GUI root's frame time, set before rendering.
  virtual void setFrameTime(float) {}
  // The GUI's start-up flow object into the menus (ownership passes to the
  // caller); none when there are no menus to start (this one), and the
  // start-up goes to the catalogue's first table instead.
  virtual GameFlowObject* createStarter();

  // Whether a menu has the input (the start-up's splash, the main menu, a
  // table's pause and result screens, a message box): the desktop's menu keys then apply (ControlState). This
  // one: never.
  virtual bool menuHasInput() { return false; }

  // The skin handler.
  virtual void skinInitialize(const Rv::PureString&) {}
  virtual void skinUpdateMaterials(bool) {}
  virtual void skinProcess(float) {}
  virtual bool skinChangePrepared() { return false; }
  virtual void setSkin(int) {}
  virtual void refreshSkin(int) {}

  // Queues a message box showing the text of textKey with one button
  // labelled by buttonKey.
  virtual void showMessageBox(const Rv::PureString& /*textKey*/, const Rv::PureString& /*buttonKey*/) {}
};

}  // namespace Game
