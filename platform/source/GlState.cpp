/*
 * Saves and restores the part of the OpenGL ES state that drawing helpers change, and builds
 * shader programs for them. GlStateSnapshot reads the state in its constructor and writes it back
 * in its destructor, so its scope must enclose the changes and the same context must be current at
 * both ends. State outside its members, such as texture units other than 0 or other vertex
 * attributes, is not covered.
 */
#include "GlState.h"

#include <cstring>

namespace Rv::Platform::detail {

GlStateSnapshot::GlStateSnapshot() {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_frameBuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
  // The texture binding query answers for the active unit, so the caller's unit is saved first and
  // unit 0 selected before asking.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture0);
  glGetIntegerv(GL_VIEWPORT, m_viewport);
  glGetBooleanv(GL_COLOR_WRITEMASK, m_colourMask);
  m_depthTest = glIsEnabled(GL_DEPTH_TEST);
  m_blend = glIsEnabled(GL_BLEND);
  m_cullFace = glIsEnabled(GL_CULL_FACE);
  m_scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  m_stencilTest = glIsEnabled(GL_STENCIL_TEST);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_attribEnabled);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &m_attribSize);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &m_attribType);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &m_attribNormalized);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &m_attribStride);
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &m_attribBuffer);
  glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &m_attribPointer);
}

namespace {
void setEnabled(GLenum capability, GLboolean on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}
}  // namespace

GlStateSnapshot::~GlStateSnapshot() {
  // glVertexAttribPointer records whatever buffer is bound at that moment. The attribute's own
  // buffer is therefore bound first, and the caller's general binding comes back only after the
  // pointer is set.
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_attribBuffer));
  glVertexAttribPointer(0, m_attribSize, GLenum(m_attribType), m_attribNormalized ? GL_TRUE : GL_FALSE,
                        m_attribStride, m_attribPointer);
  if (m_attribEnabled)
    glEnableVertexAttribArray(0);
  else
    glDisableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(m_arrayBuffer));
  glUseProgram(GLuint(m_program));
  // Unit 0 gets its texture back before the caller's active unit is selected; the other order
  // would bind the texture to the wrong unit.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, GLuint(m_texture0));
  glActiveTexture(GLenum(m_activeTexture));
  glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
  glColorMask(m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]);
  setEnabled(GL_DEPTH_TEST, m_depthTest);
  setEnabled(GL_BLEND, m_blend);
  setEnabled(GL_CULL_FACE, m_cullFace);
  setEnabled(GL_SCISSOR_TEST, m_scissorTest);
  setEnabled(GL_STENCIL_TEST, m_stencilTest);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_frameBuffer));
}

namespace {
GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  if (!shader) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                    int attributeCount) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = 0;
  // With one shader failed no program is made, but the one that did compile is still deleted
  // below.
  if (vertex && fragment) program = glCreateProgram();
  if (program) {
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at link time, so they are bound before glLinkProgram.
    for (int i = 0; i < attributeCount; ++i) glBindAttribLocation(program, GLuint(i), attributes[i]);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Shaders attached to a program live on until the program is deleted.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program;
}

bool isEs2OrLater() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  constexpr const char kPrefix[] = "OpenGL ES ";
  // sizeof counts the closing zero, so 10 characters are compared. "OpenGL ES 3.2" leaves digits
  // at "3.2", while "OpenGL ES-CM 1.1" already differs at the tenth character. A null version, as
  // without a current context, gives false.
  if (!version || std::strncmp(version, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* digits = version + sizeof kPrefix - 1;
  // "OpenGL ES N.M", or "OpenGL ES-CM 1.1" for the fixed-function profile.
  return digits[0] >= '2' && digits[0] <= '9';
}

}  // namespace Rv::Platform::detail
