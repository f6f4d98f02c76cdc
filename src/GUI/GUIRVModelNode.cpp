/*
 * Puts pooled models into the scene, hangs them on scene nodes of their parents' models and lets
 * child nodes find scene nodes by name up the chain of parent model nodes. Show takes the model,
 * binds the dummy, places the root and only then shows the children; Hide gives the model back and
 * forgets the pointers into it. Movement travels down through the valid flag: a node stays invalid
 * while its children validate, so they see that they must follow. The two derived kinds own no
 * pooled model and answer GetModel with a supplied or a foreign one.
 */
#include "GUI/GUIRVModelNode.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/LoadRepository.h"
#include "rv/scene/Model.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"

GUI_REGISTER(cGUIRVModelNode, "cGUIRVModelNode") {
  r.Setter("File", &Self::SetFile);
  r.Prop("PosDummy", &Self::m_PosDummyName);
  GUI_PROP(Abstract);
}
GUI_REGISTER(cGUIModelInterfaceNode, "cGUIModelInterfaceNode") {}
GUI_REGISTER(cGUIRVLinkedGroupNode, "cGUIRVLinkedGroupNode") { GUI_PROP(ParentNode); }

namespace {

// Null for a missing model, a model without a root and a root that cannot be transformed;
// PlaceOnDummy then does nothing.
Rv::Fp::Transformable* RootOf(Rv::Fp::Model* model) {
  return model ? dynamic_cast<Rv::Fp::Transformable*>(model->root()) : nullptr;
}

}  // namespace

// --- Model node.

cGUIRVModelNode* cGUIRVModelNode::AsModelNode(const cGUIRVMovieNode* node) {
  return node && node->GetKind() == KIND_MODEL ? static_cast<cGUIRVModelNode*>(const_cast<cGUIRVMovieNode*>(node))
                                               : nullptr;
}

bool GUICheckFile(const cGUIRVMovieNode& node, const Rv::PureString& file, const char* unsafe, const char* noLibrary,
                  cGraphicsLib*& lib) {
  lib = cGUIRVMovieScope::Library();
  // The name is tested before the library, so an unsafe name is reported as such even when there
  // is no library. lib is written in either case.
  if (!Rv::LoadRepository::isSafeName(file)) {
    cGUIRVMovieScope::LogNode(node, unsafe, file);
    return false;
  }
  if (!lib) {
    cGUIRVMovieScope::LogNode(node, noLibrary, file);
    return false;
  }
  return true;
}

// A refused name returns early and keeps the former model index, which is -1 on a new node.
void cGUIRVModelNode::SetFile(const Rv::PureString& file) {
  cGraphicsLib* lib = nullptr;
  if (!GUICheckFile(*this, file, "the File is absolute or holds '..'; refused:",
                    "no GUI graphics library to register the File with:", lib)) {
    return;
  }
  // The library refuses (and logs) a name it cannot hold.
  m_ModelIndex = lib->FindModelNode(file);
}

void cGUIRVModelNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_ParentModel = AsModelNode(parent);
  m_Lib = lib;
  InitializeNodes(this, lib);
}

void cGUIRVModelNode::SetParent(cGUIRVMovieNode* parent) { m_ParentModel = AsModelNode(parent); }

// Only the lasting setup is passed on. The shown model, the bound dummy and the offset stay
// behind, so a copy has no model until its own Show.
cGUIRVModelNode* cGUIRVModelNode::FinishClone(cGUIRVModelNode* copy, const cGUIRVMovieNode* parent) const {
  copy->SetName(GetName());
  copy->m_Lib = m_Lib;
  copy->m_ParentModel = AsModelNode(parent);
  CloneNodesTo(copy);
  return copy;
}

cGUIRVMovieNode* cGUIRVModelNode::Clone(const cGUIRVMovieNode* parent) const {
  auto* copy = new cGUIRVModelNode();
  copy->m_ModelIndex = m_ModelIndex;
  copy->m_PosDummyName = m_PosDummyName;
  copy->m_Abstract = m_Abstract;
  return FinishClone(copy, parent);
}

// The search starts at the parent, because the dummy belongs to a model above this one. An empty
// name is no error and leaves the dummy null without a message.
void cGUIRVModelNode::BindPositionDummy() {
  m_PosDummy = nullptr;
  if (!m_ParentModel || m_PosDummyName.count() == 0) return;
  m_PosDummy = m_ParentModel->FindSpaceByName(m_PosDummyName.view());
  if (!m_PosDummy) cGUIRVMovieScope::LogNode(*this, "the parent's models have no PosDummy", m_PosDummyName.view());
}

void cGUIRVModelNode::PlaceOnDummy() {
  Rv::Fp::Transformable* root = RootOf(GetModel());
  if (!root || !m_PosDummy) return;
  const Rv::Matrix_float& dummy = m_PosDummy->getWorldMatrix();
  if (m_OffsetSet) {
    Rv::Matrix_float placed;
    // The offset works in the dummy's frame: with an unrotated, unscaled dummy at x 100, an offset
    // of 5 along x puts the root at x 105. Without a dummy the offset has no effect.
    Rv::Fp::multiplyAffine(placed, dummy, m_Offset);
    root->setWorldMatrix(placed);
  } else {
    root->setWorldMatrix(dummy);
  }
}

void cGUIRVModelNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  SetFlag(FLAG_SHOWN, true);
  if (m_ModelIndex < 0 || !lib) {
    cGUIRVMovieScope::LogNode(*this, "the model node has no model", Rv::PureString("File"));
  } else {
    m_Model = lib->GetModel(m_ModelIndex);
    // A resource without a root is released at once and the reference emptied, so that GetModel
    // returns null and Hide does not release it a second time.
    if (m_Model.m_Resource && !m_Model.m_Resource->GetModel().root()) {
      cGUIRVMovieScope::LogNode(*this, "the model did not load:", lib->GetModelNode(m_ModelIndex).m_FileName.view());
      lib->ReleaseModel(m_Model);
      m_Model = cGraphicsLib::sModelRef();
    }
  }
  m_Lib = lib;
  BindPositionDummy();
  Rv::Fp::Space* root = GetModel() ? GetModel()->root() : nullptr;
  // SetVisibility only stores the flag while the node is hidden, so it is applied to the root
  // here.
  if (root) root->setVisible(IsVisible());
  // An offset set before Show is dropped; it has to be set again afterwards.
  m_OffsetSet = false;
  PlaceOnDummy();
  m_Valid = true;
  ShowNodes(lib, scene);
  if (m_Model.m_Resource && !m_Abstract) m_Model.m_Resource->AddRenderableTo(&scene);
}

void cGUIRVModelNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  if (m_Model.m_Resource) {
    // The model leaves the scene before the library gets it back. The Abstract test mirrors the
    // one in Show.
    if (!m_Abstract) m_Model.m_Resource->RemoveRenderableFrom(&scene);
    if (lib) lib->ReleaseModel(m_Model);
  }
  m_Model = cGraphicsLib::sModelRef();
  m_PosDummy = nullptr;
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}

void cGUIRVModelNode::Process(f32 dt) {
  // Children run first, so the model's processables see what the children changed in this step.
  ProcessNodes(dt);
  if (Rv::Fp::Model* model = GetModel()) {
    for (Rv::Fp::Processable* processable : model->processables()) processable->process(dt);
  }
}

void cGUIRVModelNode::ValidateWorldMatrix() {
  // The parent's flag is still false at this point if it moved in this pass, because it is set to
  // true only after its children. This node does the same for its own children, which carries a
  // move down several levels in one pass.
  if (m_ParentModel && !m_ParentModel->IsWorldMatrixValid()) m_Valid = false;
  if (m_PosDummy && !m_Valid) PlaceOnDummy();
  ValidateNodes();
  m_Valid = true;
}

void cGUIRVModelNode::SetVisibility(bool visible) {
  SetFlag(FLAG_VISIBLE, visible);
  if (IsShown()) {
    if (Rv::Fp::Model* model = GetModel(); model && model->root()) model->root()->setVisible(visible);
  }
  SetNodesVisibility(visible);
}

Rv::Fp::Model* cGUIRVModelNode::GetModel() const {
  return m_Model.m_Resource ? &m_Model.m_Resource->GetModel() : nullptr;
}

Rv::Fp::Model* cGUIRVModelNode::GetModel(s32 libraryIndex) const {
  // The second test keeps a query for -1 from matching a node that has no file; such a query
  // climbs to the parent.
  if (libraryIndex == m_ModelIndex && m_ModelIndex >= 0) return GetModel();
  return m_ParentModel ? m_ParentModel->GetModel(libraryIndex) : nullptr;
}

// The nearest model wins and nodes without a model are skipped. Above a shown linked group the
// climb goes on in the movie it is attached to.
Rv::Fp::Space* cGUIRVModelNode::FindSpaceByName(const Rv::PureString& name) const {
  for (const cGUIRVModelNode* node = this; node; node = node->m_ParentModel) {
    if (Rv::Fp::Model* model = node->GetModel()) {
      if (Rv::Fp::Space* space = model->findSpaceByName(name)) return space;
    }
  }
  return nullptr;
}

void cGUIRVModelNode::SetPositionDummyName(const Rv::PureString& name) {
  if (!SetNameProperty(m_PosDummyName, name, "PosDummy")) return;
  // On a node with a model the new dummy takes effect at once, children included. If the name is
  // not found, the model stays where it was.
  if (GetModel() && m_ParentModel) {
    BindPositionDummy();
    m_Valid = false;
    ValidateWorldMatrix();
  }
}

void cGUIRVModelNode::SetOffsetMatrix(const Rv::Matrix_float& m) {
  m_Offset = m;
  m_OffsetSet = true;
  m_Valid = false;
}

// --- Model interface node.

void cGUIModelInterfaceNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  SetFlag(FLAG_SHOWN, true);
  BindPositionDummy();
  m_OffsetSet = false;
  m_Valid = true;
  ShowNodes(lib, scene);
}

void cGUIModelInterfaceNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}

void cGUIModelInterfaceNode::ValidateWorldMatrix() {
  // Clearing the flag before the children run makes them treat the model as moved in every pass.
  m_Valid = false;
  ValidateNodes();
  m_Valid = true;
}

Rv::Fp::Model* cGUIModelInterfaceNode::GetModel(s32 libraryIndex) const {
  return m_ParentModel ? m_ParentModel->GetModel(libraryIndex) : nullptr;
}

cGUIRVMovieNode* cGUIModelInterfaceNode::Clone(const cGUIRVMovieNode* parent) const {
  return FinishClone(new cGUIModelInterfaceNode(), parent);
}

// --- Linked group.

cGUIRVLinkedGroupNode::~cGUIRVLinkedGroupNode() = default;

// The parent passed in is ignored; the parent model is the node that Show finds in the link movie.
void cGUIRVLinkedGroupNode::Initialize(cGUIRVMovieNode*, cGraphicsLib* lib) {
  m_Lib = lib;
  InitializeNodes(this, lib);
}

cGUIRVMovieNode* cGUIRVLinkedGroupNode::Clone(const cGUIRVMovieNode* parent) const {
  auto* copy = new cGUIRVLinkedGroupNode();
  copy->m_LinkMovie = m_LinkMovie;
  copy->m_ParentNode = m_ParentNode;
  return FinishClone(copy, parent);
}

void cGUIRVLinkedGroupNode::SetLinkMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) { m_LinkMovie = movie; }

void cGUIRVLinkedGroupNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  // A second Show must not attach the group twice. The failing paths below return before the flag
  // is set, so a later Show tries again.
  if (IsShown()) return;
  cGUIRVMovieNode* root = m_LinkMovie ? m_LinkMovie->GetRoot() : nullptr;
  if (!root) {
    cGUIRVMovieScope::LogNode(*this, "the linked group has no link movie to attach to at", m_ParentNode.view());
    return;
  }
  cGUIRVMovieNode* target = root->GetNode(m_ParentNode.view());
  // AsModelNode gives null for a null node too, so one test covers a missing node and one of
  // another kind.
  if (!AsModelNode(target)) {
    cGUIRVMovieScope::LogNode(*this, target ? "the ParentNode is no model node:" : "the link movie has no ParentNode",
                              m_ParentNode.view());
    return;
  }
  SetFlag(FLAG_SHOWN, true);
  m_ParentModel = AsModelNode(target);
  m_AttachedTo = target;
  target->AddNode(this);
  m_OffsetSet = false;
  m_Valid = true;
  ShowNodes(lib, scene);
}

void cGUIRVLinkedGroupNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  // The group is attached only after a successful Show; the test skips the removal otherwise.
  if (m_AttachedTo) m_AttachedTo->RemoveNode(this);
  m_AttachedTo = nullptr;
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}

void cGUIRVLinkedGroupNode::ValidateWorldMatrix() {
  // A flag already cleared by InvalidateWorldMatrix stays false; otherwise the parent model's
  // state is taken over. The group has no root of its own to place.
  if (m_Valid) m_Valid = !m_ParentModel || m_ParentModel->IsWorldMatrixValid();
  ValidateNodes();
  m_Valid = true;
}

Rv::Fp::Model* cGUIRVLinkedGroupNode::GetModel() const { return m_ParentModel ? m_ParentModel->GetModel() : nullptr; }

Rv::Fp::Model* cGUIRVLinkedGroupNode::GetModel(s32 libraryIndex) const {
  return m_ParentModel ? m_ParentModel->GetModel(libraryIndex) : nullptr;
}
