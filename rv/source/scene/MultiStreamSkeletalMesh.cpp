/*
 * Reads, draws, bounds and copies meshes whose vertices follow the joints of a skeleton. A surface
 * is read with only the index of its skeleton; resolveReferences later turns that into a pointer
 * and checks the joint indices against it. Drawing sends the skeleton's vertex matrices to the
 * shader as rows, while segment tests blend the same matrices on the CPU. The first surface's
 * skeleton also serves the whole mesh: it supplies the joint that moves the bounding sphere, the
 * test for mirroring and the object registered for updates.
 */
#include "rv/scene/MultiStreamSkeletalMesh.h"

#include "SceneRead.h"
#include "rv/graphics/Frustum.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Half.h"
#include "rv/Intersection.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/PassAttributes.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Rv {

namespace {

// Gives -1 for an element the pass cannot take, which bindStreams skips. Texture coordinate sets 0
// to 7 map to consecutive pass attributes, so set 2 asks for kPassTex0 + 2.
s32 skinnedAttributeLocation(const PassParameters_* pass, const VertexElement& e) {
  switch (e.usage) {
    case kUsagePosition:
      return passAttributeLocation(pass, kPassPosition);
    case kUsageJointWeights:
      return passAttributeLocation(pass, kPassJointWeights);
    case kUsageJointIndices:
      return passAttributeLocation(pass, kPassJointIndices);
    case kUsageNormal:
      return passAttributeLocation(pass, kPassNormal);
    case kUsageTexCoord:
      return e.usageIndex < 8 ? passAttributeLocation(pass, kPassTex0 + e.usageIndex) : -1;
    case kUsageColor:
      return passAttributeLocation(pass, kPassColor);
    default:
      return -1;
  }
}

// Copied bytewise because an element's offset and stride need not align it for a float.
float floatAt(const u8* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

float halfAt(const u8* p) {
  u16 h;
  std::memcpy(&h, p, 2);
  return halfToFloat(h);
}

// The types jointOf can decode. Its default branch takes anything else for four floats, so read
// must refuse other types first.
bool readableJointIndices(u32 type) { return type == kSkinIndices4 || type == kSkinIndices || type == kFloat4; }

// Joint k of a vertex under a joint-indices element.
s32 jointOf(const u8* p, u32 type, s32 k) {
  switch (type) {
    case kSkinIndices4:
      return p[k];
    case kSkinIndices:
      // This type stores its bytes in reverse: joint 0 is in p[3], joint 3 in p[0].
      return p[3 - k];
    default: {
      // Rounds to the nearest index, so 2.6 gives joint 3. The upper limit keeps the result within
      // s32, and NaN fails both comparisons and gives -1 too.
      const float f = floatAt(p + 4 * k);
      // Out-of-range floats map to -1 and are refused by the caller.
      return f >= -0.5f && f < 2147483520.0f ? s32(std::lround(f)) : -1;
    }
  }
}

}  // namespace

// Writes 12 floats a joint and returns the number of joints written, so rows must hold 12 times
// the smaller of capacity and kMaxJoints. Row c gathers element c of each matrix row, with the
// translation last: for joint 2, row 1 starts at rows + 28 and ends with v[13]. The constant last
// column is left out.
s32 packJointRows(const DynamicArray<Matrix_float>& vertexMatrices, s32 capacity, float* rows) {
  if (capacity > Fp::Skeleton::kMaxJoints) capacity = Fp::Skeleton::kMaxJoints;
  const s32 n = vertexMatrices.count() < capacity ? vertexMatrices.count() : capacity;
  for (s32 i = 0; i < n; ++i) {
    const float* v = vertexMatrices[i].m;
    for (s32 c = 0; c < 3; ++c) {
      float* row = rows + 12 * i + 4 * c;
      row[0] = v[c];
      row[1] = v[4 + c];
      row[2] = v[8 + c];
      row[3] = v[12 + c];
    }
  }
  return n;
}

// --- Surface.

void MultiStreamSkeletalMeshSurface::read(InputStream& stream, ModelMeta& meta) {
  stream.fread_le_u32();
  m_platform = stream.fread_u8();
  // Skips 19 bytes: 3 after the platform byte and 16 more.
  u8 reserved[3 + 16];
  stream.fread(reserved, s32(sizeof reserved));
  const u32 material = stream.fread_le_u32();
  // Compared unsigned, before the cast, so a huge position cannot turn into a negative index. An
  // empty table entry is refused as well.
  if (material >= u32(meta.materials.count()) || !meta.materials[s32(material)])
    Fp::detail::corrupt(stream, "skinned mesh material position outside the model's materials");
  m_material = meta.materials[s32(material)];
  // Cannot be checked yet; resolveReferences does that once the model's skeletons can be looked
  // up.
  m_skeletonIndex = stream.fread_le_u32();
  m_geometry = new StaticGeometry();
  m_geometry->readSkinned(stream, m_platform);
  for (s32 s = 0; s < StaticGeometry::kMaxStreams; ++s) {
    m_streamLoaded[s] = s < m_geometry->streamCount ? 1 : 0;
    if (s >= m_geometry->streamCount) continue;
    for (const VertexElement& e : m_geometry->streams[s].elements)
      if (e.usage == kUsageJointIndices && !readableJointIndices(e.type))
        Fp::detail::corrupt(stream, "skinned mesh joint indices of an unknown type");
  }
}

// Walks each vertex's four joints in the vertex data held in main memory. An unreadable joint
// returns the largest s32, which fails the caller's comparison with any joint count; a surface
// without joint indices returns -1, which passes.
s32 MultiStreamSkeletalMeshSurface::largestJointIndex() const {
  const StaticGeometry& g = *m_geometry;
  s32 largest = -1;
  for (s32 s = 0; s < g.streamCount; ++s) {
    const StaticGeometryStream& st = g.streams[s];
    const s32 vertices = st.data.count() / st.stride;
    for (const VertexElement& e : st.elements) {
      if (e.usage != kUsageJointIndices) continue;
      for (s32 v = 0; v < vertices; ++v) {
        // Widened to 64 bits so that vertex times stride does not overflow.
        const u8* p = st.data.items() + s64(v) * st.stride + e.offset;
        for (s32 k = 0; k < 4; ++k) {
          const s32 j = jointOf(p, e.type, k);
          if (j < 0) return 0x7FFFFFFF;
          if (j > largest) largest = j;
        }
      }
    }
  }
  return largest;
}

// Draws the whole index range in one call, with no walk over a culling tree. glUniform4fv writes
// to the program in use, so the pass's program must be current before this is called.
void MultiStreamSkeletalMeshSurface::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                            unsigned passWord) const {
  const StaticGeometry& g = *m_geometry;
  bool any = false;
  for (s32 s = 0; s < g.streamCount; ++s) any |= m_streamLoaded[s] != 0;
  if (!any || !m_skeleton) return;
  GraphicsContext& context = *graphics.m_context;
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(g.slot);
  // Without buffers uploaded to this context there is nothing to bind.
  if (!node || node->useCount == 0) return;
  const GlFunctions& gl = context.gl();

  // Three rows per joint: the first three columns of each vertex matrix
  // (in the row-major layout, elements c, 4 + c, 8 + c, 12 + c form
  // column c), at most the joints the skeleton reader admits and this
  // context's vertex uniforms hold.
  const DynamicArray<Matrix_float>& vertex = m_skeleton->vertexMatrices();
  float rows[Fp::Skeleton::kMaxJoints * 12];
  const s32 capacity = Fp::Skeleton::jointCapacity(context.maxVertexUniformVectors());
  const s32 n = packJointRows(vertex, capacity, rows);
  const s32 jointLocation = pass ? pass->uniforms[PassParameters::kJointMatrices] : -1;
  // Each joint takes three vec4 uniforms: 20 joints send 60.
  if (jointLocation >= 0 && n > 0) gl.uniform4fv(GLint(jointLocation), GLsizei(3 * n), rows);

  graphics.setVertexAttribArrayEnable(bindStreams(gl, *node, pass, skinnedAttributeLocation, skinnedAttributeFormat));
  if (g.indexFormat != 0) gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->indexBuffer);
  if (m_material) m_material->setPass(graphics, pass, matrices, passWord);
  if (g.indexFormat == 1 && g.indexCount > 0) gl.drawElements(GL_TRIANGLES, GLsizei(g.indexCount), GL_UNSIGNED_SHORT, nullptr);
}

// The target first shares the source's skeleton; the mesh's clone then replaces it with the one
// from the target model.
void MultiStreamSkeletalMeshSurface::cloneInto(bool cloneMaterial, bool, MultiStreamSkeletalMeshSurface& target) const {
  MultiStreamStaticMeshSurface::cloneInto(cloneMaterial, false, target);
  target.m_skeletonIndex = m_skeletonIndex;
  target.m_skeleton = m_skeleton;
}

// Appends one skinned point per index, in triangle order, using the skeleton's current matrices.
// It adds nothing when the data is no longer in main memory or no skeleton is bound. Only stream 0
// is searched for positions, weights and joint indices.
void MultiStreamSkeletalMeshSurface::getDeformedGeometry(DynamicArray<Point3_float>& out) const {
  const StaticGeometry& g = *m_geometry;
  if (g.streamCount == 0 || !m_skeleton) return;
  const StaticGeometryStream& st = g.streams[0];
  const s32 vertices = st.data.count() / st.stride;
  if (vertices == 0 || !g.indicesInMemory()) return;
  const DynamicArray<Matrix_float>& matrices = m_skeleton->vertexMatrices();
  const VertexElement* position = nullptr;
  const VertexElement* weights = nullptr;
  const VertexElement* indices[3] = {nullptr, nullptr, nullptr};
  for (const VertexElement& e : st.elements) {
    if (e.usage == kUsagePosition && !position) position = &e;
    if (e.usage == kUsageJointWeights && !weights) weights = &e;
    if (e.usage == kUsageJointIndices) {
      // One slot for each type jointOf reads, and the first element of a type wins.
      const s32 slot = e.type == kSkinIndices4 ? 0 : e.type == kSkinIndices ? 1 : 2;
      if (!indices[slot]) indices[slot] = &e;
    }
  }
  if (!position || !weights) return;
  for (s32 i = 0; i < g.indexCount; ++i) {
    const u32 v = g.index(i);
    if (v >= u32(vertices)) continue;
    const u8* base = st.data.items() + s64(v) * st.stride;
    Point3_float p;
    if (position->type == kFloat3) {
      p.set(floatAt(base + position->offset), floatAt(base + position->offset + 4), floatAt(base + position->offset + 8));
    } else {
      // Positions that are not kFloat3 are read as three half floats, two bytes apart.
      p.set(halfAt(base + position->offset), halfAt(base + position->offset + 2), halfAt(base + position->offset + 4));
    }
    float w[4];
    // Byte weights are scaled to 0..1: 255 gives 1 and 51 gives 0.2.
    for (s32 k = 0; k < 4; ++k)
      w[k] = weights->type == kFloat4 ? floatAt(base + weights->offset + 4 * k) : float(base[weights->offset + k]) / 255.0f;
    for (const VertexElement* e : indices) {
      if (!e) continue;
      Point3_float sum(0, 0, 0);
      for (s32 k = 0; k < 4; ++k) {
        const s32 j = jointOf(base + e->offset, e->type, k);
        // Checked when the skeleton was bound; kept safe all the same.
        if (j < 0 || j >= matrices.count()) continue;
        // Blends the point as moved by each joint. With weights 0.75 and 0.25 and transformed x of
        // 4 and 8, the sum is 3 + 2 = 5. The weights are not normalised here, so they must already
        // add up to 1.
        const Point3_float q = matrices[j].transformPoint(p);
        sum.x += w[k] * q.x;
        sum.y += w[k] * q.y;
        sum.z += w[k] * q.z;
      }
      out.add(sum);
    }
  }
}

// --- Mesh.

Fp::Mesh* MultiStreamSkeletalMesh_creator::create(InputStream& stream, ModelMeta& meta) {
  return std::make_unique<MultiStreamSkeletalMesh>(stream, meta).release();
}

MultiStreamSkeletalMesh::MultiStreamSkeletalMesh(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  u8 reserved[12];
  stream.fread(reserved, 12);
  // Taken as signed, so 0xFFFFFFFF becomes -1. The range is checked in resolveReferences.
  m_referenceJoint = s32(stream.fread_le_u32());
  m_sphere.read_le(stream);
  const u32 n = stream.fread_le_u32();
  // Checked before the first surface is allocated, so a damaged count fails early.
  Fp::detail::checkCount(stream, n, 41, "skinned mesh surface count beyond the data");
  for (u32 s = 0; s < n; ++s) addSurface().read(stream, meta);
}

MultiStreamSkeletalMesh::~MultiStreamSkeletalMesh() = default;

// The surface is listed before it is read, so the mesh already holds it should the read fail. The
// slot is null while new runs, so a failed allocation leaves no stray pointer in the list.
MultiStreamSkeletalMeshSurface& MultiStreamSkeletalMesh::addSurface() {
  MultiStreamSkeletalMeshSurface*& entry = m_surfaces.items.add();
  entry = nullptr;
  entry = new MultiStreamSkeletalMeshSurface();
  return *entry;
}

// Must run after the model's skeletons are loaded and before the mesh is drawn, as render does
// nothing without a skeleton. It relies on failCorrupt not returning, since the skeleton is used
// straight after the test for null.
void MultiStreamSkeletalMesh::resolveReferences(ModelMeta& meta) {
  auto& tables = tModelMeta<Fp::Tc>::of(meta);
  const Fp::ModelComponentCollection_Skeleton* skeletons = Fp::ModelComponentCollection_Skeleton::find(meta);
  for (MultiStreamSkeletalMeshSurface* surface : m_surfaces.items) {
    Fp::Skeleton* skeleton = skeletons ? skeletons->at(s32(surface->skeletonIndex())) : nullptr;
    if (!skeleton) tables.failCorrupt("skinned mesh skeleton position outside the model's skeletons");
    // With 24 joints, indices up to 23 pass.
    if (surface->largestJointIndex() >= skeleton->nJoints())
      tables.failCorrupt("skinned mesh joint index outside its skeleton");
    surface->setSkeleton(skeleton);
  }
  if (!m_surfaces.items.isEmpty()) {
    const Fp::Skeleton& first = *m_surfaces.items[0]->skeleton();
    if (m_referenceJoint < 0 || m_referenceJoint >= first.nJoints())
      tables.failCorrupt("skinned mesh reference joint outside its skeleton");
  }
}

// Later surfaces move down by one. Removing surface 0 makes the next surface's skeleton the one
// the mesh's bounds depend on, which is why referenceMatrix checks the joint's range again.
void MultiStreamSkeletalMesh::removeSurface(s32 i) {
  if (i < 0 || i >= m_surfaces.items.count()) return;
  delete m_surfaces.items[i];
  m_surfaces.items.removeAt(i);
}

// Null means that the stored sphere is used unmoved. The pointer leads into the skeleton's own
// array, so it shows the current pose and should not be kept.
const Matrix_float* MultiStreamSkeletalMesh::referenceMatrix() const {
  if (m_surfaces.items.isEmpty()) return nullptr;
  Fp::Skeleton* skeleton = m_surfaces.items[0]->skeleton();
  if (!skeleton || m_referenceJoint < 0 || m_referenceJoint >= skeleton->nJoints()) return nullptr;
  return &skeleton->vertexMatrices()[m_referenceJoint];
}

// The node is ignored because the joint's matrix already places the sphere.
void MultiStreamSkeletalMesh::getBoundingSphere(const Fp::Space&, BoundingSphere_float& out) const {
  const Matrix_float* m = referenceMatrix();
  if (!m) {
    out = m_sphere;
    return;
  }
  out.centre = m->transformPoint(m_sphere.centre);
  float largest = 0;
  // The radius grows with the longest axis: squared row lengths of 1, 4 and 1 double it.
  for (s32 row = 0; row < 3; ++row) {
    const float* r = m->m + 4 * row;
    const float l = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    if (l > largest) largest = l;
  }
  out.radius = m_sphere.radius * std::sqrt(largest);
}

// Moves the sphere by the reference joint first and by the view after that, then returns the
// frustum's answer; 0 means that nothing is drawn.
int MultiStreamSkeletalMesh::bound(const Fp::Frustum& frustum, const Matrix_float& modelView) const {
  const Matrix_float* m = referenceMatrix();
  Matrix_float placed = modelView;
  // Row-vector product vertexMatrix x modelView (Space.h).
  if (m) multiply(placed, modelView, *m);
  BoundingSphere_float view;
  m_sphere.getTransformed(placed, view);
  return frustum.boundSphere(view.centre, view.radius);
}

// The skinned points are already placed by the joints, so the segment is tested as given, without
// going through the node. On a miss the result is kNoIntersection and hit is left untouched, so
// callers must test the value before using hit.
float MultiStreamSkeletalMesh::intersectSegmentMin(const Fp::Space&, const Point3_float& start,
                                                   const Vector3_float& delta,
                                                   const Fp::RenderableSurface*& hit) const {
  float best = kNoIntersection;
  DynamicArray<Point3_float> triangles;
  for (const MultiStreamSkeletalMeshSurface* surface : m_surfaces.items) {
    triangles.removeAll();
    surface->getDeformedGeometry(triangles);
    float value = kNoIntersection;
    for (s32 t = 0; t + 2 < triangles.count(); t += 3) {
      const float r = intersectSegmentVsTriangle(start, delta, triangles[t], triangles[t + 1], triangles[t + 2],
                                                 kSegmentEpsilon);
      if (r < value) value = r;
    }
    if (value < best) {
      best = value;
      hit = surface;
    }
  }
  return best;
}

// Registers the skeleton for updates along with the node. removeFrom looks up surface 0 afresh, so
// that surface must keep its skeleton while the mesh is in the scene.
void MultiStreamSkeletalMesh::addTo(Fp::Space& node, Fp::Scene& scene) {
  if (!m_surfaces.items.isEmpty() && m_surfaces.items[0]->skeleton())
    scene.addUpdateable(*m_surfaces.items[0]->skeleton());
  Renderable::addTo(node, scene);
}

void MultiStreamSkeletalMesh::removeFrom(Fp::Space& node, Fp::Scene& scene) {
  if (!m_surfaces.items.isEmpty() && m_surfaces.items[0]->skeleton())
    scene.removeUpdateable(*m_surfaces.items[0]->skeleton());
  Renderable::removeFrom(node, scene);
}

// A negative determinant of joint 0's upper 3x3 part means a mirrored pose: a scale of (-1, 1, 1)
// gives -1. This tests joint 0, not the reference joint.
int MultiStreamSkeletalMesh::getModelMatrix(const Fp::Space&, Matrix_float& out) const {
  out = m_modelMatrix;
  if (m_surfaces.items.isEmpty()) return 0;
  Fp::Skeleton* skeleton = m_surfaces.items[0]->skeleton();
  if (!skeleton || skeleton->nJoints() == 0) return 0;
  return Fp::determinant3x3(skeleton->vertexMatrices()[0]) < 0 ? kMirrored : 0;
}

// Geometry is shared, while skeletons and materials are looked up in the target by their position
// in the source. The target's tables must therefore be filled in the same order before meshes are
// cloned. Flags with all bits set ask for new materials instead of a lookup.
Fp::Mesh* MultiStreamSkeletalMesh::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto copy = std::make_unique<MultiStreamSkeletalMesh>();
  copy->m_referenceJoint = m_referenceJoint;
  copy->m_sphere = m_sphere;
  const bool cloneMaterials = flags == 0xFFFFFFFFu;
  const Fp::ModelComponentCollection_Skeleton* from = Fp::ModelComponentCollection_Skeleton::find(source);
  const Fp::ModelComponentCollection_Skeleton* to = Fp::ModelComponentCollection_Skeleton::find(target);
  for (const MultiStreamSkeletalMeshSurface* surface : m_surfaces.items) {
    MultiStreamSkeletalMeshSurface& made = copy->addSurface();
    surface->cloneInto(cloneMaterials, false, made);
    // The copy's skeleton at the source skeleton's position; none when the
    // copy has no such skeleton.
    const s32 position = from && surface->skeleton() ? from->indexOf(*surface->skeleton()) : -1;
    made.setSkeleton(to ? to->at(position) : nullptr);
    if (cloneMaterials || !surface->material()) continue;
    const s32 at = source.index(*surface->material());
    // If the target has no material at that position, the copy keeps the source's material that
    // cloneInto gave it.
    if (at >= 0 && at < target.materials.count() && target.materials[at]) made.setMaterial(*target.materials[at]);
  }
  return copy.release();
}

void MultiStreamSkeletalMesh::addTo(ModelMeta& meta) const {
  auto& tables = tModelMeta<Fp::Tc>::of(meta);
  for (MultiStreamSkeletalMeshSurface* surface : m_surfaces.items) {
    tables.addRenderableSurface(*surface);
    if (Material* material = surface->material()) material->addTo(meta);
  }
}

// A shallow test: same type and same number of surfaces, with contents not compared. The type test
// must come first, as it makes the cast valid.
bool MultiStreamSkeletalMesh::equals(const Fp::Mesh& other) const {
  return other.getTypeInfo().typeId() == kTypeId &&
         static_cast<const MultiStreamSkeletalMesh&>(other).nSurfaces() == nSurfaces();
}

}  // namespace Rv

namespace Rv::ForceLink {
// The comma expression calls staticTypeInfo() while the variable is initialised; the stored value
// is simply true.
bool skeletalMeshes = (MultiStreamSkeletalMesh::staticTypeInfo(), true);
}  // namespace Rv::ForceLink
