#pragma once
// Rv::SimpleDynamicRenderable: a scene node that is its own renderable with
// a single surface whose vertices and indices the application rewrites at
// run time (the GUI's text objects: positions and texture coordinates in
// one stream of 20 bytes).
//
// The application declares the vertex layout (addVertexElement, addStream),
// the buffer sizes (vertex count, index format and count) and the draw
// batches, uploads the node's surface to a graphics context, then fills
// the buffers through lock / unlock. Each context holds three sets of
// buffers, one per slot of Rv::simpleMeshSurfaceRepository, created empty
// (streaming use) on the first upload and deleted on the last removal;
// `current` chooses the set written and drawn, so that one set can be
// rewritten while the GPU may still read an earlier one. With drawPrevious
// set, drawing uses the set before the current one ((current + 2) mod 3).
//
// Drawing binds each element by its usage alone: usage 6 as two floats at
// the texture-coordinate location of its usage index, usage 10 as four
// normalised unsigned bytes at the colour location, any other usage as
// three floats at the position location; an element whose location the
// pass lacks is skipped. Each batch then draws its primitive (0 points, 1
// lines, 2 line strip, 3 triangles, 4 triangle fan, 5 triangle strip) from
// the indices (16- or 32-bit) or, without indices, from the vertices. A
// batch that reaches past the declared buffer sizes, or has an unknown
// primitive, is not drawn.
//
// The renderable is never culled. Main thread only.
#include "rv/scene/Renderable.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Transformable.h"
#include "rv/Types.h"
#include "rv/VertexElement.h"

namespace Rv {

class SimpleDynamicRenderable : public Fp::Transformable, public Fp::Renderable, public Fp::RenderableSurface {
 public:
  static constexpr s32 kMaxElements = 16;
  static constexpr s32 kMaxStreams = 2;
  static constexpr s32 kMaxBatches = 2;
  static constexpr s32 kBufferSets = 3;

  enum Primitive : u32 {
    kPoints = 0,
    kLines = 1,
    kLineStrip = 2,
    kTriangles = 3,
    kTriangleFan = 4,
    kTriangleStrip = 5,
  };

  struct Element {
    u32 type = 0;
    u32 offset = 0;
    u8 stream = 0;  // always 0
    u8 one = 1;
    u8 usage = 0;
    u8 usageIndex = 0;
  };

  struct Batch {
    u32 primitive = kTriangles;
    s32 first = 0;
    s32 count = 0;
  };

  // An empty node: no material, elements, streams or batches, sizes 0;
  // three repository slots taken.
  SimpleDynamicRenderable();
  // Returns the slots; the node's hold on itself as its renderable ends
  // without deleting it.
  ~SimpleDynamicRenderable() override;

  // --- Layout. addVertexElement appends an element in stream 0 at the end
  // of the ones declared (the largest offset + size; sizes as
  // Rv::vertexElementSize) and returns its offset; addStream appends a
  // stride and returns its position. Beyond kMaxElements elements or
  // kMaxStreams streams nothing is added and they answer -1.
  s32 addVertexElement(VertexElementType type, VertexElementUsage usage, int usageIndex);
  s32 addStream(int stride);
  s32 elementCount() const { return m_elementCount; }
  const Element& element(s32 i) const { return m_elements[i]; }
  s32 streamCount() const { return m_streamCount; }
  s32 stride(s32 stream) const { return m_strides[stream]; }

  // --- Sizes of the buffers (set before upload). indexFormat: 0 none, 1
  // 16-bit, 2 32-bit.
  void setVertexCount(s32 count) { m_vertexCount = count; }
  void setIndexFormat(u8 format) { m_indexFormat = format <= 2 ? format : 0; }
  void setIndexCount(s32 count) { m_indexCount = count; }
  s32 vertexCount() const { return m_vertexCount; }
  u8 indexFormat() const { return m_indexFormat; }
  s32 indexCount() const { return m_indexCount; }

  // --- Batches. addBatch answers the batch's position, -1 beyond
  // kMaxBatches; batch(i) may be changed in place.
  s32 addBatch(u32 primitive, s32 first, s32 count);
  void clearBatches() { m_batchCount = 0; }
  s32 batchCount() const { return m_batchCount; }
  Batch& batch(s32 i) { return m_batches[i]; }

  // --- Buffer sets.
  s32 current() const { return m_current; }
  void setCurrent(s32 set) { m_current = ((set % kBufferSets) + kBufferSets) % kBufferSets; }
  bool drawPrevious() const { return m_drawPrevious; }
  void setDrawPrevious(bool value) { m_drawPrevious = value; }
  // The set drawing uses.
  s32 drawnSet() const { return m_drawPrevious ? (m_current + 2) % kBufferSets : m_current; }
  s32 slot(s32 set) const { return m_slots[set]; }

  // --- Writing. lock binds the current set's buffer and maps it for
  // writing (on a context without buffer mapping: a scratch area that
  // unlock copies into the buffer); null when the stream does not exist,
  // the node is not uploaded to the context, or the buffer does not fit
  // the scratch area. unlock binds, unmaps (or copies) and unbinds.
  void* lockVertexStream(GraphicsContext& context, int stream);
  void unlockVertexStream(GraphicsContext& context, int stream);
  void* lockIndexStream(GraphicsContext& context);
  void unlockIndexStream(GraphicsContext& context);

  // --- Renderable: one surface (itself), never culled.
  s32 nSurfaces() const override { return 1; }
  const Fp::RenderableSurface* surface(s32) const override { return this; }
  Fp::RenderableSurface* surface(s32) override { return this; }
  // Nothing to remove: the node is its only surface.
  void removeSurface(s32) override {}
  // The node's world position, radius 0.
  void getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const override;
  int bound(const Fp::Space&, const Fp::Camera&) override { return 1; }
  int bound(const Fp::Frustum&, const Matrix_float&) const override { return 1; }
  // Not pickable: 2.0.
  float intersectSegmentMin(const Fp::Space& node, const Point3_float& start, const Vector3_float& delta,
                            const Fp::RenderableSurface*& hit) const override;
  using Fp::Renderable::addTo;
  using Fp::Renderable::removeFrom;
  using Fp::Transformable::addTo;
  using Fp::Transformable::removeFrom;

  // --- Surface.
  // The material (RenderableSurfaceBase), current set 0, one more use of
  // each slot; the first use on the context creates the buffers of all
  // three sets.
  void upload(GraphicsContext& context, bool freeMainMemory) override;
  // The material, one use fewer of each slot; the last use deletes the
  // buffers of all three sets.
  void removeFrom(GraphicsContext& context) override;
  // Nothing: no vertex data are kept in main memory.
  void freeFromMainMemory() override {}
  s32 sizeInMainMemory() const override { return 0; }
  Material* material() const override { return m_material.get(); }
  void setMaterial(Material& material) override { m_material = &material; }
  void render(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const override;

 private:
  void* lock(GraphicsContext& context, u32 target, s32 stream);
  void unlock(GraphicsContext& context, u32 target, s32 stream);
  s32 bufferSize(s32 stream) const;

  SharedPointer<Material> m_material;
  s32 m_slots[kBufferSets];
  s32 m_current = 0;
  Element m_elements[kMaxElements];
  s32 m_elementCount = 0;
  s32 m_vertexCount = 0;
  u8 m_indexFormat = 0;
  s32 m_indexCount = 0;
  s32 m_strides[kMaxStreams] = {0, 0};
  s32 m_streamCount = 0;
  Batch m_batches[kMaxBatches];
  s32 m_batchCount = 0;
  bool m_drawPrevious = false;
  // The buffer mapped through the scratch area, while locked.
  u32 m_scratchTarget = 0;
};

}  // namespace Rv
