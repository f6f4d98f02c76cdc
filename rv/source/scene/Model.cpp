/*
 * Loads a model from a stream, owns its node tree, and answers lookups, copies, animation binding
 * and uploads for it. load gathers nodes in a meta table while the tree is read, then resolves
 * references between nodes, materials and components, and moves the finished tables into the
 * model; a read that fails leaves the model empty. m_spaces owns the nodes, while the parent and
 * child links just connect them. The addTo pass that serves loading also rebuilds the tables for
 * material lookup and copying.
 */
#include "rv/scene/Model.h"

#include "SceneRead.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Camera.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/GeneralMesh.h"
#include "rv/scene/Light.h"
#include "rv/Log.h"
#include "rv/graphics/Material.h"
#include "rv/scene/Mesh.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Scene.h"
#include "rv/scene/MultiStreamSkeletalMesh.h"
#include "rv/scene/Skeleton.h"
#include "rv/scene/Space.h"
#include "rv/scene/SpecialNodes.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/TransformableConstraint.h"
#include "rv/UploadRepository.h"

#include <functional>

namespace Rv {

namespace ForceLink {
// The modules registering the kinds a model file may hold, referenced from
// here so that every program that reads models links them (and runs their
// registration).
extern const bool* const modelKinds[];
const bool* const modelKinds[] = {&sceneNodes,     &transformableConstraints, &rawCollection,
                                  &shaderProgramCollection, &effectMaterials,  &toolExportedEffectMaterials,
                                  &cameras,        &lights,                   &meshes,
                                  &specialNodes,
                                  &skeletons,
                                  &skeletalMeshes,
                                  &effects,
                                  &generalMeshes};
}  // namespace ForceLink

using Fp::Space;
using Fp::Transformable;
using Model_ = tModel<Fp::Tc, 32u>;

namespace {

// Name order of the name index: bytes as signed 8-bit values, on a common
// prefix the shorter name first; a null name before every present one.
int compareNames(const char* a, s32 aLength, const char* b, s32 bLength) {
  if (a == b && aLength == bLength) return 0;
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  const s32 n = aLength < bLength ? aLength : bLength;
  for (s32 i = 0; i < n; ++i) {
    // As signed values, bytes from 0x80 up sort before ASCII: 0xE9 becomes -23 and comes before
    // 'A', which is 65. The index is sorted and searched with this same order, so both must change
    // together.
    const s8 ca = s8(a[i]);
    const s8 cb = s8(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

bool sameName(const PureString& a, const PureString& b) { return a == b; }

// Going back to the table counts from before a node's read unless the read
// came through: the table entries of a node whose constructor failed would
// name freed memory.
class TableRollBack {
 public:
  explicit TableRollBack(Model_::Meta& meta) : m_meta(meta), m_mark(meta.mark()) {}
  ~TableRollBack() {
    if (!m_done) m_meta.rollBack(m_mark);
  }
  TableRollBack(const TableRollBack&) = delete;
  TableRollBack& operator=(const TableRollBack&) = delete;
  void done() { m_done = true; }

 private:
  Model_::Meta& m_meta;
  Model_::Meta::Mark m_mark;
  bool m_done = false;
};

// Bounds the stream to an application-state block while the application's
// loader reads it, and puts the previous area back.
class BlockArea {
 public:
  BlockArea(InputStream& stream, s64 end) : m_stream(stream), m_start(stream.areaStart()), m_end(stream.areaEnd()) {
    stream.setArea_(m_start, end < m_end ? end : m_end);
  }
  ~BlockArea() { m_stream.setArea_(m_start, m_end); }
  BlockArea(const BlockArea&) = delete;
  BlockArea& operator=(const BlockArea&) = delete;

 private:
  InputStream& m_stream;
  s64 m_start;
  s64 m_end;
};

// The positions of the nodes of a table, found by address.
class NodePositions {
 public:
  explicit NodePositions(const DynamicArray<Space*>& nodes) {
    m_entries.reserve(nodes.count());
    for (s32 i = 0; i < nodes.count(); ++i) m_entries.add({nodes[i], i});
    if (m_entries.count() > 1) {
      // std::less gives a total order even for pointers from separate allocations, which plain <
      // does not promise; the search in positionOf has to use the same order.
      m_entries.quickSort(0, m_entries.count() - 1,
                          [](const Entry& a, const Entry& b) { return std::less<const Space*>()(a.node, b.node); });
    }
  }
  s32 positionOf(const Space* node) const {
    s32 low = 0, high = m_entries.count() - 1;
    while (low <= high) {
      const s32 mid = (low + high) >> 1;
      const Space* at = m_entries[mid].node;
      if (at == node) return m_entries[mid].position;
      if (std::less<const Space*>()(at, node)) {
        low = mid + 1;
      } else {
        high = mid - 1;
      }
    }
    return -1;
  }

 private:
  struct Entry {
    const Space* node;
    s32 position;
  };
  DynamicArray<Entry> m_entries;
};

}  // namespace

tModelAppLoader<Fp::Tc>::~tModelAppLoader() = default;

// --- Life cycle.

Model_::tModel() { m_boundingSphere.radius = -1.0f; }

Model_::~tModel() { destroy(); }

void Model_::destroy() {
  setLoadableName(PureString());
  // Children are unlinked, not destroyed, by their parents: every node is
  // destroyed here once.
  for (Space* node : m_spaces) delete node;
  m_spaces.removeAll();
  // The root, the transformables and the name index refer to nodes that are gone by now, so they
  // have to be cleared along with them.
  m_root = nullptr;
  m_transformables.removeAll();
  m_processables.removeAll();
  m_surfaces.removeAll();
  m_textures.removeAll();
  m_animatables.removeAll();
  m_nameIndex.removeAll();
  m_boundingSphere = BoundingSphere_float();
  m_boundingSphere.radius = -1.0f;
  m_aabb = Aabb_float();
}

// Keeps the last separator in the result: "a/b|c.x" gives "a/b|". A name without a separator gives
// an empty directory.
PureString Model_::directoryOf(const PureString& name) {
  s32 last = -1;
  for (s32 i = 0; i < name.length(); ++i) {
    const char c = name[i];
    if (c == '/' || c == '|' || c == '\\') last = i;
  }
  return last < 0 ? PureString("", 0) : PureString(name.data(), last + 1);
}

// --- Loading.

bool Model_::loadableLoad(const PureString& name, InputStream& stream, LoadEvents* events) {
  loadWithHeader(name, stream, nullptr, events);
  return true;
}

void Model_::loadWithHeader(const PureString& name, InputStream& stream, AppLoader* loader, LoadEvents* events) {
  // Two words stand ahead of the model and are dropped; load expects the stream just past them.
  stream.fread_le_u32();
  stream.fread_le_u32();
  load(name, stream, loader, events);
}

void Model_::load(const PureString& name, InputStream& stream, AppLoader* loader, LoadEvents* events) {
  Meta meta(directoryOf(name));
  load(stream, meta, loader, events);
}

void Model_::load(InputStream& stream, Meta& meta, AppLoader* loader, LoadEvents*) {
  // A model that held nodes is emptied first (its name stays).
  if (!m_spaces.isEmpty()) {
    // Taken first, because destroy() resets the name.
    IString name = loadableName();
    destroy();
    setLoadableName(name);
  }

  // Until the read comes through, the nodes made so far are destroyed on
  // the way out and the tables forget them; the model is left empty.
  struct Cleanup {
    Model_& model;
    Meta& meta;
    bool done = false;
    ~Cleanup() {
      // Cleared on success too, so that the meta does not keep a pointer to a stream that may be
      // gone later.
      meta.loadStream = nullptr;
      if (done) return;
      // Nodes belong to the meta until the move below and to the model after it. This test tells
      // which holds, so that each node is deleted once, either here or by destroy().
      if (model.m_spaces.isEmpty()) {
        for (Space* node : meta.spaces) delete node;
      }
      meta.spaces.removeAll();
      meta.transformables.removeAll();
      meta.processables.removeAll();
      meta.surfaces.removeAll();
      meta.animatables.removeAll();
      IString name = model.loadableName();
      model.destroy();
      model.setLoadableName(name);
    }
  } cleanup{*this, meta};
  meta.loadStream = &stream;

  for (int i = 0; i < 8; ++i) stream.fread_le_u32();
  m_boundingSphere.read_le(stream);
  m_aabb.read_le(stream);
  meta.load_(stream);
  meta.load(stream);

  // The root starts at depth 1 and has no parent. Its state block follows its whole subtree, so
  // that is read after this call returns.
  m_root = loadSpace_(stream, meta, nullptr, loader, 1);
  loadAppState(stream, m_root, loader);

  // From here on destroy() frees the nodes if a later step fails.
  m_spaces = std::move(meta.spaces);
  for (Space* node : m_spaces) node->addTo(meta);
  for (const SharedPointer<Material>& material : meta.materials) material->resolveReferences(meta);
  // The count is read anew on each turn, so components appended along the way are reached as well.
  for (s32 i = 0; i < meta.components.count(); ++i) meta.components[i]->resolveReferences(meta);
  for (s32 i = 0; i < meta.components.count(); ++i) meta.components[i]->addTo(meta);

  // Depth first, parents before children, children in order.
  for (Space* node = m_root; node;) {
    node->resolveReferences(meta);
    if (node->firstChild()) {
      node = node->firstChild();
      continue;
    }
    while (node && !node->nextSibling()) node = node->parent();
    if (node) node = node->nextSibling();
  }

  m_transformables = std::move(meta.transformables);
  m_processables = std::move(meta.processables);
  m_surfaces = std::move(meta.surfaces);
  m_textures = std::move(meta.textures);
  m_animatables = std::move(meta.animatables);
  // Set last, so that a failure in the steps above still empties the model.
  cleanup.done = true;
}

Space* Model_::loadSpace(InputStream& stream, Meta& meta, Space* parent, AppLoader* loader) {
  // Counts the new node and its ancestors, so that a subtree read under an existing parent obeys
  // the same depth limit. The new node's own state block is left for the caller to read.
  s32 depth = 1;
  for (Space* up = parent; up; up = up->parent()) ++depth;
  return loadSpace_(stream, meta, parent, loader, depth);
}

Space* Model_::loadSpace_(InputStream& stream, Meta& meta, Space* parent, AppLoader* loader, s32 depth) {
  // Each level of the tree is a nested call, so the depth a file can ask for is bounded before the
  // next node is read.
  if (depth > kMaxTreeDepth) Fp::detail::corrupt(stream, "model node tree nested too deeply");
  Space* node;
  {
    // Covers just this one node: nodes finished earlier stay in the tables, where load finds them
    // for its clean-up.
    TableRollBack rollBack(meta);
    node = Space::create(stream, meta);
    rollBack.done();
  }
  // A null node ends a list of children, so a leaf is followed by a null straight away.
  if (!node) return nullptr;
  if (parent) parent->appendChild(*node);
  while (Space* child = loadSpace_(stream, meta, node, loader, depth + 1)) loadAppState(stream, child, loader);
  return node;
}

void Model_::loadAppState(InputStream& stream, Space* node, AppLoader* loader) {
  const s32 size = Fp::detail::readSize(stream, "node state block larger than the file");
  // The stream ends up here whatever the loader does: if it reads 8 of 12 bytes, 4 are skipped
  // below, and without a loader or node the whole 12 are. Reading past this point is an error, as
  // the next part of the tree starts there.
  const s64 end = stream.position() + size;
  if (loader && node) {
    BlockArea area(stream, end);
    loader->load(*node, size, stream);
  }
  const s64 left = end - stream.position();
  if (left < 0) Fp::detail::corrupt(stream, "node state read past its block");
  if (left > 0 && !stream.skip(left)) stream.failRead("node state block larger than the file");
}

// --- Lookups.

Space* Model_::lookUp(const PureString& name) const {
  // The index is used once buildNameIndex has filled it, and it leaves out unnamed nodes. Until
  // then the nodes are scanned in list order and the first match wins.
  if (!m_nameIndex.isEmpty()) {
    s32 low = 0, high = m_nameIndex.count() - 1;
    while (low <= high) {
      const s32 mid = (low + high) >> 1;
      const NameIndexEntry& entry = m_nameIndex[mid];
      const int c = compareNames(entry.bytes, entry.length, name.data(), name.length());
      if (c == 0) return entry.node;
      if (c < 0) {
        low = mid + 1;
      } else {
        high = mid - 1;
      }
    }
    return nullptr;
  }
  for (Space* node : m_spaces) {
    if (sameName(node->name().view(), name)) return node;
  }
  return nullptr;
}

Space* Model_::findSpaceByName(const PureString& name) const { return lookUp(name); }

Space* Model_::getSpaceByName(const PureString& name) const {
  Space* node = lookUp(name);
  if (!node) {
    log_scene.write(logError, "model \"%n\" has no node \"%n\"", loadableName().view(),
                    name.isNull() ? PureString("(no name)") : name);
  }
  return node;
}

Material* Model_::lookUpMaterial(const PureString& name) const {
  // The model keeps no list of materials, so each call gathers one from the nodes. The result is a
  // plain pointer whose table entry is gone on return; it stays valid while something else shares
  // the material.
  Meta meta;
  getModelMeta(meta);
  for (const SharedPointer<Material>& material : meta.materials) {
    if (material && sameName(material->name.view(), name)) return material.get();
  }
  return nullptr;
}

Material* Model_::findMaterialByName(const PureString& name) const { return lookUpMaterial(name); }

Material* Model_::getMaterialByName(const PureString& name) const {
  Material* material = lookUpMaterial(name);
  if (!material) {
    log_scene.write(logError, "model \"%n\" has no material \"%n\"", loadableName().view(),
                    name.isNull() ? PureString("(no name)") : name);
  }
  return material;
}

void Model_::getModelMeta(Meta& meta) const {
  meta.animatables.reserve(meta.animatables.count() + m_animatables.count());
  // Components the caller put in before are not asked again; those that the nodes bring in, or
  // that are added during the loop, are.
  const s32 firstComponent = meta.components.count();
  for (Space* node : m_spaces) node->addTo(meta);
  for (s32 i = firstComponent; i < meta.components.count(); ++i) meta.components[i]->addTo(meta);
}

void Model_::buildNameIndex() {
  m_nameIndex.removeAll();
  // Unnamed nodes get no entry, so entry and node numbers drift apart: nodes named b, none, a give
  // positions 0, 2.
  DynamicArray<s32> positions;
  for (s32 i = 0; i < m_spaces.count(); ++i) {
    const IString& name = m_spaces[i]->name();
    if (name.isNull()) continue;
    // The entry borrows the name's bytes and the node pointer, so the index has to be rebuilt
    // after a node is renamed, added or removed.
    m_nameIndex.add({name.data(), name.length(), m_spaces[i]});
    positions.add(i);
  }
  if (m_nameIndex.count() < 2) return;
  // Sorted through an index array, equal names in file order.
  DynamicArray<s32> order;
  for (s32 i = 0; i < m_nameIndex.count(); ++i) order.add(i);
  order.quickSort(0, order.count() - 1, [&](s32 a, s32 b) {
    const NameIndexEntry& x = m_nameIndex[a];
    const NameIndexEntry& y = m_nameIndex[b];
    const int c = compareNames(x.bytes, x.length, y.bytes, y.length);
    return c != 0 ? c < 0 : positions[a] < positions[b];
  });
  DynamicArray<NameIndexEntry> sorted;
  sorted.reserve(order.count());
  for (s32 i : order) sorted.add(m_nameIndex[i]);
  m_nameIndex = std::move(sorted);
}

// --- Animation binding.

namespace {

struct BindingTargets {
  explicit BindingTargets(const DynamicArray<Space*>& spaces, const DynamicArray<Animatable*>& animatables,
                          u32 jointTypeId)
      : animatables(animatables) {
    for (Space* node : spaces) {
      // Compares the exact type id; a kind derived from the joint but registered under its own id
      // is not picked up.
      if (node->getTypeInfo().typeId() == jointTypeId) joints.add(node);
    }
  }
  Fp::AnimationBindingTargets targets() const {
    return {StaticArray<Animatable* const>(animatables.items(), animatables.count()),
            StaticArray<Animatable* const>(joints.items(), joints.count())};
  }

  const DynamicArray<Animatable*>& animatables;
  DynamicArray<Animatable*> joints;
};

}  // namespace

void Model_::createAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance) const {
  BindingTargets targets(m_spaces, m_animatables, kJointTypeId);
  Fp::createAnimationInstance(animation, instance, targets.targets());
}

void Model_::addToAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance) const {
  BindingTargets targets(m_spaces, m_animatables, kJointTypeId);
  Fp::addToAnimationInstance(animation, instance, targets.targets());
}

// --- Copying.

void Model_::copyTo(tModel& target, unsigned flags, bool cloneMaterials) const {
  // Copying a model onto itself would destroy the nodes before they are read.
  if (&target == this) return;
  target.destroy();

  Meta source(PureString(""));
  getModelMeta(source);
  Meta tables(source.directory);

  // Materials keep their positions, so that kinds can map them by index.
  tables.materials.reserve(source.materials.count());
  for (const SharedPointer<Material>& material : source.materials) {
    if (!material || !cloneMaterials) {
      // Shared with the source, and a null stays a null, so material k of the new table matches
      // material k of the source.
      tables.materials.add(material);
      continue;
    }
    SharedPointer<Material> copy(material->clone());
    if (copy) materialRepository.add(*copy, false);
    tables.materials.add(copy);
  }
  // The skeletons, in the order of the source's collection, so that the
  // joints and skinned surfaces find their copies by position.
  if (const auto* skeletons = Fp::ModelComponentCollection_Skeleton::find(source)) {
    auto& copies = static_cast<Fp::ModelComponentCollection_Skeleton&>(
        tables.addModelComponent(Fp::ModelComponentCollection_Skeleton::kTypeId));
    for (s32 i = 0; i < skeletons->count(); ++i) {
      SharedPointer<Fp::Skeleton> copy(skeletons->at(i)->clone());
      copies.add(*copy);
    }
  }

  const NodePositions positions(m_spaces);
  target.m_spaces.reserve(m_spaces.count());
  for (s32 i = 0; i < m_spaces.count(); ++i) {
    const Space* node = m_spaces[i];
    Space* copy = node->clone(flags, source, tables);
    target.m_spaces.add(copy);
    if (copy->isKindOf<Transformable>()) target.m_transformables.add(static_cast<Transformable*>(copy));
    if (i == 0) target.m_root = copy;
    // A parent stands before its children in m_spaces, so its copy is already at the same position
    // in the target. Appending in list order keeps siblings in order.
    const s32 up = node->parent() ? positions.positionOf(node->parent()) : -1;
    if (up >= 0 && up < i) target.m_spaces[up]->appendChild(*copy);
  }
  tables.transformables = target.m_transformables;
  // Runs after the copies are made and linked, as a copy may refer to a node that comes later in
  // the list.
  for (Space* copy : target.m_spaces) copy->resolveCopy(source, tables);

  // Gathered from the copies, so that the target's lists name what the copies use and not what the
  // source's nodes use.
  Meta fresh(source.directory);
  fresh.reserveFor(source);
  target.getModelMeta(fresh);
  target.m_animatables = std::move(fresh.animatables);
  target.m_processables = std::move(fresh.processables);
  target.m_surfaces = std::move(fresh.surfaces);
  target.m_textures = std::move(fresh.textures);
  target.m_boundingSphere = m_boundingSphere;
  target.m_aabb = m_aabb;

  // Shared materials still serve the source, so references are changed just when the materials
  // were cloned.
  if (cloneMaterials) {
    for (const SharedPointer<Material>& material : fresh.materials) {
      if (material) material->changeReferences(source, fresh);
    }
  }
}

// --- Uploads.

namespace Fp {

void Model::upload(GraphicsContext& context, bool freeMainMemory) {
  bitmapRepository.updateBitmapManagers();
  materialRepository.updateMaterialManagers();
  // A scene made for this one call collects what the model's nodes need uploaded; the textures
  // follow separately, as the model lists them by repository index.
  Scene scene;
  scene.add(*this);
  scene.upload(context, freeMainMemory);
  uploadTextures(context, freeMainMemory);
}

void Model::removeFrom(GraphicsContext& context) {
  Scene scene;
  scene.add(*this);
  scene.removeFrom(context);
  removeTexturesFrom(context);
}

void Model::addTo(UploadRepository& repository) {
  Scene scene;
  scene.add(*this);
  scene.addTo(repository);
  for (s32 index : m_textures) {
    // An index without a texture in the repository is passed over.
    if (Texture* texture = bitmapRepository.texture(index)) repository.add(*texture);
  }
}

void Model::uploadTextures(GraphicsContext& context, bool freeMainMemory) {
  for (s32 index : m_textures) {
    if (Texture* texture = bitmapRepository.texture(index)) texture->upload(context, freeMainMemory);
  }
}

void Model::removeTexturesFrom(GraphicsContext& context) {
  for (s32 index : m_textures) {
    if (Texture* texture = bitmapRepository.texture(index)) texture->removeFrom(context);
  }
}

}  // namespace Fp

}  // namespace Rv
