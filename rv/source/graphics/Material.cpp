// The material base, its model-file record, material libraries and the
// model's material tables.
#include "rv/graphics/Material.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/InputStream.h"
#include "rv/graphics/MaterialLib.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/SysError.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "rv/Unreachable.h"

namespace Rv {

namespace ForceLink {
// The comma expression calls staticTypeInfo() for its effect during static initialisation and
// discards the result.
bool material = (Material::staticTypeInfo(), true);
}  // namespace ForceLink

namespace {

// Callers carry on without a check after this call, for instance by indexing a table, so it must
// not return. The error is set first, as failRead() leaves the function.
[[noreturn]] void corrupt(InputStream& stream, const char* what) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead(what);
}

// Adds an entry once and returns its index: adding A, B, A gives 0, 1, 0. New entries go to the
// end, so indices handed out earlier stay valid.
template <class T>
s32 setAdd(DynamicArray<T>& table, const T& entry) {
  for (s32 i = 0; i < table.count(); ++i) {
    if (table[i] == entry) return i;
  }
  table.add(entry);
  return table.count() - 1;
}

}  // namespace

Material_creator::~Material_creator() = default;

Material* Material_creator::create(InputStream& stream, ModelMeta&) {
  corrupt(stream, "the abstract material kind cannot be created");
}

Material::Material() = default;

// The reads follow the order of the fields in the stream and cannot be rearranged.
Material::Material(InputStream& stream, ModelMeta&) {
  stream.fread_4ln(name);
  renderPriority = stream.fread_le_u32();
  materialFlag = stream.fread_u8();
  instanceHashDirty = true;
}

Material::~Material() = default;

u32 Material::sortHint(GraphicsContext&, unsigned) const { return 0; }
void Material::addTo(ModelMeta& meta) { meta.add(*this); }
void Material::resolveReferences(ModelMeta&) {}
void Material::resolveBitmapReferences() {}
void Material::changeReferences(const ModelMeta&, const ModelMeta&) {}
u32 Material::calculateInstanceHash() { return 0; }

// Base materials share the hash 0 from calculateInstanceHash(), so a matching hash says nothing
// here and the answer is no.
bool Material::instanceEquals_hashSame(const Material&) const { return false; }

// The name and prototypeIndex do not take part: materials that differ only in these are equal.
bool Material::equals__(const Material& other) const {
  return renderPriority == other.renderPriority && materialFlag == other.materialFlag;
}

// repositoryIndex is left alone, since it belongs to the target's own slot. The target's hash is
// marked dirty because its contents have changed.
void Material::copyTo_(Material& target) const {
  target.prototypeIndex = prototypeIndex;
  target.name = name;
  target.renderPriority = renderPriority;
  target.materialFlag = materialFlag;
  target.instanceHashDirty = true;
}

void MaterialLib::load(InputStream& stream, ModelMeta& meta) {
  const u32 count = stream.fread_le_u32();
  // Grown as the indices arrive, so that a corrupt count runs into the end
  // of the data instead of claiming its size.
  DynamicArray<SharedPointer<Material>> read;
  read.reserve(count < 1024 ? s32(count) : 1024);
  for (u32 i = 0; i < count; ++i) {
    const u32 index = stream.fread_le_u32();
    if (index >= u32(meta.materials.count())) corrupt(stream, "material index out of range");
    read.add(meta.materials[s32(index)]);
  }
  // Assigned only once every index has been read, so a failed read leaves the former list in
  // place.
  materials = std::move(read);
}

void MaterialLib::addTo(ModelMeta& meta) {
  for (const SharedPointer<Material>& material : materials) {
    // Entries can be null, because ModelMeta::load_ keeps the slot even when no material was
    // created for it.
    if (material) material->addTo(meta);
  }
}

// The components are owned through plain pointers and deleted here, while the materials are
// released by their shared pointers.
ModelMeta::~ModelMeta() {
  for (Fp::ModelComponent* component : components) delete component;
}

s32 ModelMeta::add(Material& material) { return setAdd(materials, SharedPointer<Material>(&material)); }

s32 ModelMeta::addTexture(s32 registryIndex) { return setAdd(textures, registryIndex); }

s32 ModelMeta::addAnimatable(Animatable& animatable) { return setAdd(animatables, &animatable); }

// Searches by identity, not by equals__(), and gives -1 for a material that is not in the table.
s32 ModelMeta::index(const Material& material) const {
  for (s32 i = 0; i < materials.count(); ++i) {
    if (materials[i].get() == &material) return i;
  }
  return -1;
}

const Fp::RenderNode* ModelMeta::renderNode(s32) const { return nullptr; }

s32 ModelMeta::indexOfRenderNode(const Fp::RenderNode&) const { return -1; }

Fp::ModelComponent* ModelMeta::findModelComponentByTypeId(u32 id) const {
  for (Fp::ModelComponent* component : components) {
    if (component && component->getTypeInfo().typeId() == id) return component;
  }
  return nullptr;
}

// Returns the present component of that type or creates an empty one, so this path never adds a
// second of a type. The id must belong to a registered kind that can be created; otherwise the
// call ends in unreachable().
Fp::ModelComponent& ModelMeta::addModelComponent(u32 id) {
  if (Fp::ModelComponent* found = findModelComponentByTypeId(id)) return *found;
  const TypeInfo* type = Fp::ModelComponent::staticTypeInfo().find(id);
  Fp::ModelComponent* component =
      type ? static_cast<const Fp::ModelComponent::Record*>(type)->m_creator->create() : nullptr;
  if (!component) unreachable("ModelMeta::addModelComponent: no component kind with that id");
  components.add(component);
  return *component;
}

// Joins without a separator, so the directory must end in its own slash: "models/" and "a" give
// "models/a". A name that starts with '/' or contains '|' is returned unchanged.
String ModelMeta::fullPath(const PureString& name) const {
  const bool rooted = !name.isEmpty() && name[0] == '/';
  if (directory.isEmpty() || rooted || name.firstIndexOf('|') >= 0) return String(name);
  String path;
  path.format("%n%n", directory, name);
  return path;
}

void ModelMeta::load_(InputStream& stream) {
  // Every material kind of the rendering layer is registered wherever
  // material lists are read.
  (void)ForceLink::effectMaterials;
  (void)ForceLink::toolExportedEffectMaterials;
  const u32 count = stream.fread_le_u32();
  for (u32 i = 0; i < count; ++i) {
    SharedPointer<Material> material(Material::tiCreate(stream, *this));
    // Added before the null test, so that later materials keep the positions by which
    // MaterialLib::load finds them.
    materials.add(material);
    // No manager is resized for each material. MaterialManager::node() extends its table when a
    // slot is first asked for.
    if (material) materialRepository.add(*material, false);
  }
}

}  // namespace Rv
