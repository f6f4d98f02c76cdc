#pragma once
// Rv::GraphicsContext: the rendering layer's handle on one OpenGL ES 2.0
// context. It makes the view (EAGLView) on the application window, learns
// which optional extensions the context offers, caches the pipeline states
// that materials switch often so that redundant calls are skipped, owns the
// per-context texture and material managers and GLSL cache, and holds a shared index
// buffer for drawing quads. Off-screen frame buffers are made on it.
//
// Every OpenGL call of the context, and of code that draws through it, goes
// through gl(): the system's functions unless the context was given another
// table.
//
// Main thread only. The cache assumes that code which changes a cached state
// without going through the context calls syncCachedStates() before
// material drawing resumes.
#include "rv/graphics/BitmapManager.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/GlslManager.h"
#include "rv/graphics/MaterialManager.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/graphics/SimpleMeshSurfaceRepository.h"
#include "rv/Types.h"

class EAGLView;

namespace Rv {

class BitmapManager;
class Display;
class FrameBuffer;
struct FrameBufferConfig;
struct GlFunctions;

namespace Platform {
class GlContext;
}

enum class FaceCulling : s32 { None = 0, Back = 1, Front = 2 };

// The screen's rotation from its natural position, in quarter turns.
enum class DisplayOrientation : s32 { Rotation0 = 0, Rotation90 = 1, Rotation180 = 2, Rotation270 = 3 };

class GraphicsContext {
 public:
  static constexpr s32 kScratchBufferSize = 0x100000;
  static constexpr s32 kQuadCount = 16384;
  static constexpr s32 kQuadIndexCount = kQuadCount * 6;

  // On the application window (Rv::gWindow) with the system's functions.
  explicit GraphicsContext(Display& display);
  // On the given window, issuing OpenGL calls through the table (which must
  // outlive the context). When the view cannot be made the context has no
  // view, makes no OpenGL call and every view operation does nothing.
  GraphicsContext(Display& display, Platform::GlContext& window, const GlFunctions& gl);
  // Frees the view, the quad index buffer and the managers; the window's
  // context is made current for that.
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  void makeCurrent();
  // Presents the view's frame buffer.
  void swap();
  // Binds the view's frame buffer and forgets the current frame buffer.
  void setBackFrameBuffer();
  // glUseProgram(0); the cached program is forgotten as well.
  void unbind();
  // Pushes every cached state to OpenGL and forgets the current program.
  void syncCachedStates();
  // Brings the per-context tables up to date with the registries before an
  // upload. The texture and material managers grow when a slot beyond
  // them is used, so there is nothing to do for them here.
  void updateManagers();

  // Changes culling through the cache; values outside the enumeration do
  // nothing.
  void setFaceCulling_(FaceCulling culling);
  // Culling on or off, and which face (GL_BACK or GL_FRONT) is culled, each
  // on its own through the cache.
  void setCullFaceEnabled(bool enabled);
  void setCullFaceMode(u32 mode);
  // Makes exactly the attribute arrays of the mask (bits 0 to 15) enabled.
  // Higher bits are kept in the cache but not acted on.
  void setVertexAttribArrayEnable(u32 mask);
  // Further states through the cache: each calls OpenGL only on a change.
  void setDepthTestEnabled(bool enabled);
  void setDepthWriteEnabled(bool enabled);
  // A cached state without an OpenGL call of its own, between depth writes
  // and blending: the scene renderer clears it before it draws, and
  // syncCachedStates leaves it alone.
  bool sceneStateFlag() const { return m_sceneStateFlag; }
  void setSceneStateFlag(bool value) { m_sceneStateFlag = value; }
  void setBlendEnabled(bool enabled);
  void setBlendFunc(u32 sourceFactor, u32 destinationFactor);
  void useProgram(u32 program);

  // Frame buffers. setFrameBuffer binds one and records it as current (the
  // viewport is not touched); addFrameBuffer makes one on this context and
  // leaves it bound (its owner releases it with removeFrameBuffer, which
  // forgets it as the current one; the context keeps no list). Check the
  // new frame buffer's isComplete().
  void setFrameBuffer(FrameBuffer& frameBuffer);
  FrameBuffer* addFrameBuffer(const FrameBufferConfig& config);
  void removeFrameBuffer(FrameBuffer& frameBuffer);

  // Whether the extension list holds the token, matched by whole length.
  static bool hasExtension(const char* list, const PureString& token);
  // Whether a GL_RENDERER text names one of Mesa's CPU rasterisers
  // (llvmpipe, softpipe, the old swrast); null is not one.
  static bool isSoftwareRenderer(const char* renderer);

  const GlFunctions& gl() const { return *m_gl; }
  Display& display() const { return *m_display; }
  BitmapManager& bitmapManager() const { return *m_bitmapManager; }
  MaterialManager& materialManager() { return m_materialManager; }
  GlslManager& glslManager() { return m_glslManager; }
  FrameBuffer* currentFrameBuffer() const { return m_currentFrameBuffer; }
  Platform::GlContext* window() const { return m_window; }
  EAGLView* view() const { return m_view; }

  bool cullFaceEnabled() const { return m_cullFaceEnabled; }
  u32 cullFaceMode() const { return m_cullFaceMode; }
  bool depthTestEnabled() const { return m_depthTestEnabled; }
  bool depthWriteEnabled() const { return m_depthWriteEnabled; }
  bool blendEnabled() const { return m_blendEnabled; }
  // Source factor in the upper 16 bits, destination factor in the lower.
  u32 blendFunc() const { return m_blendFunc; }
  u32 vertexAttribArrayMask() const { return m_vertexAttribArrayMask; }
  // 0 when unknown or none.
  u32 currentProgram() const { return m_currentProgram; }

  // The rotation of the screen the context draws on; the windows and
  // off-screen surfaces of this platform never turn.
  DisplayOrientation displayOrientation() const { return DisplayOrientation::Rotation0; }

  bool hasMapBuffer() const { return m_hasMapBuffer; }
  bool hasAnisotropicFilter() const { return m_hasAnisotropicFilter; }
  // The GL_TEXTURE_MAX_ANISOTROPY_EXT uploaded textures ask for: 2 where
  // the device filters anisotropically in hardware, 0 (leave OpenGL's 1)
  // without the extension or on a CPU rasteriser, where each anisotropic
  // sample costs several times a plain one and the frame time with it.
  s32 textureAnisotropy() const { return m_textureAnisotropy; }
  // Compressed formats the context takes (texture upload decodes the others
  // on the CPU where it can).
  bool hasS3tc() const { return m_hasS3tc; }
  // Whether DXT levels go to OpenGL as blocks: where the context has S3TC
  // and a device samples it in hardware. A CPU rasteriser decodes a block
  // on every sample, which made a textured playfield a third dearer a
  // frame, so there texture upload decodes the blocks once on the CPU, as
  // where the extension is missing.
  bool uploadsS3tcCompressed() const { return m_uploadsS3tcCompressed; }
  bool hasPvrtc() const { return m_hasPvrtc; }
  bool hasEtc1() const { return m_hasEtc1; }

  // GL_MAX_VERTEX_UNIFORM_VECTORS of this context (0 without a view), and
  // the smallest of every context alive in the process (0 while there is
  // none): what uniform blocks sent per draw, such as the joint matrices
  // of skinned meshes, must fit on every device they may be drawn on.
  // Contexts enter when made and leave when destroyed; the smallest may be
  // asked from any thread (models load on the loader thread).
  s32 maxVertexUniformVectors() const { return m_maxVertexUniformVectors; }
  static s32 smallestVertexUniformVectors();

  // A client-side scratch buffer of kScratchBufferSize bytes, only when the
  // context has no "GL_OES_mapbuffer" (null and 0 otherwise).
  u8* scratchBuffer() { return m_scratchBuffer.items(); }
  s32 scratchBufferSize() const { return m_scratchBuffer.count(); }
  u8*& scratchCursor() { return m_scratchCursor; }

  // A GL_ELEMENT_ARRAY_BUFFER of kQuadIndexCount 16-bit indices: quad k is
  // the triangles (4k, 4k+1, 4k+2) and (4k+3, 4k+2, 4k+1).
  u32 quadIndexBuffer() const { return m_quadIndexBuffer; }

  // This context's buffer record of a slot of Rv::simpleMeshSurfaceRepository,
  // the table grown to the slot when needed. The find form answers null for
  // a slot the table does not reach yet (nothing uploaded there).
  SimpleMeshSurfaceManagerNode& simpleMeshSurfaceNode(s32 slot);
  const SimpleMeshSurfaceManagerNode* findSimpleMeshSurfaceNode(s32 slot) const {
    return slot >= 0 && slot < m_simpleMeshSurfaceNodes.count() ? &m_simpleMeshSurfaceNodes[slot] : nullptr;
  }

 private:
  void construct(Platform::GlContext* window);

  Display* m_display;
  SharedPointer<BitmapManager> m_bitmapManager;
  MaterialManager m_materialManager;
  FrameBuffer* m_currentFrameBuffer = nullptr;
  const GlFunctions* m_gl;
  GlslManager m_glslManager;
  Platform::GlContext* m_window = nullptr;
  EAGLView* m_view = nullptr;

  bool m_cullFaceEnabled = false;
  u32 m_cullFaceMode = 0x0405;  // GL_BACK
  bool m_depthTestEnabled = false;
  bool m_depthWriteEnabled = false;
  bool m_sceneStateFlag = false;
  bool m_blendEnabled = false;
  u32 m_blendFunc = 0x10000;  // GL_ONE, GL_ZERO
  u32 m_vertexAttribArrayMask = 0;
  u32 m_currentProgram = 0;

  bool m_hasMapBuffer = false;
  bool m_hasAnisotropicFilter = false;
  s32 m_textureAnisotropy = 0;
  bool m_hasS3tc = false;
  bool m_uploadsS3tcCompressed = false;
  bool m_hasPvrtc = false;
  bool m_hasEtc1 = false;
  s32 m_maxVertexUniformVectors = 0;

  DynamicArray<u8> m_scratchBuffer;
  u8* m_scratchCursor = nullptr;
  u32 m_quadIndexBuffer = 0;
  DynamicArray<SimpleMeshSurfaceManagerNode> m_simpleMeshSurfaceNodes;
};

}  // namespace Rv
