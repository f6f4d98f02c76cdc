#pragma once
// A headless OpenGL ES context for rendering tests, and a flat-colour program
// to draw with.
#include "platform/HeadlessGlContext.h"
#include "platform/OffscreenTarget.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace rvtest {

using Rgba = std::array<u8, 4>;

// Opens a headless context before each test; the test fails when there is
// none.
class HeadlessGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_gl.open()) << m_gl.error();
  }
  Rv::Platform::HeadlessGlContext m_gl;
};

inline GLuint compileShader(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ADD_FAILURE() << "shader does not compile: " << log;
  }
  return shader;
}

// GLSL ES 1.00: attribute 0 is a vec3 position in clip space, u_colour the
// colour of every fragment.
inline GLuint buildColourProgram() {
  const char* vertex =
      "#version 100\n"
      "attribute vec3 a_position;\n"
      "void main() { gl_Position = vec4(a_position, 1.0); }\n";
  const char* fragment =
      "#version 100\n"
      "precision mediump float;\n"
      "uniform vec4 u_colour;\n"
      "void main() { gl_FragColor = u_colour; }\n";
  GLuint program = glCreateProgram();
  GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
  GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "a_position");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "program does not link";
  return program;
}

// Draws triangles (x, y, z per vertex) in one colour with the program above,
// from a vertex buffer that is deleted again.
inline void drawTriangles(GLuint program, const std::vector<float>& xyz, Rgba colour) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(xyz.size() * sizeof(float)), xyz.data(), GL_STATIC_DRAW);
  glUseProgram(program);
  glUniform4f(glGetUniformLocation(program, "u_colour"), colour[0] / 255.0f, colour[1] / 255.0f,
              colour[2] / 255.0f, colour[3] / 255.0f);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(xyz.size() / 3));
  glDisableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
}

// Two triangles covering the whole viewport at depth z.
inline std::vector<float> fullScreenQuad(float z) {
  return {-1, -1, z, 1, -1, z, -1, 1, z, -1, 1, z, 1, -1, z, 1, 1, z};
}

inline void clearTo(Rgba c) {
  glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A texture's RGBA pixels on the current context, rows in upload order,
// read through a frame buffer over it.
inline std::vector<u8> readTexturePixels(GLuint texture, int width, int height) {
  GLuint frameBuffer = 0;
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  std::vector<u8> pixels(std::size_t(width) * std::size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &frameBuffer);
  return pixels;
}

// The pixel at (x, y) of top-down RGBA rows.
inline Rgba pixelAt(const u8* rgba, int width, int x, int y) {
  const u8* p = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline std::string toString(Rgba c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
         std::to_string(c[3]);
}

}  // namespace rvtest
