/*
 * Draws geometry that the application writes into GL buffers while the program runs. Vertex
 * elements, streams and batches describe the layout first; upload then makes kBufferSets sets of
 * buffers, lock and unlock give write access to the set m_current names, and render draws from the
 * set drawnSet() names. The buffer names live in the context, reached through m_slots, where a use
 * count decides when they are made and deleted. The object is scene node, renderable and surface
 * in one.
 */
#include "rv/scene/SimpleDynamicRenderable.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/Intersection.h"
#include "rv/scene/PassAttributes.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/scene/Space.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace Rv {

namespace {

constexpr GLenum kPrimitives[] = {GL_POINTS,    GL_LINES,        GL_LINE_STRIP,
                                  GL_TRIANGLES, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP};

const void* byteOffset(s64 offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }

}  // namespace

SimpleDynamicRenderable::SimpleDynamicRenderable() {
  // One repository slot per buffer set. The slot number is the same for every context, while the
  // buffers behind it belong to the context asked.
  for (s32& slot : m_slots) slot = simpleMeshSurfaceRepository.add();
  // The node shows itself: its renderable is its own Renderable part,
  // counted once.
  setRenderable(this);
}

SimpleDynamicRenderable::~SimpleDynamicRenderable() {
  // Let go of the hold on itself without the count reaching 0 (which
  // would delete the node from inside its own destructor).
  addReference();
  setRenderable(nullptr);
  for (s32 slot : m_slots) simpleMeshSurfaceRepository.remove(slot);
}

s32 SimpleDynamicRenderable::addVertexElement(VertexElementType type, VertexElementUsage usage, int usageIndex) {
  if (m_elementCount >= kMaxElements) return -1;
  // The new element starts where the furthest existing one ends, without padding: after elements
  // of 12 and 4 bytes the third gets offset 16.
  u32 offset = 0;
  for (s32 i = 0; i < m_elementCount; ++i) {
    const u32 end = m_elements[i].offset + u32(vertexElementSize(m_elements[i].type));
    if (end > offset) offset = end;
  }
  Element& e = m_elements[m_elementCount++];
  e.type = type;
  e.offset = offset;
  e.stream = 0;
  e.one = 1;
  e.usage = usage;
  e.usageIndex = u8(usageIndex);
  return s32(offset);
}

s32 SimpleDynamicRenderable::addStream(int stride) {
  if (m_streamCount >= kMaxStreams) return -1;
  m_strides[m_streamCount] = stride;
  return m_streamCount++;
}

s32 SimpleDynamicRenderable::addBatch(u32 primitive, s32 first, s32 count) {
  // The range and the primitive are not checked here; render skips a batch that does not fit.
  if (m_batchCount >= kMaxBatches) return -1;
  m_batches[m_batchCount] = {primitive, first, count};
  return m_batchCount++;
}

s32 SimpleDynamicRenderable::bufferSize(s32 stream) const {
  // Callers pass kMaxStreams to mean the index buffer; addStream keeps m_streamCount at or below
  // it, so such a call falls through to the index size. Format 1 takes 2 bytes per index and
  // format 2 takes 4, so 300 indices of format 1 need 600 bytes. The 64-bit product cannot wrap,
  // and a size above 0x7FFFFFFF is reported as 0.
  if (stream < m_streamCount) {
    const s64 n = s64(m_strides[stream]) * m_vertexCount;
    return n > 0 && n <= 0x7FFFFFFF ? s32(n) : 0;
  }
  const s64 n = s64(m_indexFormat) * m_indexCount * 2;
  return n > 0 && n <= 0x7FFFFFFF ? s32(n) : 0;
}

void SimpleDynamicRenderable::getBoundingSphere(const Fp::Space& node, BoundingSphere_float& out) const {
  out = BoundingSphere_float(node.getWorldMatrix().getTranslation(), 0.0f);
}

float SimpleDynamicRenderable::intersectSegmentMin(const Fp::Space&, const Point3_float&, const Vector3_float&,
                                                   const Fp::RenderableSurface*&) const {
  return kNoIntersection;
}

void SimpleDynamicRenderable::upload(GraphicsContext& context, bool freeMainMemory) {
  RenderableSurfaceBase::upload(context, freeMainMemory);
  m_current = 0;
  // The last set's count stands for all sets, since they rise and fall together. It is read before
  // the increment, so only the first user creates buffers; later uploads just add a use, and each
  // needs its own removeFrom.
  const bool first = context.simpleMeshSurfaceNode(m_slots[kBufferSets - 1]).useCount == 0;
  for (s32 set = 0; set < kBufferSets; ++set) ++context.simpleMeshSurfaceNode(m_slots[set]).useCount;
  if (!first) return;
  const GlFunctions& gl = context.gl();
  for (s32 set = 0; set < kBufferSets; ++set) {
    SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(m_slots[set]);
    for (s32 s = 0; s < m_streamCount; ++s) {
      GLuint name = 0;
      gl.genBuffers(1, &name);
      gl.bindBuffer(GL_ARRAY_BUFFER, name);
      // A null pointer reserves storage without filling it. A mapped buffer keeps this size, so
      // strides and counts must be set before upload.
      gl.bufferData(GL_ARRAY_BUFFER, bufferSize(s), nullptr, GL_STREAM_DRAW);
      node.vertexBuffers[s] = name;
      node.vertexBufferSizes[s] = bufferSize(s);
    }
    if (m_indexFormat != 0) {
      GLuint name = 0;
      gl.genBuffers(1, &name);
      gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
      gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, bufferSize(kMaxStreams), nullptr, GL_STREAM_DRAW);
      node.indexBuffer = name;
      node.indexBufferSize = bufferSize(kMaxStreams);
    }
  }
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SimpleDynamicRenderable::removeFrom(GraphicsContext& context) {
  RenderableSurfaceBase::removeFrom(context);
  // Without this test a surplus call would take the counts below 0.
  if (context.simpleMeshSurfaceNode(m_slots[kBufferSets - 1]).useCount == 0) return;
  for (s32 set = 0; set < kBufferSets; ++set) --context.simpleMeshSurfaceNode(m_slots[set]).useCount;
  if (context.simpleMeshSurfaceNode(m_slots[kBufferSets - 1]).useCount > 0) return;
  const GlFunctions& gl = context.gl();
  for (s32 set = 0; set < kBufferSets; ++set) {
    SimpleMeshSurfaceManagerNode& node = context.simpleMeshSurfaceNode(m_slots[set]);
    for (u32& name : node.vertexBuffers) {
      if (name == 0) continue;
      GLuint n = name;
      gl.deleteBuffers(1, &n);
      name = 0;
    }
    if (node.indexBuffer != 0) {
      GLuint n = node.indexBuffer;
      gl.deleteBuffers(1, &n);
    }
    // Clears names, sizes and count together, so a later upload starts afresh and no deleted name
    // is bound.
    node = SimpleMeshSurfaceManagerNode();
  }
}

void* SimpleDynamicRenderable::lock(GraphicsContext& context, u32 target, s32 stream) {
  // Access goes to set m_current, which must not change before the matching unlock. The caller
  // gets null when nothing is uploaded, the buffer does not exist or the scratch memory is too
  // small.
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(m_slots[m_current]);
  if (!node || node->useCount == 0) return nullptr;
  const u32 name = target == GL_ARRAY_BUFFER ? node->vertexBuffers[stream] : node->indexBuffer;
  if (name == 0) return nullptr;
  const GlFunctions& gl = context.gl();
  gl.bindBuffer(target, name);
  if (context.hasMapBuffer() && gl.mapBufferOES) return gl.mapBufferOES(target, GL_WRITE_ONLY_OES);
  if (bufferSize(stream) > context.scratchBufferSize()) return nullptr;
  // Tells unlock that scratch data is waiting. Only one target is remembered, so on this path each
  // lock has to be finished before the next.
  m_scratchTarget = target;
  return context.scratchBuffer();
}

void SimpleDynamicRenderable::unlock(GraphicsContext& context, u32 target, s32 stream) {
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(m_slots[m_current]);
  if (!node || node->useCount == 0) return;
  const u32 name = target == GL_ARRAY_BUFFER ? node->vertexBuffers[stream] : node->indexBuffer;
  if (name == 0) return;
  const GlFunctions& gl = context.gl();
  gl.bindBuffer(target, name);
  if (context.hasMapBuffer() && gl.unmapBufferOES) {
    gl.unmapBufferOES(target);
  } else if (m_scratchTarget == target) {
    // The whole buffer is sent, so the writer must fill all bufferSize(stream) bytes; otherwise
    // whatever the scratch memory held before goes along.
    gl.bufferData(target, bufferSize(stream), context.scratchBuffer(), GL_STREAM_DRAW);
    m_scratchTarget = 0;
  }
  gl.bindBuffer(target, 0);
}

void* SimpleDynamicRenderable::lockVertexStream(GraphicsContext& context, int stream) {
  if (stream < 0 || stream >= m_streamCount) return nullptr;
  return lock(context, GL_ARRAY_BUFFER, stream);
}

void SimpleDynamicRenderable::unlockVertexStream(GraphicsContext& context, int stream) {
  if (stream < 0 || stream >= m_streamCount) return;
  unlock(context, GL_ARRAY_BUFFER, stream);
}

void* SimpleDynamicRenderable::lockIndexStream(GraphicsContext& context) {
  if (m_indexFormat == 0) return nullptr;
  return lock(context, GL_ELEMENT_ARRAY_BUFFER, kMaxStreams);
}

void SimpleDynamicRenderable::unlockIndexStream(GraphicsContext& context) {
  if (m_indexFormat == 0) return;
  unlock(context, GL_ELEMENT_ARRAY_BUFFER, kMaxStreams);
}

void SimpleDynamicRenderable::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                     unsigned passWord) const {
  bool any = false;
  for (s32 b = 0; b < m_batchCount; ++b) any = any || m_batches[b].count != 0;
  if (!any) return;
  GraphicsContext& context = *graphics.m_context;
  const SimpleMeshSurfaceManagerNode* node = context.findSimpleMeshSurfaceNode(m_slots[drawnSet()]);
  if (!node || node->useCount == 0) return;
  const GlFunctions& gl = context.gl();
  u32 mask = 0;
  for (s32 s = 0; s < m_streamCount; ++s) {
    // vertexAttribPointer records the buffer bound at the time of the call, so a stream is bound
    // before its elements are set.
    gl.bindBuffer(GL_ARRAY_BUFFER, node->vertexBuffers[s]);
    for (s32 i = 0; i < m_elementCount; ++i) {
      const Element& e = m_elements[i];
      if (e.stream != s) continue;
      s32 location;
      GLint components;
      GLenum type;
      GLboolean normalized = GL_FALSE;
      // The GL format follows from the usage alone: two floats for texture coordinates, four bytes
      // scaled to 0..1 for colour (255 becomes 1.0), three floats for the rest. The element's type
      // matters only for offsets, so type and usage have to agree.
      if (e.usage == kUsageTexCoord) {
        location = e.usageIndex < 8 ? passAttributeLocation(pass, kPassTex0 + e.usageIndex) : -1;
        components = 2;
        type = GL_FLOAT;
      } else if (e.usage == kUsageColor) {
        location = passAttributeLocation(pass, kPassColor);
        components = 4;
        type = GL_UNSIGNED_BYTE;
        normalized = GL_TRUE;
      } else {
        location = passAttributeLocation(pass, kPassPosition);
        components = 3;
        type = GL_FLOAT;
      }
      // An element without a location in this pass is left out, and its bit stays clear in the
      // mask.
      if (location < 0) continue;
      gl.vertexAttribPointer(GLuint(location), components, type, normalized, m_strides[s], byteOffset(e.offset));
      if (location < 32) mask |= 1u << location;
    }
  }
  graphics.setVertexAttribArrayEnable(mask);
  if (m_indexFormat != 0) gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, node->indexBuffer);
  if (m_material) m_material->setPass(graphics, pass, matrices, passWord);
  for (s32 b = 0; b < m_batchCount; ++b) {
    const Batch& batch = m_batches[b];
    if (batch.count <= 0 || batch.first < 0 || batch.primitive >= std::size(kPrimitives)) continue;
    const GLenum mode = kPrimitives[batch.primitive];
    // Added in 64 bits, so a large first plus count cannot wrap and slip past the range checks.
    // With format 1, first 30 and count 6 give end 36, and reading starts at byte 60.
    const s64 end = s64(batch.first) + batch.count;
    if (m_indexFormat == 2) {
      if (end <= m_indexCount) gl.drawElements(mode, batch.count, GL_UNSIGNED_INT, byteOffset(s64(batch.first) * 4));
    } else if (m_indexFormat == 1) {
      if (end <= m_indexCount) gl.drawElements(mode, batch.count, GL_UNSIGNED_SHORT, byteOffset(s64(batch.first) * 2));
    } else if (end <= m_vertexCount) {
      gl.drawArrays(mode, batch.first, batch.count);
    }
  }
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  if (m_indexFormat != 0) gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace Rv
