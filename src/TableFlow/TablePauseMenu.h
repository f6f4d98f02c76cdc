#pragma once
// The in-game pause menu as the table flow object and the table host use
// it: its part of the flow object's load, its frame, and whether it holds
// the table. The game's own (HoldingPauseMenu) renders the table full
// screen and draws nothing of its own: opened by the table when it pauses,
// it holds the table until the pause or the launch key, and the table's
// resume countdown then runs.
#include "rv/LoadRepository.h"
#include "rv/Types.h"

class cInGameLayerInterface;

namespace TableFlow {

class TablePauseMenu {
 public:
  virtual ~TablePauseMenu() = default;

  // --- Its part of the flow object's life.
  virtual void addTo(Rv::LoadRepository&) {}
  virtual void initialize() {}
  virtual void upload() {}
  virtual void postInitialize() {}
  virtual void removeFrom() {}
  virtual void onResolutionChanged() {}

  // --- Its frame.
  // Whether it runs its frame (process, prerender) now.
  virtual bool active() { return shown(); }
  virtual void process(float) {}
  virtual void prerender() {}
  // Whether the flow object renders the table under it; otherwise it
  // renders alone (renderAlone).
  virtual bool rendersTable() { return true; }
  virtual void renderAlone(u32) {}
  // The table's viewport: its aspect ratio (0: the display's) and whether
  // the table fills the screen (only the first table is drawn then).
  virtual f32 tableAspect() { return 0.0f; }
  virtual bool fullScreen() { return false; }
  virtual void preRenderTableGui() {}
  virtual void renderGuiToPrimary(u32) {}

  // --- The table's view of it.
  virtual void open() = 0;
  virtual bool shown() = 0;
  virtual bool holdsTable() = 0;
  // The pause key while it is shown.
  virtual void onPauseKey() {}
  // The in-game layer it hosts ("InGameGUI"), which the table host's
  // notices reach (null: none).
  virtual cInGameLayerInterface* inGameLayer() { return nullptr; }
};

// Holds the table from open until the pause key or a launch press.
class HoldingPauseMenu final : public TablePauseMenu {
 public:
  bool active() override { return m_shown; }
  // A launch press releases the table.
  void process(float) override;
  void open() override { m_shown = true; }
  bool shown() override { return m_shown; }
  bool holdsTable() override { return m_shown; }
  void onPauseKey() override { m_shown = false; }

 private:
  bool m_shown = false;
};

}  // namespace TableFlow
