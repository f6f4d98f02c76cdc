/*
 * Plays a start-up animation while the main menu loads, then changes to the menu. Control passes
 * along the flow objects through gameFlow.changeTo, called from their process methods. One splash
 * menu object is shared by pointer between the two splash flow objects; m_HandedOn, m_OwnsSplash
 * and gameFlow.isChanging() decide which of them may remove and delete it. The layer inside it
 * puts either its landscape or its portrait model into the param holder's menu scene and must be
 * bound to a model before it is activated.
 */
#include "QOM_GUI/Components/SplashObjects.h"

#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GraphicsLib.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "Game/DisplayManager.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/MainMenuObjects.h"
#include "QOM_GUI/Components/QOMDefaultLayersHolder.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"

#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Scene.h"

using Rv::PureString;

namespace {

bool isPortrait(s32 orientation) { return orientation == 1 || orientation == 3; }

using SplashPath = Rv::EmbeddedString<256>;

// The folder and the name are joined with no separator between them, so the folder path has to
// bring its own. Without a param holder the result is the bare name.
SplashPath splashPath(const char* name) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  SplashPath path;
  path.format(PureString("%n%n"), holder ? holder->GetGFxPath() : PureString(""), PureString(name));
  return path;
}

}  // namespace

// --- The splash layer.

cSplashLayer::cSplashLayer() {
  SetLayerName(Rv::String("SplashPlayer"));
  SetPriority(kPriority);
}

cSplashLayer::~cSplashLayer() { RemoveFrom(); }

// The scene belongs to the param holder but the models are members of this layer, so the current
// one has to leave the scene before the layer goes. Clearing m_InScene makes a second call
// harmless.
void cSplashLayer::Destroy() {
  m_Active = false;
  if (m_Scene && m_Current && m_InScene) m_Scene->remove(*m_Current);
  m_InScene = false;
}

void cSplashLayer::Initialize(Rv::LoadRepository& load, cGraphicsLib*) {
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  m_Scene = holder ? &holder->GetMenuScene() : nullptr;
  const char* files[] = {kModel, kAnimation, kModelPortrait, kAnimationPortrait};
  // All four files are checked before one is queued, so a missing portrait file also skips the
  // landscape splash and nothing is half loaded.
  for (const char* file : files) {
    const SplashPath path = splashPath(file);
    if (!Rv::fileSystem || !Rv::fileSystem->exists(path.view())) {
      GUI::log_gui.write(Rv::logWarning, "%n is missing; the splash is skipped", path.view());
      m_Skipped = true;
      return;
    }
  }
  // Same order as files, since the loop pairs them by index.
  Rv::Loadable* into[] = {&m_Landscape, &m_LandscapeAnimation, &m_Portrait, &m_PortraitAnimation};
  for (s32 i = 0; i < 4; ++i) load.add(splashPath(files[i]).view(), *into[i]);
}

// Does nothing once m_Uploaded is set. The second flow object relies on this when it uploads the
// same splash menu again.
void cSplashLayer::Upload() {
  Rv::GraphicsContext* context = displayManager.context();
  if (m_Skipped || !context || m_Uploaded) return;
  const bool freeTextures = GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory;
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
  for (Rv::Fp::Model* model : {&m_Landscape, &m_Portrait}) {
    // A temporary scene holding just this model limits the scene upload to it and leaves the menu
    // scene out.
    Rv::Fp::Scene scene;
    scene.add(*model);
    scene.upload(*context, false);
    model->uploadTextures(*context, freeTextures);
  }
  m_Uploaded = true;
}

void cSplashLayer::RemoveFrom() {
  Rv::GraphicsContext* context = displayManager.context();
  if (!m_Uploaded || !context) return;
  for (Rv::Fp::Model* model : {&m_Landscape, &m_Portrait}) {
    model->removeFrom(*context);
    model->removeTexturesFrom(*context);
  }
  m_Uploaded = false;
}

// An animation without clips is passed as null.
void cSplashLayer::Bind(Rv::Fp::Model& model) {
  Rv::Fp::Animation& animation = AnimationOf(&model);
  m_Player.Init(model, animation.clips().count() > 0 ? &animation : nullptr);
}

void cSplashLayer::SetupCamera(s32 orientation) {
  if (!m_Scene || m_Scene->cameras().count() == 0) return;
  const Rv::Fp::Camera* first = m_Scene->cameras()[0].camera;
  if (first) m_Scene->setActiveCamera(m_RenderCamera.Setup(*first, true, false, orientation));
}

void cSplashLayer::PostInitialize() {
  if (m_Skipped || !m_Scene) return;
  m_Scene->add(m_Landscape);
  m_InScene = true;
  if (m_Scene->cameras().count() > 0) m_Scene->setActiveCamera(m_Scene->cameras()[0].camera);
  Bind(m_Landscape);
  // -1 keeps ChangeOrientation from returning early, so it always sets up the model and camera for
  // the real orientation. In orientation 1, for example, it takes the landscape model out again
  // and adds the portrait one.
  m_Orientation = -1;
  m_Current = &m_Landscape;
  ChangeOrientation(GUI::gGUI.GetOrientation());
}

void cSplashLayer::Process(f32 dt) {
  if (m_Skipped) return;
  m_Player.Update(dt);
  for (Rv::Fp::Model* model : {&m_Landscape, &m_Portrait}) {
    for (Rv::Fp::Processable* processable : model->processables()) processable->process(dt);
  }
}

void cSplashLayer::OnGestureEvent(GUI::sGestureData& event) { event.m_Flags |= GUI::sGestureData::kConsumed; }

void cSplashLayer::ChangeOrientation(s32 orientation) {
  if (m_Skipped || !m_Scene || orientation == m_Orientation) return;
  if (m_Current && m_InScene) m_Scene->remove(*m_Current);
  m_Orientation = orientation;
  m_Current = isPortrait(orientation) ? &m_Portrait : &m_Landscape;
  m_Scene->add(*m_Current);
  m_InScene = true;
  if (m_Player.IsPlaying()) {
    // The time is read before Bind initialises the player again, and set after the clip is
    // activated. A rotation 1.2 s into the landscape clip goes on at 1.2 s in the portrait clip.
    // When nothing is playing, no clip is started, so a finished splash does not run again.
    const f32 time = m_Player.GetTime();
    Bind(*m_Current);
    m_Player.ActivateClip(0);
    m_Player.SetTime(time);
    m_Player.SetPlaying(true);
  } else {
    Bind(*m_Current);
  }
  SetupCamera(orientation);
}

void cSplashLayer::OnResolutionChanged() {
  if (m_Active) SetupCamera(GUI::gGUI.GetOrientation());
}

// When the splash is skipped or has no clip, the player is not started, so the second flow object
// does not wait for it.
void cSplashLayer::Activate(u32) {
  if (!m_Skipped && m_Player.GetClipCount() > 0) {
    m_Player.ActivateClip(0);
    m_Player.SetPlaying(true);
  }
  GUI::gGUI.SetControllerDeviceIndex(-1);
  m_Active = true;
}

// --- The splash's menu object.

cSplashMenuObject::cSplashMenuObject() : m_SplashLayer(new cSplashLayer()) { AddGUILayer(m_SplashLayer.get()); }

// The layer's Upload override for the repository is empty; its models are uploaded by this
// separate call.
void cSplashMenuObject::upload() {
  cQOMMenuObject::upload();
  m_SplashLayer->Upload();
}

void cSplashMenuObject::postInitialize() {
  cQOMMenuObject::postInitialize();
  // Comes last because it needs the clips that the layer's PostInitialize binds.
  m_SplashLayer->Activate(0);
}

void cSplashMenuObject::removeFrom() {
  cQOMMenuObject::removeFrom();
  m_SplashLayer->RemoveFrom();
}

void cSplashMenuObject::render() {
  PrepareSecondaryRender(0);
  RenderSceneToSecondary();
  FinishSecondaryRender(0);
  PreparePrimaryRender(QOMRenderFlags::kClearPrimary);
  RenderSceneToPrimary();
  m_SplashLayer->Render();
  FinishPrimaryRender(0);
}

void cGUIStarterMenuObject::render() {
  PrepareSecondaryRender(0);
  RenderSceneToSecondary();
  FinishSecondaryRender(0);
  PreparePrimaryRender(0);
  RenderSceneToPrimary();
  FinishPrimaryRender(0);
}

// --- The flow objects.

void cGUIStarterObject::removeFrom() {
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->RemoveFrom();
}

// m_Pending stays set while a change is running, so the request waits for a later frame and is
// then made once.
void cGUIStarterObject::process(float) {
  if (gameFlow.isChanging() || !m_Pending || gameFlow.quitting()) return;
  m_Pending = false;
  gameFlow.changeTo(new cGUISplashObjectP1());
}

cGUISplashObjectP1::cGUISplashObjectP1() : m_Splash(new cSplashMenuObject()) {}

cGUISplashObjectP1::~cGUISplashObjectP1() {
  // Deleted in the frame the second object becomes current: it has the
  // menu now.
  if (m_HandedOn && gameFlow.isChanging()) return;
  m_Splash->destroy();
  delete m_Splash;
}

s32 cGUISplashObjectP1::addTo(Rv::LoadRepository& repository) {
  m_Splash->addTo(repository);
  return 0;
}

void cGUISplashObjectP1::removeFrom() {
  // In the frame the second object becomes current the splash plays on:
  // its models keep their uploaded textures (their pixels may have left
  // main memory, so they could not be uploaded again); the second object
  // uploads the menu's other resources again.
  if (m_HandedOn && gameFlow.isChanging()) {
    // The qualified call bypasses cSplashMenuObject::removeFrom, which would also take the layer's
    // models off the context.
    m_Splash->cQOMMenuObject::removeFrom();
    return;
  }
  m_Splash->removeFrom();
}

void cGUISplashObjectP1::postInitialize() {
  m_Splash->postInitialize();
  m_Ready = true;
}

// The splash is processed before the test, so it keeps moving while the change to the second
// object is running. m_HandedOn is set along with the request because removeFrom and the
// destructor read it.
void cGUISplashObjectP1::process(float dt) {
  m_Splash->process(dt);
  if (gameFlow.isChanging() || !m_Ready || gameFlow.quitting()) return;
  m_Ready = false;
  m_HandedOn = true;
  gameFlow.changeTo(new cGUISplashObjectP2(m_Splash));
}

cGUISplashObjectP2::cGUISplashObjectP2(cSplashMenuObject* splash)
    : m_Splash(splash), m_MainMenu(new cGUIMainMenuObject(true)) {
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) m_DefaultLayers = &holder->GetDefaultLayers();
}

cGUISplashObjectP2::~cGUISplashObjectP2() {
  delete m_MainMenu;
  if (m_OwnsSplash) delete m_Splash;
}

// Ownership moves here, not in the constructor: until this call the destructor, destroy and
// removeFrom leave the splash menu to the first object.
void cGUISplashObjectP2::upload() {
  m_OwnsSplash = true;
  m_Splash->upload();
}

s32 cGUISplashObjectP2::addTo(Rv::LoadRepository& repository) {
  gTableInfoHolder.ValidateTables();
  if (m_DefaultLayers) m_DefaultLayers->addTo(repository);
  m_MainMenu->CreateFrom(PureString("main_menu.cfg"));
  m_MainMenu->addTo(repository);
  return 0;
}

void cGUISplashObjectP2::removeFrom() {
  if (m_OwnsSplash) m_Splash->removeFrom();
  if (m_MainMenu) m_MainMenu->removeFrom();
}

// After the change to the main menu was requested, both menu pointers are null and just the splash
// is left to destroy. Nulling the pointers also makes the deletes in the destructor harmless.
void cGUISplashObjectP2::destroy() {
  if (m_MainMenu) {
    m_MainMenu->destroy();
    delete m_MainMenu;
    m_MainMenu = nullptr;
  }
  if (m_DefaultLayers) {
    m_DefaultLayers->destroy();
    m_DefaultLayers = nullptr;
  }
  if (m_OwnsSplash) {
    m_Splash->destroy();
    delete m_Splash;
  }
  m_Splash = nullptr;
}

void cGUISplashObjectP2::process(float dt) {
  m_Splash->process(dt);
  if (m_Splash->GetSplashLayer().IsPlaying() || gameFlow.isChanging()) return;
  if (!m_MainMenu || gameFlow.quitting()) return;
  gameFlow.changeTo(new cGUIMainMenuGameFlowObject(m_MainMenu, m_DefaultLayers, true));
  // The new flow object has both pointers now. Nulling them keeps destroy from taking them down,
  // and a null m_MainMenu stops process from requesting a second change.
  m_MainMenu = nullptr;
  m_DefaultLayers = nullptr;
}
