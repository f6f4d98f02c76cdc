#pragma once
// Rv::MultiStreamSkeletalMesh (type id 0xC052, "MultiStreamSkeletalMesh"):
// the mesh of skinned models. Each surface draws one material from one or
// two vertex streams and 16-bit indices, skinned on the GPU: per draw the
// skeleton's vertex matrices go to the uniform array "jointMatrices" (three
// rows per joint: the first three columns of each matrix) and the weight
// and index elements to "jointWeights" and "jointIndices". The data stay in
// main memory, where getDeformedGeometry skins them on the CPU for
// picking. Skinned vertices are in world space (the joint matrices include
// the node above the root joint): the model matrix stays the identity.
//
// The record (after the type id, little-endian unless marked):
//   three reserved u32, u32 reference joint (whose skinning matrix places
//   the bounding sphere), the sphere (4 floats), u32 surface count;
//   per surface: u32 reserved, u8 platform code, 3 reserved bytes, 4
//   reserved u32, u32 material (position in the load's materials), u32
//   skeleton (position in the load's 0xB100 collection), then the geometry
//   part (Rv::StaticGeometry::readSkinned: big-endian headers, data in the
//   platform's byte order, no culling tree).
// Refused as corrupt data, besides what StaticGeometry refuses: a surface
// count the data cannot hold, a material or skeleton position outside its
// table, a reference joint or a joint index in the vertex data outside the
// skeleton, joint-index elements of a type skinning cannot read.
#include "rv/DynamicArray.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/MultiStreamStaticMesh.h"
#include "rv/scene/Skeleton.h"
#include "rv/Vector3.h"

namespace Rv {

// The joint block of a draw: per joint, three rows of four floats, the
// first three columns of its vertex matrix (in the row-major layout,
// elements c, 4 + c, 8 + c, 12 + c form column c), for at most `capacity`
// joints (and never more than the 77 a block holds). Returns the joints
// written; rows holds 12 floats for each.
s32 packJointRows(const DynamicArray<Matrix_float>& vertexMatrices, s32 capacity, float* rows);

class MultiStreamSkeletalMeshSurface : public MultiStreamStaticMeshSurface {
 public:
  MultiStreamSkeletalMeshSurface() = default;

  // Reads one surface record; the skeleton stays a position until
  // resolveReferences.
  void read(InputStream& stream, ModelMeta& meta);
  // The data stay in main memory (getDeformedGeometry reads them).
  void freeFromMainMemory() override {}

  void render(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const override;

  // As the static surface's, and the skeleton.
  void cloneInto(bool cloneMaterial, bool, MultiStreamSkeletalMeshSurface& target) const;

  // Appends the skinned triangles: per index (read by the index type), one
  // point per joint-indices element of stream 0 (types kSkinIndices4,
  // kSkinIndices, kFloat4 in that order), the weighted sum of the position
  // under the vertex matrices of the vertex's joints.
  void getDeformedGeometry(DynamicArray<Point3_float>& out) const;

  Fp::Skeleton* skeleton() const { return m_skeleton.get(); }
  void setSkeleton(Fp::Skeleton* skeleton) { m_skeleton = skeleton; }
  u32 skeletonIndex() const { return m_skeletonIndex; }
  void setStreamEnabled(s32 stream, bool enabled) { m_streamLoaded[stream] = enabled ? 1 : 0; }
  bool streamEnabled(s32 stream) const { return m_streamLoaded[stream] != 0; }
  // The largest joint index the vertex data name (-1 without any).
  s32 largestJointIndex() const;

 private:
  // Counted, so that a skeleton no joint node holds still lives while its
  // surfaces draw from it.
  SharedPointer<Fp::Skeleton> m_skeleton;
  u32 m_skeletonIndex = 0;
};

class MultiStreamSkeletalMesh_creator : public Fp::Mesh_creator {
 public:
  Fp::Mesh* create(InputStream& stream, ModelMeta& meta) override;
};

class MultiStreamSkeletalMesh
    : public TypeInfoableDerived<0xC052, Fp::Mesh, MultiStreamSkeletalMesh, MultiStreamSkeletalMesh_creator> {
  using Base = TypeInfoableDerived<0xC052, Fp::Mesh, MultiStreamSkeletalMesh, MultiStreamSkeletalMesh_creator>;

 public:
  static constexpr char kTypeName[] = "MultiStreamSkeletalMesh";
  static constexpr u32 kTypeId = 0xC052;
  static constexpr float kSegmentEpsilon = 1e-6f;

  MultiStreamSkeletalMesh() = default;
  MultiStreamSkeletalMesh(InputStream& stream, ModelMeta& meta);
  ~MultiStreamSkeletalMesh() override;

  // --- Renderable.
  s32 nSurfaces() const override { return m_surfaces.items.count(); }
  const Fp::RenderableSurface* surface(s32 i) const override { return m_surfaces.items[i]; }
  Fp::RenderableSurface* surface(s32 i) override { return m_surfaces.items[i]; }
  const MultiStreamSkeletalMeshSurface& skinnedSurface(s32 i) const { return *m_surfaces.items[i]; }
  MultiStreamSkeletalMeshSurface& skinnedSurface(s32 i) { return *m_surfaces.items[i]; }
  void removeSurface(s32 i) override;
  // The sphere under the reference joint's vertex matrix.
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const override;
  // Never culled by the camera query: 3.
  int bound(const Fp::Space&, const Fp::Camera&) override { return 3; }
  int bound(const Fp::Frustum& frustum, const Matrix_float& modelView) const override;
  // Against the skinned triangles (world space; the node is not used).
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& delta,
                            const Fp::RenderableSurface*& hit) const override;
  // The skeleton of surface 0 joins the scene's per-frame resources.
  void addTo(Fp::Space& node, Fp::Scene& scene) override;
  void removeFrom(Fp::Space& node, Fp::Scene& scene) override;
  // The identity; kMirrored when joint 0's vertex matrix mirrors.
  int getModelMatrix(const Fp::Space& node, Matrix_float& out) const override;

  // --- Mesh.
  Fp::Mesh* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  Fp::Mesh* clone(bool, bool) const override { return nullptr; }
  void render(Graphics&, const Matrix_float&, const RenderFlags&) const override {}
  using Fp::Mesh::getBoundingSphere;
  void getBoundingSphere(BoundingSphere_float&) const override {}
  using Fp::Mesh::addTo;
  void addTo(ModelMeta& meta) const override;
  bool equals(const Fp::Mesh& other) const override;
  // Each surface's skeleton position becomes the skeleton (see the file
  // comment for what is refused).
  void resolveReferences(ModelMeta& meta) override;

  const BoundingSphere_float& boundingSphere() const { return m_sphere; }
  s32 referenceJoint() const { return m_referenceJoint; }

 private:
  MultiStreamSkeletalMeshSurface& addSurface();
  // The reference joint's current vertex matrix, or null.
  const Matrix_float* referenceMatrix() const;

  struct SurfaceList {
    SurfaceList() = default;
    SurfaceList(const SurfaceList&) = delete;
    SurfaceList& operator=(const SurfaceList&) = delete;
    ~SurfaceList() { items.deleteAll(); }
    DynamicArray<MultiStreamSkeletalMeshSurface*> items;
  };

  s32 m_referenceJoint = 0;
  BoundingSphere_float m_sphere;
  SurfaceList m_surfaces;
  Matrix_float m_modelMatrix;
};

namespace ForceLink {
extern bool skeletalMeshes;
}  // namespace ForceLink

}  // namespace Rv
