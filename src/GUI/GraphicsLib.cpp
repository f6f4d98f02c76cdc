/*
 * Keeps the GUI's models, animations, fonts, textures and text objects from configuration to
 * hand-out. PreInit turns the configured lists into entries, Initialize loads the model and
 * animation files and makes the wanted copies, Upload without arguments sends resources to the
 * context and resolves text materials, and PostInitialize uploads the listed textures. GetModel
 * and ReleaseModel then move models out of and into each node's pool. Callers and text materials
 * refer to nodes by array index, so nodes are appended and keep their place. The pools and
 * m_ManagedResources only refer to objects that are owned elsewhere.
 */
#include "GUI/GraphicsLib.h"

#include "GUI/Font/GUIBasicFont.h"
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/RenderableTextObject.h"

#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/InputStream.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/String.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/Material.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"

#include <memory>

namespace {

// One hook for the whole program, shared by every library object; while it is null,
// ApplySkinMaterials does nothing.
cGraphicsLib::SkinMaterialsHook gSkinMaterialsHook = nullptr;

// A missing key reads as an empty string, so callers can pass the result of find() without a null
// test.
Rv::PureString Text(const Rv::ConfigValue* value) { return value ? value->string() : Rv::PureString(); }

bool Flag(const Rv::ConfigValue* value) { return Text(value).asS32() != 0; }

}  // namespace

// --- Model resources.

cGUIManagedModelResource::cGUIManagedModelResource(bool prototype)
    : m_Model(new Rv::Fp::Model()), m_Prototype(prototype) {}

cGUIManagedModelResource::~cGUIManagedModelResource() {
  // Has to come before the delete, because OnRemoveFrom works on m_Model. The context is the one
  // OnUpload stored, so a model that was never uploaded skips this.
  if (m_Context) RemoveFrom(*m_Context);
  delete m_Model;
}

void cGUIManagedModelResource::OnUpload(Rv::GraphicsContext& context) {
  m_Context = &context;
  const bool freeTextures = GUI::gGraphicsEnvironment.m_FreeTexturesFromMainMemory;
  // Copies are made from the prototype's meshes, so those stay.
  const bool freeMeshes = freeTextures && !m_Prototype;
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
  // The scene lives only for this call and carries the mesh upload. Textures go up separately with
  // their own flag, so a prototype can free its textures and still keep its meshes.
  Rv::Fp::Scene scene;
  scene.add(*m_Model);
  scene.upload(context, freeMeshes);
  m_Model->uploadTextures(context, freeTextures);
}

void cGUIManagedModelResource::OnRemoveFrom(Rv::GraphicsContext& context) { m_Model->removeFrom(context); }

void cGUIManagedModelResource::AddRenderableTo(Rv::Fp::Scene* scene) {
  if (scene) scene->add(*m_Model);
}

void cGUIManagedModelResource::RemoveRenderableFrom(Rv::Fp::Scene* scene) {
  if (scene) scene->remove(*m_Model);
}

// --- The library.

void cGraphicsLib::SetSkinMaterialsHook(SkinMaterialsHook hook) { gSkinMaterialsHook = hook; }

cGraphicsLib::cGraphicsLib(const GUI::cGUIParamHolder& holder, GUI::cGUITextCreator& creator)
    : m_Fonts(holder), m_Holder(holder), m_Creator(creator) {}

cGraphicsLib::~cGraphicsLib() {
  // A font still on the context would leave its texture there.
  if (Rv::Graphics* graphics = m_Holder.GetGraphics()) {
    for (s32 i = 0; i < m_Fonts.GetFontCount(); ++i) {
      if (GUI::cGUIBasicFont* font = m_Fonts.GetFont(i)) font->Destroy(*graphics);
    }
  }
  for (cRenderableTextObject* text : m_TextObjects) delete text;
  for (cGUIRVTexture* texture : m_Textures) delete texture;
  // m_Copies is the owning list. The pool would not do here: it also holds the prototype and lacks
  // the models that are handed out. Every sModelRef is dead after this, so none may be used once
  // the library is gone.
  for (sModelNode& node : m_Models) {
    for (cGUIManagedModelResource* copy : node.m_Copies) delete copy;
    delete node.m_Prototype;
  }
  for (sAnimationNode& node : m_Animations) delete node.m_Animation;
  // Plane textures belong to their nodes; what is left in the list only
  // leaves it.
  while (cGUIManagedGraphicsResource* resource = m_ManagedResources.first()) m_ManagedResources.Remove(*resource);
}

Rv::GraphicsContext* cGraphicsLib::Context() const { return m_Holder.GetGraphicsContext(); }

void cGraphicsLib::ApplySkinMaterials() const {
  if (gSkinMaterialsHook) gSkinMaterialsHook();
}

// --- The start-up configuration.

bool cGraphicsLib::Usable(const Rv::PureString& prefix, const Rv::PureString& file, const char* key, s32 entry,
                          bool inlineName) const {
  // The first test that fails logs the reason and rejects the entry, so callers just move on to
  // the next one.
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  if (file.length() == 0) {
    GUI::log_gui.write(Rv::logError, "%n: %n entry %n names no file; skipped", cfg, Rv::PureString(key), entry);
    return false;
  }
  if (!Rv::LoadRepository::isSafeName(file)) {
    GUI::log_gui.write(Rv::logError, "%n: %n entry %n: '%n' is absolute or holds '..'; skipped", cfg,
                       Rv::PureString(key), entry, file);
    return false;
  }
  // Only names stored in a node's fixed-size field have this limit; exactly kMaxFileName
  // characters still fit. Fonts and textures pass false, as their names are not kept in such a
  // node.
  if (inlineName && file.length() > kMaxFileName) {
    GUI::log_gui.write(Rv::logError, "%n: %n entry %n: '%n' is longer than %n characters; skipped", cfg,
                       Rv::PureString(key), entry, file, kMaxFileName);
    return false;
  }
  Rv::String path;
  // The two parts are joined without a separator, so the prefix must bring its own: "gui/" and
  // "a.x" give "gui/a.x".
  path.format("%n%n", prefix, file);
  // Without a file system every entry is rejected, so Rv::fileSystem must be set before PreInit.
  if (!Rv::fileSystem || !Rv::fileSystem->exists(path)) {
    GUI::log_gui.write(Rv::logError, "%n: %n entry %n: the file '%n' does not exist; skipped", cfg,
                       Rv::PureString(key), entry, Rv::PureString(path));
    return false;
  }
  return true;
}

namespace {

// The struct of a list entry with all the keys it needs, or null after a
// message naming the file, the list, the entry and what is wrong.
const Rv::Config* Entry(const Rv::ConfigValue& list, s32 i, const Rv::PureString& cfg, const char* key,
                        std::initializer_list<const char*> required) {
  const Rv::Config* entry = list[i].structure();
  if (!entry) {
    GUI::log_gui.write(Rv::logError, "%n: %n entry %n is no sub-configuration; skipped", cfg, Rv::PureString(key), i);
    return nullptr;
  }
  for (const char* name : required) {
    const Rv::ConfigValue* value = entry->find(Rv::PureString(name));
    // Numbers and flags must be written as strings too; Text and asS32 convert them later.
    if (!value || !value->isString()) {
      GUI::log_gui.write(Rv::logError, "%n: %n entry %n has no \"%n\"; skipped", cfg, Rv::PureString(key), i,
                         Rv::PureString(name));
      return nullptr;
    }
  }
  return entry;
}

}  // namespace

void cGraphicsLib::ReadModels(const Rv::ConfigValue& list) {
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* entry = Entry(list, i, cfg, "Models", {"File", "CopyFlags", "CopyMaterial", "NoReload"});
    if (!entry) continue;
    const Rv::PureString file = Text(entry->find("File"));
    if (!Usable(GetGraphicsPath(), file, "Models", i)) continue;
    const Rv::ConfigValue* num = entry->find("Num");
    s32 wanted = num ? Text(num).asS32() : 1;
    // Checked before the cast to u8, which would turn 256 into 0.
    if (wanted < 0 || wanted > 255) {
      GUI::log_gui.write(Rv::logError, "%n: Models entry %n: \"Num\" %n is outside 0 to 255; 1 is used", cfg, i,
                         wanted);
      wanted = 1;
    }
    // No search for an equal name takes place here, so a file listed twice gets two nodes, and
    // FindModelNode returns the first of them.
    NewModelNode(file, u32(Text(entry->find("CopyFlags")).asS32()), Flag(entry->find("CopyMaterial")),
                 Flag(entry->find("NoReload")), u8(wanted));
  }
}

void cGraphicsLib::ReadMaterialLib(const Rv::ConfigValue& list) {
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* entry = Entry(list, i, cfg, "MaterialLib", {"File", "TextMaterial"});
    // A skipped entry keeps its place, so the later ones keep the
    // "MaterialIndex" their text nodes use; it resolves to nothing.
    sTextMaterial& material = m_TextMaterials.add();
    if (!entry) continue;
    const Rv::PureString file = Text(entry->find("File"));
    if (!Usable(GetGraphicsPath(), file, "MaterialLib", i)) continue;
    const Rv::PureString name = Text(entry->find("TextMaterial"));
    // A cut name would find another material, or none, without a word.
    if (name.length() > kMaxFileName) {
      GUI::log_gui.write(Rv::logError,
                         "%n: MaterialLib entry %n: the TextMaterial '%n' is longer than %n characters; skipped", cfg,
                         i, name, kMaxFileName);
      continue;
    }
    // Registers the file as a model if the Models list does not name it, so that Initialize loads
    // it as well. This adds to m_Models and not to m_TextMaterials, so the reference held here
    // stays valid.
    material.m_ModelIndex = FindModelNode(file);
    material.m_MaterialName.set(name);
  }
}

void cGraphicsLib::ReadAnimations(const Rv::ConfigValue& list) {
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* entry = Entry(list, i, cfg, "Animations", {"File"});
    if (!entry) continue;
    const Rv::PureString file = Text(entry->find("File"));
    if (!Usable(GetGraphicsPath(), file, "Animations", i)) continue;
    NewAnimNode(file);
  }
}

void cGraphicsLib::ReadFonts(const Rv::ConfigValue& list) {
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* entry = Entry(list, i, cfg, "Fonts", {"Type"});
    if (!entry) continue;
    const Rv::PureString type = Text(entry->find("Type"));
    if (type == "RV") {
      // Which keys are needed depends on Type, so the entry is checked a second time once the type
      // is known.
      if (!Entry(list, i, cfg, "Fonts", {"File"})) continue;
      const Rv::PureString file = Text(entry->find("File"));
      if (!Usable(m_Holder.GetFontPath(), file, "Fonts", i, false)) continue;
      m_Fonts.CreateRVFont(file);
    } else if (type == "Embedded") {
      if (!Entry(list, i, cfg, "Fonts", {"Name", "Default"})) continue;
      const Rv::PureString fallback = Text(entry->find("Default"));
      // Only the form of the fallback name is checked; whether the file exists is not tested here.
      if (!Rv::LoadRepository::isSafeName(fallback)) {
        GUI::log_gui.write(Rv::logError, "%n: Fonts entry %n: '%n' is absolute or holds '..'; skipped", cfg, i,
                           fallback);
        continue;
      }
      m_Fonts.CreateEmbeddedFont(Text(entry->find("Name")), fallback);
    } else {
      GUI::log_gui.write(Rv::logError, "%n: Fonts entry %n has the unknown Type '%n'; skipped", cfg, i, type);
    }
  }
}

void cGraphicsLib::ReadTextures(const Rv::ConfigValue& list) {
  const Rv::PureString cfg = m_Holder.GetInitCfgName();
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::ConfigValue& value = list[i];
    if (!value.isString()) {
      GUI::log_gui.write(Rv::logError, "%n: Textures entry %n is no name; skipped", cfg, i);
      continue;
    }
    const Rv::PureString name = value.string();
    // A path name is looked up as it stands, any other name below the GFx path. The folder serves
    // only this check; Create gets the name alone.
    const Rv::PureString folder = cGUIRVTexture::IsPathName(name) ? Rv::PureString("") : m_Holder.GetGFxPath();
    if (!Usable(folder, name, "Textures", i, false)) continue;
    auto* texture = new cGUIRVTexture();
    texture->Create(name, true);
    m_Textures.add(texture);
  }
}

void cGraphicsLib::PreInit(const Rv::PureString& graphicsPath, Rv::Config& config) {
  if (!m_GraphicsPath.set(graphicsPath)) {
    GUI::log_gui.write(Rv::logError, "the GUI graphics path '%n' is longer than %n characters; it is cut",
                       graphicsPath, kMaxGraphicsPath);
  }
  // Runs before ReadFonts, which creates fonts in m_Fonts.
  m_Fonts.Initialize();
  if (config.count() > 0) {
    // Models come before MaterialLib: the other way round, FindModelNode would register a
    // material's file with default settings, and the Models entry would then add a second node for
    // it.
    if (const Rv::ConfigValue* models = config.find("Models")) ReadModels(*models);
    if (const Rv::ConfigValue* materials = config.find("MaterialLib")) ReadMaterialLib(*materials);
    if (const Rv::ConfigValue* animations = config.find("Animations")) ReadAnimations(*animations);
    if (const Rv::ConfigValue* fonts = config.find("Fonts")) ReadFonts(*fonts);
    if (const Rv::ConfigValue* textures = config.find("Textures")) ReadTextures(*textures);
  }
  // Lets the next PostInitialize upload the textures, including those just read.
  m_TexturesUploaded = false;
}

// --- Nodes.

s32 cGraphicsLib::NewModelNode(const Rv::PureString& file, u32 copyFlags, bool copyMaterial, bool noReload,
                               u8 wantedCopies) {
  sModelNode& node = m_Models.add();
  node.m_FileName.set(file);
  node.m_Index = m_Models.count() - 1;
  node.m_CopyFlags = copyFlags;
  node.m_CopyMaterial = copyMaterial;
  node.m_NoReload = noReload;
  node.m_WantedCopies = wantedCopies;
  node.m_Prototype = new cGUIManagedModelResource(true);
  // The prototype is in the pool itself, so it can be handed out like a copy; a node used by one
  // caller at a time needs no clone.
  node.m_Pool.add(node.m_Prototype);
  m_ManagedResources.Add(*node.m_Prototype);
  return node.m_Index;
}

// Too long a name is refused rather than cut: lookups compare the stored name with the full one,
// so a cut name would not match and each lookup would add another node.
bool cGraphicsLib::FitsName(const Rv::PureString& file) const {
  if (file.length() <= kMaxFileName) return true;
  GUI::log_gui.write(Rv::logError, "GUI graphics: the file name '%n' is longer than %n characters; not registered",
                     file, kMaxFileName);
  return false;
}

s32 cGraphicsLib::FindModelNode(const Rv::PureString& file) {
  if (!FitsName(file)) return -1;
  for (const sModelNode& node : m_Models) {
    if (node.m_FileName.view() == file) return node.m_Index;
  }
  // The new node is only registered; its prototype stays empty until the next Initialize loads the
  // file.
  return NewModelNode(file, 1, false, false, 1);
}

void cGraphicsLib::CreateModelNode(const Rv::PureString& file, s32 copyFlags, bool copyMaterial, bool noReload) {
  if (!FitsName(file)) return;
  for (const sModelNode& node : m_Models) {
    // An existing node keeps its settings; the flags passed here are then ignored.
    if (node.m_FileName.view() == file) return;
  }
  NewModelNode(file, u32(copyFlags), copyMaterial, noReload, 1);
}

s32 cGraphicsLib::NewAnimNode(const Rv::PureString& file) {
  sAnimationNode& node = m_Animations.add();
  node.m_FileName.set(file);
  node.m_Index = m_Animations.count() - 1;
  // Created empty and later loaded in place, so a pointer from GetAnimation stays the same across
  // Initialize.
  node.m_Animation = new Rv::Fp::Animation();
  return node.m_Index;
}

s32 cGraphicsLib::FindAnimNode(const Rv::PureString& file) {
  if (!FitsName(file)) return -1;
  for (const sAnimationNode& node : m_Animations) {
    if (node.m_FileName.view() == file) return node.m_Index;
  }
  return NewAnimNode(file);
}

Rv::Fp::Animation* cGraphicsLib::GetAnimation(s32 index) const {
  return index >= 0 && index < m_Animations.count() ? m_Animations[index].m_Animation : nullptr;
}

// Null for an index out of range, for a skipped entry, and until Upload has found the material.
Rv::Material* cGraphicsLib::GetTextMaterial(s32 materialIndex) const {
  return materialIndex >= 0 && materialIndex < m_TextMaterials.count() ? m_TextMaterials[materialIndex].m_Material
                                                                       : nullptr;
}

// --- Loading.

void cGraphicsLib::Initialize(bool fromMemoryPackage) {
  // Can run again after new nodes were registered, since nodes already marked as loaded are passed
  // over.
  m_LoadRepository.removeAll();

  // The whole package in one buffer, the only file of a file system of
  // its own for the rest of this call.
  Rv::FileSystem* savedFileSystem = Rv::fileSystem;
  std::unique_ptr<Rv::SimpleMemoryFileSystem> memory;
  Rv::DynamicArray<u8> package;
  const Rv::PureString path = GetGraphicsPath();
  if (fromMemoryPackage && path.endsWith(Rv::PureString(".rvp|")) && savedFileSystem) {
    // Drops the trailing '|', which separates the archive from its member: "gui/menu.rvp|" becomes
    // "gui/menu.rvp".
    const Rv::PureString archive(path.data(), path.length() - 1);
    const s64 size = savedFileSystem->size(archive);
    // The upper bound keeps the size within s32 for the casts below; an empty or unreadable
    // archive is not opened.
    Rv::InputStream* stream = size > 0 && size < 0x7FFFFFFF ? savedFileSystem->eopen(archive) : nullptr;
    if (stream) {
      package.resize(s32(size));
      const s32 read = stream->read(package.items(), s32(size));
      savedFileSystem->close(stream);
      // After a short read the buffer is not used, and loading goes on through the saved file
      // system.
      if (read == s32(size)) {
        memory = std::make_unique<Rv::SimpleMemoryFileSystem>(kMemoryPackageStreams);
        // Added under its original name, so the member paths built below work the same from memory
        // as from disk.
        memory->addFile(archive, package.items(), s32(size));
        Rv::fileSystem = memory.get();
      }
    }
    if (!memory) {
      GUI::log_gui.write(Rv::logError, "the GUI package '%n' cannot be read; its members load one by one", archive);
    }
  }

  Rv::DynamicArray<s32> newModels;
  Rv::String file;
  for (sModelNode& node : m_Models) {
    if (node.m_Loaded) continue;
    // Remembers the nodes loaded in this call, so that only these get their copies made below.
    newModels.add(node.m_Index);
    file.format("%n%n", path, node.m_FileName.view());
    m_LoadRepository.add(file, node.m_Prototype->GetModel());
  }
  for (sAnimationNode& node : m_Animations) {
    if (node.m_Loaded) continue;
    file.format("%n%n", path, node.m_FileName.view());
    m_LoadRepository.add(file, *node.m_Animation);
  }
  if (!m_LoadRepository.load_(nullptr, false)) {
    const Rv::LoadFailure& failure = m_LoadRepository.lastFailure();
    GUI::log_gui.write(Rv::logError, "GUI graphics: '%n' could not be loaded (%n)", Rv::PureString(failure.name),
                       Rv::PureString(failure.reason));
  }
  // Must run before Rv::fileSystem is restored, while reads still come from the package in memory.
  if (fromMemoryPackage) Rv::bitmapRepository.loadTextures_(nullptr, false);

  for (s32 index : newModels) {
    sModelNode& node = m_Models[index];
    // Set whether or not the load succeeded, so a later Initialize does not try the file again.
    // The pool already holds the prototype: a "Num" of 3 adds two clones, while 0 and 1 add none.
    // The clones are not uploaded here but through m_ManagedResources in Upload.
    node.m_Loaded = true;
    while (node.m_Pool.count() < node.m_WantedCopies) node.m_Pool.add(CloneModel(node, false).m_Resource);
  }
  for (sAnimationNode& node : m_Animations) node.m_Loaded = true;

  // Every path through the function has to get here; a return above would leave the global
  // pointing at a file system that dies with this call.
  Rv::fileSystem = savedFileSystem;
  // Needed while the buffer still exists: package is declared after memory, so it is freed first
  // when the function ends.
  if (memory) memory->destroy();
  m_LoadRepository.removeAll();
}

void cGraphicsLib::Upload(Rv::UploadRepository& repository) {
  // Each queued texture is uploaded once and then leaves the list. The list holds plain pointers,
  // so a texture must live until this call.
  for (cGUIRVTexture* texture : m_PlaneTextures) texture->Upload(repository);
  m_PlaneTextures.removeAll();
}

void cGraphicsLib::AddPlaneTexture(cGUIRVTexture& texture) { m_PlaneTextures.add(&texture); }

void cGraphicsLib::Upload() {
  Rv::bitmapRepository.updateBitmapManagers();
  Rv::materialRepository.updateMaterialManagers();
  if (Rv::GraphicsContext* context = Context()) m_ManagedResources.Upload(*context);
  m_Fonts.Upload();
  for (sTextMaterial& material : m_TextMaterials) {
    // Skips materials already found and entries without a model, so a repeated Upload only looks
    // for those still open.
    if (material.m_Material || material.m_ModelIndex < 0) continue;
    const sModelNode& node = m_Models[material.m_ModelIndex];
    // Searched in the prototype, so the model file must have been loaded by Initialize before.
    material.m_Material = node.m_Prototype->GetModel().findMaterialByName(material.m_MaterialName.view());
  }
}

void cGraphicsLib::PostInitialize() {
  // Uploads the listed textures once per PreInit, while the skin materials are applied at each
  // call.
  if (!m_TexturesUploaded) {
    for (cGUIRVTexture* texture : m_Textures) texture->Upload();
    m_TexturesUploaded = true;
  }
  ApplySkinMaterials();
}

// --- Copies.

cGraphicsLib::sModelRef cGraphicsLib::CloneModel(sModelNode& node, bool upload) {
  auto* copy = new cGUIManagedModelResource(false);
  // Copies the prototype as it is now, even if it is currently handed out, so changes made to it
  // by its user can show up in the clone.
  node.m_Prototype->GetModel().copyTo(copy->GetModel(), node.m_CopyFlags, node.m_CopyMaterial);
  node.m_Copies.add(copy);
  // A clone made on demand is needed at once and cannot wait for the next Upload; Initialize
  // passes false because that Upload is still to come.
  if (upload) {
    // Only a node that copies materials brings new ones that the managers have to take in.
    if (node.m_CopyMaterial) Rv::materialRepository.updateMaterialManagers();
    if (Rv::GraphicsContext* context = Context()) copy->Upload(*context);
  }
  m_ManagedResources.Add(*copy);
  return sModelRef{node.m_Index, copy};
}

cGraphicsLib::sModelRef cGraphicsLib::GetModel(s32 index) {
  if (index < 0 || index >= m_Models.count()) {
    GUI::log_gui.write(Rv::logError, "GetModel: there is no GUI model %n", index);
    // The empty reference can be passed to ReleaseModel, which ignores it.
    return sModelRef{};
  }
  sModelNode& node = m_Models[index];
  if (node.m_Pool.count() > 0) {
    // The model released last goes out first, in the state its last user left it; nothing is reset
    // here.
    cGUIManagedModelResource* resource = node.m_Pool.last();
    node.m_Pool.remove();
    return sModelRef{index, resource};
  }
  // Released clones stay in the pool, so a node grows only to the largest number of models in use
  // at once.
  const sModelRef copy = CloneModel(node, true);
  // The new clone was not there when PostInitialize applied the skin materials, so the hook runs
  // again.
  ApplySkinMaterials();
  return copy;
}

void cGraphicsLib::ReleaseModel(const sModelRef& model) {
  if (!model.m_Resource || model.m_Index < 0 || model.m_Index >= m_Models.count()) return;
  // Each reference must be released once only: a model that is in the pool twice would be handed
  // to two users.
  m_Models[model.m_Index].m_Pool.add(model.m_Resource);
}

// --- Text objects.

cRenderableTextObject* cGraphicsLib::GetTextObject(s32 materialIndex, bool large) {
  for (cRenderableTextObject* text : m_TextObjects) {
    // An idle object is reused only for the same material index and size; the user frees it by
    // clearing its in-use mark.
    if (!text->IsInUse() && text->IsInstanceOf(materialIndex, large)) {
      text->SetInUse(true);
      return text;
    }
  }
  auto* text = new cRenderableTextObject(m_Creator, materialIndex, large);
  // Puts the new object among the resources that the next Upload sends to the context.
  m_ManagedResources.Add(*text);
  m_TextObjects.add(text);
  text->SetInUse(true);
  return text;
}
