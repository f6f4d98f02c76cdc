/*
 * Carries a menu's layers from creation to destruction and forwards per-frame work to the GUI
 * root. Layers enter m_Layers from sub-configurations, from a menu file or through AddGUILayer;
 * the loading stages then walk that list, postInitialize registers its layers with the root, and
 * destroy empties it. The flagged passes draw the root's active layers rather than m_Layers, so
 * what they show is not limited to this object's own layers.
 */
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "GUI/GraphicsLib.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"
#include "QOM_GUI/Components/QOMAvatarTextures.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/Graphics.h"
#include "rv/scene/Scene.h"

GUI_REGISTER(cQOMMenuObject, "cQOMMenuObject") {}

void tQOMMenuObjectClassRTI::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                             cConfigSerializer* serializer) {
  // An object of another class casts to null and its node is dropped; otherwise the virtual call
  // lets a derived menu object handle its own keys.
  if (cQOMMenuObject* menu = CastObject<cQOMMenuObject>(object)) menu->SerializeCustom(node, serializer);
}

cQOMMenuObject::cQOMMenuObject() {
  // Without a parameter holder m_Scene stays null, and prerender and RenderSceneToPrimary skip the
  // scene.
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) m_Scene = &holder->GetMenuScene();
}

cQOMMenuObject::~cQOMMenuObject() = default;

void cQOMMenuObject::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (!node.value.isStruct() || !serializer) return;
  cObjectPtr object = serializer->CreateObject(node);
  if (object.IsNull()) return;
  if (GUI::cGUILayer* layer = CastObject<GUI::cGUILayer>(object)) {
    m_Layers.add(Rv::SharedPointer<GUI::cGUILayer>(layer));
  } else {
    // Nothing here would own an object that is no layer, so it is reported under the node's name
    // and handed back to the serializer.
    serializer->Error(node.name, Rv::PureString("is no layer"));
    serializer->Discard(object);
  }
}

void cQOMMenuObject::CreateFrom(const Rv::PureString& fileName) {
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  Rv::EmbeddedString<cConfigSerializer::kPathCapacity> path;
  // The two parts are joined without a separator, so the configuration path has to bring its own:
  // "gui.rvp|" and "menu.cfg" give "gui.rvp|menu.cfg". Without a holder the file name stands
  // alone.
  path.format(Rv::PureString("%n%n"), holder ? holder->GetConfigPath() : Rv::PureString(""), fileName);
  // The file is read once through the loader to tell a missing or broken
  // menu from an empty one; through the cache the layers' read below finds
  // it parsed.
  cGUIDefaultConfigLoader fallback;
  cGUIConfigLoader& loader = gGUIConfigLoader ? *gGUIConfigLoader : fallback;
  Rv::Config* config = nullptr;
  if (loader.TryLoadConfig(path.view(), config, nullptr) != 0 || !config) {
    m_LoadFailure.format(Rv::PureString("%n: the menu cannot be loaded: %n"), path.view(), loader.LastMessages());
    GUI::log_gui.write(Rv::logError, "%n", m_LoadFailure);
    // The failure surfaces later: addTo returns 1 for this object from now on, as nothing in the
    // class clears the flag.
    m_LoadFailed = true;
    return;
  }
  GUI::cGUILayer::CreateLayersFrom(path.view(), m_Layers);
  // Released by the loader that opened it, and only after the layers are built, so that the parsed
  // file is still held while they read it.
  loader.ReleaseConfig(*config);
}

void cQOMMenuObject::AddGUILayer(GUI::cGUILayer* layer) {
  if (layer) m_Layers.add(Rv::SharedPointer<GUI::cGUILayer>(layer));
}

s32 cQOMMenuObject::addTo(Rv::LoadRepository& repository) {
  if (m_LoadFailed) return 1;
  // A loop of its own, so that every owner is set before the first layer's Initialize runs.
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    if (cQOMGUILayerInterface* owned = QOMLayerInterface<cQOMGUILayerInterface>(layer.get())) owned->SetOwner(this);
  }
  cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) layer->Initialize(repository, graphics);
  if (graphics) graphics->Initialize(false);
  return 0;
}

void cQOMMenuObject::initialize(Rv::UploadRepository& repository) {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) layer->Upload(repository);
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->Upload(repository);
}

void cQOMMenuObject::upload() {
  // The avatar textures are handed the display context, so they are skipped while there is none;
  // removeFrom makes the same test.
  if (cQOMAvatarTextures* avatars = cQOMAvatarTextures::Get(); avatars && displayManager.context()) {
    avatars->OnUpload(*displayManager.context());
  }
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->Upload();
}

void cQOMMenuObject::postInitialize() {
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->PostInitialize();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    layer->PostInitialize();
    // From here on the root knows the layer too, which is why destroy has to take it out again.
    GUI::gGUI.AddGUILayer(layer.get());
  }
  // The cache is closed last, after every layer's PostInitialize has run.
  if (cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get()) holder->GetConfigLoader().CloseCached(false);
}

void cQOMMenuObject::removeFrom() {
  if (cGraphicsLib* graphics = GUI::gGUI.GetGraphicsLib()) graphics->RemoveFrom();
  if (cQOMAvatarTextures* avatars = cQOMAvatarTextures::Get(); avatars && displayManager.context()) {
    avatars->OnRemoveFrom(*displayManager.context());
  }
}

void cQOMMenuObject::destroy() {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_Layers) {
    // Unregistering comes before Destroy, so the root no longer lists a layer when it is torn
    // down. This object's references go last, once the loop over them has ended.
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
  }
  m_Layers.removeAll();
}

// The root advances as a whole, so processing two menu objects in one frame would advance it by dt
// twice.
void cQOMMenuObject::process(f32 dt) { GUI::gGUI.Process(dt); }

void cQOMMenuObject::prerender() {
  if (m_Scene && displayManager.context()) m_Scene->updateOn(*displayManager.context());
  GUI::gGUI.PreRender();
}

void cQOMMenuObject::OnResolutionChanged() { GUI::gGUI.OnResolutionChanged(); }

void cQOMMenuObject::PreparePrimaryRender(s32 flags) {
  Rv::Graphics* graphics = displayManager.graphics();
  if (!graphics) return;
  // With kKeepFrameBuffer the bound buffer, its viewport and the post-effect counter stay as the
  // previous drawing left them. The clear below is tested separately, so a kept buffer can still
  // be cleared.
  if (!(flags & QOMRenderFlags::kKeepFrameBuffer)) {
    displayManager.setMainFrameBuffer();
    graphics->setViewport(0, 0, displayManager.width(), displayManager.height());
    displayManager.resetPostEffectCounter();
  }
  if (flags & QOMRenderFlags::kClearPrimary) graphics->clear(QOMRenderFlags::kClearMask);
}

void cQOMMenuObject::RenderSceneToPrimary() {
  // The display manager never switches stereo output on on this platform,
  // so the scene is always drawn once, with default flags.
  Rv::Graphics* graphics = displayManager.graphics();
  if (!graphics || !m_Scene) return;
  m_Scene->render(*graphics, Rv::RenderFlags{});
}

void cQOMMenuObject::RenderFlaggedRenderables(s32 flags) {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetActiveLayers()) {
    // Layers without the flagged interface yield null and are passed over.
    if (auto* renderable = QOMLayerInterface<cQOMGUIFlaggedRenderableLayerInterface>(layer.get())) {
      renderable->Render(flags);
    }
  }
}

void cQOMMenuObject::FinishPrimaryRender(s32 flags) {
  // Tests the same flag as PreparePrimaryRender, so both need the same flags: the post effect is
  // calculated only by a pass that set up the main frame buffer itself.
  if (!(flags & QOMRenderFlags::kKeepFrameBuffer)) displayManager.calculatePostEffect();
}

void cQOMMenuObject::RenderGUIToPrimaryAfterPost(s32 flags) {
  if (displayManager.glowEnabled() && (flags & QOMRenderFlags::kClearBeforeAfterPost)) {
    if (Rv::Graphics* graphics = displayManager.graphics()) graphics->clear(QOMRenderFlags::kClearMask);
  }
  // The added flag lets a layer tell this call from the one before the post effect; with both
  // passes run, each flagged layer's Render is called twice in a frame.
  RenderFlaggedRenderables(flags | QOMRenderFlags::kPassAfterPost);
}
