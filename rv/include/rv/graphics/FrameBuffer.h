#pragma once
// Rv::FrameBuffer: an off-screen frame buffer that renders into a texture
// other drawing then samples. Made on one graphics context by
// GraphicsContext::addFrameBuffer and released with removeFrameBuffer. Its
// colour attachment is a plane texture registered in the texture registry
// and created empty on the context; its depth attachment is a 16-bit
// renderbuffer.
//
// Colour targets are always RGBA8 (the only colour format OpenGL ES 2.0
// renders into among those a texture can have here), with nearest filters
// and edge clamping. Completeness is checked after each build.
#include "rv/graphics/PlaneTexture.h"
#include "rv/Types.h"

namespace Rv {

class GraphicsContext;

struct FrameBufferConfig {
  int width = 0;   // pixels
  int height = 0;
  int reserved = 0;      // set to 0; not read
  int colourFormat = -1;  // a pixel-format code, or -1 for no colour attachment
  int depthFormat = -1;   // any other value than -1 gives a 16-bit depth buffer
};

class FrameBuffer {
 public:
  // Registers both textures (no OpenGL objects yet).
  FrameBuffer();
  // Frees the OpenGL objects (when initialized, with the context current)
  // and takes both textures out of the registry.
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Builds the frame buffer object and the attachments the configuration
  // asks for, and leaves the object bound (the context's current frame
  // buffer is not changed). True when the frame buffer is complete.
  bool initialize(GraphicsContext& context, const FrameBufferConfig& config);
  // Rebuilds everything at the new size with the formats given at
  // initialization. Only for an initialized frame buffer (false otherwise).
  bool resize(int width, int height);

  bool isInitialized() const { return m_context != nullptr; }
  // The last completeness status (GL_FRAMEBUFFER_COMPLETE when complete).
  u32 status() const { return m_status; }
  bool isComplete() const { return m_status == 0x8CD5; }
  int colourFormat() const { return m_colourFormat; }
  int depthFormat() const { return m_depthFormat; }
  // OpenGL names on the context, 0 when absent.
  u32 colourTexture() const;
  u32 depthRenderbuffer() const;

  GraphicsContext* m_context = nullptr;
  int m_width = 0;
  int m_height = 0;
  u32 m_frameBuffer = 0;
  PlaneTexture m_colour;
  // Stands for the depth attachment: never given texels; its slot in the
  // context's bitmap manager holds the renderbuffer's name.
  PlaneTexture m_depth;

 private:
  void releaseObjects();

  int m_colourFormat = -1;
  int m_depthFormat = -1;
  u32 m_status = 0;
};

}  // namespace Rv
