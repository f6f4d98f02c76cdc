#pragma once
// Movie nodes: the tree a movie (GUIRVMovie.h) is made of. Every node is a
// reflective GUI object created by the configuration serializer from one
// entry of the movie configuration; the entry's key is the node's name,
// every entry that is no property of the node's class and holds a
// sub-configuration becomes a child (in entry order), other entries are
// ignored. The node owns its children.
//
// Kinds (a code fixed by the class) and flags:
//   0 dummy link, 1 model family, 2 animation, 3 space owner, 4 material,
//   5 plane, 6 text, 7 text group, 8 group, 9 rectangle area, 10 clip
//   area, 11 data;
//   flag 1 the parent's Process reaches the node, 2 its content is in the
//   scene (every Show sets it, every Hide clears it), 4 visible, 8 left
//   out of visibility changes that come from the parent.
//
// The movie calls its root only; containers forward. Initialize hands each
// child its parent (a model node hands itself, a group its own parent: a
// group is transparent); Show, Hide, Process (children with flag 1),
// ValidateWorldMatrix and SetVisibility (children without flag 8) go down
// the tree; leaves forward nothing, so children declared under a leaf are
// owned but never used.
//
// World matrices: model nodes and text groups keep a valid flag. In one
// ValidateWorldMatrix pass a container first decides whether it moved
// (its parent's flag is clear, or it was invalidated since the last pass),
// then lets its children validate, then sets its flag; a child placed on
// its parent reads the parent's flag during the pass and recomputes only
// when it is clear.
//
// Paths: GetNode("Root.Buttons.Menu01") on the root finds the child
// "Buttons" of the root and its child "Menu01"; byte-wise and
// case-sensitive, children in order, the first match wins.
//
// Names hold 64 bytes; a longer name or name-valued property is refused
// with a message (never cut into another name).
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Config.h"
#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cGraphicsLib;
class cGUIRVMovie;
class cGUIRVMovieNode;

namespace Rv::Fp {
class Scene;
}

// The descriptor of the node classes: a node is named after its entry and
// gets the entries that are no properties.
class tGUIMovieNodeClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void OnCreated(cObjectPtr object, const Rv::PureString& name, cConfigSerializer* serializer) override;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
};

// The data node's: the node takes its entry's whole value.
class tGUIMovieDataNodeClassRTI : public tGUIMovieNodeClassRTI {
 public:
  using tGUIMovieNodeClassRTI::tGUIMovieNodeClassRTI;
  void SerializeFrom(cObjectPtr object, const Rv::ConfigNode& node, bool childEntries,
                     cConfigSerializer* serializer) override;
  void SerializeFrom(cObjectPtr object, const Rv::ConfigValue& value, bool childEntries,
                     cConfigSerializer* serializer) override;
};

class cGUIRVMovieNode {
  GUI_ABSTRACT_FAMILY_ROOT_CLASS(cGUIRVMovieNode, tGUIMovieNodeClassRTI)

 public:
  enum eKind : s16 {
    KIND_DUMMY_LINK = 0,
    KIND_MODEL = 1,
    KIND_ANIM = 2,
    KIND_SPACE_OWNER = 3,
    KIND_MATERIAL = 4,
    KIND_PLANE = 5,
    KIND_TEXT = 6,
    KIND_TEXT_GROUP = 7,
    KIND_GROUP = 8,
    KIND_RECTANGLE_AREA = 9,
    KIND_CLIP_AREA = 10,
    KIND_DATA = 11,
  };
  enum eFlags : u16 {
    FLAG_PROCESSED = 1,
    FLAG_SHOWN = 2,
    FLAG_VISIBLE = 4,
    FLAG_NO_PARENT_VISIBILITY = 8,
  };
  static constexpr s32 kNameCapacity = 64;
  using Name = Rv::EmbeddedString<kNameCapacity>;

  // Deletes the children.
  virtual ~cGUIRVMovieNode();
  cGUIRVMovieNode& operator=(const cGUIRVMovieNode&) = delete;

  // An entry that is no property: a sub-configuration becomes a child.
  virtual void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer);
  virtual void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) = 0;
  // A new node (and subtree) placed under parent; the configuration is
  // not read again.
  virtual cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const = 0;
  virtual void PostInitialize() = 0;
  virtual void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) = 0;
  virtual void Process(f32 dt) = 0;
  virtual void ValidateWorldMatrix() = 0;
  virtual void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) = 0;
  virtual void SetVisibility(bool visible) = 0;
  virtual void SetParent(cGUIRVMovieNode*) {}
  virtual cGUIRVMovieNode* GetParent() const { return nullptr; }

  // This node or the first node below it that the dotted path names, or
  // null.
  cGUIRVMovieNode* GetNode(const Rv::PureString& path);
  // Takes the first occurrence out of the children (not deleted).
  void RemoveNode(cGUIRVMovieNode* node);
  // Appends the node (owned from then on).
  void AddNode(cGUIRVMovieNode* node) { m_Nodes.add(node); }
  // Appends each child's Clone(target) to target's children.
  void CloneNodesTo(cGUIRVMovieNode* target) const;
  // SetVisibility of every child without flag 8.
  void SetNodesVisibility(bool visible);
  // Process of every child with flag 1.
  void ProcessNodes(f32 dt);

  s16 GetKind() const { return m_Kind; }
  u16 GetFlags() const { return m_Flags; }
  bool HasFlag(u16 flag) const { return (m_Flags & flag) != 0; }
  void SetFlag(u16 flag, bool on) { m_Flags = on ? u16(m_Flags | flag) : u16(m_Flags & ~flag); }
  bool IsShown() const { return HasFlag(FLAG_SHOWN); }
  bool IsVisible() const { return HasFlag(FLAG_VISIBLE); }
  Rv::PureString GetName() const { return m_Name.view(); }
  // False (logged, the name unchanged) for a name over 64 bytes.
  bool SetName(const Rv::PureString& name);
  s32 GetNodeCount() const { return m_Nodes.count(); }
  cGUIRVMovieNode* GetNodeAt(s32 i) const { return m_Nodes[i]; }

  // Copies a name-valued property into target; a text over 64 bytes is
  // refused with a message naming the node and the property.
  bool SetNameProperty(Name& target, const Rv::PureString& value, const char* property) const;

 protected:
  cGUIRVMovieNode(s16 kind, u16 flags) : m_Kind(kind), m_Flags(flags) {}
  // Kind, flags and name; no children.
  cGUIRVMovieNode(const cGUIRVMovieNode& other) : m_Kind(other.m_Kind), m_Flags(other.m_Flags), m_Name(other.m_Name) {}

  // The forwarding that containers do.
  void InitializeNodes(cGUIRVMovieNode* parent, cGraphicsLib* lib);
  void PostInitializeNodes();
  void ShowNodes(cGraphicsLib* lib, Rv::Fp::Scene& scene);
  void HideNodes(cGraphicsLib* lib, Rv::Fp::Scene& scene);
  void ValidateNodes();

 private:
  s16 m_Kind;
  u16 m_Flags;
  Name m_Name;
  Rv::DynamicArray<cGUIRVMovieNode*> m_Nodes;
};

// The shared part of the leaves: they keep their parent, set flag 2 while
// shown and flag 4 while visible, and forward nothing.
class cGUIRVLeafNode : public cGUIRVMovieNode {
 public:
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib*) override { m_Parent = parent; }
  void PostInitialize() override {}
  void Show(cGraphicsLib*, Rv::Fp::Scene&) override { SetFlag(FLAG_SHOWN, true); }
  void Process(f32) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib*, Rv::Fp::Scene&) override { SetFlag(FLAG_SHOWN, false); }
  void SetVisibility(bool visible) override { SetFlag(FLAG_VISIBLE, visible); }
  // The node the leaf was initialised under (its model node).
  cGUIRVMovieNode* GetOwner() const { return m_Parent; }

 protected:
  cGUIRVLeafNode(s16 kind, u16 flags) : cGUIRVMovieNode(kind, flags) {}
  cGUIRVLeafNode(const cGUIRVLeafNode&) = default;
  // A copy of a leaf of class T (its properties with it), placed under
  // parent, hidden.
  template <class T>
  static T* CloneLeaf(const T& source, const cGUIRVMovieNode* parent) {
    T* copy = new T(source);
    copy->m_Parent = const_cast<cGUIRVMovieNode*>(parent);
    copy->SetFlag(FLAG_SHOWN, false);
    return copy;
  }

  cGUIRVMovieNode* m_Parent = nullptr;
};

// A transparent container: its children are initialised and cloned with
// the group's parent as theirs, so they resolve models and spaces as the
// group's siblings would.
class cGUIRVGroupNode : public cGUIRVMovieNode {
  GUI_CLASS(cGUIRVGroupNode, cGUIRVMovieNode)

 public:
  cGUIRVGroupNode() : cGUIRVMovieNode(KIND_GROUP, FLAG_PROCESSED | FLAG_VISIBLE) {}
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void PostInitialize() override { PostInitializeNodes(); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32 dt) override { ProcessNodes(dt); }
  void ValidateWorldMatrix() override { ValidateNodes(); }
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  cGUIRVMovieNode* GetParent() const override { return m_Parent; }

 private:
  cGUIRVMovieNode* m_Parent = nullptr;
};

// Raw configuration for components ("DMD", "Tooltip" ...): the whole value
// of its entry, no properties and no children.
class cGUIRVDataNode : public cGUIRVLeafNode {
  GUI_CLASS_WITH_RTI(cGUIRVDataNode, cGUIRVMovieNode, tGUIMovieDataNodeClassRTI)

 public:
  cGUIRVDataNode() : cGUIRVLeafNode(KIND_DATA, FLAG_VISIBLE) {}
  void Initialize(cGUIRVMovieNode*, cGraphicsLib*) override {}
  void SetVisibility(bool) override {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  virtual void SerializeFrom(const Rv::ConfigNode& node, bool childEntries, cConfigSerializer* serializer);
  virtual void SerializeFrom(const Rv::ConfigValue& value, bool childEntries, cConfigSerializer* serializer);

  // The held sub-configuration (null when the entry held none).
  Rv::Config* GetData() { return m_Value.structure(); }
  const Rv::ConfigValue& GetValue() const { return m_Value; }

 private:
  Rv::ConfigValue m_Value;
};

// What nodes take from the movie at work, per thread: the graphics library
// that properties register their files with while the configuration is
// read (the GUI root's when no movie is at work), and the movie's path
// that messages name. A movie sets it around its calls into the tree.
class cGUIRVMovieScope {
 public:
  cGUIRVMovieScope(const Rv::PureString& moviePath, cGraphicsLib* lib);
  ~cGUIRVMovieScope();
  cGUIRVMovieScope(const cGUIRVMovieScope&) = delete;
  cGUIRVMovieScope& operator=(const cGUIRVMovieScope&) = delete;

  static cGraphicsLib* Library();
  static Rv::PureString MoviePath();
  // "movie 'path', node 'name': what 'subject'" on the GUI channel, as an
  // error.
  static void LogNode(const cGUIRVMovieNode& node, const char* what, const Rv::PureString& subject);

 private:
  Rv::PureString m_SavedPath;
  cGraphicsLib* m_SavedLib;
};
