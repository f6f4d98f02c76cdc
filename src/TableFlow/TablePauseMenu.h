#pragma once
// The in-game pause menu as the table flow object and the table host use
// it: its part of the flow object's load, its frame, and whether it holds
// the table. The game's own is GuiPauseMenu (GuiPauseMenu.h), over the
// GUI's pause-menu object; tests give their own.
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/UploadRepository.h"

class VTTable;
class cInGameLayerInterface;
class cHotseatResultInterface;
class cResultScreenInterface;

namespace Rv::Fp {
class Scene;
}

namespace TableFlow {

class TablePauseMenu {
 public:
  virtual ~TablePauseMenu() = default;

  // --- Its part of the flow object's life.
  // False, with the message in failure, when the menu cannot be loaded:
  // the table's load fails with it.
  // The first step of the flow object's load: the menu's own
  // configuration (false: the load fails with the failure text).
  virtual bool load(Rv::String& /*failure*/) { return true; }
  // A meta-game information layer over a table (its engine and the scene
  // of its GUI), added between load and addTo.
  virtual void addMetaGameLayer(const Rv::PureString& /*name*/, s32 /*priority*/, VTTable* /*engine*/,
                                Rv::Fp::Scene* /*scene*/) {}
  // The last step of the flow object's load: the menu's layers add their
  // data (false: the load fails with the failure text).
  virtual bool addTo(Rv::LoadRepository&, Rv::String& /*failure*/) { return true; }
  virtual void initialize(Rv::UploadRepository&) {}
  virtual void upload() {}
  virtual void postInitialize() {}
  virtual void removeFrom() {}
  virtual void destroy() {}
  virtual void onResolutionChanged() {}
  // The flow object's game type (-1 to 4), whenever it is set.
  virtual void setGameType(s32) {}

  // --- Its frame.
  // Whether it runs its frame (process, prerender) now.
  virtual bool active() { return shown(); }
  virtual void process(float) {}
  virtual void prerender() {}
  // Whether the flow object renders the table under it; otherwise it
  // renders alone (renderAlone).
  virtual bool rendersTable() { return true; }
  virtual void renderAlone() {}
  // The table's viewport: the aspect ratio of its view (0: the display's)
  // and whether it is a rectangle of its own (only the first table is
  // drawn then, in its full-screen view).
  virtual void tableViewport(f32& aspect, bool& custom) {
    aspect = 0.0f;
    custom = false;
  }
  virtual void preRenderTableGui() {}
  // Over the drawn table: flags 0x0200 when the table filled the screen
  // (the GUI keeps the table's frame buffer). Runs the post effect.
  virtual void renderGuiToPrimary(u32 flags);

  // --- The table's view of it.
  virtual void open() = 0;
  virtual bool shown() = 0;
  virtual bool holdsTable() = 0;
  // The pause key while it is shown.
  virtual void onPauseKey() {}
  // The in-game layer it hosts ("InGameGUI"), which the table host's
  // notices reach (null: none).
  virtual cInGameLayerInterface* inGameLayer() { return nullptr; }
  // The single-game result screen it hosts ("ResultScreen"; null: none),
  // and its activation with the parameter given.
  virtual cResultScreenInterface* resultScreen() { return nullptr; }
  virtual void showResultScreen(u32 /*param*/) {}
  // The hot-seat result screen it hosts ("HSResultScreen"; null: none),
  // and its activation with the parameter given.
  virtual cHotseatResultInterface* hotseatResultScreen() { return nullptr; }
  virtual void showHotseatResultScreen(u32 /*param*/) {}
  // Its operator-menu layer ("OpMenuLayer") on or off, and whether it is
  // on (the table view's HUD layout asks every frame).
  virtual void setOperatorMenuLayer(bool) {}
  virtual bool operatorMenuLayerActive() { return false; }
};

}  // namespace TableFlow
