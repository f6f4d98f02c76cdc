/*
 * Runs the main menu as a stage of the game flow. The flow object owns the menu object and passes
 * each loading step, frame and teardown on to it, building the shared default layers first when
 * they do not exist yet. Once loaded, the menu's postInitialize finds the main screen layer, opens
 * the collection screen and starts the music; its destroy stops the music and lets go of the
 * layer. The loading steps must come before destroy, which deletes the menu.
 */
#include "QOM_GUI/Components/MainMenuObjects.h"

#include "GUI/GUI.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/BlockObstackAllocator.h"
#include "Game/DisplayManager.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "Game/SfxManager.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMChatDisplay.h"
#include "QOM_GUI/Components/QOMDefaultLayersHolder.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMMenuServices.h"

GUI_REGISTER(cGUIMainMenuObject, "cGUIMainMenuObject") {}

using Rv::PureString;

cGUIMainMenuObject::cGUIMainMenuObject(bool firstStart) : m_FirstStart(firstStart) { m_StereoEnabled = true; }

cGUIMainMenuObject::~cGUIMainMenuObject() {
  // Covers a menu deleted without destroy, which would otherwise leave the event holding a
  // dangling handler.
  if (m_Registered) gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this);
}

void cGUIMainMenuObject::OnDataStamp() { Game::services.gui->refreshSkin(gActiveTableID); }

// Bound to the box's button, so the forced profile write waits for the player's confirmation.
void cGUIMainMenuObject::OnCorruptProfileConfirmed(cGUIMsgBoxProcess*) { userProfile.forceWrite(true); }

void cGUIMainMenuObject::postInitialize() {
  cQOMMenuObject::postInitialize();
  // Unregistering first keeps a repeated call from leaving two handlers for this object.
  gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this);
  gTableInfoHolder.ChangedEvent().RegisterEventHandler<cGUIMainMenuObject, &cGUIMainMenuObject::OnDataStamp>(this);
  m_Registered = true;
  // The memory of the last table goes back.
  gameAllocator.destroy();
  m_MainScreenLayer = Rv::SharedPointer<GUI::cGUILayer>();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    // The class test also carries the static_cast further down, which turns the stored layer into
    // a screen collection. If several layers qualify, the last one is kept.
    if (!layer->GetClass()->IsInstanceOf(&GUI::cGUIScreenCollection::s_ClassRTI)) continue;
    auto* screens = QOMLayerInterface<cQOMScreenLayerInterface>(layer.get());
    if (screens && screens->IsMainScreenLayer()) m_MainScreenLayer = layer;
  }
  showPromotion();
  gGUISFX.StartMenuMusic();
  if (auto* screens = static_cast<GUI::cGUIScreenCollection*>(m_MainScreenLayer.get())) {
    screens->Activate(PureString("CollectionScreen"), m_FirstStart ? kFirstStartActivation : 0);
  }
  OnResolutionChanged();
  gApplet.SetPresence(PureString("RP_MAINMENU"));
  if (m_FirstStart) {
    if (userProfile.isCorrupt()) {
      const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(
          PureString(userProfile.KeepsBadFile() ? "SYS_PROFILE_COPY" : "PROFILE_CORRUPT"), 2, 1, 0, nullptr));
      box->AddFunction(PureString("MBOK"), 0,
                       cGUIMsgBoxProcess::tFunction::create<cGUIMainMenuObject,
                                                            &cGUIMainMenuObject::OnCorruptProfileConfirmed>(this));
    }
    QOMMenuServices().InitChat();
  }
  QOMMenuServices().ClearNonUsedAvatarTextures();
  if (m_FirstStart) ShowStartTip();
  // The chat display is off while the menu is up; destroy turns it on again.
  if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->DisableDisplay();
}

void cGUIMainMenuObject::ShowStartTip() {
  s32 id = 0;
  s32 count = 0;
  Rv::String text;
  if (!QOMMenuServices().GetStartTip(id, count, text) || count <= 0) return;
  // The profile decides by the tip's id and count whether to show it, and is written only if the
  // box is created.
  if (!userProfile.checkStartTip(id, count)) return;
  // The tip is downloaded text: the box shows it as it stands (never a
  // pattern), laid out in the box's bounds.
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(text, 0, 1, 0, nullptr));
  box->AddFunction(PureString("CONTINUE"), 0, cGUIMsgBoxProcess::tFunction());
  userProfile.write();
}

void cGUIMainMenuObject::destroy() {
  gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this);
  // Tells the destructor that the handler is already gone.
  m_Registered = false;
  cQOMMenuObject::destroy();
  // Dropping the shared pointer keeps this object from holding the layer alive after the menu's
  // teardown.
  m_MainScreenLayer = Rv::SharedPointer<GUI::cGUILayer>();
  gGUISFX.StopMenuMusic();
  if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->EnableDisplay();
}

void cGUIMainMenuObject::process(f32 dt) {
  displayManager.resetPostEffectCounter();
  cQOMMenuObject::process(dt);
}

void cGUIMainMenuObject::render() {
  PreparePrimaryRender(kRenderFlags);
  RenderSceneToPrimary();
  RenderFlaggedRenderables(kRenderFlags);
  FinishPrimaryRender(kRenderFlags);
  // The GUI is drawn after FinishPrimaryRender, on top of the finished scene.
  RenderGUIToPrimaryAfterPost(kRenderFlags);
}

Rv::Fp::Space* cGUIMainMenuObject::Get3DCameraSpace() {
  auto* screens = QOMLayerInterface<cQOMScreenLayerInterface>(m_MainScreenLayer.get());
  return screens ? screens->Get3DCameraSpace() : nullptr;
}

// --- The flow object.

cGUIMainMenuGameFlowObject::cGUIMainMenuGameFlowObject(cGUIMainMenuObject* menu, cQOMDefaultLayersHolder* defaultLayers,
                                                       bool firstStart) {
  // A menu passed in is taken over, deleted by this object, and treated as already loading
  // elsewhere, so addTo will not build it. Otherwise a new menu is made, and the default layers
  // are included only if a holder exists and has not initialized them.
  if (menu) {
    m_Menu = menu;
    m_DefaultLayers = defaultLayers;
    m_Build = false;
    return;
  }
  m_Menu = new cGUIMainMenuObject(firstStart);
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  m_DefaultLayers = holder && !holder->GetDefaultLayers().IsInitialized() ? &holder->GetDefaultLayers() : nullptr;
  m_Build = true;
}

// Deletes a menu that did not get as far as destroy; after destroy the pointer is null and this
// does nothing.
cGUIMainMenuGameFlowObject::~cGUIMainMenuGameFlowObject() { delete m_Menu; }

s32 cGUIMainMenuGameFlowObject::addTo(Rv::LoadRepository& repository) {
  s32 result = 0;
  if (m_Build) {
    if (m_DefaultLayers) m_DefaultLayers->addTo(repository);
    // The menu is created from its configuration before it is added to the repository, and after
    // the default layers have been added.
    m_Menu->CreateFrom(PureString("main_menu.cfg"));
    result = m_Menu->addTo(repository);
  } else if (m_Menu->LoadFailed()) {
    // For a menu loaded elsewhere only its outcome is reported: 1 when its load failed, 0
    // otherwise.
    result = 1;
  }
  gGUISFX.LoadMenuMusicIfNotLoaded();
  return result;
}

void cGUIMainMenuGameFlowObject::initialize(Rv::UploadRepository& repository) {
  if (m_DefaultLayers) m_DefaultLayers->initialize(repository);
  m_Menu->initialize(repository);
}

void cGUIMainMenuGameFlowObject::upload() { m_Menu->upload(); }

void cGUIMainMenuGameFlowObject::postInitialize() {
  using Game::SfxManager;
  // Sounds left from play are paused, killed and cleaned up before the menu's postInitialize
  // starts its own music. Both types are paused before either is killed.
  for (s32 type : {SfxManager::kEffects, SfxManager::kPhysical}) Game::sfxManager.pauseAllByType(type);
  for (s32 type : {SfxManager::kEffects, SfxManager::kPhysical}) Game::sfxManager.killAllByType(type);
  Game::sfxManager.cleanupNonGui();
  if (m_DefaultLayers) m_DefaultLayers->postInitialize();
  m_Menu->postInitialize();
}

void cGUIMainMenuGameFlowObject::removeFrom() { m_Menu->removeFrom(); }

void cGUIMainMenuGameFlowObject::destroy() {
  // A change that did not complete leaves no half-built default layers
  // behind for the next main menu to build again.
  if (m_DefaultLayers && !m_DefaultLayers->IsInitialized()) m_DefaultLayers->destroy();
  m_Menu->destroy();
  delete m_Menu;
  // Null marks the menu as gone; process, prerender, render and onResolutionChanged test for it
  // and do nothing if called later.
  m_Menu = nullptr;
}

void cGUIMainMenuGameFlowObject::process(float dt) {
  if (m_Menu) m_Menu->process(dt);
}

void cGUIMainMenuGameFlowObject::prerender() {
  if (m_Menu) m_Menu->prerender();
}

void cGUIMainMenuGameFlowObject::render() {
  if (m_Menu) m_Menu->render();
}

void cGUIMainMenuGameFlowObject::onResolutionChanged() {
  if (m_Menu) m_Menu->OnResolutionChanged();
}
