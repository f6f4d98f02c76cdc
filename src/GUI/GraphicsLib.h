#pragma once
// cGraphicsLib: the store of what the GUI draws with: the GUI models with
// their pools of ready copies, the GUI animations, the text materials, the
// fonts, the textures the start-up configuration lists, the pool of text
// objects and the managed resources (what goes back on the graphics context
// after it was lost).
//
// It is read from the start-up configuration (PreInit; its name is the
// parameter holder's GetInitCfgName) and grows while movies are built:
// every node that names a model or an animation file registers it here by
// name (FindModelNode, FindAnimNode) and keeps the index. Initialize loads
// what is registered and not loaded yet; movies then take copies of the
// models from the pools (GetModel, ReleaseModel), so showing and hiding a
// movie loads nothing and, once a pool holds enough copies, allocates
// nothing.
//
// The start-up configuration, each key optional, read in this order:
//   Models = [ { File = "a.rvm" CopyFlags = 1 CopyMaterial = 0 NoReload = 0 Num = 3 } ... ]
//   MaterialLib = [ { File = "text.rvm" TextMaterial = "TextMat" } ... ]  # position = MaterialIndex
//   Animations = [ { File = "a.rva" } ... ]
//   Fonts = [ { Type = RV File = "f.fnt" } { Type = Embedded Name = "n" Default = "f.fnt" } ... ]
//   Textures = [ "t.rvt" ... ]
// Model and animation files are the graphics path followed by File, font
// files the holder's font path followed by File or Default, and textures
// follow the texture handles' rule (cGUIRVTexture). An entry that is no
// sub-configuration or lacks a required key (all but Num), a font of
// another Type, a file that does not exist, a name that is absolute or
// holds ".." and a model or animation name longer than kMaxFileName are
// logged on the "gui" channel with the file and the entry and skipped (a
// skipped MaterialLib entry keeps its position); a Num outside 0 to 255 is
// logged and taken as 1. The rest loads.
//
// Threads: PreInit, FindModelNode, FindAnimNode, Initialize and
// Upload(Rv::UploadRepository&) run in their caller's load step (for a
// menu the flow manager's loader thread, while the main thread leaves the
// library alone); Upload(), PostInitialize, GetModel, ReleaseModel and
// GetTextObject touch the graphics context or a scene and run on the main
// thread. The library takes no lock: callers never overlap the two.
#include "GUI/Font/GUIFontStorage.h"
#include "GUI/GUIManagedGraphicsResource.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {
class Config;
class ConfigValue;
class GraphicsContext;
class Material;
class UploadRepository;
namespace Fp {
class Animation;
class Model;
class Scene;
}  // namespace Fp
}  // namespace Rv

namespace GUI {
class cGUIParamHolder;
class cGUITextCreator;
}  // namespace GUI

class cGUIRVTexture;
class cRenderableTextObject;

// One model of the library: a node's prototype or one of its copies.
class cGUIManagedModelResource : public cGUIManagedGraphicsResource {
 public:
  explicit cGUIManagedModelResource(bool prototype);
  // Off the context it was uploaded to, then the model deleted.
  ~cGUIManagedModelResource() override;
  cGUIManagedModelResource(const cGUIManagedModelResource&) = delete;
  cGUIManagedModelResource& operator=(const cGUIManagedModelResource&) = delete;

  Rv::Fp::Model& GetModel() { return *m_Model; }
  const Rv::Fp::Model& GetModel() const { return *m_Model; }
  bool IsPrototype() const { return m_Prototype; }

  void AddRenderableTo(Rv::Fp::Scene* scene) override;
  void RemoveRenderableFrom(Rv::Fp::Scene* scene) override;

 protected:
  // Meshes (their main-memory data dropped only for copies, when the GUI
  // frees textures from main memory), then textures.
  void OnUpload(Rv::GraphicsContext& context) override;
  void OnRemoveFrom(Rv::GraphicsContext& context) override;

 private:
  Rv::Fp::Model* m_Model;  // owned
  Rv::GraphicsContext* m_Context = nullptr;
  bool m_Prototype;
};

class cGraphicsLib {
 public:
  static constexpr s32 kMaxFileName = 64;
  static constexpr s32 kMaxGraphicsPath = 256;
  // The in-memory package file system's open files.
  static constexpr s32 kMemoryPackageStreams = 8;

  using FileName = Rv::EmbeddedString<kMaxFileName>;

  struct sModelNode {
    FileName m_FileName;
    s32 m_Index = -1;
    // Loaded from the graphics path followed by the file name; it is the
    // first entry of the pool. Owned.
    cGUIManagedModelResource* m_Prototype = nullptr;
    u32 m_CopyFlags = 1;
    bool m_CopyMaterial = false;
    bool m_NoReload = false;
    bool m_Loaded = false;
    u8 m_WantedCopies = 1;
    // The free copies (the last one put back is lent first).
    Rv::DynamicArray<cGUIManagedModelResource*> m_Pool;
    // Every copy made (owned), lent or free.
    Rv::DynamicArray<cGUIManagedModelResource*> m_Copies;
  };

  struct sAnimationNode {
    FileName m_FileName;
    s32 m_Index = -1;
    Rv::Fp::Animation* m_Animation = nullptr;  // owned
    bool m_Loaded = false;
  };

  struct sTextMaterial {
    s32 m_ModelIndex = -1;
    FileName m_MaterialName;
    // Null until Upload() finds it in the model's prototype.
    Rv::Material* m_Material = nullptr;
  };

  struct sModelRef {
    s32 m_Index = -1;
    cGUIManagedModelResource* m_Resource = nullptr;
  };

  // Called after new model copies appear, to give them the GUI skin's
  // materials (the application's skin glue installs it).
  using SkinMaterialsHook = void (*)();
  static void SetSkinMaterialsHook(SkinMaterialsHook hook);

  // The holder gives the paths and the graphics context, the creator lays
  // out the text objects; both, and the graphics context, outlive the
  // library.
  cGraphicsLib(const GUI::cGUIParamHolder& holder, GUI::cGUITextCreator& creator);
  // Fonts, text objects, listed textures, copies and prototypes go, each
  // off the context first.
  ~cGraphicsLib();
  cGraphicsLib(const cGraphicsLib&) = delete;
  cGraphicsLib& operator=(const cGraphicsLib&) = delete;

  // Keeps the graphics path and reads the configuration (see the file
  // comment).
  void PreInit(const Rv::PureString& graphicsPath, Rv::Config& config);
  // The node of exactly this file name, made (copy flags 1, one copy) when
  // there is none. A name longer than kMaxFileName is logged and gets -1
  // (here and in FindAnimNode), which GetModel and GetAnimation answer
  // with nothing.
  s32 FindModelNode(const Rv::PureString& file);
  // The same making, doing nothing when the file is known.
  void CreateModelNode(const Rv::PureString& file, s32 copyFlags, bool copyMaterial, bool noReload);
  // The animation node for the file, made (not loaded) when missing.
  s32 FindAnimNode(const Rv::PureString& file);
  // Loads every model and animation that is not loaded yet, and fills the
  // model pools. With fromMemoryPackage and a graphics path ending in
  // ".rvp|" the whole package is read into memory first and its members
  // load from there.
  void Initialize(bool fromMemoryPackage);
  // Queues every plane texture registered since the last call and forgets
  // them.
  void Upload(Rv::UploadRepository& repository);
  // Managers up to date, every managed resource and font on the context,
  // the text materials resolved.
  void Upload();
  // The first time, the listed textures uploaded; every time the skin's
  // materials applied again.
  void PostInitialize();
  // Nothing: the library's resources stay on the context.
  void RemoveFrom() {}

  // A copy of the node's model: from its pool, else a new one, uploaded,
  // with the skin's materials applied. An index outside the nodes gives an
  // empty reference.
  sModelRef GetModel(s32 index);
  // Back into its node's pool.
  void ReleaseModel(const sModelRef& model);
  // A new copy of the node's prototype in the managed resources, uploaded
  // now when upload is true.
  sModelRef CloneModel(sModelNode& node, bool upload);
  // The node's animation (null for an index outside the nodes).
  Rv::Fp::Animation* GetAnimation(s32 index) const;
  // A free pooled text object made for this material index and size, else
  // a new one; marked in use. Its Release frees it again.
  cRenderableTextObject* GetTextObject(s32 materialIndex, bool large);
  // A plane texture for the next Upload(Rv::UploadRepository&).
  void AddPlaneTexture(cGUIRVTexture& texture);

  const Rv::PureString GetGraphicsPath() const { return m_GraphicsPath.view(); }
  s32 GetModelNodeCount() const { return m_Models.count(); }
  sModelNode& GetModelNode(s32 index) { return m_Models[index]; }
  const sModelNode& GetModelNode(s32 index) const { return m_Models[index]; }
  s32 GetAnimationNodeCount() const { return m_Animations.count(); }
  const sAnimationNode& GetAnimationNode(s32 index) const { return m_Animations[index]; }
  s32 GetTextMaterialCount() const { return m_TextMaterials.count(); }
  // The text material at a "MaterialIndex" (null outside the list or while
  // unresolved).
  Rv::Material* GetTextMaterial(s32 materialIndex) const;
  const sTextMaterial& GetTextMaterialNode(s32 materialIndex) const { return m_TextMaterials[materialIndex]; }
  const Rv::DynamicArray<cGUIRVTexture*>& GetTextures() const { return m_Textures; }
  s32 GetTextObjectCount() const { return m_TextObjects.count(); }
  GUI::cGUIFontStorage& GetFontStorage() { return m_Fonts; }
  cGUIManagedGraphicsResourceHandler& GetManagedResources() { return m_ManagedResources; }
  bool AreTexturesUploaded() const { return m_TexturesUploaded; }

 private:
  s32 NewModelNode(const Rv::PureString& file, u32 copyFlags, bool copyMaterial, bool noReload, u8 wantedCopies);
  s32 NewAnimNode(const Rv::PureString& file);
  void ReadModels(const Rv::ConfigValue& list);
  void ReadMaterialLib(const Rv::ConfigValue& list);
  void ReadAnimations(const Rv::ConfigValue& list);
  void ReadFonts(const Rv::ConfigValue& list);
  void ReadTextures(const Rv::ConfigValue& list);
  // Whether a file of the configuration may be used: a safe name (that
  // fits the inline field when inlineName) and exists under prefix;
  // otherwise logged with the key and the entry.
  bool Usable(const Rv::PureString& prefix, const Rv::PureString& file, const char* key, s32 entry,
              bool inlineName = true) const;
  // False, with a message, for a name longer than kMaxFileName.
  bool FitsName(const Rv::PureString& file) const;
  Rv::GraphicsContext* Context() const;
  void ApplySkinMaterials() const;

  Rv::DynamicArray<sModelNode> m_Models;
  Rv::DynamicArray<sAnimationNode> m_Animations;
  Rv::DynamicArray<cRenderableTextObject*> m_TextObjects;
  Rv::EmbeddedString<kMaxGraphicsPath> m_GraphicsPath;
  Rv::DynamicArray<sTextMaterial> m_TextMaterials;
  Rv::LoadRepository m_LoadRepository;
  Rv::DynamicArray<cGUIRVTexture*> m_Textures;
  GUI::cGUIFontStorage m_Fonts;
  cGUIManagedGraphicsResourceHandler m_ManagedResources;
  Rv::DynamicArray<cGUIRVTexture*> m_PlaneTextures;
  bool m_TexturesUploaded = false;

  const GUI::cGUIParamHolder& m_Holder;
  GUI::cGUITextCreator& m_Creator;
};
