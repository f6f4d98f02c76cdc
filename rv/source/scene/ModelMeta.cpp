// The scene tables of a model's load tables (tModelMeta<Fp::Tc>); the
// material tables themselves are the material framework's.
#include "rv/scene/ModelMeta.h"

#include "SceneRead.h"
#include "rv/Log.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"
#include "rv/Unreachable.h"

namespace Rv {

namespace {

// Returns the position of entry, appending it when it is not yet listed. Entries already there
// keep their positions, so indices handed out earlier stay valid: adding A, B, A gives 0, 1, 0.
// The search is linear.
template <class T>
s32 setAdd(DynamicArray<T*>& table, T* entry) {
  const s32 i = table.indexOf(entry);
  if (i >= 0) return i;
  table.add(entry);
  return table.count() - 1;
}

// Reserves room on top of what is held: with 10 entries and 5 more to come, room for 15. The count
// itself does not change.
template <class T>
void reserveMore(DynamicArray<T>& table, s32 more) {
  table.reserve(table.count() + more);
}

// The smallest material record: type id, name length, priority, flag.
constexpr u64 kMinMaterialBytes = 4 + 4 + 4 + 1;

}  // namespace

tModelMeta<Fp::Tc>::tModelMeta() = default;

tModelMeta<Fp::Tc>::tModelMeta(const PureString& directory) : ModelMeta(directory) {}

// The scene code is handed the base ModelMeta and gets back to the scene tables here. Passing a
// meta of another type is a programming error, not bad data, so it ends in unreachable.
tModelMeta<Fp::Tc>& tModelMeta<Fp::Tc>::of(ModelMeta& meta) {
  auto* tables = dynamic_cast<tModelMeta*>(&meta);
  if (!tables) unreachable("scene node read or collected without a model's tables");
  return *tables;
}

const tModelMeta<Fp::Tc>& tModelMeta<Fp::Tc>::of(const ModelMeta& meta) {
  const auto* tables = dynamic_cast<const tModelMeta*>(&meta);
  if (!tables) unreachable("scene node read or collected without a model's tables");
  return *tables;
}

s32 tModelMeta<Fp::Tc>::addSpace(Fp::Space& space) { return setAdd(spaces, &space); }

s32 tModelMeta<Fp::Tc>::indexOfSpace(const Fp::Space& space) const {
  return spaces.indexOf(&space);
}

// Render nodes have no table of their own: their index is the position in spaces. An index outside
// the table gives null.
const Fp::RenderNode* tModelMeta<Fp::Tc>::renderNode(s32 index) const {
  return index >= 0 && index < spaces.count() ? spaces[index] : nullptr;
}

s32 tModelMeta<Fp::Tc>::indexOfRenderNode(const Fp::RenderNode& node) const {
  return spaces.indexOf(&node);
}

s32 tModelMeta<Fp::Tc>::addTransformable(Fp::Transformable& transformable) {
  return setAdd(transformables, &transformable);
}
s32 tModelMeta<Fp::Tc>::addProcessable(Fp::Processable& processable) { return setAdd(processables, &processable); }
s32 tModelMeta<Fp::Tc>::addRenderableSurface(Fp::RenderableSurface& surface) { return setAdd(surfaces, &surface); }

s32 tModelMeta<Fp::Tc>::indexOfTransformable(const Fp::Transformable& transformable) const {
  // The table holds non-const pointers; the cast only lets the address be compared.
  return transformables.indexOf(const_cast<Fp::Transformable*>(&transformable));
}

// Unlike findModelComponentByTypeId, this logs a missing component as an error, yet it still
// returns null, so callers must test the result.
Fp::ModelComponent* tModelMeta<Fp::Tc>::getModelComponentByTypeId(u32 id) const {
  Fp::ModelComponent* component = findModelComponentByTypeId(id);
  if (!component) log_scene.write(logError, "model has no component of type 0x%n", fu32(0, alignLeft, id, 16));
  return component;
}

// Takes the counts of the other tables and copies no entries.
void tModelMeta<Fp::Tc>::reserveFor(const tModelMeta& other) {
  reserveMore(textures, other.textures.count());
  reserveMore(materials, other.materials.count());
  reserveMore(animatables, other.animatables.count());
  reserveMore(spaces, other.spaces.count());
  reserveMore(transformables, other.transformables.count());
  reserveMore(processables, other.processables.count());
  reserveMore(components, other.components.count());
  reserveMore(surfaces, other.surfaces.count());
}

void tModelMeta<Fp::Tc>::load_(InputStream& stream) {
  const u32 count = stream.fread_le_u32();
  // Each record needs at least 13 bytes, so a damaged count is refused before the loop starts.
  Fp::detail::checkCount(stream, count, kMinMaterialBytes, "model material count larger than the file");
  for (u32 i = 0; i < count; ++i) {
    SharedPointer<Material> material(Material::tiCreate(stream, *this));
    if (!material) Fp::detail::corrupt(stream, "model material without a type");
    materials.add(material);
    materialRepository.add(*material, false);
  }
}

// Components are created one by one with these tables at hand, so a component can find those
// listed before it. The order in the stream therefore matters.
void tModelMeta<Fp::Tc>::load(InputStream& stream) {
  const u32 count = stream.fread_le_u32();
  Fp::detail::checkCount(stream, count, 4, "model component count larger than the file");
  for (u32 i = 0; i < count; ++i) {
    Fp::ModelComponent* component = Fp::ModelComponent::tiCreate(stream, *this);
    if (!component) Fp::detail::corrupt(stream, "model component without a type");
    components.add(component);
  }
}

// Reports bad data found after the reading itself, when a reference is resolved. Without a
// loadStream there is no file to blame, so the same message goes to unreachable.
void tModelMeta<Fp::Tc>::failCorrupt(const char* what) const {
  if (!loadStream) unreachable(what);
  Fp::detail::corrupt(*loadStream, what);
}

// Remembers the lengths of five tables for rollBack. Textures, materials and components are not
// part of the mark.
tModelMeta<Fp::Tc>::Mark tModelMeta<Fp::Tc>::mark() const {
  return {spaces.count(), transformables.count(), processables.count(), surfaces.count(), animatables.count()};
}

// Cuts each marked table back to its earlier length: with 4 spaces at the mark and 6 now, the last
// 2 entries go. The test before each resize keeps a table that has since become shorter from being
// lengthened again.
void tModelMeta<Fp::Tc>::rollBack(const Mark& m) {
  if (spaces.count() > m.spaces) spaces.resize(m.spaces);
  if (transformables.count() > m.transformables) transformables.resize(m.transformables);
  if (processables.count() > m.processables) processables.resize(m.processables);
  if (surfaces.count() > m.surfaces) surfaces.resize(m.surfaces);
  if (animatables.count() > m.animatables) animatables.resize(m.animatables);
}

}  // namespace Rv

namespace Rv::Fp {

Processable::~Processable() = default;

void Processable::initialize() {}
void Processable::reset() {}
void Processable::process(float) {}
// By default visibility makes no difference: the camera is dropped and process does the work.
void Processable::processVisible(float dt, const Camera&) { process(dt); }

void Processable::addTo(ModelMeta& meta) { tModelMeta<Tc>::of(meta).addProcessable(*this); }

}  // namespace Rv::Fp
