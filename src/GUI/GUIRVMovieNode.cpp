/*
 * Builds, searches, copies and deletes a tree of named nodes, and passes calls from a container to
 * its children. The serializer's callbacks in the descriptors name a node and let it create
 * children from sub-configurations, or hand a data node its whole value. After that, containers
 * forward their calls through shared helpers that run over m_Nodes in order. The movie path and
 * library at work are kept per thread in two variables that cGUIRVMovieScope sets and restores.
 */
#include "GUI/GUIRVMovieNode.h"

#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cGUIRVMovieNode, "cGUIRVMovieNode") {}
GUI_REGISTER(cGUIRVGroupNode, "cGUIRVGroupNode") {}
GUI_REGISTER(cGUIRVDataNode, "cGUIRVDataNode") {}

// --- Descriptors.

void tGUIMovieNodeClassRTI::OnCreated(cObjectPtr object, const Rv::PureString& name, cConfigSerializer*) {
  if (cGUIRVMovieNode* node = CastObject<cGUIRVMovieNode>(object)) node->SetName(name);
}

void tGUIMovieNodeClassRTI::SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node,
                                            cConfigSerializer* serializer) {
  if (cGUIRVMovieNode* movieNode = CastObject<cGUIRVMovieNode>(object)) movieNode->SerializeCustom(node, serializer);
}

void tGUIMovieDataNodeClassRTI::SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                                              cConfigSerializer* serializer) {
  // The base class's version is not called, so the entry is read neither as properties nor as
  // children.
  if (cGUIRVDataNode* data = CastObject<cGUIRVDataNode>(object)) data->SerializeFrom(node, childEntries, serializer);
}

void tGUIMovieDataNodeClassRTI::SerializeFrom(cObjectPtr object, const Rv::ConfigValue& value, bool childEntries,
                                              cConfigSerializer* serializer) {
  if (cGUIRVDataNode* data = CastObject<cGUIRVDataNode>(object)) data->SerializeFrom(value, childEntries, serializer);
}

// --- The movie at work.

namespace {
thread_local Rv::PureString tMoviePath;
thread_local cGraphicsLib* tMovieLib = nullptr;
}  // namespace

// Scopes nest: while one for movie A is open, one for B takes over, and its destructor puts A
// back. They have to end in reverse order and on the thread that opened them.
cGUIRVMovieScope::cGUIRVMovieScope(const Rv::PureString& moviePath, cGraphicsLib* lib)
    : m_SavedPath(tMoviePath), m_SavedLib(tMovieLib) {
  tMoviePath = moviePath;
  tMovieLib = lib;
}

cGUIRVMovieScope::~cGUIRVMovieScope() {
  tMoviePath = m_SavedPath;
  tMovieLib = m_SavedLib;
}

cGraphicsLib* cGUIRVMovieScope::Library() {
  return tMovieLib ? tMovieLib : GUI::gGraphicsEnvironment.m_GraphicsLib;
}

Rv::PureString cGUIRVMovieScope::MoviePath() { return tMoviePath.isNull() ? Rv::PureString("") : tMoviePath; }

void cGUIRVMovieScope::LogNode(const cGUIRVMovieNode& node, const char* what, const Rv::PureString& subject) {
  GUI::log_gui.write(Rv::logError, "movie '%n', node '%n': %n '%n'", MoviePath(), node.GetName(),
                     Rv::PureString(what), subject);
}

// --- The node base.

cGUIRVMovieNode::~cGUIRVMovieNode() {
  for (cGUIRVMovieNode* node : m_Nodes) {
    cObjectPtr object(node, node->GetClass());
    object.Delete();
  }
}

bool cGUIRVMovieNode::SetName(const Rv::PureString& name) {
  if (name.length() > kNameCapacity) {
    GUI::log_gui.write(Rv::logError, "movie '%n': the node name '%n' is longer than %n bytes; refused",
                       cGUIRVMovieScope::MoviePath(), name, kNameCapacity);
    return false;
  }
  m_Name.set(name);
  return true;
}

bool cGUIRVMovieNode::SetNameProperty(Name& target, const Rv::PureString& value, const char* property) const {
  if (value.length() > kNameCapacity) {
    GUI::log_gui.write(Rv::logError, "movie '%n', node '%n': the %n '%n' is longer than %n bytes; refused",
                       cGUIRVMovieScope::MoviePath(), GetName(), Rv::PureString(property), value, kNameCapacity);
    return false;
  }
  target.set(value);
  return true;
}

void cGUIRVMovieNode::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (!serializer || !node.value.structure()) return;
  // A sub-configuration of another class is refused before it is made.
  const cObjectPtr child = serializer->CreateObject(node.name, node.value, nullptr, &cGUIRVMovieNode::s_ClassRTI);
  if (cGUIRVMovieNode* movieNode = CastObject<cGUIRVMovieNode>(child)) m_Nodes.add(movieNode);
}

// Each level strips its own name and one dot: for "Root.Buttons.Menu01" the node "Root" passes on
// "Buttons.Menu01", "Buttons" passes on "Menu01", and there the lengths are equal, so that node is
// the answer.
cGUIRVMovieNode* cGUIRVMovieNode::GetNode(const Rv::PureString& path) {
  const Rv::PureString name = GetName();
  if (!path.startsWith(name)) return nullptr;
  if (path.length() == name.length()) return this;
  // At least a dot and one more character must follow, so "Root." finds nothing, and "Rooted.Menu"
  // is not taken for a path below "Root".
  if (path.length() < name.length() + 2 || path[name.length()] != '.') return nullptr;
  const Rv::PureString rest = path.sub(name.length() + 1);
  for (cGUIRVMovieNode* node : m_Nodes) {
    // A sibling with the same name is still tried when the first one lacks the rest of the path.
    if (cGUIRVMovieNode* found = node->GetNode(rest)) return found;
  }
  return nullptr;
}

void cGUIRVMovieNode::RemoveNode(cGUIRVMovieNode* node) {
  const s32 i = m_Nodes.indexOf(node);
  if (i >= 0) m_Nodes.removeAt(i);
}

void cGUIRVMovieNode::CloneNodesTo(cGUIRVMovieNode* target) const {
  for (const cGUIRVMovieNode* node : m_Nodes) target->AddNode(node->Clone(target));
}

void cGUIRVMovieNode::SetNodesVisibility(bool visible) {
  for (cGUIRVMovieNode* node : m_Nodes) {
    if (!node->HasFlag(FLAG_NO_PARENT_VISIBILITY)) node->SetVisibility(visible);
  }
}

void cGUIRVMovieNode::ProcessNodes(f32 dt) {
  // The count is read anew at each step, so a child appended during Process is reached in the same
  // pass.
  for (s32 i = 0; i < m_Nodes.count(); ++i) {
    if (m_Nodes[i]->HasFlag(FLAG_PROCESSED)) m_Nodes[i]->Process(dt);
  }
}

void cGUIRVMovieNode::InitializeNodes(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  for (cGUIRVMovieNode* node : m_Nodes) node->Initialize(parent, lib);
}

void cGUIRVMovieNode::PostInitializeNodes() {
  for (cGUIRVMovieNode* node : m_Nodes) node->PostInitialize();
}

void cGUIRVMovieNode::ShowNodes(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  for (s32 i = 0; i < m_Nodes.count(); ++i) m_Nodes[i]->Show(lib, scene);
}

void cGUIRVMovieNode::HideNodes(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  // A linked group takes itself out of the list while it hides.
  for (s32 i = 0; i < m_Nodes.count();) {
    cGUIRVMovieNode* node = m_Nodes[i];
    node->Hide(lib, scene);
    // Steps on only if the node is still in its place. With A, L, B where L leaves at index 1, B
    // moves to 1 and is hidden next; without the test it would be skipped.
    if (i < m_Nodes.count() && m_Nodes[i] == node) ++i;
  }
}

void cGUIRVMovieNode::ValidateNodes() {
  for (s32 i = 0; i < m_Nodes.count(); ++i) m_Nodes[i]->ValidateWorldMatrix();
}

// --- Group.

void cGUIRVGroupNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_Parent = parent;
  InitializeNodes(parent, lib);
}

cGUIRVMovieNode* cGUIRVGroupNode::Clone(const cGUIRVMovieNode* parent) const {
  // Made afresh rather than copied, so the flags start as the constructor sets them and the copy
  // is not shown, even when this group is.
  auto* copy = new cGUIRVGroupNode();
  copy->SetName(GetName());
  copy->m_Parent = const_cast<cGUIRVMovieNode*>(parent);
  // CloneNodesTo would make the copy the children's parent; here the copy owns them, but their
  // parent is the group's.
  for (s32 i = 0; i < GetNodeCount(); ++i) copy->AddNode(GetNodeAt(i)->Clone(parent));
  return copy;
}

void cGUIRVGroupNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  SetFlag(FLAG_SHOWN, true);
  ShowNodes(lib, scene);
}

void cGUIRVGroupNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}

// --- Data.

void cGUIRVDataNode::SerializeFrom(const Rv::ConfigNode& node, bool childEntries, cConfigSerializer* serializer) {
  SetName(node.name);
  // Goes through the virtual overload, so a derived class that overrides the one for values
  // handles both.
  SerializeFrom(node.value, childEntries, serializer);
}

void cGUIRVDataNode::SerializeFrom(const Rv::ConfigValue& value, bool, cConfigSerializer*) { m_Value = value; }
