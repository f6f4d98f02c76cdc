/*
 * Drives one GL context and keeps shadow copies of the state it sets, so that a setter can skip
 * the GL call when the value is unchanged. Construction creates the view, probes extensions and
 * limits, writes the default state out in full and builds an index buffer for quads; if no view
 * results, it stops before any GL query. The copies are right only while GL state changes go
 * through this class, and syncCachedStates() writes them out again after others have changed it. A
 * mutex-guarded list shared by the contexts records their vertex uniform limits from construction
 * to destruction.
 */
#include "rv/graphics/GraphicsContext.h"

#include "platform/GlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/Mutex.h"

#include <string_view>

namespace Rv {

namespace {

void setCapability(const GlFunctions& gl, GLenum capability, bool enabled) {
  if (enabled) {
    gl.enable(capability);
  } else {
    gl.disable(capability);
  }
}

}  // namespace

bool GraphicsContext::hasExtension(const char* list, const PureString& token) { return hasGlExtension(list, token); }

// Matches by substring, so a name followed by version text is still found. A null string counts as
// hardware.
bool GraphicsContext::isSoftwareRenderer(const char* renderer) {
  if (!renderer) return false;
  const std::string_view text(renderer);
  for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer"})
    if (text.find(name) != std::string_view::npos) return true;
  return false;
}

namespace {

// The vertex uniform vectors of the live contexts, one entry per context.
// Never destroyed: a context owned by a global object may go after the
// function statics at exit.
Mutex& liveVectorsMutex() {
  static Mutex* mutex = new Mutex();
  return *mutex;
}
DynamicArray<s32>& liveVectors() {
  static DynamicArray<s32>* vectors = new DynamicArray<s32>();
  return *vectors;
}

void enterVertexUniformVectors(s32 vectors) {
  MutexLock lock(liveVectorsMutex());
  liveVectors().add(vectors);
}

void leaveVertexUniformVectors(s32 vectors) {
  MutexLock lock(liveVectorsMutex());
  DynamicArray<s32>& live = liveVectors();
  // Removes a single entry, since equal limits are stored once per context: of two contexts with
  // 256, the second must still be listed when the first goes.
  for (s32 i = 0; i < live.count(); ++i)
    if (live[i] == vectors) {
      live.removeAt(i);
      return;
    }
}

}  // namespace

// Entered limits are positive, so 0 can mean "none seen yet" in the loop and "no known limit" in
// the result. Limits of 256 and 128 give 128.
s32 GraphicsContext::smallestVertexUniformVectors() {
  MutexLock lock(liveVectorsMutex());
  s32 smallest = 0;
  for (s32 v : liveVectors())
    if (smallest == 0 || v < smallest) smallest = v;
  return smallest;
}

GraphicsContext::GraphicsContext(Display& display)
    : m_display(&display), m_materialManager(*this), m_gl(&glFunctions()), m_glslManager(*m_gl) {
  construct(gWindow);
}

GraphicsContext::GraphicsContext(Display& display, Platform::GlContext& window, const GlFunctions& gl)
    : m_display(&display), m_materialManager(*this), m_gl(&gl), m_glslManager(gl) {
  construct(&window);
}

void GraphicsContext::construct(Platform::GlContext* window) {
  const GlFunctions& gl = *m_gl;
  m_bitmapManager = new BitmapManager(*this);
  // The view makes its window's context current and binds its frame buffer.
  m_window = window;
  m_view = window ? EAGLView::initWithFrame(*window, gl) : nullptr;
  // Everything below needs a current GL context. The destructor makes the same test before it
  // touches GL.
  if (!m_view) return;
  m_view->setAutoresizesEAGLSurface(true);

  const char* extensions = reinterpret_cast<const char*>(gl.getString(GL_EXTENSIONS));
  m_hasMapBuffer = hasExtension(extensions, "GL_OES_mapbuffer");
  m_hasAnisotropicFilter = hasExtension(extensions, "GL_EXT_texture_filter_anisotropic");
  const bool software = isSoftwareRenderer(reinterpret_cast<const char*>(gl.getString(GL_RENDERER)));
  m_textureAnisotropy = m_hasAnisotropicFilter && !software ? 2 : 0;
  m_hasS3tc = hasExtension(extensions, "GL_EXT_texture_compression_s3tc");
  // Kept apart from m_hasS3tc: a software renderer may report the extension and still not be sent
  // compressed data.
  m_uploadsS3tcCompressed = m_hasS3tc && !software;
  m_hasPvrtc = hasExtension(extensions, "GL_IMG_texture_compression_pvrtc");
  m_hasEtc1 = hasExtension(extensions, "GL_OES_compressed_ETC1_RGB8_texture");
  // A failed query leaves the variable untouched, so it starts at 0. A limit of 0 is never entered
  // in the shared list, and the destructor applies the same test before it takes one out.
  GLint vectors = 0;
  gl.getIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
  m_maxVertexUniformVectors = vectors > 0 ? s32(vectors) : 0;
  if (m_maxVertexUniformVectors > 0) enterVertexUniformVectors(m_maxVertexUniformVectors);

  // The scratch buffer is allocated here only when GL_OES_mapbuffer is absent.
  if (!m_hasMapBuffer && m_scratchBuffer.count() != kScratchBufferSize) {
    m_scratchBuffer = DynamicArray<u8>();
    m_scratchBuffer.expand_tight(kScratchBufferSize);
  }
  m_scratchCursor = m_scratchBuffer.items();

  // The defaults go straight into the shadow copies and are then written unconditionally. The
  // setters would not do here, as they skip the GL call for a value that already matches its copy.
  m_cullFaceEnabled = false;
  m_cullFaceMode = GL_BACK;
  m_depthTestEnabled = false;
  m_depthWriteEnabled = false;
  m_blendEnabled = false;
  // The source factor sits in the high 16 bits and the destination factor in the low 16, so one
  // comparison covers both.
  m_blendFunc = (u32(GL_ONE) << 16) | GL_ZERO;
  m_vertexAttribArrayMask = 0;
  m_currentProgram = 0;
  syncCachedStates();

  DynamicArray<u16> indices;
  indices.expand_tight(kQuadIndexCount);
  // Each quad takes four vertices and six indices: quad 1 gets 4, 5, 6 and 7, 6, 5, two triangles
  // that share the edge 5-6. Indices are 16 bits wide, so kQuadCount must not exceed 16384, where
  // the last vertex is 65535.
  for (s32 k = 0; k < kQuadCount; ++k) {
    u16* quad = indices.items() + 6 * k;
    const u16 v = u16(4 * k);
    quad[0] = v;
    quad[1] = u16(v + 1);
    quad[2] = u16(v + 2);
    quad[3] = u16(v + 3);
    quad[4] = u16(v + 2);
    quad[5] = u16(v + 1);
  }
  GLuint buffer = 0;
  gl.genBuffers(1, &buffer);
  m_quadIndexBuffer = buffer;
  gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kQuadIndexCount) * 2, indices.items(), GL_STATIC_DRAW);
  // Left bound, the buffer would make later draws read their client index pointers as offsets into
  // it.
  gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

GraphicsContext::~GraphicsContext() {
  if (m_maxVertexUniformVectors > 0) leaveVertexUniformVectors(m_maxVertexUniformVectors);
  if (!m_view) return;
  // GL deletes buffers in the current context, which may be another one by now. The view has to
  // outlive the deletion, as it is what makes the context current.
  makeCurrent();
  if (m_quadIndexBuffer) {
    GLuint buffer = m_quadIndexBuffer;
    m_gl->deleteBuffers(1, &buffer);
  }
  delete m_view;
}

void GraphicsContext::makeCurrent() {
  if (m_view) m_view->makeCurrent();
}

void GraphicsContext::swap() {
  if (m_view) m_view->swap();
}

void GraphicsContext::setBackFrameBuffer() {
  if (m_view) m_view->setBackFrameBuffer();
  // Null stands for the back frame buffer.
  m_currentFrameBuffer = nullptr;
}

void GraphicsContext::unbind() {
  m_gl->useProgram(0);
  m_currentProgram = 0;
}

void GraphicsContext::syncCachedStates() {
  const GlFunctions& gl = *m_gl;
  setCapability(gl, GL_CULL_FACE, m_cullFaceEnabled);
  gl.cullFace(m_cullFaceMode);
  setCapability(gl, GL_DEPTH_TEST, m_depthTestEnabled);
  gl.depthMask(m_depthWriteEnabled ? GL_TRUE : GL_FALSE);
  setCapability(gl, GL_BLEND, m_blendEnabled);
  gl.blendFunc(m_blendFunc >> 16, m_blendFunc & 0xFFFF);
  for (u32 i = 0; i < 16; ++i) {
    if (m_vertexAttribArrayMask & (1u << i)) {
      gl.enableVertexAttribArray(i);
    } else {
      gl.disableVertexAttribArray(i);
    }
  }
  // The program is forgotten rather than bound again, so the next useProgram() with a nonzero id
  // is sure to reach GL.
  m_currentProgram = 0;
}

void GraphicsContext::updateManagers() {}

// None leaves m_cullFaceMode as it is, so going back to the same face costs only the enable.
// Values outside the three cases change nothing.
void GraphicsContext::setFaceCulling_(FaceCulling culling) {
  GLenum mode;
  switch (culling) {
    case FaceCulling::None:
      if (m_cullFaceEnabled) {
        m_gl->disable(GL_CULL_FACE);
        m_cullFaceEnabled = false;
      }
      return;
    case FaceCulling::Back:
      mode = GL_BACK;
      break;
    case FaceCulling::Front:
      mode = GL_FRONT;
      break;
    default:
      return;
  }
  if (!m_cullFaceEnabled) {
    m_gl->enable(GL_CULL_FACE);
    m_cullFaceEnabled = true;
  }
  if (m_cullFaceMode != mode) {
    m_gl->cullFace(mode);
    m_cullFaceMode = mode;
  }
}

void GraphicsContext::setCullFaceEnabled(bool enabled) {
  if (m_cullFaceEnabled == enabled) return;
  setCapability(*m_gl, GL_CULL_FACE, enabled);
  m_cullFaceEnabled = enabled;
}

void GraphicsContext::setCullFaceMode(u32 mode) {
  if (m_cullFaceMode == mode) return;
  m_gl->cullFace(mode);
  m_cullFaceMode = mode;
}

void GraphicsContext::setVertexAttribArrayEnable(u32 mask) {
  // Only the differences reach GL. From mask 0011 to 0110, off is 0001 and on is 0100, and
  // attribute 1 is not touched. Bits above the low 16 are stored but switch nothing.
  const u32 off = m_vertexAttribArrayMask & ~mask;
  const u32 on = mask & ~m_vertexAttribArrayMask;
  for (u32 i = 0; i < 16; ++i) {
    if (off & (1u << i)) m_gl->disableVertexAttribArray(i);
  }
  for (u32 i = 0; i < 16; ++i) {
    if (on & (1u << i)) m_gl->enableVertexAttribArray(i);
  }
  m_vertexAttribArrayMask = mask;
}

void GraphicsContext::setDepthTestEnabled(bool enabled) {
  if (m_depthTestEnabled == enabled) return;
  setCapability(*m_gl, GL_DEPTH_TEST, enabled);
  m_depthTestEnabled = enabled;
}

void GraphicsContext::setDepthWriteEnabled(bool enabled) {
  if (m_depthWriteEnabled == enabled) return;
  m_gl->depthMask(enabled ? GL_TRUE : GL_FALSE);
  m_depthWriteEnabled = enabled;
}

void GraphicsContext::setBlendEnabled(bool enabled) {
  if (m_blendEnabled == enabled) return;
  setCapability(*m_gl, GL_BLEND, enabled);
  m_blendEnabled = enabled;
}

void GraphicsContext::setBlendFunc(u32 sourceFactor, u32 destinationFactor) {
  const u32 packed = (sourceFactor << 16) | (destinationFactor & 0xFFFF);
  if (m_blendFunc == packed) return;
  m_gl->blendFunc(sourceFactor, destinationFactor);
  m_blendFunc = packed;
}

void GraphicsContext::useProgram(u32 program) {
  // Zero is passed on even when the copy is already 0, because syncCachedStates() sets the copy to
  // 0 without unbinding the program in GL.
  if (m_currentProgram == program && program != 0) return;
  m_gl->useProgram(program);
  m_currentProgram = program;
}

// Slots are created on first use and must not be negative. Growing the table may move its nodes,
// so a returned reference should not be kept across a call with a higher slot.
SimpleMeshSurfaceManagerNode& GraphicsContext::simpleMeshSurfaceNode(s32 slot) {
  if (slot >= m_simpleMeshSurfaceNodes.count()) m_simpleMeshSurfaceNodes.resize(slot + 1);
  return m_simpleMeshSurfaceNodes[slot];
}

}  // namespace Rv
