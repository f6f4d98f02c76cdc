/*
 * Draws the colour texture of an offscreen target into a rectangle of whichever framebuffer is
 * bound. create builds the program and vertex buffer, which draw needs, and destroy deletes them;
 * all three need the GL context current. draw changes shared GL state and leaves it to
 * GlStateSnapshot to put that back.
 */
#include "platform/FrameBlitter.h"

#include "GlState.h"
#include "platform/OffscreenTarget.h"

namespace Rv::Platform {

namespace {

// Positions run from -1 to 1 and texture coordinates from 0 to 1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 +
// 0.5 = 1.
const char kVertexShader[] = R"(#version 100
attribute vec2 a_position;
varying vec2 v_uv;
void main() {
  v_uv = a_position * 0.5 + 0.5;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char kFragmentShader[] = R"(#version 100
precision mediump float;
uniform sampler2D u_frame;
varying vec2 v_uv;
void main() {
  gl_FragColor = texture2D(u_frame, v_uv);
}
)";

// A strip over the whole viewport.
const GLfloat kQuad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

FrameBlitter::~FrameBlitter() { destroy(); }

bool FrameBlitter::create() {
  destroy();
  // The index in this array becomes the attribute location, the 0 that draw uses.
  const char* const attributes[] = {"a_position"};
  const GLuint program = detail::buildProgram(kVertexShader, kFragmentShader, attributes, 1);
  if (!program) return false;
  GLint oldArrayBuffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldArrayBuffer);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(oldArrayBuffer));
  m_program = program;
  m_vertexBuffer = buffer;
  m_textureUniform = glGetUniformLocation(program, "u_frame");
  return true;
}

void FrameBlitter::destroy() {
  if (m_vertexBuffer) {
    GLuint name = m_vertexBuffer;
    glDeleteBuffers(1, &name);
  }
  if (m_program) glDeleteProgram(m_program);
  m_program = 0;
  m_vertexBuffer = 0;
  m_textureUniform = -1;
}

bool FrameBlitter::draw(const OffscreenTarget& source, s32 x, s32 y, s32 width, s32 height) {
  if (!m_program || !source.isCreated() || width <= 0 || height <= 0) return false;
  // Must come before the first state change; its destructor restores the state on return.
  detail::GlStateSnapshot saved;
  glViewport(x, y, width, height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glUseProgram(m_program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.colourTexture());
  glUniform1i(m_textureUniform, 0);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  // With a buffer bound, the null pointer means offset 0 in it; stride 0 means tightly packed
  // pairs.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

}  // namespace Rv::Platform
