#pragma once
// The skin changers that "skin_handlers.cfg" names:
//
// cGUISkinTextureChanger cross-fades the blend materials (more than seven
// parameters, "tw3" at FirstTextureW + 2) from their own texture to the
// texture of the same file name in the table's skin folder, and back when
// the skin has none. Each material has three texture slots (FirstTexture,
// SecondTexture, ThirdTexture) with weights at FirstTextureW and the two
// parameters after it; a fade moves the target slot's weight up and the
// others down by 0.03 per call (34 calls for a whole fade, whatever the
// frame time).
//
// cGUISkinColorChanger moves "skinColor1" / "skinColor2" of every material
// (and the colour of the lights of the "gui_skin_lamp*" materials) towards
// the table's two skin colours, the largest channel difference closing at
// 1.0 per second. DefaultColor1/2 are 0xRRGGBB; bits above 23 are ignored.
//
// cGUISkinModelChanger creates a model holder of the class named by
// "Holder" (a registered class derived from cGUISkinModelHolder) for each
// skin whose table has a skin folder, and forwards the load to it.
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/GUISkinHandler.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/SharedPointer.h"

#include <memory>
#include <vector>

namespace Rv {
class Texture;
namespace Fp {
class DirectionalLight;
}
}  // namespace Rv

namespace GUISkin {
// The index of the material's parameter of that name, or -1 (no message).
s32 FindParameter(const Rv::EffectMaterial& material, const Rv::PureString& name);
}  // namespace GUISkin

class cGUISkinTextureChanger : public cGUISkinChangerInterface {
  GUI_CLASS(cGUISkinTextureChanger, cGUISkinChangerInterface)

 public:
  static constexpr f32 kStep = 0.03f;

  // Nodes hold their materials, so that a clean-up of the material
  // repository never frees one a node still points to.
  struct sMaterialNode {
    Rv::SharedPointer<Rv::EffectMaterial> material;
    Rv::SharedPointer<Rv::Texture> slots[3];
    u8 targetSlot = 0;
    u8 doneMask = 0;
  };

  void UpdateMaterials(bool reset) override;
  void Process(f32 dt) override;
  void OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoadFinished(s32 skin) override;
  void OnRefreshSkin(s32) override {}

  bool IsFading() const { return m_Fading; }
  s32 GetNodeCount() const { return static_cast<s32>(m_Nodes.size()); }
  const sMaterialNode& GetNode(s32 i) const { return m_Nodes[static_cast<size_t>(i)]; }
  s32 GetSkinTextureCount() const { return static_cast<s32>(m_Textures.size()); }
  Rv::PureString GetSkinFolder() const { return m_Folder.view(); }

  GUI_MEMBER(s32, FirstTexture, 4)
  GUI_MEMBER(s32, SecondTexture, 2)
  GUI_MEMBER(s32, ThirdTexture, 3)
  GUI_MEMBER(s32, FirstTextureW, 5)

 private:
  void UpdateMaterialNodes();
  // For completed fades: the references of the slots other than the target.
  void ReleaseUnusedSlots();
  s32 TextureParameter(s32 slot) const;
  // The skin texture of that file name, or null.
  Rv::Texture* SkinTexture(const Rv::PureString& fileName) const;
  static Rv::PureString FileName(const Rv::Texture& texture);

  std::vector<std::unique_ptr<cGUIRVTexture>> m_Textures;
  std::vector<Rv::String> m_Names;  // file names of m_Textures, in order
  std::vector<std::unique_ptr<cGUIRVTexture>> m_Loading;
  std::vector<Rv::String> m_LoadingNames;
  Rv::EmbeddedString<1024> m_Folder;
  std::vector<sMaterialNode> m_Nodes;
  bool m_Fading = false;
};

class cGUISkinColorChanger : public cGUISkinChangerInterface {
  GUI_CLASS(cGUISkinColorChanger, cGUISkinChangerInterface)

 public:
  struct Rgb {
    f32 r = 1, g = 1, b = 1;
  };
  struct MaterialNode {
    Rv::SharedPointer<Rv::EffectMaterial> material;
    s32 color1 = -1;
    s32 color2 = -1;
  };

  // 0xRRGGBB to floats in [0, 1]; bits above 23 are ignored.
  static Rgb FromRgb(s64 value);

  void SetDefaultColor1(s64 value) { m_Default1 = FromRgb(value); }
  void SetDefaultColor2(s64 value) { m_Default2 = FromRgb(value); }

  void Initialize() override;
  void UpdateMaterials(bool reset) override;
  void Process(f32 dt) override;
  void OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) override { SetTargets(skin); }
  void OnLoad(Rv::LoadRepository&, Rv::FileSystem*) override {}
  void OnLoadFinished(s32) override {}
  void OnRefreshSkin(s32 skin) override { SetTargets(skin); }

  const Rgb& GetDefault1() const { return m_Default1; }
  const Rgb& GetDefault2() const { return m_Default2; }
  const Rgb& GetCurrent1() const { return m_Current1; }
  const Rgb& GetCurrent2() const { return m_Current2; }
  s32 GetMaterialNodeCount() const { return m_Materials.count(); }
  s32 GetLightCount() const { return m_Lights.count(); }

 private:
  void SetTargets(s32 skin);
  // Moves current towards target; false when it was there already.
  static bool Move(Rgb& current, const Rgb& target, f32 dt);

  Rgb m_Default1, m_Default2;
  Rgb m_Target1, m_Target2;
  Rgb m_Current1, m_Current2;
  Rv::DynamicArray<MaterialNode> m_Materials;
  Rv::DynamicArray<Rv::Fp::DirectionalLight*> m_Lights;
  bool m_Written = false;  // the current colours are in the materials
};

// A holder of a skin's models; a game provides a registered class below
// it and names it in the model changer's "Holder".
class cGUISkinModelHolder : public Rv::ReferenceCounted {
  GUI_ABSTRACT_ROOT_CLASS(cGUISkinModelHolder)

 public:
  virtual void OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) = 0;
  virtual void OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) = 0;
  virtual void OnLoadFinished(s32 skin) = 0;
  virtual void OnRefreshSkin(s32 skin) = 0;
  // Whether a holder may open a model of that name: one that is absolute
  // or holds ".." is refused with a message.
  static bool AcceptModelName(const Rv::PureString& name) { return GUISkin::SafeSkinPath(name, "model name"); }
};

class cGUISkinModelChanger : public cGUISkinChangerInterface {
  GUI_CLASS(cGUISkinModelChanger, cGUISkinChangerInterface)

 public:
  // Looks the class up; an unknown one (or not a holder) is logged and
  // leaves the changer without holders.
  void SetHolder(const Rv::PureString& name);

  void UpdateMaterials(bool) override {}
  void Process(f32) override {}
  void OnStartLoad(s32 skin, Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoad(Rv::LoadRepository& repository, Rv::FileSystem* fs) override;
  void OnLoadFinished(s32 skin) override;
  void OnRefreshSkin(s32 skin) override;

  cClassRTIBase* GetHolderClass() const { return m_HolderClass; }
  cGUISkinModelHolder* GetHolder() const { return m_Holder.get(); }

 private:
  cClassRTIBase* m_HolderClass = nullptr;
  Rv::SharedPointer<cGUISkinModelHolder> m_Holder;
};
