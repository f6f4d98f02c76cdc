/*
 * Swaps the textures of named materials when the GUI skin changes and covers the swap with an
 * animation of the model in the movie on display. The changer turns its configured material and
 * texture names into numbered definitions, loads a texture set for the new skin, and binds it to
 * the materials found in the repository. The layer receives the loaded set through the skin event,
 * holds it as pending until the running clip has stopped, then applies it and plays the clip for
 * the way back in. Materials without a replacement show the texture they had when UpdateMaterials
 * scanned them, so the scan has to run before a set can become visible.
 */
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/QOMMenuObject.h"

#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/String.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/MaterialRepository.h"

namespace {
const Rv::PureString kModelAnim("Root.SkinnedModel.Anim");
}  // namespace

// --- cTabletDJSkinTextureSet

void cTabletDJSkinTextureSet::Apply() {
  if (m_Changer) m_Changer->ApplyTextureSet(Rv::SharedPointer<cTabletDJSkinTextureSet>(this));
}

// Entries can have gaps, because OnLoad leaves out definitions whose file is absent, so the number
// is searched for and not used as an index. Null makes UpdateTextures fall back to the material's
// own texture.
Rv::Texture* cTabletDJSkinTextureSet::TextureOf(s32 definition) const {
  for (const sTextureSetEntry& entry : m_Entries) {
    if (entry.definition == definition) return entry.texture ? entry.texture->GetTexture() : nullptr;
  }
  return nullptr;
}

// --- cTabletDJTextureChanger

void cTabletDJTextureChangerRTIClass::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                                      cConfigSerializer* serializer) {
  // The place in m_Definitions becomes the definition's number, and a skipped element uses none
  // up: if the second of three elements lacks its Texture, the first and third become definitions
  // 0 and 1.
  auto* changer = CastObject<cTabletDJTextureChanger>(object);
  if (!changer || node.name != Rv::PureString("Materials")) return;
  const Rv::ConfigValue& list = node.value;
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* element = list[i].structure();
    if (!element) continue;
    const Rv::ConfigValue* material = (*element)["Material"];
    const Rv::ConfigValue* texture = (*element)["Texture"];
    const Rv::PureString materialName =
        material ? (serializer ? serializer->GetValueText(*material) : material->string()) : Rv::PureString("");
    const Rv::PureString textureName =
        texture ? (serializer ? serializer->GetValueText(*texture) : texture->string()) : Rv::PureString("");
    if (materialName.length() == 0 || textureName.length() == 0) {
      if (serializer) serializer->Error(node.name, "an element without Material or Texture is skipped");
      continue;
    }
    changer->AddDefinition(materialName, textureName);
  }
}

GUI_REGISTER(cTabletDJTextureChanger, "cTabletDJTextureChanger") {}

// Both names must fit their fixed buffers, or nothing is added. Material bindings and loaded sets
// refer to definitions by index, so existing ones must keep their order.
bool cTabletDJTextureChanger::AddDefinition(const Rv::PureString& material, const Rv::PureString& texture) {
  sMaterialDef definition;
  if (!definition.material.set(material) || !definition.texture.set(texture)) {
    GUI::log_gui.write(Rv::logError, "skins: the tablet material '%n' or its texture '%n' is longer than 64 bytes; "
                       "skipped", material, texture);
    return false;
  }
  m_Definitions.add(definition);
  return true;
}

void cTabletDJTextureChanger::UpdateMaterials(bool) {
  // The own textures go back first, because the scan below records whatever a material holds as
  // its own. Otherwise a second call during a skin would record the skin's texture, and the
  // default look would be lost.
  for (sMaterialNode& node : m_Nodes) node.material->setParameterValue(node.parameter, node.own.get());
  m_Nodes.removeAll();
  for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
    auto* material = dynamic_cast<Rv::EffectMaterial*>(Rv::materialRepository.material(i));
    if (!material) continue;
    for (s32 d = 0; d < m_Definitions.count(); ++d) {
      if (material->name.view() != m_Definitions[d].material.view()) continue;
      const s32 parameter = GUISkin::FindParameter(*material, Rv::PureString("textureSampler"));
      // Both numbers are stored as s16, so 32767 is the highest accepted. Several materials of the
      // same name can share one definition.
      if (parameter >= 0 && parameter < 0x8000 && d < 0x8000) {
        sMaterialNode node;
        node.material = material;
        node.parameter = static_cast<s16>(parameter);
        node.definition = static_cast<s16>(d);
        node.own = material->parameters[parameter].texture;
        m_Nodes.add(node);
      }
      break;  // the first definition of a material binds it
    }
  }
  UpdateTextures();
}

// Brings the bound materials in line with m_Shown; parameters that already hold the wanted texture
// are not written again.
void cTabletDJTextureChanger::UpdateTextures() {
  for (sMaterialNode& node : m_Nodes) {
    Rv::Texture* texture = m_Shown ? m_Shown->TextureOf(node.definition) : nullptr;
    Rv::Texture* wanted = texture ? texture : node.own.get();
    if (node.material->parameters[node.parameter].texture.get() != wanted) {
      node.material->setParameterValue(node.parameter, wanted);
    }
  }
}

// Needs a shown set; callers check that. m_Shown is cleared before UpdateTextures so that the
// materials return to their own textures, and the repositories are cleaned up after the materials
// have let go of the set.
void cTabletDJTextureChanger::ReleaseShown() {
  m_Shown->m_Applied = false;
  m_Shown = nullptr;
  UpdateTextures();
  Rv::materialRepository.cleanup();
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::bitmapRepository.cleanup();
  ++m_Releases;
}

// A null set is allowed and leaves the materials with their own textures. The old set is released
// before the new one is bound.
void cTabletDJTextureChanger::ApplyTextureSet(const Rv::SharedPointer<cTabletDJSkinTextureSet>& set) {
  if (set == m_Shown) return;
  // The set may be held only by the caller's handle on it.
  Rv::SharedPointer<cTabletDJSkinTextureSet> keep = set;
  if (m_Shown) ReleaseShown();
  m_Shown = keep;
  UpdateTextures();
  if (m_Shown) m_Shown->m_Applied = true;
}

void cTabletDJTextureChanger::SetDefaultTextures() {
  if (m_Shown) ReleaseShown();
  UpdateTextures();
}

void cTabletDJTextureChanger::OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) {
  // Dropping the earlier result here means that a skin without a folder ends with no loaded set,
  // not with the previous skin's.
  m_Loaded = nullptr;
  GUISkin::SkinFolderOf(skin, m_Folder, "skin folder");
}

void cTabletDJTextureChanger::OnLoad(Rv::LoadRepository&, Rv::FileSystem* fs) {
  if (m_Folder.count() == 0) return;
  if (!fs) fs = Rv::fileSystem;
  Rv::SharedPointer<cTabletDJSkinTextureSet> set(new cTabletDJSkinTextureSet(this));
  for (s32 i = 0; i < m_Definitions.count(); ++i) {
    Rv::String path;
    // The two parts are joined without a separator, so the folder or the texture name has to bring
    // it.
    path.format("%n%n", m_Folder.view(), m_Definitions[i].texture.view());
    if (!fs || fs->eexists(path) != 0) continue;
    cTabletDJSkinTextureSet::sTextureSetEntry entry;
    entry.definition = i;
    entry.texture = std::make_unique<cGUIRVTexture>();
    entry.texture->Create(path, false);
    set->m_Entries.push_back(std::move(entry));
  }
  // Stored once complete. A set without any entries still counts as loaded and shows the
  // materials' own textures.
  m_Loaded = set;
}

void cTabletDJTextureChanger::OnLoadFinished(s32) {
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
  if (!m_Loaded) return;
  for (auto& entry : m_Loaded->m_Entries) entry.texture->Upload();
}

// --- cTabletDJSkinLayer

GUI_REGISTER(cTabletDJSkinLayer, "cTabletDJSkinLayer") {}

void cTabletDJSkinLayer::SetOwner(cQOMMenuObject* owner) { SetScene(owner ? owner->GetScene() : nullptr); }

// The scene is also remembered, since it may be set before Initialize has created the movies.
void cTabletDJSkinLayer::SetScene(Rv::Fp::Scene* scene) {
  m_Scene = scene;
  if (m_Landscape) m_Landscape->SetScene(scene);
  if (m_Portrait) m_Portrait->SetScene(scene);
}

void cTabletDJSkinLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  m_Landscape = new cGUIRVMovie(Rv::PureString("skin.cfg"));
  m_Portrait = new cGUIRVMovie(Rv::PureString("skin_p.cfg"));
  m_Landscape->Initialize(repository, graphics, m_Scene);
  m_Portrait->Initialize(repository, graphics, m_Scene);
}

void cTabletDJSkinLayer::PostInitialize() {
  if (m_Landscape) m_Landscape->PostInitialize();
  if (m_Portrait) m_Portrait->PostInitialize();
  m_State = kNone;
  auto& event = gGUISkinHandler.SkinLoadedEvent();
  // Unregistering first keeps a repeated PostInitialize from leaving the handler registered twice.
  event.UnregisterEventHandler(this);
  event.RegisterEventHandler<cTabletDJSkinLayer, &cTabletDJSkinLayer::OnSkinLoaded>(this);
}

void cTabletDJSkinLayer::Destroy() {
  gGUISkinHandler.SkinLoadedEvent().UnregisterEventHandler(this);
  if (m_Current && m_Current->IsShown()) m_Current->Hide();
  // The node handle refers to the current movie, so it is invalidated before the movies are
  // dropped.
  m_ModelAnim.Invalidate();
  m_Current = nullptr;
  m_Landscape = nullptr;
  m_Portrait = nullptr;
  m_Active = false;
}

bool cTabletDJSkinLayer::MovieShowing() const { return m_Current && m_Current->IsShown(); }

// Orientations 1 and 3 select the portrait movie, all others the landscape one. While the layer is
// inactive this just selects; Activate does the showing.
void cTabletDJSkinLayer::ChangeOrientation(s32 orientation) {
  m_Orientation = orientation;
  const Rv::SharedPointer<cGUIRVMovie>& selected = (orientation == 1 || orientation == 3) ? m_Portrait : m_Landscape;
  if (selected != m_Current) {
    if (MovieShowing()) m_Current->Hide();
    m_Current = selected;
    m_ModelAnim.Invalidate();
    if (m_Current && m_Current->GetNode(kModelAnim)) m_ModelAnim.Set(m_Current, kModelAnim);
  }
  if (m_Active && m_Current && !m_Current->IsShown()) m_Current->Show();
}

void cTabletDJSkinLayer::Activate() {
  if (m_Active) return;
  ChangeOrientation(GUI::gGUI.GetOrientation());
  m_Active = true;
  if (m_Current && !m_Current->IsShown()) m_Current->Show();
  m_State = kNone;
}

void cTabletDJSkinLayer::Deactivate() {
  if (!m_Active) return;
  m_Active = false;
  if (MovieShowing()) m_Current->Hide();
}

void cTabletDJSkinLayer::Process(f32 dt) {
  if (!m_Active) return;
  // The movie advances first, so a clip that ends within this step is noticed by ProcessSkinChange
  // in the same frame.
  if (m_Current) m_Current->Process(dt);
  ProcessSkinChange();
}

void cTabletDJSkinLayer::ProcessSkinChange() {
  cGameGUIRVAnim* anim = m_ModelAnim.IsValid() ? m_ModelAnim.AsAnim() : nullptr;
  // A missing animation counts as stopped, so a change still completes on a movie without the
  // model node.
  const bool stopped = !anim || !anim->IsPlaying();
  if (m_State == kIn) {
    if (stopped) m_State = kNone;
  } else if (m_State == kOut) {
    if (!stopped || !gGUISkinHandler.IsGuiSkinChangePrepared()) return;
    FinishSkinChange();
    if (anim) {
      anim->ActivateClip(1);
      anim->SetPlaying(true);
    }
    // Set after FinishSkinChange, which resets the state to kNone.
    m_State = kIn;
  }
}

void cTabletDJSkinLayer::OnSkinLoaded(int) {
  if (!gGUISkinHandler.IsGuiSkinChangePrepared()) return;
  auto* changer = gGUISkinHandler.GetHandler<cTabletDJTextureChanger>();
  // A null pending set stands for the default textures. If a second skin loads during kOut, its
  // set replaces the first, and just the second is applied when the clip stops.
  m_Pending = changer ? changer->GetLoadedSet() : nullptr;
  if (MovieShowing() && m_ModelAnim.IsValid() && m_ModelAnim.AsAnim()) {
    StartSkinChange();
  } else {
    // With no animation on display there is nothing to wait for, so the textures change at once.
    FinishSkinChange();
  }
}

void cTabletDJSkinLayer::StartSkinChange() {
  if (m_State >= kOut) return;
  if (cGameGUIRVAnim* anim = m_ModelAnim.IsValid() ? m_ModelAnim.AsAnim() : nullptr) anim->InvertClip(1, 0);
  m_State = kOut;
}

void cTabletDJSkinLayer::FinishSkinChange() {
  // Without a pending set the old set's changer restores the defaults. With one, Apply is enough,
  // as ApplyTextureSet releases the old set itself.
  if (m_Shown && !m_Pending && m_Shown->m_Changer) m_Shown->m_Changer->SetDefaultTextures();
  m_Shown = m_Pending;
  m_Pending = nullptr;
  if (m_Shown) m_Shown->Apply();
  m_State = kNone;
  if (MovieShowing() && m_ModelAnim.IsValid()) {
    if (cGameGUIRVAnim* anim = m_ModelAnim.AsAnim()) anim->SetTime(0);
  }
}
