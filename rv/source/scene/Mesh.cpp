/*
 * Supplies the default behaviour of meshes and the model component that holds a model's list of
 * them. The collection reads a count and then that many meshes through Mesh::create, and later
 * passes addTo and resolveReferences on to them. It shares ownership of its entries, some of which
 * may be null.
 */
#include "rv/scene/Mesh.h"

#include "SceneRead.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/MultiStreamStaticMesh.h"

#include <memory>

namespace Rv::Fp {

Mesh_creator::~Mesh_creator() = default;

Mesh* Mesh_creator::create(InputStream& stream, ModelMeta&) { detail::corrupt(stream, "abstract mesh type in stream"); }

Mesh::Mesh(InputStream&, ModelMeta&) {}
Mesh::~Mesh() = default;

void Mesh::resolveReferences(ModelMeta&) {}

const float* Mesh::calculateRenderMatrices(Graphics&, const PassParameters_*, const Matrix_float&, const Matrix_float&,
                                           float*, s32& matrixCount, int*) const {
  // A count of zero goes with the null result, so a caller has no matrices to read.
  matrixCount = 0;
  return nullptr;
}

// --- The collection.

ModelComponent* ModelComponentCollection_Mesh_creator::create() { return new ModelComponentCollection_Mesh(); }

ModelComponent* ModelComponentCollection_Mesh_creator::create(InputStream& stream, ModelMeta& meta) {
  auto collection = std::make_unique<ModelComponentCollection_Mesh>();
  // The unique pointer frees the collection if the read throws.
  collection->load_(stream, meta);
  return collection.release();
}

void ModelComponentCollection_Mesh::load_(InputStream& stream, ModelMeta& meta) {
  const u32 n = stream.fread_le_u32();
  detail::checkCount(stream, n, 4, "mesh count beyond the data");
  for (u32 i = 0; i < n; ++i) {
    // Listed before it is read, so that a mesh made by a read that fails
    // later is freed with the collection.
    SharedPointer<Mesh>& entry = m_meshes.add();
    // A null result stays in the list as an empty entry, which is why the loops below test each
    // one.
    entry = Mesh::create(stream, meta);
  }
}

void ModelComponentCollection_Mesh::addTo(ModelMeta& meta) {
  for (const SharedPointer<Mesh>& mesh : m_meshes)
    if (mesh) mesh->addTo(meta);
}

void ModelComponentCollection_Mesh::resolveReferences(ModelMeta& meta) {
  for (const SharedPointer<Mesh>& mesh : m_meshes)
    if (mesh) mesh->resolveReferences(meta);
}

// Returns the mesh's position and lists it just once: adding A, B, A to an empty collection yields
// 0, 1, 0.
s32 ModelComponentCollection_Mesh::add(Mesh& mesh) {
  for (s32 i = 0; i < m_meshes.count(); ++i)
    if (m_meshes[i].get() == &mesh) return i;
  m_meshes.add(SharedPointer<Mesh>(&mesh));
  return m_meshes.count() - 1;
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
bool meshes = (Fp::ModelComponentCollection_Mesh::staticTypeInfo(), MultiStreamStaticMesh::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
