#pragma once
// Rv::MultiStreamStaticMesh (type id 0xC041, "MultiStreamStaticMesh"): the
// mesh of all static geometry in the game's models: a bounding sphere and
// surfaces, each drawn with one material from up to two vertex streams and
// 16-bit triangle indices, with a tree of index ranges that lets a mesh
// crossing the view draw only the parts that can be seen.
//
// The record (after the type id):
//   bounding sphere (4 floats, little-endian), u32 surface count (LE);
//   per surface: u32 reserved, u8 platform code, 3 reserved bytes, 4
//   reserved u32, u32 material (position in the load's materials; LE),
//   then the geometry part (Rv::StaticGeometry: big-endian headers, data in
//   the platform's byte order).
// A surface count the remaining data cannot hold and a material position
// outside the load's materials are corrupt data (besides what
// StaticGeometry refuses).
//
// Geometry is shared by every clone of a surface, and so are its buffers
// on each graphics context (through the geometry's slot in
// Rv::simpleMeshSurfaceRepository, with a use count per context).
//
// Drawing a surface (render, inside a pass of its material): its streams'
// elements are bound to the pass's attribute locations by usage (1
// position, 6 texture coordinates of the usage index, 10 colour, any other
// the normal; an element whose location the pass lacks is skipped), the
// material's setPass runs, then the indices are drawn: when the renderable
// was found crossing the view or was not tested (bits 16-17 of the pass
// word not 1) and the tree has more than one node, only the ranges of the
// leaves and whole subtrees that can be seen, adjacent ranges merged into
// one draw; otherwise all indices in one draw. Surfaces with 32-bit indices
// are loaded and uploaded but not drawn (the platform draws 16-bit indices
// only).
#include "rv/Aabb.h"
#include "rv/DynamicArray.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/StaticGeometry.h"
#include "rv/Vector3.h"
#include "rv/VertexElement.h"

namespace Rv {

class MultiStreamStaticMesh;

struct GlFunctions;
struct SimpleMeshSurfaceManagerNode;

class MultiStreamStaticMeshSurface : public Fp::MeshSurface {
 public:
  MultiStreamStaticMeshSurface() = default;
  // The geometry's reference drops (its slot goes back to the repository
  // with the last one), the material is released.
  ~MultiStreamStaticMeshSurface() override;

  // Reads one surface record (see MultiStreamStaticMesh).
  void read(InputStream& stream, ModelMeta& meta);

  // GraphicsResource: the material (RenderableSurfaceBase), then the
  // geometry's buffers on the context, made when the context's use count
  // of the slot is 0: the index buffer first, then one vertex buffer per
  // stream, all static. With freeMainMemory the data are freed afterwards.
  void upload(GraphicsContext& context, bool freeMainMemory) override;
  // The material, then one use fewer; the last use deletes the buffers.
  void removeFrom(GraphicsContext& context) override;
  // Frees the geometry's vertex and index data (shared with the clones).
  void freeFromMainMemory() override;
  s32 sizeInMainMemory() const override;

  Material* material() const override { return m_material.get(); }
  void setMaterial(Material& material) override { m_material = &material; }

  void render(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const override;

  // The target gets a clone of the material (registered with the material
  // repository) or the same material, the same geometry, the stream flags
  // and the platform code.
  void cloneInto(bool cloneMaterial, bool, MultiStreamStaticMeshSurface& target) const;

  // Appends the positions as a triangle list: one point per index (or per
  // vertex without indices), from the position element of stream 0.
  // Nothing once the data are freed.
  void getGeometry(DynamicArray<Point3_float>& out) const;
  // Adds every vertex position held in memory to the box.
  void updateAabb(Aabb_float& box) const;

  const StaticGeometry* geometry() const { return m_geometry.get(); }
  StaticGeometry* geometry() { return m_geometry.get(); }
  bool streamLoaded(s32 stream) const { return m_streamLoaded[stream] != 0; }
  u8 platform() const { return m_platform; }

 protected:
  // How a surface kind places an element: its attribute location in the
  // pass (negative: none), and the attribute format of its type.
  using AttributeLocator = s32 (*)(const PassParameters_* pass, const VertexElement& e);
  using AttributeFormatter = VertexAttributeFormat (*)(u32 type);
  // Binds each loaded stream's vertex buffer and points every element the
  // pass has a location for at its attribute; the mask of the locations.
  u32 bindStreams(const GlFunctions& gl, const SimpleMeshSurfaceManagerNode& node, const PassParameters_* pass,
                  AttributeLocator locate, AttributeFormatter format) const;

  // Shared with the skinned surface, which reads and draws its own way.
  SharedPointer<Material> m_material;
  SharedPointer<StaticGeometry> m_geometry;
  u8 m_streamLoaded[StaticGeometry::kMaxStreams] = {0, 0};
  u8 m_platform = 0;

 private:
  void drawRanges(Graphics& graphics, const Matrix_float& modelView) const;
};

class MultiStreamStaticMesh_creator : public Fp::Mesh_creator {
 public:
  Fp::Mesh* create(InputStream& stream, ModelMeta& meta) override;
};

class MultiStreamStaticMesh
    : public TypeInfoableDerived<0xC041, Fp::Mesh, MultiStreamStaticMesh, MultiStreamStaticMesh_creator> {
  using Base = TypeInfoableDerived<0xC041, Fp::Mesh, MultiStreamStaticMesh, MultiStreamStaticMesh_creator>;

 public:
  static constexpr char kTypeName[] = "MultiStreamStaticMesh";
  static constexpr u32 kTypeId = 0xC041;
  static constexpr float kSegmentEpsilon = 1e-6f;

  MultiStreamStaticMesh() = default;
  // Reads the record (see the file comment).
  MultiStreamStaticMesh(InputStream& stream, ModelMeta& meta);
  ~MultiStreamStaticMesh() override;

  // --- Renderable.
  s32 nSurfaces() const override { return m_surfaces.items.count(); }
  const Fp::RenderableSurface* surface(s32 i) const override { return m_surfaces.items[i]; }
  Fp::RenderableSurface* surface(s32 i) override { return m_surfaces.items[i]; }
  const MultiStreamStaticMeshSurface& staticSurface(s32 i) const { return *m_surfaces.items[i]; }
  MultiStreamStaticMeshSurface& staticSurface(s32 i) { return *m_surfaces.items[i]; }
  // Destroys surface i; the others keep their order.
  void removeSurface(s32 i) override;
  // World space: the centre under the node's world matrix, the radius
  // scaled by the longest of its axes.
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const override;
  int bound(const Fp::Space& node, const Fp::Camera& camera) override;
  // The sphere under the model-view matrix against the frustum: 0
  // outside, 1 inside, 3 crossing.
  int bound(const Fp::Frustum& frustum, const Matrix_float& modelView) const override;
  // The segment taken into model space; every triangle of every surface
  // held in memory tested (epsilon kSegmentEpsilon).
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& delta,
                            const Fp::RenderableSurface*& hit) const override;
  // Only a mesh with surfaces enters scenes.
  void addTo(Fp::Space& node, Fp::Scene& scene) override;
  void removeFrom(Fp::Space& node, Fp::Scene& scene) override;

  // --- Mesh.
  Fp::Mesh* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  Fp::Mesh* clone(bool cloneMaterials, bool) const override;
  void render(Graphics& graphics, const Matrix_float& world, const RenderFlags& flags) const override;
  // One world matrix; null when the bounding sphere under world x view
  // lies outside the drawing helper's frustum.
  const float* calculateRenderMatrices(Graphics& graphics, const PassParameters_* pass, const Matrix_float& placement,
                                       const Matrix_float& model, float* scratch, s32& matrixCount,
                                       int* cull = nullptr) const override;
  using Fp::Mesh::getBoundingSphere;
  void getBoundingSphere(BoundingSphere_float& out) const override { out = m_boundingSphere; }
  using Fp::Mesh::addTo;
  // Each surface into the surface table, each material's addTo.
  void addTo(ModelMeta& meta) const override;
  // Another static mesh with as many surfaces.
  bool equals(const Fp::Mesh& other) const override;

  const BoundingSphere_float& boundingSphere() const { return m_boundingSphere; }
  // Empties the box, then adds every vertex position of stream 0 of every
  // surface held in memory.
  void calculateAabb(Aabb_float& box) const;

 private:
  MultiStreamStaticMeshSurface& addSurface();

  // Owns the surfaces, also while the constructor is still reading them
  // (a failed read then frees those already made).
  struct SurfaceList {
    SurfaceList() = default;
    SurfaceList(const SurfaceList&) = delete;
    SurfaceList& operator=(const SurfaceList&) = delete;
    ~SurfaceList() { items.deleteAll(); }
    DynamicArray<MultiStreamStaticMeshSurface*> items;
  };

  BoundingSphere_float m_boundingSphere;
  SurfaceList m_surfaces;
};

}  // namespace Rv
