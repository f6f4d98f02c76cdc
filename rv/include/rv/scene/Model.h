#pragma once
// Rv::tModel<Rv::Fp::Tc, 32> (Rv::Fp::Model): the result of reading one
// model file: a tree of nodes (Space.h) with the materials and textures
// they use, and the tables through which animations, scenes and uploads
// reach the model's parts. The model owns its nodes.
//
// The model file, little-endian (files read through loadWithHeader or a
// load repository begin with the header):
//   two u32 header words (not interpreted);
//   eight reserved u32; the bounding sphere (centre x, y, z, radius);
//   the box (centre x, y, z, half extents x, y, z), all floats;
//   materials: u32 count, then per material its u32 type id and record;
//   components: u32 count, then per component its u32 type id and record;
//   the root subtree, then the root's application state (u32 size s and
//   s bytes).
// A subtree is a u32 node type id (0: no node, and the subtree ends
// there), the node's record, its children, then a u32 0. Each child is a
// subtree followed by that child's application state (u32 size and the
// bytes), so a node's state block follows its whole subtree.
//
// The reader refuses, as corrupt data: counts and sizes the remaining data
// cannot hold, type id 0 in the materials and components sections, type
// ids no kind of their family has, indices outside their tables, trees
// nested deeper than kMaxTreeDepth. A refused or short file goes to the
// stream's error handler and leaves the model empty.
//
// After the tree is read: every node enters the model's tables (addTo);
// materials, then components resolve their references; components enter
// the tables; nodes resolve theirs, depth first, parents before children.
// The model keeps the node, transformable, processable, surface, texture
// and animatable tables; materials and components stay with the load's
// tables (nodes and surfaces hold their own references).
#include "rv/Aabb.h"
#include "rv/BoundingSphere.h"
#include "rv/DynamicArray.h"
#include "rv/Loadable.h"
#include "rv/scene/ModelAppLoader.h"
#include "rv/scene/ModelMeta.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {

class Animatable;
class GraphicsContext;
class Material;
class UploadRepository;

namespace Fp {
class Animation;
class AnimationInstance;
class Processable;
class RenderableSurface;
class Space;
class Transformable;
}  // namespace Fp

template <class Tc, u32 N>
class tModel;

template <>
class tModel<Fp::Tc, 32u> : public Loadable {
 public:
  using Meta = tModelMeta<Fp::Tc>;
  using AppLoader = tModelAppLoader<Fp::Tc>;

  static constexpr s32 kMaxTreeDepth = 1024;
  static constexpr u32 kSkeletonCollectionId = 0xB100;
  static constexpr u32 kJointTypeId = 0x1030;

  // A record of the optional name index, sorted by name (see
  // findSpaceByName).
  struct NameIndexEntry {
    const char* bytes;
    s32 length;
    Fp::Space* node;
  };

  // Empty: no nodes, sphere radius -1, empty box.
  tModel();
  ~tModel() override;

  // --- Loading.
  using Loadable::loadableLoad;
  // The load-repository entry: loadWithHeader without an application
  // loader; true when read.
  bool loadableLoad(const PureString& name, InputStream& stream, LoadEvents* events) override;
  void loadableDestroy() override { destroy(); }
  // Reads the two header words, then load(name, ...).
  void loadWithHeader(const PureString& name, InputStream& stream, AppLoader* loader, LoadEvents* events);
  // The body, with fresh load tables whose directory is the folder of the
  // name: its prefix up to and including the last '/', '|' or '\\' (empty
  // when it has none).
  void load(const PureString& name, InputStream& stream, AppLoader* loader, LoadEvents* events);
  // The body with the caller's tables (see the file comment).
  void load(InputStream& stream, Meta& meta, AppLoader* loader, LoadEvents* events);
  // One subtree with its children's application state; its node, or null
  // for id 0.
  Fp::Space* loadSpace(InputStream& stream, Meta& meta, Fp::Space* parent, AppLoader* loader);
  // Releases the name, destroys every node, empties every table: the model
  // can load again.
  void destroy();

  // The folder part of a model file name (see load).
  static PureString directoryOf(const PureString& name);

  // --- Lookups. A node matches when both names are absent, or both are
  // present with the same bytes; the first match in file order wins (with
  // a name index: the binary search's match). The get forms are for names
  // that must exist: a missing one is logged and gives null.
  Fp::Space* findSpaceByName(const PureString& name) const;
  Fp::Space* getSpaceByName(const PureString& name) const;
  Material* findMaterialByName(const PureString& name) const;
  Material* getMaterialByName(const PureString& name) const;

  // Fills the tables from the loaded model: every node's addTo in file
  // order, then the addTo of every component that produced. The tables list
  // the model's materials, textures, animatables, components, surfaces and
  // processables.
  void getModelMeta(Meta& meta) const;

  // Builds the name index over the named nodes (optional: without it the
  // lookups scan the nodes). Order: bytes compared as signed 8-bit values,
  // on a common prefix the shorter name first; absent names are left out.
  void buildNameIndex();
  const DynamicArray<NameIndexEntry>& nameIndex() const { return m_nameIndex; }

  // --- Animation binding. Releases the instance's bindings, copies the
  // animation's timing, then binds its nodes.
  void createAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance) const;
  // Binds each animation node: a target below 0x100000 is a position in
  // the animatable table; a category target binds every animatable of that
  // category with the node's name, then every joint node so named, each
  // through its animatableForward. A position outside the table is logged
  // and skipped.
  void addToAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance) const;

  // --- Copying into an empty model. flags go to every node's clone: bit 0
  // shares the names, bit 1 lets mesh nodes and emitters clone their meshes,
  // 0xFFFFFFFF also their materials. cloneMaterials gives the copy its own
  // materials (registered with the material repository). Constraints are
  // not copied.
  void copyTo(tModel& target, unsigned flags, bool cloneMaterials) const;

  // --- The model's parts.
  const BoundingSphere_float& boundingSphere() const { return m_boundingSphere; }
  const Aabb_float& aabb() const { return m_aabb; }
  Fp::Space* root() const { return m_root; }
  const DynamicArray<Fp::Space*>& spaces() const { return m_spaces; }
  const DynamicArray<Fp::Transformable*>& transformables() const { return m_transformables; }
  const DynamicArray<Fp::Processable*>& processables() const { return m_processables; }
  const DynamicArray<Fp::RenderableSurface*>& surfaces() const { return m_surfaces; }
  const DynamicArray<s32>& textures() const { return m_textures; }
  const DynamicArray<Animatable*>& animatables() const { return m_animatables; }

 protected:
  Fp::Space* loadSpace_(InputStream& stream, Meta& meta, Fp::Space* parent, AppLoader* loader, s32 depth);
  void loadAppState(InputStream& stream, Fp::Space* node, AppLoader* loader);
  Fp::Space* lookUp(const PureString& name) const;
  Material* lookUpMaterial(const PureString& name) const;

  BoundingSphere_float m_boundingSphere;
  Aabb_float m_aabb;
  DynamicArray<Animatable*> m_animatables;
  DynamicArray<Fp::Space*> m_spaces;  // owned
  Fp::Space* m_root = nullptr;
  DynamicArray<Fp::Transformable*> m_transformables;
  DynamicArray<Fp::Processable*> m_processables;
  DynamicArray<Fp::RenderableSurface*> m_surfaces;
  DynamicArray<s32> m_textures;
  DynamicArray<NameIndexEntry> m_nameIndex;
};

namespace Fp {

class Model : public tModel<Tc, 32u> {
 public:
  // Brings the texture and material managers up to date, uploads the
  // model through a temporary scene (every surface of its renderables and
  // the scene's per-frame resources), then every texture.
  void upload(GraphicsContext& context, bool freeMainMemory);
  // Takes the same off the context.
  void removeFrom(GraphicsContext& context);
  // Adds the same to the deferred uploads.
  void addTo(UploadRepository& repository);
  void uploadTextures(GraphicsContext& context, bool freeMainMemory);
  void removeTexturesFrom(GraphicsContext& context);
};

}  // namespace Fp
}  // namespace Rv
