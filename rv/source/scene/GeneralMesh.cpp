/*
 * Loads, clones, compares and tests meshes made of surfaces that hold a material, vertex arrays,
 * triangles and a list of modifiers. Loading checks a count against the remaining data before
 * making room for it, and takes materials from the model by position, so these must be loaded
 * first. References inside modifiers are settled later through resolveReferences. The mesh owns
 * its surfaces and keeps the sum of their world-space modifier counts. Visibility and segment
 * tests use the mesh's stored geometry, in its own space, and not the result of the modifiers.
 */
#include "rv/scene/GeneralMesh.h"

#include "SceneRead.h"
#include "rv/graphics/Frustum.h"
#include "rv/Intersection.h"
#include "rv/scene/Camera.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/Space.h"

#include <cstring>
#include <memory>

namespace Rv::Fp {

namespace {

// Room for a count that checkCount has held against the remaining data;
// without a known end the list grows as the records arrive instead.
template <class Array>
void reserveChecked(const InputStream& stream, Array& array, u64 n) {
  // The upper limit keeps the cast to a signed 32-bit count from turning negative.
  if (detail::bytesLeft(stream) >= 0 && n < 0x7FFFFFFFu) array.reserve(s32(n));
}

void readPoints(InputStream& stream, DynamicArray<Point3_float>& out, const char* what) {
  const u32 n = stream.fread_le_u32();
  // A point takes 12 bytes, three floats of 4 bytes.
  detail::checkCount(stream, n, 12, what);
  reserveChecked(stream, out, n);
  for (u32 i = 0; i < n; ++i) out.add().read_le(stream);
}

void readVectors(InputStream& stream, DynamicArray<Vector3_float>& out, const char* what) {
  const u32 n = stream.fread_le_u32();
  detail::checkCount(stream, n, 12, what);
  reserveChecked(stream, out, n);
  for (u32 i = 0; i < n; ++i) out.add().read_le(stream);
}

void readFloats(InputStream& stream, DynamicArray<float>& out, u32 perPoint) {
  // The stored number counts points, not floats: 10 points of 2 floats take 80 bytes and add 20
  // entries. The product is formed in 64 bits so that a large count cannot wrap around.
  const u32 n = stream.fread_le_u32();
  detail::checkCount(stream, n, 4 * perPoint, "texture coordinate count beyond the data");
  reserveChecked(stream, out, u64(n) * perPoint);
  for (u64 i = 0; i < u64(n) * perPoint; ++i) out.add(stream.fread_le_float());
}

// Arrays of plain values, compared as bit patterns.
template <class T>
bool sameBits(const DynamicArray<T>& a, const DynamicArray<T>& b) {
  // Empty arrays are settled before memcmp, which must not be given null pointers. As bits are
  // compared, 0 and -0 differ, while identical NaN patterns match.
  return a.count() == b.count() && (a.count() == 0 || std::memcmp(a.items(), b.items(), sizeof(T) * size_t(a.count())) == 0);
}

bool sameStrips(const DynamicArray<DynamicArray<u32>>& a, const DynamicArray<DynamicArray<u32>>& b) {
  // The outer array holds array objects, so the strips are compared one by one by content.
  if (a.count() != b.count()) return false;
  for (s32 i = 0; i < a.count(); ++i)
    if (!sameBits(a[i], b[i])) return false;
  return true;
}

}  // namespace

// --- Surface.

GeneralMeshSurface::~GeneralMeshSurface() = default;

void GeneralMeshSurface::load_(InputStream& stream, ModelMeta& meta) {
  // The fields are read in their stored order and appended to the arrays, so the surface is
  // expected to be new and empty.
  const u32 material = stream.fread_le_u32();
  if (material >= u32(meta.materials.count()) || !meta.materials[s32(material)])
    detail::corrupt(stream, "general mesh material position outside the model's materials");
  m_material = meta.materials[s32(material)];
  indexed = stream.fread_u8() != 0;
  readPoints(stream, positions, "general mesh position count beyond the data");
  readVectors(stream, normals, "general mesh normal count beyond the data");

  const u32 sets = stream.fread_le_u32();
  // A set takes at least the one byte of its kind; the points inside are checked by readFloats.
  detail::checkCount(stream, sets, 1, "texture coordinate set count beyond the data");
  reserveChecked(stream, texCoords, sets);
  for (u32 k = 0; k < sets; ++k) {
    TexCoords& set = texCoords.add();
    set.kind = stream.fread_u8();
    // The kind selects the floats per point and the array that receives them: 0 takes two, 1 to 3
    // take three, 4 and 5 take four. A larger kind reads no points and leaves its set empty.
    if (set.kind == 0) readFloats(stream, set.points2, 2);
    else if (set.kind <= 3) readFloats(stream, set.points3, 3);
    else if (set.kind <= 5) readFloats(stream, set.points4, 4);
  }

  const u32 nColours = stream.fread_le_u32();
  detail::checkCount(stream, nColours, 16, "general mesh colour count beyond the data");
  reserveChecked(stream, colours, nColours);
  for (u32 i = 0; i < nColours; ++i) colours.add().read_le(stream);

  const u32 nTriangles = stream.fread_le_u32();
  detail::checkCount(stream, nTriangles, 12, "general mesh triangle count beyond the data");
  reserveChecked(stream, triangles, nTriangles);
  for (u32 i = 0; i < nTriangles; ++i) {
    Triangle& t = triangles.add();
    for (u32& index : t.index) {
      index = stream.fread_le_u32();
      // Possible here because the positions were read earlier. With 8 positions, index 7 is the
      // last one accepted.
      if (index >= u32(positions.count())) detail::corrupt(stream, "general mesh triangle index outside the positions");
    }
  }

  const u32 nModifiers = stream.fread_le_u32();
  detail::checkCount(stream, nModifiers, 4, "mesh surface modifier count beyond the data");
  reserveChecked(stream, m_modifiers.items, nModifiers);
  for (u32 i = 0; i < nModifiers; ++i) {
    // Listed before it is read, so that the surface frees what a failed
    // read leaves behind.
    MeshSurfaceModifier*& entry = m_modifiers.items.add();
    entry = nullptr;
    entry = MeshSurfaceModifier::create(stream, meta);
  }
  countWorldSpaceModifiers();
}

void GeneralMeshSurface::countWorldSpaceModifiers() {
  // Counted afresh from the list, so that repeated calls give the same number. Null entries are
  // skipped.
  m_worldSpaceModifierCount = 0;
  for (const MeshSurfaceModifier* modifier : m_modifiers.items)
    if (modifier && modifier->transformsToWorldSpace()) ++m_worldSpaceModifierCount;
}

void GeneralMeshSurface::addModifier(MeshSurfaceModifier* modifier) {
  MeshSurfaceModifier*& entry = m_modifiers.items.add();
  // The surface takes over the modifier and frees it, so the caller must not delete it.
  entry = modifier;
  countWorldSpaceModifiers();
}

float GeneralMeshSurface::intersectSegmentMin(const Point3_float& start, const Vector3_float& delta) const {
  // The start value has to lie above any real hit, since a result replaces it only by being
  // smaller.
  float best = kNoIntersection;
  const s32 n = positions.count();
  auto test = [&](u32 a, u32 b, u32 c) {
    // The strips are not read from files; their indices are checked here.
    if (a >= u32(n) || b >= u32(n) || c >= u32(n)) return;
    const float r =
        intersectSegmentVsTriangle(start, delta, positions[s32(a)], positions[s32(b)], positions[s32(c)], GeneralMesh::kSegmentEpsilon);
    if (r < best) best = r;
  };
  if (!indexed) {
    // Without indices, three positions in a row form a triangle. Seven positions give 0-1-2 and
    // 3-4-5, and the last one is left out.
    for (s32 t = 0; t + 2 < n; t += 3) test(u32(t), u32(t + 1), u32(t + 2));
    return best;
  }
  for (const Triangle& t : triangles) test(t.index[0], t.index[1], t.index[2]);
  // A strip gives one triangle for each index from the third on: 5, 6, 7, 8 yields 5-6-7 and
  // 6-7-8. Strips with fewer than three indices add nothing.
  for (const DynamicArray<DynamicArray<u32>>* strips : {&strips1, &strips2})
    for (const DynamicArray<u32>& strip : *strips)
      for (s32 k = 0; k + 2 < strip.count(); ++k) test(strip[k], strip[k + 1], strip[k + 2]);
  return best;
}

bool GeneralMeshSurface::equals(const GeneralMeshSurface& other) const {
  // Materials are compared by identity: two separate materials with the same settings make the
  // surfaces different.
  if (m_material.get() != other.m_material.get() || indexed != other.indexed) return false;
  // Modifiers are not compared, so a surface that has some is equal to nothing, not even to
  // itself.
  if (!m_modifiers.items.isEmpty() || !other.m_modifiers.items.isEmpty()) return false;
  if (!sameBits(positions, other.positions) || !sameBits(normals, other.normals) || !sameBits(colours, other.colours) ||
      !sameBits(triangles, other.triangles) || !sameStrips(strips1, other.strips1) || !sameStrips(strips2, other.strips2))
    return false;
  if (texCoords.count() != other.texCoords.count()) return false;
  for (s32 k = 0; k < texCoords.count(); ++k) {
    const TexCoords& a = texCoords[k];
    const TexCoords& b = other.texCoords[k];
    if (a.kind != b.kind || !sameBits(a.points2, b.points2) || !sameBits(a.points3, b.points3) ||
        !sameBits(a.points4, b.points4))
      return false;
  }
  return true;
}

void GeneralMeshSurface::cloneTo(GeneralMeshSurface& target, const ModelMeta& source, ModelMeta& targetMeta) const {
  if (m_material) {
    // The material is looked up by its position in the source model and taken from the same
    // position in the target. If that fails, the target surface keeps the material it had.
    const s32 at = source.index(*m_material);
    if (at >= 0 && at < targetMeta.materials.count() && targetMeta.materials[at]) target.m_material = targetMeta.materials[at];
  }
  target.indexed = indexed;
  target.positions = positions;
  target.normals = normals;
  target.texCoords = texCoords;
  target.colours = colours;
  target.triangles = triangles;
  target.strips1 = strips1;
  target.strips2 = strips2;
  for (const MeshSurfaceModifier* modifier : m_modifiers.items) {
    // Null entries are copied as null, which keeps the positions in the list unchanged.
    MeshSurfaceModifier* copy = modifier ? modifier->clone(source, targetMeta) : nullptr;
    // A copied skin has to refer to the skeleton of the target model instead of the source's.
    if (copy && copy->isKindOf<MeshSurfaceModifier_Skin>())
      static_cast<MeshSurfaceModifier_Skin*>(copy)->bindSkeleton(targetMeta);
    target.m_modifiers.items.add(copy);
  }
  // Carried over instead of recounted, since the modifiers are copied one for one.
  target.m_worldSpaceModifierCount = m_worldSpaceModifierCount;
}

void GeneralMeshSurface::applyModifiers(GeneralMeshSurface& working) const {
  // The output arrays are emptied and then filled by the modifiers, which run in list order with
  // this surface as their unchanged input. If there is no modifier, both arrays stay empty.
  working.positions.removeAll();
  working.normals.removeAll();
  for (MeshSurfaceModifier* modifier : m_modifiers.items)
    if (modifier) modifier->modify(*this, working);
}

// --- Mesh.

Mesh* GeneralMesh_creator::create(InputStream& stream, ModelMeta& meta) {
  // Held by a unique_ptr so that a read that throws frees the half-loaded mesh.
  auto mesh = std::make_unique<GeneralMesh>();
  mesh->load_(stream, meta);
  return mesh.release();
}

GeneralMesh::~GeneralMesh() = default;

GeneralMeshSurface& GeneralMesh::addSurface() {
  GeneralMeshSurface*& entry = m_surfaces.items.add();
  // Set to null first, so that the list holds no stray pointer if the allocation throws. The
  // returned reference is to the surface itself and stays valid when the list grows.
  entry = nullptr;
  entry = new GeneralMeshSurface();
  entry->mesh = this;
  return *entry;
}

void GeneralMesh::load_(InputStream& stream, ModelMeta& meta) {
  // Loading replaces the former contents. deleteAll frees the surfaces and has to run before
  // removeAll drops the pointers.
  m_surfaces.items.deleteAll();
  m_surfaces.items.removeAll();
  m_worldSpaceModifierCount = 0;
  m_boundingSphere.read_le(stream);
  const u32 n = stream.fread_le_u32();
  // A surface holds at least its material, its flag and seven counts.
  detail::checkCount(stream, n, 4 + 1 + 6 * 4, "general mesh surface count beyond the data");
  reserveChecked(stream, m_surfaces.items, n);
  for (u32 i = 0; i < n; ++i) {
    GeneralMeshSurface& surface = addSurface();
    surface.load_(stream, meta);
    // Added once the surface is loaded, as its count is only known then.
    m_worldSpaceModifierCount += surface.worldSpaceModifierCount();
  }
}

void GeneralMesh::removeSurface(s32 i) {
  if (i < 0 || i >= m_surfaces.items.count()) return;
  // The surface's share has to be subtracted before it is deleted. A position outside the list is
  // ignored.
  m_worldSpaceModifierCount -= m_surfaces.items[i]->worldSpaceModifierCount();
  delete m_surfaces.items[i];
  m_surfaces.items.removeAt(i);
}

void GeneralMesh::getBoundingSphere(const Space& node, BoundingSphere_float& out) const {
  m_boundingSphere.getTransformed(node.getWorldMatrix(), out);
}

int GeneralMesh::bound(const Space& node, const Camera& camera) {
  return camera.bound(node.getWorldMatrix(), m_boundingSphere);
}

int GeneralMesh::bound(const Frustum& frustum, const Matrix_float& modelView) const {
  BoundingSphere_float view;
  // The frustum tests in view space, so the caller's matrix must lead from mesh space to view
  // space.
  m_boundingSphere.getTransformed(modelView, view);
  return frustum.boundSphere(view.centre, view.radius);
}

float GeneralMesh::intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& delta,
                                       const RenderableSurface*& hit) const {
  Matrix_float inverse;
  // The segment is moved into mesh space once instead of moving the vertices into world space. A
  // fraction along the segment is the same in both, so the result needs no conversion. The world
  // matrix must be invertible.
  node.getWorldMatrix().getInverse(inverse);
  const Point3_float s = inverse.transformPoint(start);
  const Vector3_float d = inverse.transformVector(delta);
  float best = kNoIntersection;
  for (const GeneralMeshSurface* surface : m_surfaces.items) {
    const float r = surface->intersectSegmentMin(s, d);
    // On a tie the earlier surface wins. hit is written only when something is found, so the
    // caller has to give it a starting value.
    if (r < best) {
      best = r;
      hit = surface;
    }
  }
  return best;
}

Mesh* GeneralMesh::clone(unsigned, const ModelMeta& source, ModelMeta& target) const {
  // The unique_ptr frees the partial copy if cloning a surface throws. The flags are not used:
  // geometry and modifiers are copied in any case.
  auto copy = std::make_unique<GeneralMesh>();
  copy->m_boundingSphere = m_boundingSphere;
  copy->m_worldSpaceModifierCount = m_worldSpaceModifierCount;
  for (const GeneralMeshSurface* surface : m_surfaces.items) surface->cloneTo(copy->addSurface(), source, target);
  return copy.release();
}

void GeneralMesh::addTo(ModelMeta& meta) const {
  for (const GeneralMeshSurface* surface : m_surfaces.items) {
    // A surface can be without a material, for instance after a clone that found no counterpart in
    // the target model.
    if (Material* material = surface->material()) material->addTo(meta);
    for (s32 i = 0; i < surface->nModifiers(); ++i)
      if (MeshSurfaceModifier* modifier = surface->modifier(i)) modifier->addTo(meta);
  }
}

bool GeneralMesh::equals(const Mesh& other) const {
  // The type is checked first because the static_cast below does no check of its own.
  if (other.getTypeInfo().typeId() != kTypeId) return false;
  const auto& mesh = static_cast<const GeneralMesh&>(other);
  if (mesh.nSurfaces() != nSurfaces()) return false;
  // Surfaces are compared in order, so the same surfaces in another order make the meshes
  // different.
  for (s32 i = 0; i < nSurfaces(); ++i)
    if (!generalSurface(i).equals(mesh.generalSurface(i))) return false;
  return true;
}

void GeneralMesh::resolveReferences(ModelMeta& meta) {
  // Passes the model on to the modifiers, which may refer to parts of it that were not yet loaded
  // when they were read.
  for (GeneralMeshSurface* surface : m_surfaces.items)
    for (s32 i = 0; i < surface->nModifiers(); ++i)
      if (MeshSurfaceModifier* modifier = surface->modifier(i)) modifier->resolveReferences(meta);
}

}  // namespace Rv::Fp

namespace Rv::ForceLink {
// Initializing this variable calls the type info functions of the mesh and its modifiers, which
// creates their records before a file asks for them.
bool generalMeshes = (Fp::MeshSurfaceModifier_Morph::staticTypeInfo(), Fp::MeshSurfaceModifier_Skin::staticTypeInfo(),
                      Fp::GeneralMesh::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
