#pragma once
// Rv::Fp::Space: the base of every node of a model's tree (transformables,
// meshes, lights, cameras, joints, emitters ...).
//
// A node has a place in a tree (parent, ordered children), a name, two
// words of flags from the file (the pass mask and the user flags), a text
// and a byte block for the application, four words the application may use
// freely (app slots), its own visibility and a cached "visible with every
// ancestor", an optional renderable, and a world matrix computed lazily by
// the node's kind. Nodes are animation targets (category 0x200000, found
// by name): a bool or float channel sets the visibility. Rendering reads
// nodes as Rv::Fp::RenderNode (the world matrix).
//
// Dirty bits (dirty()): all set at construction. Bit 0: world matrix
// stale; bit 1: constraints to apply again; bit 3: a camera's cached view
// matrix stale; bit 16: visibility cache stale. Setters mark a changed
// transform with the mask 0xFFFF and a changed visibility with 0x10000;
// setDirty_ passes the bits down to every child that does not carry them
// all already, so the recursion stops at subtrees that are dirty anyway.
// A node whose world-matrix bit becomes set tells its dependents (look-at
// constraints aiming at it) through SpaceDependent::spaceChanged.
//
// Matrices follow the row-vector notation of the model files: a point p
// transforms as p x M, a product A x B applies A first, and a node's world
// matrix is local x parent world. In the column-major storage of
// Rv::Matrix_float (the same 16 floats in the same order) that product is
// Rv::multiply(parentWorld, local).
//
// The node record of model files (little-endian, after the u32 type id
// that selects the kind): u32 flags (bit 0: hidden), u32 reserved, name
// (u8 length, 255 for none), u32 pass mask, u32 user flags, user text (u32
// length, 0xFFFFFFFF for none, then the bytes), user data (u32 length n,
// then n bytes; 0 for none). Reading registers the node in the load's
// space table first (so table positions follow file order).
//
// State-stream hooks (load, saveSize, save) pass the call on to the
// visitor when it implements the kind's visitor interface (Space_loadVisitor
// / Space_saveVisitor here; each kind names its own) and return true; for
// any other visitor they do nothing and return false.
#include "rv/AcyclicVisitor.h"
#include "rv/graphics/Animatable.h"
#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/InputStream.h"
#include "rv/Matrix.h"
#include "rv/graphics/RenderNode.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"

namespace Rv {

class BoundingSphereCalculator_Fast_float;
class BoundingSphereCalculator_Simple_float;
class BufferedOutputStream;
class ModelMeta;

namespace Fp {

class Camera;
class Renderable;
class Scene;
class Space;

// An object that refers to a node and wants to hear when the node moves or
// goes away; kept in the node's list of dependents.
class SpaceDependent {
 public:
  SpaceDependent() = default;
  SpaceDependent(const SpaceDependent&) = delete;
  SpaceDependent& operator=(const SpaceDependent&) = delete;
  // Leaves the list of the node it depends on.
  virtual ~SpaceDependent();

  // The node's world matrix became stale.
  virtual void spaceChanged() = 0;
  // The node is being destroyed (it has already left the node's list).
  virtual void spaceDied(Space& space);

  // The node whose list holds this object, or null.
  Space* dependedOn() const { return m_space; }

 private:
  friend class Space;
  Space* m_space = nullptr;
  SpaceDependent* m_previousDependent = nullptr;
  SpaceDependent* m_nextDependent = nullptr;
};

class Space_creator {
 public:
  virtual ~Space_creator();
  // The root is abstract: a stream that names it holds corrupt data, which
  // goes to the stream's error handler.
  virtual Space* create(InputStream& stream, ModelMeta& meta);
};

// The application's state-stream hooks for nodes (see the file comment).
class Space_loadVisitor {
 public:
  virtual ~Space_loadVisitor();
  virtual void load(Space& node, int value, InputStream& stream) = 0;
};
class Space_saveVisitor {
 public:
  virtual ~Space_saveVisitor();
  virtual int saveSize(const Space& node) = 0;
  virtual void save(const Space& node, BufferedOutputStream& stream) = 0;
};

class Space : public Animatable, public TypeInfoableRoot<0x1000, Space, Space_creator>, public RenderNode {
 public:
  static constexpr char kTypeName[] = "Fp::Space";

  static constexpr u32 kWorldStale = 0x1;
  static constexpr u32 kConstraintsStale = 0x2;
  static constexpr u32 kInverseWorldStale = 0x8;  // a camera's view matrix
  static constexpr u32 kTransformChanged = 0xFFFF;
  static constexpr u32 kVisibilityStale = 0x10000;
  static constexpr u32 kAllDirty = 0xFFFFFFFF;
  static constexpr s32 kAppSlots = 4;

  // A node built in code: no name, visible, every dirty bit set.
  Space();
  // Reads the node record (see the file comment). A short stream goes to
  // its error handler. The second form also records where the kind keeps
  // its local matrix.
  Space(InputStream& stream, ModelMeta& meta);
  Space(InputStream& stream, ModelMeta& meta, Matrix_float& local);
  // Unlinks the node from its parent and its children from it (children
  // are not destroyed: the model owns every node), tells the dependents,
  // releases the renderable.
  ~Space() override;
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  // Reads a u32 type id and builds the node of that kind: null for id 0;
  // an id that no node kind has, or an abstract kind, is corrupt data.
  static Space* create(InputStream& stream, ModelMeta& meta) { return tiCreate(stream, meta); }

  // --- Animation target: category 0x200000, the node's name. Bool: the
  // visibility; float: visible when above 0.5.
  u32 animatableCategory() const override;
  const IString& animatableName() const override { return m_name; }
  using Animatable::addTo;
  using Animatable::animatableSet;
  void animatableSet(int parameter, bool value) override;
  void animatableSet(int parameter, float value) override;

  // --- Kind operations.
  // A new node of the same kind with this node's state (no tree links, no
  // dependents), owned by the caller. flags bit 0 shares the name.
  virtual Space* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const = 0;
  virtual void addTo(BoundingSphereCalculator_Fast_float& calculator) = 0;
  virtual void addTo_pass1(BoundingSphereCalculator_Simple_float& calculator) = 0;
  virtual void addTo_pass2(BoundingSphereCalculator_Simple_float& calculator) = 0;
  // With a renderable: the renderable's addTo / removeFrom with this node.
  virtual void addTo(Scene& scene);
  virtual void removeFrom(Scene& scene);
  // Enters the node into a model's tables: the space table, then the
  // animatable table.
  virtual void addTo(ModelMeta& meta);
  virtual void accept(AcyclicVisitor& visitor);
  virtual void accept(AcyclicVisitor& visitor) const;
  virtual bool load(int value, InputStream& stream, AcyclicVisitor& visitor);
  virtual bool saveSize(int& size, AcyclicVisitor& visitor) const;
  virtual bool save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const;
  // Binds the indices read from the file to the loaded model's objects.
  virtual void resolveReferences(ModelMeta& meta);
  // After a model copy made every node: binds the copy's references to
  // nodes of the source (its transformable table) to the nodes at the same
  // positions of the copy's (target's). The base does nothing.
  virtual void resolveCopy(const ModelMeta& source, const ModelMeta& target);
  virtual void unloadStaticData();
  virtual void reloadStaticData_pass1();
  virtual void reloadStaticData_pass2();
  // Whether a child of this node can be seen by the camera: true without
  // a parent, false when the parent is hidden, else the parent's answer.
  virtual bool childVisible_(const Camera& camera, const Space* child) const;
  // Sets the bits here and in every descendant that lacks some of them.
  virtual void setDirty_(u32 bits);
  // Applies the constraints to the local matrix (dirty bits untouched).
  virtual void calculateMatrix() const = 0;
  // Recomputes the world matrix; the caller then clears kWorldStale.
  virtual void calculateWorldMatrix_() const = 0;

  // --- Tree. appendChild makes the node the last child (taking it from a
  // previous parent) and marks it all dirty unless it is so already;
  // remove unlinks it from its parent and siblings and does the same.
  void appendChild(Space& child);
  void remove();
  Space* parent() const { return m_parent; }
  Space* firstChild() const { return m_firstChild; }
  Space* lastChild() const { return m_lastChild; }
  Space* nextSibling() const { return m_nextSibling; }
  Space* previousSibling() const { return m_previousSibling; }

  // --- Visibility. setVisible marks the visibility cache of the subtree
  // stale only when the value changes.
  void setVisible(bool visible);
  bool isVisible() const { return m_visible; }
  // Kept out of rendering without touching the children; not read from
  // files.
  bool isRenderEnabled() const { return m_renderEnabled; }
  void setRenderEnabled(bool enabled) { m_renderEnabled = enabled; }
  // Whether the node and every ancestor are visible, the cache brought up
  // to date first.
  bool isVisibleInTree() const {
    if (m_dirty & kVisibilityStale) calculateVisibilityCache_();
    return m_visibleCache;
  }
  // Clears bit 16 and recomputes the cache (the parent's first, when
  // stale).
  void calculateVisibilityCache_() const;
  // The cache as it is (valid while bit 16 is clear).
  bool visibleCache() const { return m_visibleCache; }

  // --- Matrices.
  u32 dirty() const { return m_dirty; }
  // The world matrix, recomputed first when it is stale.
  const Matrix_float& getWorldMatrix() const;
  // getWorldMatrix, for rendering.
  const Matrix_float& renderWorldMatrix() const override { return getWorldMatrix(); }
  // The world matrix as last computed (possibly stale).
  const Matrix_float& worldMatrix() const { return m_worldMatrix; }
  // The kind's local matrix, or null for kinds without one.
  Matrix_float* localMatrix() const { return m_localMatrix; }

  // --- Data from the file and for the application.
  const IString& name() const { return m_name; }
  void setName(const IString& name) { m_name = name; }
  u32 passMask() const { return m_passMask; }
  void setPassMask(u32 mask) { m_passMask = mask; }
  u32 userFlags() const { return m_userFlags; }
  void setUserFlags(u32 flags) { m_userFlags = flags; }
  const String& userText() const { return m_userText; }
  void setUserText(const PureString& text) { m_userText = text; }
  const DynamicArray<u8>& userData() const { return m_userData; }
  void setUserData(const DynamicArray<u8>& data) { m_userData = data; }
  u32 appSlot(s32 i) const { return m_appSlots[i]; }
  void setAppSlot(s32 i, u32 value) { m_appSlots[i] = value; }

  // --- Renderable (shared; the new one is referenced before the old one
  // is released).
  Renderable* renderable() const { return m_renderable.get(); }
  void setRenderable(Renderable* renderable);

  // --- Dependents.
  void addDependent(SpaceDependent& dependent);
  void removeDependent(SpaceDependent& dependent);
  SpaceDependent* firstDependent() const { return m_firstDependent; }
  static SpaceDependent* nextDependent(const SpaceDependent& dependent) { return dependent.m_nextDependent; }

  // Copies the node's own state: the name when flags bit 0 is set (none
  // otherwise), pass mask, user flags, user text and data (deep copies),
  // the app slots, the visibility and the render switch. Tree links,
  // renderable and dependents are not copied.
  void copyTo_(Space& target, unsigned flags) const;

 protected:
  mutable Matrix_float m_worldMatrix;
  mutable u32 m_dirty = kAllDirty;
  Matrix_float* m_localMatrix = nullptr;

 private:
  void load(InputStream& stream, ModelMeta& meta);
  void unlinkChildren();

  Space* m_previousSibling = nullptr;
  Space* m_nextSibling = nullptr;
  Space* m_parent = nullptr;
  Space* m_firstChild = nullptr;
  Space* m_lastChild = nullptr;
  IString m_name;
  u32 m_passMask = 0;
  u32 m_userFlags = 0;
  String m_userText;
  DynamicArray<u8> m_userData;
  u32 m_appSlots[kAppSlots] = {};
  SpaceDependent* m_firstDependent = nullptr;
  SpaceDependent* m_lastDependent = nullptr;
  SharedPointer<Renderable> m_renderable;
  bool m_visible = true;
  bool m_renderEnabled = true;
  mutable bool m_visibleCache = true;
};

}  // namespace Fp
}  // namespace Rv
