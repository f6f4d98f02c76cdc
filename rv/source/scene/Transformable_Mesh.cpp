/*
 * Ties a scene node to a mesh of its model. The stream holds only a position, which the
 * constructor looks up in the model's mesh collection, so that collection must be there before the
 * node is read. A clone takes over the renderable or gets a cloned mesh, depending on the flags.
 * Loading and saving go to the visitor's hook when it has one, otherwise to Transformable.
 */
#include "rv/scene/Transformable_Mesh.h"

#include "SceneRead.h"
#include "rv/scene/ModelMeta.h"

namespace Rv::Fp {

Space* Transformable_Mesh_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_Mesh(stream, meta);
}

Transformable_Mesh_avisitor::~Transformable_Mesh_avisitor() = default;
Transformable_Mesh_acvisitor::~Transformable_Mesh_acvisitor() = default;
Transformable_Mesh_loadVisitor::~Transformable_Mesh_loadVisitor() = default;
Transformable_Mesh_saveVisitor::~Transformable_Mesh_saveVisitor() = default;

Transformable_Mesh::Transformable_Mesh(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  const u32 position = stream.fread_le_u32();
  auto* collection = static_cast<ModelComponentCollection_Mesh*>(
      tModelMeta<Tc>::of(meta).findModelComponentByTypeId(ModelComponentCollection_Mesh::kTypeId));
  // The lines below use collection without another check, so corrupt must not return.
  if (!collection) detail::corrupt(stream, "mesh node without a mesh collection");
  // A position equal to the count is already outside: with 3 meshes only 0 to 2 pass, and an empty
  // collection refuses every position.
  if (position >= u32(collection->count())) detail::corrupt(stream, "mesh node position outside the mesh collection");
  setRenderable(collection->mesh(s32(position)));
}

// Null when no renderable is set or when it is not a Mesh, so callers check the result.
Mesh* Transformable_Mesh::mesh() const { return dynamic_cast<Mesh*>(renderable()); }

Space* Transformable_Mesh::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto* copy = new Transformable_Mesh();
  copyTo_(*copy, flags, source, target);
  return copy;
}

void Transformable_Mesh::copyTo_(Transformable_Mesh& target, unsigned flags, const ModelMeta& source,
                                 ModelMeta& targetMeta) const {
  Transformable::copyTo_(target, flags);
  Mesh* own = mesh();
  // A renderable that is not a Mesh is handed over as it is, even with kCloneMeshes set.
  if (own && (flags & kCloneMeshes)) {
    target.setRenderable(own->clone(flags, source, targetMeta));
  } else {
    target.setRenderable(renderable());
  }
}

void Transformable_Mesh::addTo(ModelMeta& meta) {
  Transformable::addTo(meta);
  auto& collection =
      static_cast<ModelComponentCollection_Mesh&>(meta.addModelComponent(ModelComponentCollection_Mesh::kTypeId));
  if (Mesh* own = mesh()) collection.add(*own);
}

void Transformable_Mesh::accept(AcyclicVisitor& visitor) {
  // A visitor without this interface is passed over silently.
  if (auto* v = dynamic_cast<Transformable_Mesh_avisitor*>(&visitor)) v->visit(*this);
}

void Transformable_Mesh::accept(AcyclicVisitor& visitor) const {
  if (auto* v = dynamic_cast<Transformable_Mesh_acvisitor*>(&visitor)) v->visit(*this);
}

bool Transformable_Mesh::load(int value, InputStream& stream, AcyclicVisitor& visitor) {
  auto* hook = dynamic_cast<Transformable_Mesh_loadVisitor*>(&visitor);
  if (!hook) return Transformable::load(value, stream, visitor);
  hook->load(*this, value, stream);
  // True says that a hook took the call; the hook itself reports no result here.
  return true;
}

bool Transformable_Mesh::saveSize(int& size, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Transformable_Mesh_saveVisitor*>(&visitor);
  if (!hook) return Transformable::saveSize(size, visitor);
  size = hook->saveSize(*this);
  return true;
}

bool Transformable_Mesh::save(BufferedOutputStream& stream, AcyclicVisitor& visitor) const {
  auto* hook = dynamic_cast<Transformable_Mesh_saveVisitor*>(&visitor);
  if (!hook) return Transformable::save(stream, visitor);
  hook->save(*this, stream);
  return true;
}

}  // namespace Rv::Fp
