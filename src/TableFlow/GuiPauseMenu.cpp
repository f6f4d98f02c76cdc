/*
 * Drives one GUI pause-menu object through a table's life: load, addTo, initialize and
 * postInitialize in that order, then destroy. What load finds steers the later steps.
 * m_withoutMenus makes addTo succeed at once and postInitialize do nothing, while a non-null
 * m_defaultLayers sends the shared layers through each step ahead of the menu's own. Beside the
 * menu's own pause state stands m_holding, set by open when no pause screen came up and cleared by
 * a launch press or the pause key.
 */
#include "TableFlow/GuiPauseMenu.h"

#include "Events/TableEvents.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/InGameLayerInterface.h"
#include "QOM_GUI/Components/MetaGameInfoLayer.h"
#include "QOM_GUI/Components/QOMDefaultLayersHolder.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "TableFlow/HotseatResultInterface.h"
#include "TableFlow/ResultScreenInterface.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"

#include "rv/FileSystem.h"
#include "rv/PureString.h"

namespace TableFlow {

namespace {
void triggerExitSession() { cPinballExitSessionEvent().Trigger(); }
}  // namespace

GuiPauseMenu::GuiPauseMenu() { m_menu.SetSessionExitTrigger(&triggerExitSession); }

bool GuiPauseMenu::load(Rv::String& failure) {
  // Without the GUI package the game runs without menus (the shell said
  // so at start-up): the table plays, and pausing holds it as it stands.
  // A package without the menu's file fails the load.
  const Rv::PureString file("pause_menu.cfg");
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  if (params && Rv::fileSystem) {
    Rv::String path;
    path.format("%n%n", params->GetConfigPath(), file);
    // Both files must be absent to count as no GUI package. With the init configuration present
    // and only the menu file gone, control goes on to CreateFrom and its failure message.
    if (!Rv::fileSystem->exists(path) && !Rv::fileSystem->exists(params->GetInitCfgName())) {
      m_withoutMenus = true;
      return true;
    }
  }
  m_menu.CreateFrom(file);
  // The message is the only sign of failure: an empty one means the menu was created.
  if (m_menu.GetLoadFailure().length() != 0) {
    failure.set(m_menu.GetLoadFailure());
    return false;
  }
  // No menu has built the default layers: this table was started without
  // them, and builds them.
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  // The pointer doubles as a flag for the later steps, so it stays null when the layers are
  // already built and this menu must leave them alone.
  if (holder && !holder->GetDefaultLayers().IsInitialized()) m_defaultLayers = &holder->GetDefaultLayers();
  return true;
}

void GuiPauseMenu::addMetaGameLayer(const Rv::PureString& name, s32 priority, VTTable* engine, Rv::Fp::Scene* scene) {
  cMetaGameInfoLayer* layer = new cMetaGameInfoLayer(name, priority, engine);
  layer->SetScene(scene);
  m_menu.AddGUILayer(layer);
}

bool GuiPauseMenu::addTo(Rv::LoadRepository& loads, Rv::String& failure) {
  if (m_withoutMenus) return true;
  if (m_defaultLayers) m_defaultLayers->addTo(loads);
  // Here 0 means success, the reverse of the bool this method returns.
  if (m_menu.addTo(loads) == 0) return true;
  failure.set(m_menu.GetLoadFailure());
  return false;
}

void GuiPauseMenu::initialize(Rv::UploadRepository& uploads) {
  if (m_defaultLayers) m_defaultLayers->initialize(uploads);
  m_menu.initialize(uploads);
}

void GuiPauseMenu::postInitialize() {
  if (m_withoutMenus) return;
  if (m_defaultLayers) m_defaultLayers->postInitialize();
  m_menu.postInitialize();
}

void GuiPauseMenu::destroy() {
  // Built, they stay with the GUI root; a change that did not complete
  // leaves none half-built for the next menu to build again.
  if (m_defaultLayers && !m_defaultLayers->IsInitialized()) m_defaultLayers->destroy();
  // Cleared in both cases, so a second destroy cannot reach the shared layers.
  m_defaultLayers = nullptr;
  m_menu.destroy();
}

void GuiPauseMenu::process(float dt) {
  m_menu.process(dt);
  // Only the hold ends here; a pause screen that is showing does not depend on m_holding and stays
  // up.
  if (m_holding && controller.current().m_launchButton != 0) m_holding = false;
}

void GuiPauseMenu::renderAlone() {
  m_menu.SetRenderFlags(m_menu.GetRenderTargetFlags());
  m_menu.render();
}

void GuiPauseMenu::renderGuiToPrimary(u32 flags) { m_menu.RenderGUIToPrimary(m_menu.GetRenderTargetFlags() | s32(flags)); }

void GuiPauseMenu::open() {
  // Without menus OnPause is not called at all; with them, a false answer means no pause screen
  // opened, so the hold takes its place.
  if (m_withoutMenus || !m_menu.OnPause()) m_holding = true;
}

cInGameLayerInterface* GuiPauseMenu::inGameLayer() {
  return dynamic_cast<cInGameLayerInterface*>(m_menu.GetInGameLayer());
}

namespace {

constexpr const char* kResultScreen = "ResultScreen";
constexpr const char* kHotseatResultScreen = "HSResultScreen";

// Gives null when the layer or the screen is missing, or when the screen's handler does not
// implement Interface, so callers must test the result.
template <class Interface>
Interface* screenHandler(cGUIPauseMenuObject& menu, const char* name) {
  GUI::cGUIScreenCollection* screens = menu.GetMainScreenLayer();
  GUI::cGUIScreen* screen = screens ? screens->GetScreenByName(Rv::PureString(name)) : nullptr;
  return screen ? dynamic_cast<Interface*>(screen->GetHandler()) : nullptr;
}

void activate(cGUIPauseMenuObject& menu, const char* name, u32 param) {
  if (GUI::cGUIScreenCollection* screens = menu.GetMainScreenLayer()) screens->Activate(Rv::PureString(name), param);
}

}  // namespace

cResultScreenInterface* GuiPauseMenu::resultScreen() {
  return screenHandler<cResultScreenInterface>(m_menu, kResultScreen);
}

void GuiPauseMenu::showResultScreen(u32 param) { activate(m_menu, kResultScreen, param); }

cHotseatResultInterface* GuiPauseMenu::hotseatResultScreen() {
  return screenHandler<cHotseatResultInterface>(m_menu, kHotseatResultScreen);
}

void GuiPauseMenu::showHotseatResultScreen(u32 param) { activate(m_menu, kHotseatResultScreen, param); }

void GuiPauseMenu::onPauseKey() {
  // A hold uses up the key press, so one press never both releases the table and closes a menu.
  if (m_holding) {
    m_holding = false;
    return;
  }
  if (m_menu.IsPauseMenuActive()) m_menu.OnDeactivatePauseMenu();
}

}  // namespace TableFlow
