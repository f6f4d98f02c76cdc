#pragma once
// Rv::Fp::GeneralMesh (type id 0xC001, "Fp::GeneralMesh"): the editable,
// platform-neutral mesh form. Per surface: a material, positions, normals,
// texture-coordinate sets, colours, triangles as index triples and a list
// of surface modifiers (Rv::Fp::MeshSurfaceModifier: morph and skin), all
// in plain little-endian floats and integers. It is loaded, compared,
// copied and hit-tested; the game draws its geometry through static
// meshes, so a general mesh draws nothing (render does nothing).
//
// The record (after the type id, little-endian): the bounding sphere (4
// floats), u32 surface count, then per surface:
//   u32 material (position in the load's materials), u8 indexed (non-zero:
//   triangles come from the triangle list; zero: the positions three at a
//   time), u32 n + n x 3 f32 positions, u32 n + n x 3 f32 normals, u32 n
//   texture-coordinate sets (each: u8 kind; kind 0: u32 m + m x 2 f32;
//   kinds 1-3: u32 m + m x 3 f32; kinds 4-5: u32 m + m x 4 f32; any other
//   kind: nothing more), u32 n + n x 4 f32 colours (red, green, blue,
//   alpha), u32 n + n x 3 u32 triangle indices, u32 n modifiers (each a u32
//   modifier type id and its record; id 0 leaves an empty entry).
// Refused as corrupt data: counts the remaining data cannot hold, a
// material position outside the materials (or naming an empty entry), a
// triangle index outside the positions, and what the modifiers refuse.
#include "rv/ColorRgba.h"
#include "rv/DynamicArray.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/MeshSurfaceModifier.h"
#include "rv/Vector3.h"

namespace Rv::Fp {

class GeneralMesh;

class GeneralMeshSurface : public MeshSurface {
 public:
  struct TexCoords {
    // 0: points2; 1-3: points3; 4-5: points4; others hold nothing.
    u32 kind = 0;
    DynamicArray<float> points2;  // 2 floats per point
    DynamicArray<float> points3;  // 3 floats per point
    DynamicArray<float> points4;  // 4 floats per point
  };
  struct Triangle {
    u32 index[3] = {0, 0, 0};
  };

  GeneralMeshSurface() = default;
  ~GeneralMeshSurface() override;
  GeneralMeshSurface(const GeneralMeshSurface&) = delete;
  GeneralMeshSurface& operator=(const GeneralMeshSurface&) = delete;

  // Reads one surface record (see GeneralMesh).
  void load_(InputStream& stream, ModelMeta& meta);

  Material* material() const override { return m_material.get(); }
  void setMaterial(Material& material) override { m_material = &material; }
  // General surfaces are not drawn.
  void render(Graphics&, PassParameters_*, const float*, unsigned) const override {}

  // The smallest t of the segment start + t delta over the surface's
  // triangles (model space): the triangle list and the strips when
  // indexed, else the positions three at a time; 2.0 when none is hit.
  float intersectSegmentMin(const Point3_float& start, const Vector3_float& delta) const;
  // Element by element, floats as bit patterns; surfaces with modifiers
  // are never equal.
  bool equals(const GeneralMeshSurface& other) const;
  // Deep copies into target; the material is the target tables' material
  // at the source material's position; modifiers copied for the target
  // tables (a skin finds the target's skeleton at its skeleton's position).
  void cloneTo(GeneralMeshSurface& target, const ModelMeta& source, ModelMeta& targetMeta) const;

  // Applies the modifiers in order to the working surface: its positions
  // and normals are emptied first, so that the first modifier starts from
  // this surface's data.
  void applyModifiers(GeneralMeshSurface& working) const;

  s32 nVertices() const { return positions.count(); }
  s32 worldSpaceModifierCount() const { return m_worldSpaceModifierCount; }
  // Counts the modifiers that transform to world space again.
  void countWorldSpaceModifiers();
  // Takes ownership of the modifier (null keeps an empty entry).
  void addModifier(MeshSurfaceModifier* modifier);
  s32 nModifiers() const { return m_modifiers.items.count(); }
  MeshSurfaceModifier* modifier(s32 i) const { return m_modifiers.items[i]; }

  GeneralMesh* mesh = nullptr;
  bool indexed = false;
  DynamicArray<Point3_float> positions;
  DynamicArray<Vector3_float> normals;
  DynamicArray<TexCoords> texCoords;
  DynamicArray<ColorRgba4f> colours;
  DynamicArray<Triangle> triangles;
  // Index lists read as triangle strips; the reader leaves them empty.
  DynamicArray<DynamicArray<u32>> strips1;
  DynamicArray<DynamicArray<u32>> strips2;

 private:
  SharedPointer<Material> m_material;
  struct ModifierList {
    ModifierList() = default;
    ModifierList(const ModifierList&) = delete;
    ModifierList& operator=(const ModifierList&) = delete;
    ~ModifierList() { items.deleteAll(); }
    DynamicArray<MeshSurfaceModifier*> items;
  };
  ModifierList m_modifiers;
  s32 m_worldSpaceModifierCount = 0;
};

class GeneralMesh_creator : public Mesh_creator {
 public:
  Mesh* create(InputStream& stream, ModelMeta& meta) override;
};

class GeneralMesh : public TypeInfoableDerived<0xC001, Mesh, GeneralMesh, GeneralMesh_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::GeneralMesh";
  static constexpr u32 kTypeId = 0xC001;
  static constexpr float kSegmentEpsilon = 1e-6f;

  GeneralMesh() = default;
  ~GeneralMesh() override;

  // Reads the record (see the file comment); surfaces held before are
  // destroyed first.
  void load_(InputStream& stream, ModelMeta& meta);

  // --- Renderable.
  s32 nSurfaces() const override { return m_surfaces.items.count(); }
  const RenderableSurface* surface(s32 i) const override { return m_surfaces.items[i]; }
  RenderableSurface* surface(s32 i) override { return m_surfaces.items[i]; }
  const GeneralMeshSurface& generalSurface(s32 i) const { return *m_surfaces.items[i]; }
  GeneralMeshSurface& generalSurface(s32 i) { return *m_surfaces.items[i]; }
  // Destroys surface i; the following ones move down.
  void removeSurface(s32 i) override;
  // The sphere under the node's world matrix.
  void getBoundingSphere(const Space& node, BoundingSphere_float& out) const override;
  int bound(const Space& node, const Camera& camera) override;
  int bound(const Frustum& frustum, const Matrix_float& modelView) const override;
  // The segment taken into model space, each surface's answer, the
  // smallest winning (hit: its surface); 2.0 when nothing is hit.
  float intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& delta,
                            const RenderableSurface*& hit) const override;

  // --- Mesh.
  // A new mesh with the same sphere, each surface copied by cloneTo.
  Mesh* clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const override;
  // Not provided: null.
  Mesh* clone(bool, bool) const override { return nullptr; }
  void render(Graphics&, const Matrix_float&, const RenderFlags&) const override {}
  using Mesh::getBoundingSphere;
  void getBoundingSphere(BoundingSphere_float& out) const override { out = m_boundingSphere; }
  using Mesh::addTo;
  // Every surface's material and modifiers into the tables (the surfaces
  // themselves are not listed).
  void addTo(ModelMeta& meta) const override;
  // Another general mesh whose surfaces are pairwise equal (same material
  // objects, equal data, no modifiers).
  bool equals(const Mesh& other) const override;
  void resolveReferences(ModelMeta& meta) override;

  const BoundingSphere_float& boundingSphere() const { return m_boundingSphere; }
  void setBoundingSphere(const BoundingSphere_float& sphere) { m_boundingSphere = sphere; }
  s32 worldSpaceModifierCount() const { return m_worldSpaceModifierCount; }
  // Appends an empty surface of this mesh.
  GeneralMeshSurface& addSurface();

 private:
  struct SurfaceList {
    SurfaceList() = default;
    SurfaceList(const SurfaceList&) = delete;
    SurfaceList& operator=(const SurfaceList&) = delete;
    ~SurfaceList() { items.deleteAll(); }
    DynamicArray<GeneralMeshSurface*> items;
  };

  BoundingSphere_float m_boundingSphere;
  SurfaceList m_surfaces;
  s32 m_worldSpaceModifierCount = 0;
};

}  // namespace Rv::Fp
