/*
 * Connects movie nodes to the scene nodes and materials of a loaded model, and lets go of them
 * again. Show looks the target up through the parent's model node, settles the render priority
 * between configuration and material, and applies visibility; Hide undoes the priority and clears
 * the pointers, so bindings hold just between the two. Planes add a small texture state machine on
 * top, advanced by SetTexture and by Process once a pending texture has loaded. Dummy links bind
 * in the same way, but pass a matrix on to whatever was attached to them by code.
 */
#include "GUI/GUIRVSpaceNodes.h"

#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Model.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

GUI_REGISTER(cGUIRVSpaceOwnerNode, "cGUIRVSpaceOwnerNode") {
  GUI_PROP(SpaceName);
  r.Prop<s32>("RenderPriority", &Self::m_RenderPriority);
  r.Prop<bool>("Hidden", &Self::m_Hidden);
}
GUI_REGISTER(cGUIRVMaterialNode, "cGUIRVMaterialNode") {
  GUI_PROP(Color);
  GUI_PROP(RenderPriority);
  GUI_PROP(Material);
}
GUI_REGISTER(cGUIRVPlaneNode, "cGUIRVPlaneNode") {
  GUI_PROP(Plane);
  r.Setter("DefaultTextureName", &Self::SetDefaultTextureName);
  r.Prop<s32>("RenderPriority", &Self::m_RenderPriority);
  r.Prop<bool>("Hidden", &Self::m_Hidden);
}
GUI_REGISTER(cGUIDummyLinkNode, "cGUIDummyLinkNode") { GUI_PROP(DummyName); }

namespace {

void ShowSpace(Rv::Fp::Space* space, bool visible) {
  // A null space is accepted, so nodes that failed to bind can call this without a check of their
  // own.
  if (space && space->isVisible() != visible) space->setVisible(visible);
}

}  // namespace

Rv::Fp::Space* GUIBindOwnerSpace(const cGUIRVMovieNode& node, cGUIRVMovieNode* parent, const Rv::PureString& name) {
  cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(parent);
  Rv::Fp::Space* space = nullptr;
  if (owner) {
    if (name.isEmpty()) {
      if (Rv::Fp::Model* model = owner->GetModel()) space = model->root();
    } else {
      space = owner->FindSpaceByName(name);
    }
  }
  // The message tells the two failures apart: no model node above, or a model node whose models
  // lack the name. A model node without a loaded model also ends up in the second case.
  if (!space) {
    cGUIRVMovieScope::LogNode(node, owner ? "the models have no scene node" : "no model node above it for the scene node",
                              name);
  }
  return space;
}

// Works in both directions. With configured -1 and a material at 12, configured becomes 12; with
// configured 5 the material becomes 5. A positive value taken this way stays in the node, so the
// next Show writes it instead of taking the material's again. This is also what gives Hide a value
// to restore.
template <class T>
void GUISettlePriority(T& configured, Rv::EffectMaterial& material, bool takeAtZero) {
  if (configured < 0 || (takeAtZero && configured == 0)) {
    configured = T(s32(material.renderPriority));
  } else {
    material.renderPriority = u32(s32(configured));
  }
}

// The template body is visible in this file alone, so other files link against these two
// instances. A priority of another type needs its own line here.
template void GUISettlePriority<s16>(s16&, Rv::EffectMaterial&, bool);
template void GUISettlePriority<s32>(s32&, Rv::EffectMaterial&, bool);

Rv::EffectMaterial* GUISpaceMaterial(Rv::Fp::Space* space, s32 i) {
  Rv::Fp::Renderable* renderable = space ? space->renderable() : nullptr;
  // An index outside the surfaces gives null like a missing renderable, so callers can ask for
  // material 0 without checking the binding first.
  if (!renderable || i < 0 || i >= renderable->nSurfaces()) return nullptr;
  Rv::Fp::RenderableSurface* surface = renderable->surface(i);
  Rv::Material* material = surface ? surface->material() : nullptr;
  return material && material->isKindOf<Rv::EffectMaterial>() ? static_cast<Rv::EffectMaterial*>(material) : nullptr;
}

// --- Bound scene nodes.

void cGUIRVSpaceBindingNode::Unbind() {
  // Has to come before m_Space is cleared, because GetMaterial looks the material up through it.
  if (Rv::EffectMaterial* material = GetMaterial(0)) material->renderPriority = u32(m_RenderPriority);
  m_Space = nullptr;
  if (m_Hidden) SetFlag(FLAG_VISIBLE, false);
  SetFlag(FLAG_SHOWN, false);
}

void cGUIRVSpaceBindingNode::ApplyVisibility() const { ShowSpace(m_Space, IsVisible()); }

// The flag is kept even while the node is not shown; the next Show applies it through
// ApplyVisibility.
void cGUIRVSpaceBindingNode::SetVisibility(bool visible) {
  SetFlag(FLAG_VISIBLE, visible);
  if (IsShown()) ApplyVisibility();
}

// --- Space owner.

cGUIRVMovieNode* cGUIRVSpaceOwnerNode::Clone(const cGUIRVMovieNode* parent) const {
  cGUIRVSpaceOwnerNode* copy = CloneLeaf(*this, parent);
  // The copy binds its own scene node at its Show. With m_Hidden cleared it starts visible, and
  // neither PostInitialize nor Unbind switches it off again.
  copy->m_Space = nullptr;
  copy->m_Hidden = false;
  copy->SetFlag(FLAG_VISIBLE, true);
  copy->SetFlag(FLAG_NO_PARENT_VISIBILITY, false);
  return copy;
}

void cGUIRVSpaceOwnerNode::PostInitialize() {
  if (!m_Hidden) return;
  SetFlag(FLAG_VISIBLE, false);
  SetFlag(FLAG_NO_PARENT_VISIBILITY, true);
}

void cGUIRVSpaceOwnerNode::Show(cGraphicsLib*, Rv::Fp::Scene&) {
  SetFlag(FLAG_SHOWN, true);
  // The binding comes first, since both the priority and the visibility act through m_Space. If it
  // fails, both steps do nothing and the node still counts as shown, so Hide runs as usual.
  m_Space = GUIBindOwnerSpace(*this, m_Parent, m_SpaceName.view());
  if (Rv::EffectMaterial* material = GetMaterial(0)) GUISettlePriority(m_RenderPriority, *material, true);
  ApplyVisibility();
}


// --- Material node.

cGUIRVMovieNode* cGUIRVMaterialNode::Clone(const cGUIRVMovieNode* parent) const {
  cGUIRVMaterialNode* copy = CloneLeaf(*this, parent);
  copy->m_Bound = nullptr;
  return copy;
}

void cGUIRVMaterialNode::Show(cGraphicsLib*, Rv::Fp::Scene&) {
  SetFlag(FLAG_SHOWN, true);
  m_Bound = nullptr;
  cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent);
  Rv::Fp::Model* model = owner ? owner->GetModel() : nullptr;
  Rv::Material* found = model ? model->findMaterialByName(m_Material.view()) : nullptr;
  if (found && found->isKindOf<Rv::EffectMaterial>()) m_Bound = static_cast<Rv::EffectMaterial*>(found);
  if (!m_Bound) {
    cGUIRVMovieScope::LogNode(*this, "the model has no effect material", m_Material.view());
    return;
  }
  // Zero is a priority of its own for material nodes, so only negative values take the material's.
  GUISettlePriority(m_RenderPriority, *m_Bound, false);
  // A Color of -1 means none is configured, and the material keeps its colour.
  if (m_Color == -1) return;
  const s32 index = m_Bound->getParameterIndexByName("color");
  if (index < 0) {
    cGUIRVMovieScope::LogNode(*this, "the material has no \"color\" for the Color; not set:", m_Material.view());
    return;
  }
  // Three floats are overwritten; any further component, such as an alpha, keeps its value.
  // Writing straight into the parameter bypasses the material, hence the dirty mark on its
  // instance hash below.
  float* value = m_Bound->parameters[index].value;
  const Rv::ColorRgb3f color = GUIColorOf(m_Color);
  value[0] = color.red;
  value[1] = color.green;
  value[2] = color.blue;
  m_Bound->instanceHashDirty = true;
}

void cGUIRVMaterialNode::Hide(cGraphicsLib*, Rv::Fp::Scene&) {
  // Only the priority is put back; a colour written by Show stays in the material.
  if (m_Bound) m_Bound->renderPriority = u32(m_RenderPriority);
  m_Bound = nullptr;
  SetFlag(FLAG_SHOWN, false);
}

// --- Plane.

cGUIRVPlaneNode::cGUIRVPlaneNode(const cGUIRVPlaneNode& other)
    : cGUIRVSpaceBindingNode(other.GetKind(), other.GetFlags()), m_Plane(other.m_Plane) {
  SetName(other.GetName());
  m_Parent = other.m_Parent;
  // The copy gets a texture object of its own, because each node deletes its m_Default. The
  // binding, the priority and Hidden are not taken over and start from their defaults.
  if (other.m_Default) {
    m_Default = new cGUIRVTexture();
    m_Default->Create(*other.m_Default);
  }
}

cGUIRVPlaneNode::~cGUIRVPlaneNode() { delete m_Default; }

cGUIRVMovieNode* cGUIRVPlaneNode::Clone(const cGUIRVMovieNode* parent) const {
  cGUIRVPlaneNode* copy = CloneLeaf(*this, parent);
  copy->SetFlag(FLAG_VISIBLE, true);
  return copy;
}

void cGUIRVPlaneNode::SetDefaultTextureName(const Rv::PureString& name) {
  delete m_Default;
  m_Default = new cGUIRVTexture();
  m_Default->Create(name, true);
}

void cGUIRVPlaneNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_Parent = parent;
  if (m_Default && lib) lib->AddPlaneTexture(*m_Default);
}

void cGUIRVPlaneNode::PostInitialize() {
  if (m_Default) m_Default->Upload();
  if (m_Hidden) SetFlag(FLAG_VISIBLE, false);
}

void cGUIRVPlaneNode::Put(cGUIRVTexture& texture) {
  // Callers advance m_State whether or not the texture was put, so a plane without a sampler runs
  // through the same states while its material stays untouched.
  if (IsShown() && m_HasSampler) texture.SetPlane(m_Space, 0);
}

bool cGUIRVPlaneNode::FindSampler() {
  Rv::EffectMaterial* material = GetMaterial(0);
  if (material) {
    // Not getParameterIndexByName, which logs each miss: a plane without
    // a sampler is reported once, below.
    for (const Rv::EffectMaterial::Parameter& parameter : material->parameters) {
      if (parameter.name.view() == Rv::PureString("textureSampler")) return true;
    }
  }
  // An unbound plane was already logged by GUIBindOwnerSpace. m_Reported is not reset by Hide, so
  // showing the plane again does not repeat the message.
  if (m_Space && !m_Reported) {
    m_Reported = true;
    cGUIRVMovieScope::LogNode(*this, "material 0 of the plane has no \"textureSampler\"; its texture stays:",
                              m_Plane.view());
  }
  return false;
}

void cGUIRVPlaneNode::Show(cGraphicsLib*, Rv::Fp::Scene&) {
  SetFlag(FLAG_SHOWN, true);
  m_Space = GUIBindOwnerSpace(*this, m_Parent, m_Plane.view());
  m_HasSampler = FindSampler();
  // The plane's own texture is captured before another one is put on it; Hide needs this reference
  // to restore it. The state then starts at TEXTURE_OWN, and the final SetTexture applies a
  // texture chosen before Show.
  if (m_HasSampler) m_Own.CreateRef(m_Space, 0);
  m_State = TEXTURE_OWN;
  ApplyVisibility();
  if (Rv::EffectMaterial* material = GetMaterial(0)) GUISettlePriority(m_RenderPriority, *material, true);
  SetTexture(m_Current);
}

void cGUIRVPlaneNode::SetTexture(cGUIRVTexture* t) {
  m_Current = t;
  if (!IsShown()) return;
  if (!t) {
    SetDefaultTexture(false);
  } else if (t->IsLoaded()) {
    Put(*t);
    m_State = TEXTURE_CURRENT;
  } else {
    // SetDefaultTexture clears m_Current, so the pending texture is stored again afterwards.
    // Process then finds it with the state at TEXTURE_DEFAULT or TEXTURE_OWN and puts it once it
    // is loaded.
    SetDefaultTexture(false);
    m_Current = t;
  }
}

void cGUIRVPlaneNode::Process(f32) {
  if (m_Current && m_State != TEXTURE_CURRENT && m_Current->IsLoaded()) {
    Put(*m_Current);
    m_State = TEXTURE_CURRENT;
  }
}

void cGUIRVPlaneNode::SetDefaultTexture(bool force) {
  m_Current = nullptr;
  if (!m_Default) {
    SetOriginalTexture(force);
    return;
  }
  if (!force && m_State == TEXTURE_DEFAULT) return;
  Put(*m_Default);
  m_State = TEXTURE_DEFAULT;
}

void cGUIRVPlaneNode::SetOriginalTexture(bool force) {
  m_Current = nullptr;
  if (!force && m_State == TEXTURE_OWN) return;
  Put(m_Own);
  m_State = TEXTURE_OWN;
}

void cGUIRVPlaneNode::Hide(cGraphicsLib*, Rv::Fp::Scene&) {
  // Must precede Destroy and Unbind, since Put needs the own texture, the bound space and the
  // shown flag. The borrowed texture is forgotten too, so code has to set it again after a Hide.
  SetOriginalTexture(true);
  m_Current = nullptr;
  m_Own.Destroy();
  Unbind();
}

// --- Dummy link.

cGUIRVMovieNode* cGUIDummyLinkNode::Clone(const cGUIRVMovieNode* parent) const {
  cGUIDummyLinkNode* copy = CloneLeaf(*this, parent);
  // The driven targets belong to the source's surroundings; code attaches new ones to the copy.
  copy->m_Dummy = nullptr;
  copy->m_DrivenSpace = nullptr;
  copy->m_DrivenNode = nullptr;
  return copy;
}

void cGUIDummyLinkNode::Show(cGraphicsLib*, Rv::Fp::Scene&) {
  SetFlag(FLAG_SHOWN, true);
  m_Dummy = GUIBindOwnerSpace(*this, m_Parent, m_DummyName.view());
}

void cGUIDummyLinkNode::ValidateWorldMatrix() {
  const cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent);
  // While the model's matrix is valid the dummy has not moved, so there is nothing to pass on. The
  // link therefore has to be validated before its model node is marked valid.
  if (owner && owner->IsWorldMatrixValid()) return;
  if (m_DrivenSpace && m_Dummy) m_DrivenSpace->setWorldMatrix(m_Dummy->getWorldMatrix());
  if (m_DrivenNode) {
    // A driven model node is marked out of date first, so that the validation that follows does
    // not treat its old matrix as current.
    if (cGUIRVModelNode* driven = cGUIRVModelNode::AsModelNode(m_DrivenNode)) driven->InvalidateWorldMatrix();
    m_DrivenNode->ValidateWorldMatrix();
  }
}

void cGUIDummyLinkNode::Hide(cGraphicsLib*, Rv::Fp::Scene&) {
  m_Dummy = nullptr;
  // Driven targets are dropped along with the binding and must be attached again for the next
  // Show.
  m_DrivenSpace = nullptr;
  m_DrivenNode = nullptr;
  SetFlag(FLAG_SHOWN, false);
}
