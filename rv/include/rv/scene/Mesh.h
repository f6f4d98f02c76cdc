#pragma once
// Rv::Fp::Mesh (type id family 0xC000, "Fp::Mesh"): the base of the
// renderables a model keeps in its mesh collection and mesh nodes
// (Rv::Fp::Transformable_Mesh) place in the tree. Meshes are shared by
// reference count (by the mesh nodes of a model and of its copies).
//
// Rv::Fp::ModelComponentCollection_Mesh (component id 0xB001): the meshes
// of one load in file order. Its record: u32 count n, then n meshes, each
// a u32 mesh type id and the mesh's record; the id 0 leaves an empty
// entry. A count the remaining data cannot hold is corrupt data. The
// collection holds a reference to each mesh while the load's tables live,
// so that a mesh no node takes is freed with them.
#include "rv/BoundingSphere.h"
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/Matrix.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/scene/Renderable.h"
#include "rv/SharedPointer.h"
#include "rv/TypeInfo.h"

namespace Rv {

class Graphics;
class ModelMeta;
struct RenderFlags;

namespace Fp {

class Mesh;

class Mesh_creator {
 public:
  virtual ~Mesh_creator();
  // The root is abstract: a record that names it is corrupt data.
  virtual Mesh* create(InputStream& stream, ModelMeta& meta);
};

class Mesh : public Renderable, public TypeInfoableRoot<0xC000, Mesh, Mesh_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::Mesh";

  Mesh() = default;
  // Reads nothing.
  Mesh(InputStream& stream, ModelMeta& meta);
  ~Mesh() override;

  // Reads a u32 mesh type id (followed through substitute ids) and builds
  // that mesh from its record; null for id 0.
  static Mesh* create(InputStream& stream, ModelMeta& meta) { return tiCreate(stream, meta); }

  // A new mesh for a model copy (flags as tModel::copyTo gives them to
  // the nodes; source and target are the copy's tables), owned by the
  // caller (reference count 0).
  virtual Mesh* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const = 0;
  // A new mesh sharing the geometry, with shared or cloned materials.
  virtual Mesh* clone(bool cloneMaterials, bool) const = 0;
  // Draws the mesh outside a scene under the world matrix, with the
  // current camera of the drawing helper.
  virtual void render(Graphics& graphics, const Matrix_float& world, const RenderFlags& flags) const = 0;
  // The matrix block the mesh's surfaces are drawn with when the mesh is
  // placed by `placement` inside a node with the model matrix: world =
  // model x placement (placement applies first), world x view and world x
  // view x projection (16 floats each) written into scratch (48 floats),
  // matrixCount the number of world matrices in it. Null when there is
  // nothing to draw (the base: always; a mesh outside the view frustum);
  // cull, when given, gets the frustum class (1 inside, 3 crossing).
  virtual const float* calculateRenderMatrices(Graphics& graphics, const PassParameters_* pass,
                                               const Matrix_float& placement, const Matrix_float& model,
                                               float* scratch, s32& matrixCount, int* cull = nullptr) const;
  using Renderable::getBoundingSphere;
  // The sphere in model space.
  virtual void getBoundingSphere(BoundingSphere_float& out) const = 0;
  using Renderable::addTo;
  // Enters the mesh's surfaces and materials into a model's tables.
  virtual void addTo(ModelMeta& meta) const = 0;
  virtual bool equals(const Mesh& other) const = 0;
  virtual void resolveReferences(ModelMeta& meta);

 protected:
  // Copies nothing (the base has no state of its own).
  void copyTo_(Mesh&) const {}
};

// A surface of a mesh.
class MeshSurface : public RenderableSurface {};

class ModelComponentCollection_Mesh_creator : public ModelComponent_creator {
 public:
  ModelComponent* create() override;
  ModelComponent* create(InputStream& stream, ModelMeta& meta) override;
};

class ModelComponentCollection_Mesh
    : public TypeInfoableDerived<0xB001, ModelComponent, ModelComponentCollection_Mesh,
                                 ModelComponentCollection_Mesh_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ModelComponentCollection_Mesh";
  static constexpr u32 kTypeId = 0xB001;

  ModelComponentCollection_Mesh() = default;
  // Reads the record (see the file comment).
  void load_(InputStream& stream, ModelMeta& meta);

  // Every mesh's addTo / resolveReferences (empty entries skipped).
  void addTo(ModelMeta& meta) override;
  void resolveReferences(ModelMeta& meta) override;

  // Set-add: the position of the mesh, appended when it is not listed.
  s32 add(Mesh& mesh);
  s32 count() const { return m_meshes.count(); }
  // Null for an empty entry.
  Mesh* mesh(s32 i) const { return m_meshes[i].get(); }

 private:
  DynamicArray<SharedPointer<Mesh>> m_meshes;
};

}  // namespace Fp
}  // namespace Rv

namespace Rv::ForceLink {
// Set by the mesh module's static initialiser, which registers the mesh
// family, the static mesh and the mesh collection.
extern bool meshes;
}  // namespace Rv::ForceLink
