#pragma once
// Draws the colour of an OffscreenTarget into the frame buffer that is bound,
// as one textured quad (OpenGL ES 2.0 has no frame buffer blit). The window
// presents with it; it works on any context.
#include "rv/Types.h"

namespace Rv::Platform {

class OffscreenTarget;

class FrameBlitter {
 public:
  FrameBlitter() = default;
  FrameBlitter(const FrameBlitter&) = delete;
  FrameBlitter& operator=(const FrameBlitter&) = delete;
  ~FrameBlitter();

  // Compiles the program and makes the vertex buffer on the current context.
  bool create();
  // Frees them; needs the same context current.
  void destroy();
  bool isCreated() const { return m_program != 0; }

  // Draws the source's colour stretched over the viewport rectangle (x, y
  // from the bottom-left, OpenGL's convention) of the bound frame buffer.
  // Every state it touches is restored afterwards (program, GL_ARRAY_BUFFER,
  // active texture unit and its GL_TEXTURE_2D, viewport, depth test,
  // blending, face culling, scissor and stencil tests, colour mask and
  // vertex attribute 0). False when not created or the source is empty.
  bool draw(const OffscreenTarget& source, s32 x, s32 y, s32 width, s32 height);

 private:
  u32 m_program = 0;
  u32 m_vertexBuffer = 0;
  s32 m_textureUniform = -1;
};

}  // namespace Rv::Platform
