#pragma once
// GuiPauseMenu: the game's pause menu of a table, the GUI's pause-menu
// object (cGUIPauseMenuObject) as the table flow object and the table host
// use it. Its layers come from "pause_menu.cfg" (load; a file that is
// missing or does not parse fails the table's load with the menu's
// message); the meta-game layers the flow object adds after load
// (addMetaGameLayer) load with the file's in addTo. It runs its frame always (the GUI's frame with it), and its
// leave for the main menu raises the session's exit event
// (cPinballExitSessionEvent).
//
// Without the GUI package (the game runs without menus) the menu has no
// layers and pausing holds the table as below.
//
// A table started without the menus (none has built the GUI's default
// layers of "layers.cfg": the message boxes, the skin and the shortcut
// buttons) builds them with the menu, before its own layers, so that its
// boxes are asked and answered as over the menus; they then stay with the
// GUI root as the first main menu's do (a main menu reached from here finds
// them built). A change that does not complete leaves none half-built.
//
// The table host's view: open is the menu's OnPause; shown and holds are
// the menu's pause-menu and paused queries. While the pause screen the game
// type needs is not configured, open holds the table as it is: shown and
// held until the pause key or a launch press (the countdown then runs).
// The pause key while a pause screen shows closes the pause menu.
//
// Drawing: while the menu does not draw the table (RenderTable false) it
// draws alone with its target flags; else the table is drawn first (into
// the menu's custom viewport when one is set) and the GUI over it with the
// target flags, 0x0200 added when the table filled the screen.
#include "TableFlow/TablePauseMenu.h"

#include "QOM_GUI/Components/PauseMenuObject.h"

class cQOMDefaultLayersHolder;

namespace TableFlow {

class GuiPauseMenu final : public TablePauseMenu {
 public:
  GuiPauseMenu();

  bool load(Rv::String& failure) override;
  // A cMetaGameInfoLayer drawn into the table's GUI scene.
  void addMetaGameLayer(const Rv::PureString& name, s32 priority, VTTable* engine, Rv::Fp::Scene* scene) override;
  bool addTo(Rv::LoadRepository& loads, Rv::String& failure) override;
  void initialize(Rv::UploadRepository& uploads) override;
  void upload() override { m_menu.upload(); }
  void postInitialize() override;
  void removeFrom() override { m_menu.removeFrom(); }
  void destroy() override;
  void onResolutionChanged() override { m_menu.OnResolutionChanged(); }
  void setGameType(s32 type) override { m_menu.SetGameType(type); }

  bool active() override { return m_menu.IsActive(); }
  // The GUI's frame; a launch press releases a held table.
  void process(float dt) override;
  void prerender() override { m_menu.prerender(); }
  bool rendersTable() override { return m_menu.RenderTable(); }
  void renderAlone() override;
  void tableViewport(f32& aspect, bool& custom) override { m_menu.SetTableViewport(aspect, custom); }
  void preRenderTableGui() override { m_menu.PreRenderTableGUI(); }
  void renderGuiToPrimary(u32 flags) override;

  void open() override;
  bool shown() override { return m_holding || m_menu.IsPauseMenuActive(); }
  bool holdsTable() override { return m_holding || m_menu.IsTablePaused(); }
  void onPauseKey() override;
  cInGameLayerInterface* inGameLayer() override;
  cResultScreenInterface* resultScreen() override;
  void showResultScreen(u32 param) override;
  cHotseatResultInterface* hotseatResultScreen() override;
  void showHotseatResultScreen(u32 param) override;
  void setOperatorMenuLayer(bool active) override { m_menu.SetOperatorMenuLayer(active); }
  bool operatorMenuLayerActive() override { return m_menu.IsOperatorMenuLayerActive(); }

  cGUIPauseMenuObject& menu() { return m_menu; }
  // Whether the table is held without a pause screen.
  bool holding() const { return m_holding; }

 private:
  cGUIPauseMenuObject m_menu;
  bool m_holding = false;
  // The game runs without its GUI package: no layers, pausing holds.
  bool m_withoutMenus = false;
  // The GUI's default layers while this menu builds them, else null.
  cQOMDefaultLayersHolder* m_defaultLayers = nullptr;
};

}  // namespace TableFlow
