#pragma once
// Saves the OpenGL state that drawing helpers of the platform layer change
// and puts it back, so that the rendering layer's own state cache stays true.
#include <GLES2/gl2.h>

namespace Rv::Platform::detail {

class GlStateSnapshot {
 public:
  GlStateSnapshot();
  ~GlStateSnapshot();
  GlStateSnapshot(const GlStateSnapshot&) = delete;
  GlStateSnapshot& operator=(const GlStateSnapshot&) = delete;

 private:
  GLint m_frameBuffer = 0;
  GLint m_program = 0;
  GLint m_arrayBuffer = 0;
  GLint m_activeTexture = GL_TEXTURE0;
  GLint m_texture0 = 0;
  GLint m_viewport[4] = {};
  GLboolean m_colourMask[4] = {};
  GLboolean m_depthTest = GL_FALSE;
  GLboolean m_blend = GL_FALSE;
  GLboolean m_cullFace = GL_FALSE;
  GLboolean m_scissorTest = GL_FALSE;
  GLboolean m_stencilTest = GL_FALSE;
  // Vertex attribute 0.
  GLint m_attribEnabled = 0;
  GLint m_attribSize = 4;
  GLint m_attribType = GL_FLOAT;
  GLint m_attribNormalized = 0;
  GLint m_attribStride = 0;
  GLint m_attribBuffer = 0;
  void* m_attribPointer = nullptr;
};

// Compiles and links a program from GLSL ES 1.00 sources, binding the
// attribute names in order to locations 0, 1, ... Returns 0 on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                    int attributeCount);

// True when the current context reports an OpenGL ES version of 2 or later.
bool isEs2OrLater();

}  // namespace Rv::Platform::detail
