/*
 * Reads, uploads, draws and copies meshes that do not deform, and provides the stream binding that
 * skinned surfaces reuse. Each surface points to geometry that its clones share, and the
 * geometry's slot leads to one counted set of GL buffers per context. To draw, the mesh computes
 * its matrices and tests its bounding sphere, then passes the result to each surface in the upper
 * bits of the pass word. A surface wholly in view is drawn in one call; otherwise its culling tree
 * picks the index ranges. Segment tests and boxes work from the copy in main memory and find
 * nothing once that is freed.
 */
#include "rv/scene/MultiStreamStaticMesh.h"

#include "SceneRead.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Frustum.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/Intersection.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/ModelMeta.h"
#include "rv/scene/PassAttributes.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Rv {

namespace {

// The attribute location a pass gives an element's usage; negative when
// the pass has none.
s32 attributeLocation(const PassParameters_* pass, const VertexElement& e) {
  // Usages not named here fall to the normal's location, whereas the skinned version skips them.
  switch (e.usage) {
    case kUsageColor:
      return passAttributeLocation(pass, kPassColor);
    case kUsageTexCoord:
      return e.usageIndex < 8 ? passAttributeLocation(pass, kPassTex0 + e.usageIndex) : -1;
    case kUsagePosition:
      return passAttributeLocation(pass, kPassPosition);
    default:
      return passAttributeLocation(pass, kPassNormal);
  }
}

// A pending range of indices [start, end) that adjacent visible nodes
// extend and a gap draws.
struct PendingRange {
  // Equal ends make the range empty, so flushing before any node has been taken draws nothing.
  s64 start = -1;
  s64 end = -1;
};

// With an index buffer bound, the pointer argument is a byte offset, at two bytes an index: start
// 300 becomes offset 600.
void drawIndices(const GlFunctions& gl, s64 start, s64 count) {
  gl.drawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
                  reinterpret_cast<const void*>(static_cast<uintptr_t>(start * 2)));
}

// The node walk over the culling tree (validated when read: links point
// forward and nest, depth at most StaticGeometry::kMaxTreeDepth).
class RangeWalk {
 public:
  // Keeps references to its arguments, so it must not outlive them.
  RangeWalk(const StaticGeometry& geometry, const Fp::Frustum* frustum, const Matrix_float& modelView,
            const GlFunctions& gl)
      : m_nodes(geometry.nodes), m_frustum(frustum), m_modelView(modelView), m_gl(gl) {}

  // The first child follows its parent directly and secondChild holds the position of the other; 0
  // there marks a leaf. Only a node that crosses the frustum (3) and has children is split; any
  // other visible node is taken whole.
  void walk(u32 i) {
    const StaticGeometryNode& node = m_nodes[s32(i)];
    int cull = 1;
    if (m_frustum) {
      BoundingSphere_float view;
      node.sphere.getTransformed(m_modelView, view);
      cull = m_frustum->boundSphere(view.centre, view.radius);
    }
    if (cull == 0) return;
    if (cull == 3 && node.secondChild != 0) {
      walk(i + 1);
      walk(node.secondChild);
      return;
    }
    // Joins neighbouring ranges into one draw call. With [0, 300) pending, a node of 150 indices
    // from 300 extends it to [0, 450); a node starting at 600 then draws those 450 and begins a
    // new range.
    if (s64(node.first) == m_pending.end) {
      m_pending.end += node.count;
      return;
    }
    flush();
    m_pending.start = node.first;
    m_pending.end = s64(node.first) + node.count;
  }

  // Does not clear the pending range. walk overwrites it straight after, and drawRanges flushes
  // once at the end; a second flush in a row would draw the same indices again.
  void flush() {
    if (m_pending.end > m_pending.start) drawIndices(m_gl, m_pending.start, m_pending.end - m_pending.start);
  }

 private:
  const DynamicArray<StaticGeometryNode>& m_nodes;
  const Fp::Frustum* m_frustum;
  const Matrix_float& m_modelView;
  const GlFunctions& m_gl;
  PendingRange m_pending;
};

}  // namespace

// --- Surface.

MultiStreamStaticMeshSurface::~MultiStreamStaticMeshSurface() = default;

void MultiStreamStaticMeshSurface::read(InputStream& stream, ModelMeta& meta) {
  stream.fread_le_u32();
  m_platform = stream.fread_u8();
  u8 reserved[3 + 16];
  stream.fread(reserved, s32(sizeof reserved));
  const u32 material = stream.fread_le_u32();
  if (material >= u32(meta.materials.count()) || !meta.materials[s32(material)])
    Fp::detail::corrupt(stream, "static mesh material position outside the model's materials");
  m_material = meta.materials[s32(material)];
  m_geometry = new StaticGeometry();
  m_geometry->read(stream, m_platform);
  // A flag is set for each stream the geometry has; bindStreams skips the others.
  for (s32 s = 0; s < StaticGeometry::kMaxStreams; ++s) m_streamLoaded[s] = s < m_geometry->streamCount ? 1 : 0;
}

// The first use on a context creates the buffers; later ones, including those of clones that share
// the geometry, only raise the count. Each call needs a matching removeFrom. The data comes from
// main memory, so it must not be freed before the first upload on every context that needs it.
void MultiStreamStaticMeshSurface::upload(GraphicsContext& context, bool freeMainMemory) {
  RenderableSurfaceBase::upload(context, freeMainMemory);
  StaticGeometry& g = *m_geometry;
  SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(g.slot);
  if (node.useCount == 0) {
    const GlFunctions& gl = context.gl();
    // Name 0 is the index buffer and name 1 + s belongs to stream s.
    GLuint names[1 + StaticGeometry::kMaxStreams] = {0, 0, 0};
    gl.genBuffers(GLsizei(1 + g.streamCount), names);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[0]);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indexData.count()), g.indexData.items(), GL_STATIC_DRAW);
    node.indexBuffer = names[0];
    node.indexBufferSize = g.indexData.count();
    for (s32 s = 0; s < g.streamCount; ++s) {
      const StaticGeometryStream& st = g.streams[s];
      gl.bindBuffer(GL_ARRAY_BUFFER, names[1 + s]);
      gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.data.count()), st.data.items(), GL_STATIC_DRAW);
      node.vertexBuffers[s] = names[1 + s];
      node.vertexBufferSizes[s] = st.data.count();
    }
    gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  ++node.useCount;
  // Only after the upload, which still reads the data.
  if (freeMainMemory) freeFromMainMemory();
}

// Undoes one upload. With two clones uploaded the count is 2: the first removal leaves the buffers
// alone, and the second deletes them.
void MultiStreamStaticMeshSurface::removeFrom(GraphicsContext& context) {
  RenderableSurfaceBase::removeFrom(context);
  SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(m_geometry->slot);
  if (node.useCount == 0) return;
  if (--node.useCount > 0 || node.indexBuffer == 0) return;
  const GlFunctions& gl = context.gl();
  GLuint index = node.indexBuffer;
  gl.deleteBuffers(1, &index);
  // Goes by the names recorded in the node, where 0 means that no buffer was made.
  for (s32 s = 0; s < SimpleMeshSurfaceManagerNode::kMaxStreams; ++s) {
    if (node.vertexBuffers[s] == 0) continue;
    GLuint name = node.vertexBuffers[s];
    gl.deleteBuffers(1, &name);
  }
  // Resets the names along with the count, so a later upload starts afresh.
  node = SimpleMeshSurfaceManagerNode();
}

void MultiStreamStaticMeshSurface::freeFromMainMemory() { m_geometry->freeFromMainMemory(); }

s32 MultiStreamStaticMeshSurface::sizeInMainMemory() const { return m_geometry ? m_geometry->sizeInMainMemory() : 0; }

// Returns a bit mask of the locations it set, for the caller to enable: locations 0 and 3 give 9.
// The locator and formatter are parameters so that skinned surfaces can supply their own.
u32 MultiStreamStaticMeshSurface::bindStreams(const GlFunctions& gl, const SimpleMeshSurfaceManagerNode& node,
                                               const PassParameters_* pass, AttributeLocator locate,
                                               AttributeFormatter format) const {
  const StaticGeometry& g = *m_geometry;
  u32 mask = 0;
  for (s32 s = 0; s < g.streamCount; ++s) {
    if (!m_streamLoaded[s]) continue;
    const StaticGeometryStream& st = g.streams[s];
    // Must come before the pointers are set: glVertexAttribPointer records the array buffer bound
    // at that moment, and the element offset counts from its start.
    gl.bindBuffer(GL_ARRAY_BUFFER, node.vertexBuffers[s]);
    for (const VertexElement& e : st.elements) {
      const s32 location = locate(pass, e);
      if (location < 0) continue;
      const VertexAttributeFormat f = format(e.type);
      gl.vertexAttribPointer(GLuint(location), f.components, f.glType, f.normalized, st.stride,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(e.offset)));
      // Shifting a 32-bit value by 32 or more is undefined, so higher locations stay out of the
      // mask.
      if (location < 32) mask |= 1u << location;
    }
  }
  return mask;
}

// The mesh's render packs passWord with the pass number in the low 16 bits and the frustum result
// in the two bits above. Pass 2 with result 3 is 0x30002.
void MultiStreamStaticMeshSurface::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                          unsigned passWord) const {
  if (!m_streamLoaded[0] && !m_streamLoaded[1]) return;
  const StaticGeometry& g = *m_geometry;
  GraphicsContext& context = *graphics.m_context;
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(g.slot);
  // Not on this context: nothing to draw from.
  if (!node || node->useCount == 0) return;
  const GlFunctions& gl = context.gl();
  graphics.setVertexAttribArrayEnable(bindStreams(gl, *node, pass, attributeLocation, vertexAttributeFormat));
  if (g.indexFormat != 0) gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->indexBuffer);
  if (m_material) m_material->setPass(graphics, pass, matrices, passWord);
  if (g.indexFormat != 1) return;
  // Result 1 means that the whole mesh is in view and needs no finer test. A tree of one node is
  // no help either, as drawRanges starts at node 1.
  const bool crossing = ((passWord >> 16) & 3) != 1;
  if (crossing && g.nodes.count() > 1) {
    Matrix_float modelView;
    // The second of the three matrices laid out by calculateRenderMatrices is the model view.
    std::memcpy(modelView.m, matrices + 16, sizeof modelView.m);
    drawRanges(graphics, modelView);
  } else if (g.indexCount > 0) {
    drawIndices(gl, 0, g.indexCount);
  }
}

// One walk covers both children, so a range can continue from the first into the second. The last
// range is still pending when the walks end, hence the final flush.
void MultiStreamStaticMeshSurface::drawRanges(Graphics& graphics, const Matrix_float& modelView) const {
  const StaticGeometry& g = *m_geometry;
  RangeWalk walk(g, graphics.m_frustum, modelView, graphics.m_context->gl());
  // The root was tested with the whole mesh; its children are walked.
  walk.walk(1);
  if (g.nodes[0].secondChild != 0) walk.walk(g.nodes[0].secondChild);
  walk.flush();
}

// Geometry is shared in either case, and with it the buffer slot. A cloned material is also
// entered in the repository, as a loaded one is.
void MultiStreamStaticMeshSurface::cloneInto(bool cloneMaterial, bool, MultiStreamStaticMeshSurface& target) const {
  if (cloneMaterial && m_material) {
    Material* copy = m_material->clone();
    target.m_material = copy;
    materialRepository.add(*copy, false);
  } else {
    target.m_material = m_material;
  }
  target.m_geometry = m_geometry;
  for (s32 s = 0; s < StaticGeometry::kMaxStreams; ++s) target.m_streamLoaded[s] = m_streamLoaded[s];
  target.m_platform = m_platform;
}

// Appends points in model space, three to a triangle. Indexed geometry gives one point per index,
// so a box of 24 vertices and 36 indices yields 36; otherwise the vertices are taken in order.
void MultiStreamStaticMeshSurface::getGeometry(DynamicArray<Point3_float>& out) const {
  const StaticGeometry& g = *m_geometry;
  const s32 vertices = g.verticesInMemory();
  if (vertices == 0 || !g.findElement(0, kUsagePosition)) return;
  if (g.indexFormat != 0) {
    if (!g.indicesInMemory()) return;
    for (s32 i = 0; i < g.indexCount; ++i) g.position(s32(g.index(i)), out.add());
  } else {
    for (s32 v = 0; v < vertices; ++v) g.position(v, out.add());
  }
}

// Extends the box without clearing it, so that calculateAabb can gather several surfaces. Vertices
// count even when no index uses them.
void MultiStreamStaticMeshSurface::updateAabb(Aabb_float& box) const {
  const StaticGeometry& g = *m_geometry;
  const s32 vertices = g.verticesInMemory();
  Point3_float p;
  for (s32 v = 0; v < vertices; ++v)
    if (g.position(v, p)) box.add(p);
}

// --- Mesh.

Fp::Mesh* MultiStreamStaticMesh_creator::create(InputStream& stream, ModelMeta& meta) {
  return std::make_unique<MultiStreamStaticMesh>(stream, meta).release();
}

MultiStreamStaticMesh::MultiStreamStaticMesh(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  m_boundingSphere.read_le(stream);
  const u32 n = stream.fread_le_u32();
  // A surface record holds at least its header and the geometry's counts.
  Fp::detail::checkCount(stream, n, 41, "static mesh surface count beyond the data");
  for (u32 s = 0; s < n; ++s) addSurface().read(stream, meta);
}

MultiStreamStaticMesh::~MultiStreamStaticMesh() = default;

MultiStreamStaticMeshSurface& MultiStreamStaticMesh::addSurface() {
  // Listed first, so that the mesh frees it should its read fail.
  MultiStreamStaticMeshSurface*& entry = m_surfaces.items.add();
  // Null until new succeeds, so that the list holds no undefined pointer if the allocation fails.
  entry = nullptr;
  entry = new MultiStreamStaticMeshSurface();
  return *entry;
}

void MultiStreamStaticMesh::removeSurface(s32 i) {
  if (i < 0 || i >= m_surfaces.items.count()) return;
  delete m_surfaces.items[i];
  m_surfaces.items.removeAt(i);
}

void MultiStreamStaticMesh::getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const {
  m_boundingSphere.getTransformed(node.getWorldMatrix(), out);
}

int MultiStreamStaticMesh::bound(const Fp::Space& node, const Fp::Camera& camera) {
  return camera.bound(node.getWorldMatrix(), m_boundingSphere);
}

int MultiStreamStaticMesh::bound(const Fp::Frustum& frustum, const Matrix_float& modelView) const {
  BoundingSphere_float view;
  m_boundingSphere.getTransformed(modelView, view);
  return frustum.boundSphere(view.centre, view.radius);
}

// Takes the segment into model space once instead of moving every triangle out, so the world
// matrix must be invertible. An affine map keeps fractions along a segment, which is why the
// result needs no mapping back. On a miss hit stays untouched.
float MultiStreamStaticMesh::intersectSegmentMin(const Fp::Space& node, const Point3_float& start,
                                                 const Vector3_float& delta,
                                                 const Fp::RenderableSurface*& hit) const {
  Matrix_float inverse;
  node.getWorldMatrix().getInverse(inverse);
  const Point3_float s = inverse.transformPoint(start);
  const Vector3_float d = inverse.transformVector(delta);
  float best = kNoIntersection;
  DynamicArray<Point3_float> triangles;
  for (const MultiStreamStaticMeshSurface* surface : m_surfaces.items) {
    triangles.removeAll();
    surface->getGeometry(triangles);
    for (s32 t = 0; t + 2 < triangles.count(); t += 3) {
      const float r = intersectSegmentVsTriangle(s, d, triangles[t], triangles[t + 1], triangles[t + 2],
                                                 kSegmentEpsilon);
      if (r < best) {
        best = r;
        hit = surface;
      }
    }
  }
  return best;
}

// An empty mesh is not entered in the scene. removeFrom makes the same test, so at least one
// surface must remain until the mesh has been taken out.
void MultiStreamStaticMesh::addTo(Fp::Space& node, Fp::Scene& scene) {
  if (nSurfaces() > 0) Renderable::addTo(node, scene);
}

void MultiStreamStaticMesh::removeFrom(Fp::Space& node, Fp::Scene& scene) {
  if (nSurfaces() > 0) Renderable::removeFrom(node, scene);
}

// For use between two models: unless materials are cloned, each surface takes the target's
// material at the same position. If there is none, it keeps the source's.
Fp::Mesh* MultiStreamStaticMesh::clone(unsigned flags, const ModelMeta& source, ModelMeta& target) const {
  auto copy = std::make_unique<MultiStreamStaticMesh>();
  copy->m_boundingSphere = m_boundingSphere;
  const bool cloneMaterials = flags == 0xFFFFFFFFu;
  for (const MultiStreamStaticMeshSurface* surface : m_surfaces.items) {
    MultiStreamStaticMeshSurface& made = copy->addSurface();
    surface->cloneInto(cloneMaterials, false, made);
    if (cloneMaterials || !surface->material()) continue;
    // The target tables' material at the source material's position.
    const s32 position = source.index(*surface->material());
    if (position >= 0 && position < target.materials.count() && target.materials[position])
      made.setMaterial(*target.materials[position]);
  }
  return copy.release();
}

// Needs no tables: the copies either share the source's materials or get clones of them.
Fp::Mesh* MultiStreamStaticMesh::clone(bool cloneMaterials, bool) const {
  auto copy = std::make_unique<MultiStreamStaticMesh>();
  copy->m_boundingSphere = m_boundingSphere;
  for (const MultiStreamStaticMeshSurface* surface : m_surfaces.items) surface->cloneInto(cloneMaterials, false, copy->addSurface());
  return copy.release();
}

// Fills scratch, which must hold 48 floats, with the world matrix at 0, model view at 16 and
// projected at 32. multiply applies its last argument first, so a point goes through placement,
// then model, view and projection. A mesh out of view returns null with a count of 0 and scratch
// unwritten, though cull is still set.
const float* MultiStreamStaticMesh::calculateRenderMatrices(Graphics& graphics, const PassParameters_*,
                                                            const Matrix_float& placement, const Matrix_float& model,
                                                            float* scratch, s32& matrixCount, int* cull) const {
  matrixCount = 0;
  Matrix_float world, modelView, projected;
  multiply(world, model, placement);
  multiply(modelView, graphics.m_view, world);
  // Without a frustum the mesh counts as fully inside, so surfaces skip the tree walk.
  const int inside = graphics.m_frustum ? bound(*graphics.m_frustum, modelView) : 1;
  if (cull) *cull = inside;
  if (inside == 0) return nullptr;
  multiply(projected, graphics.m_projection, modelView);
  for (int i = 0; i < 16; ++i) {
    scratch[i] = world.m[i];
    scratch[16 + i] = modelView.m[i];
    scratch[32 + i] = projected.m[i];
  }
  matrixCount = 1;
  return scratch;
}

// Draws each surface once per pass of its material, and skips surfaces without one. If passBase is
// 4 and begin returns 2, passes 4 and 5 are drawn and end receives 6. render must stay between
// beginPass and endPass.
void MultiStreamStaticMesh::render(Graphics& graphics, const Matrix_float& world, const RenderFlags& flags) const {
  float block[48];
  s32 count = 0;
  int cull = 0;
  const float* matrices =
      calculateRenderMatrices(graphics, nullptr, world, Matrix_float::identity, block, count, &cull);
  if (!matrices) return;
  GraphicsContext& context = *graphics.m_context;
  for (const MultiStreamStaticMeshSurface* surface : m_surfaces.items) {
    const Material* material = surface->material();
    if (!material) continue;
    const s32 n = material->begin(context, s32(flags.passBase));
    for (s32 j = 0; j < n; ++j) {
      const s32 mode = s32(flags.passBase) + j;
      PassParameters_* pass = material->beginPass(context, mode);
      surface->render(graphics, pass, matrices, (unsigned(cull) << 16) | unsigned(mode));
      material->endPass(context, mode);
    }
    material->end(context, s32(flags.passBase) + n);
  }
}

// Lists the surfaces and lets each material enter itself. A surface already listed is not added
// twice.
void MultiStreamStaticMesh::addTo(ModelMeta& meta) const {
  auto& tables = tModelMeta<Fp::Tc>::of(meta);
  for (MultiStreamStaticMeshSurface* surface : m_surfaces.items) {
    tables.addRenderableSurface(*surface);
    if (Material* material = surface->material()) material->addTo(meta);
  }
}

// Compares type and surface count only; two meshes with different geometry can be equal here.
bool MultiStreamStaticMesh::equals(const Fp::Mesh& other) const {
  return other.getTypeInfo().typeId() == kTypeId &&
         static_cast<const MultiStreamStaticMesh&>(other).nSurfaces() == nSurfaces();
}

// The box is in model space, and it stays empty if no vertex data is in main memory.
void MultiStreamStaticMesh::calculateAabb(Aabb_float& box) const {
  box.setEmpty();
  for (const MultiStreamStaticMeshSurface* surface : m_surfaces.items) surface->updateAabb(box);
}

}  // namespace Rv
