#pragma once
// The tablet menus' skinned model: a 3D model behind the menu screens,
// dressed in the selected table's look.
//
// cTabletDJTextureChanger, a skin changer named in "skin_handlers.cfg",
// swaps named textures of named materials ("textureSampler") for files of
// the table's skin folder:
//
//   Tablet = { Class = cTabletDJTextureChanger
//     Materials = [ { Material = dj_body Texture = body.rvt } ... ] }
//
// A load makes a texture set (one entry per definition whose file exists);
// the set shows once the skin layer applies it. The first definition of a
// material binds it; a later one of the same material is ignored.
//
// cTabletDJSkinLayer shows the skinned model's movie ("skin.cfg" in
// landscape, "skin_p.cfg" in portrait) and, when a skin finished loading,
// animates the model out (clip 1 inverted into clip 0), applies the new
// texture set once the skin handler has settled, and animates it in again
// (clip 1). With the movie hidden the set applies at once.
//
//   change state: 0 none -> 2 out, waiting -> 1 in -> 0
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/SharedPointer.h"

#include <memory>
#include <vector>

namespace Rv {
class Texture;
namespace Fp {
class Scene;
}
}  // namespace Rv

class cGUIRVMovie;
class cTabletDJTextureChanger;

class cTabletDJSkinTextureSet : public Rv::ReferenceCounted {
 public:
  struct sTextureSetEntry {
    s32 definition = -1;
    std::unique_ptr<cGUIRVTexture> texture;
  };

  explicit cTabletDJSkinTextureSet(cTabletDJTextureChanger* changer) : m_Changer(changer) {}
  // The changer's ApplyTextureSet with this set.
  void Apply();
  // The texture of the first entry of that definition, or null.
  Rv::Texture* TextureOf(s32 definition) const;

  std::vector<sTextureSetEntry> m_Entries;
  cTabletDJTextureChanger* m_Changer;
  bool m_Applied = false;
};

// The tablet changer's descriptor: reads "Materials".
class cTabletDJTextureChangerRTIClass : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

class cTabletDJTextureChanger : public cGUISkinChangerInterface {
  GUI_CLASS_WITH_RTI(cTabletDJTextureChanger, cGUISkinChangerInterface, cTabletDJTextureChangerRTIClass)

 public:
  struct sMaterialDef {
    Rv::EmbeddedString<64> material;
    Rv::EmbeddedString<64> texture;
  };
  struct sMaterialNode {
    // Held, so that a clean-up of the material repository never frees a
    // material a node still points to.
    Rv::SharedPointer<Rv::EffectMaterial> material;
    s16 parameter = -1;
    s16 definition = -1;
    Rv::SharedPointer<Rv::Texture> own;
  };

  // A definition from the configuration; a name longer than 64 bytes is
  // refused with a message.
  bool AddDefinition(const Rv::PureString& material, const Rv::PureString& texture);

  void UpdateMaterials(bool reset) override;
  void Process(f32) override {}
  void OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoadFinished(s32 skin) override;
  void OnRefreshSkin(s32) override {}

  void ApplyTextureSet(const Rv::SharedPointer<cTabletDJSkinTextureSet>& set);
  void SetDefaultTextures();
  void UpdateTextures();

  const Rv::SharedPointer<cTabletDJSkinTextureSet>& GetShownSet() const { return m_Shown; }
  const Rv::SharedPointer<cTabletDJSkinTextureSet>& GetLoadedSet() const { return m_Loaded; }
  s32 GetDefinitionCount() const { return m_Definitions.count(); }
  s32 GetNodeCount() const { return m_Nodes.count(); }
  const sMaterialNode& GetNode(s32 i) const { return m_Nodes[i]; }
  // Times a shown set was released (its textures given back).
  s32 GetReleaseCount() const { return m_Releases; }

 private:
  // Drops the shown set and gives its textures back.
  void ReleaseShown();

  Rv::DynamicArray<sMaterialDef> m_Definitions;
  Rv::SharedPointer<cTabletDJSkinTextureSet> m_Shown;
  Rv::SharedPointer<cTabletDJSkinTextureSet> m_Loaded;
  Rv::EmbeddedString<1024> m_Folder;
  Rv::DynamicArray<sMaterialNode> m_Nodes;
  s32 m_Releases = 0;
};

class cTabletDJSkinLayer : public cQOMGUILayer {
  GUI_CLASS(cTabletDJSkinLayer, cQOMGUILayer)

 public:
  enum eChange : s32 { kNone = 0, kIn = 1, kOut = 2 };

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  void PreRender() override {}
  void Render() override {}
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return false; }
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnGestureEvent(GUI::sGestureData&) override {}
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32 orientation) override;
  void SetOwner(cQOMMenuObject* owner) override;

  void SetScene(Rv::Fp::Scene* scene);
  void Activate();
  void Deactivate();
  void ProcessSkinChange();
  void OnSkinLoaded(int skin);
  void StartSkinChange();
  void FinishSkinChange();

  s32 GetChangeState() const { return m_State; }
  s32 GetOrientation() const { return m_Orientation; }
  cGUIRVMovie* GetCurrentMovie() const { return m_Current.get(); }
  cGUIRVMovie* GetLandscapeMovie() const { return m_Landscape.get(); }
  cGUIRVMovie* GetPortraitMovie() const { return m_Portrait.get(); }
  const cGUIRVMovieNodeOwner& GetModelAnimation() const { return m_ModelAnim; }
  const Rv::SharedPointer<cTabletDJSkinTextureSet>& GetShownSet() const { return m_Shown; }
  const Rv::SharedPointer<cTabletDJSkinTextureSet>& GetPendingSet() const { return m_Pending; }

 private:
  bool MovieShowing() const;

  Rv::SharedPointer<cGUIRVMovie> m_Current;
  Rv::SharedPointer<cGUIRVMovie> m_Landscape;
  Rv::SharedPointer<cGUIRVMovie> m_Portrait;
  cGUIRVMovieNodeOwner m_ModelAnim;
  Rv::SharedPointer<cTabletDJSkinTextureSet> m_Shown;
  Rv::SharedPointer<cTabletDJSkinTextureSet> m_Pending;
  Rv::Fp::Scene* m_Scene = nullptr;
  s32 m_State = kNone;
  s32 m_Orientation = 0;
  bool m_Active = false;
};
