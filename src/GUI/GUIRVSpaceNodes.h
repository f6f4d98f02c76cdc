#pragma once
// The leaves that bind one scene node or material of the nearest model
// node's model: space owners (any scene node, "SpaceName"), material nodes
// ("Material", recoloured by "Color"), planes ("Plane": a textured plane
// whose texture switches between its own, a default one and one set by
// code) and dummy links ("DummyName", an anchor that drives another scene
// node or movie node). An empty scene-node name means the model's root.
//
// Render priorities: a configured "RenderPriority" of 0 or less (material
// nodes: below 0) takes the material's own priority at Show; a positive
// one is written into the material. Hide writes the configured value back,
// undoing the offsets node handles add.
//
// Bad data: a name the models lack leaves the node unbound with a message
// naming the movie and the node; an unbound node shows nothing and answers
// null for its scene node and materials.
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUIRVTexture.h"

namespace Rv {
class EffectMaterial;
namespace Fp {
class Space;
class Transformable;
}  // namespace Fp
}  // namespace Rv

// The scene node of that name in the model of node's parent (the root for
// an empty name); null, logged for node, when there is none.
Rv::Fp::Space* GUIBindOwnerSpace(const cGUIRVMovieNode& node, cGUIRVMovieNode* parent, const Rv::PureString& name);
// A configured priority below 0, or of 0 with takeAtZero, takes the
// material's; any other goes into it (for s16 and s32 priorities).
template <class T>
void GUISettlePriority(T& configured, Rv::EffectMaterial& material, bool takeAtZero);
// Effect material i of the space's renderable, or null.
Rv::EffectMaterial* GUISpaceMaterial(Rv::Fp::Space* space, s32 i);

// The shared part of space owners and planes: the bound scene node, its
// visibility, the priority of its first material and "Hidden".
class cGUIRVSpaceBindingNode : public cGUIRVLeafNode {
 public:
  void SetVisibility(bool visible) override;
  Rv::Fp::Space* GetSpace() const { return m_Space; }
  Rv::EffectMaterial* GetMaterial(s32 i) const { return GUISpaceMaterial(m_Space, i); }

  GUI_MEMBER(s32, RenderPriority, -1)
  GUI_MEMBER(bool, Hidden, false)

 protected:
  using cGUIRVLeafNode::cGUIRVLeafNode;
  // Writes the configured priority back into material 0, forgets the
  // scene node, drops the visible flag again when "Hidden", clears shown.
  void Unbind();
  // Gives the bound scene node the node's visibility.
  void ApplyVisibility() const;

  Rv::Fp::Space* m_Space = nullptr;
};

class cGUIRVSpaceOwnerNode : public cGUIRVSpaceBindingNode {
  GUI_CLASS(cGUIRVSpaceOwnerNode, cGUIRVMovieNode)

 public:
  cGUIRVSpaceOwnerNode() : cGUIRVSpaceBindingNode(KIND_SPACE_OWNER, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Hide(cGraphicsLib*, Rv::Fp::Scene&) override { Unbind(); }

  GUI_MEMBER(Name, SpaceName)
};

class cGUIRVMaterialNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVMaterialNode, cGUIRVMovieNode)

 public:
  cGUIRVMaterialNode() : cGUIRVLeafNode(KIND_MATERIAL, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;

  Rv::EffectMaterial* GetMaterial() const { return m_Bound; }

  GUI_MEMBER(s32, Color, -1)
  GUI_MEMBER(s32, RenderPriority, -1)
  GUI_MEMBER(Name, Material)

 private:
  Rv::EffectMaterial* m_Bound = nullptr;
};

class cGUIRVPlaneNode : public cGUIRVSpaceBindingNode {
  GUI_CLASS(cGUIRVPlaneNode, cGUIRVMovieNode)

 public:
  enum eTextureState : u8 { TEXTURE_OWN = 0, TEXTURE_DEFAULT = 1, TEXTURE_CURRENT = 2 };

  cGUIRVPlaneNode() : cGUIRVSpaceBindingNode(KIND_PLANE, FLAG_PROCESSED | FLAG_VISIBLE) {}
  cGUIRVPlaneNode(const cGUIRVPlaneNode& other);
  ~cGUIRVPlaneNode() override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;

  // t is borrowed; one still loading goes on in the first Process after it
  // loaded, the default (or own) texture showing until then.
  void SetTexture(cGUIRVTexture* t);
  void SetDefaultTexture(bool force);
  void SetOriginalTexture(bool force);
  // The default texture, or the own one without.
  cGUIRVTexture* GetDefaultTexture() { return m_Default ? m_Default : &m_Own; }
  cGUIRVTexture* GetCurrentTexture() const { return m_Current; }
  u8 GetTextureState() const { return m_State; }

  // Property: creates (and loads) the default texture at once.
  void SetDefaultTextureName(const Rv::PureString& name);

  GUI_MEMBER(Name, Plane)

 private:
  void Put(cGUIRVTexture& texture);
  // Whether material 0 has a "textureSampler" (logged once when not).
  bool FindSampler();

  cGUIRVTexture m_Own;
  cGUIRVTexture* m_Default = nullptr;  // owned
  cGUIRVTexture* m_Current = nullptr;  // borrowed
  u8 m_State = TEXTURE_OWN;
  bool m_HasSampler = false;
  bool m_Reported = false;
};

class cGUIDummyLinkNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIDummyLinkNode, cGUIRVMovieNode)

 public:
  cGUIDummyLinkNode() : cGUIRVLeafNode(KIND_DUMMY_LINK, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool) override {}

  void SetDrivenSpace(Rv::Fp::Transformable* space) { m_DrivenSpace = space; }
  void SetDrivenNode(cGUIRVMovieNode* node) { m_DrivenNode = node; }
  Rv::Fp::Space* GetDummy() const { return m_Dummy; }

  GUI_MEMBER(Name, DummyName)

 private:
  Rv::Fp::Space* m_Dummy = nullptr;
  Rv::Fp::Transformable* m_DrivenSpace = nullptr;
  cGUIRVMovieNode* m_DrivenNode = nullptr;
};
