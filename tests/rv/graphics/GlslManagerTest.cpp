// The GLSL cache on Mesa: sharing, counts, clean-up and failures, with the
// OpenGL calls counted by the recorder.
#include "rv/graphics/GlslManager.h"

#include "rv/graphics/GlFunctions.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <string>

using Rv::ConstString;
using Rv::GlslManager;

namespace {

const char kVertex[] =
    "attribute vec4 pos;\n"
    "void main() { gl_Position = pos; }\n";
const char kVertex2[] =
    "attribute vec4 pos;\n"
    "void main() { gl_Position = pos * 2.0; }\n";
const char kFragment[] =
    "precision mediump float;\n"
    "void main() { gl_FragColor = vec4(1.0); }\n";

ConstString text(const char* s) { return ConstString(s, s32(std::strlen(s))); }

class GlslTest : public rvtest::HeadlessGlTest {
 protected:
  rvtest::GlCallRecorder m_recorder;
  GlslManager m_glsl{m_recorder.functions()};
};

}  // namespace

TEST_F(GlslTest, IdenticalTextsCompileOnce) {
  const u32 a = m_glsl.createVertexShader(text(kVertex));
  ASSERT_NE(a, 0u);
  // A copy of the text at another address is the same shader.
  const std::string copy = kVertex;
  EXPECT_EQ(m_glsl.createVertexShader(ConstString(copy.data(), s32(copy.size()))), a);
  EXPECT_EQ(m_recorder.count("compileShader"), 1u);
  EXPECT_EQ(m_glsl.vertexShaders()[0].refCount, 2);
  EXPECT_EQ(glIsShader(a), GL_TRUE);

  // The fragment array is separate: the same text, valid in both stages,
  // gives two objects.
  const char both[] = "void main() {}\n";
  const u32 v = m_glsl.createVertexShader(text(both));
  const u32 f = m_glsl.createFragmentShader(text(both));
  ASSERT_NE(v, 0u);
  ASSERT_NE(f, 0u);
  EXPECT_NE(v, f);
  EXPECT_EQ(m_recorder.count("compileShader"), 3u);

  // Bytes after a zero inside the length count.
  const char withZeroA[] = "void main() {}\n\0// a";
  const char withZeroB[] = "void main() {}\n\0// b";
  const u32 za = m_glsl.createVertexShader(ConstString(withZeroA, sizeof withZeroA - 1));
  const u32 zb = m_glsl.createVertexShader(ConstString(withZeroB, sizeof withZeroB - 1));
  EXPECT_NE(za, zb);
  EXPECT_EQ(m_glsl.vertexShaders().count(), 4);
  // The text is handed over with its length, not as a zero-ended string.
  const auto sources = m_recorder.callsNamed("shaderSource");
  ASSERT_FALSE(sources.empty());
  EXPECT_EQ(sources[0].args[1], 1);
}

TEST_F(GlslTest, ProgramsByOrderedPair) {
  const u32 a = m_glsl.createVertexShader(text(kVertex));
  const u32 b = m_glsl.createVertexShader(text(kVertex2));
  const u32 f = m_glsl.createFragmentShader(text(kFragment));
  const u32 p1 = m_glsl.createProgram(a, f);
  ASSERT_NE(p1, 0u);
  EXPECT_EQ(m_glsl.createProgram(a, f), p1);
  EXPECT_EQ(m_recorder.count("linkProgram"), 1u);
  const u32 p2 = m_glsl.createProgram(b, f);
  ASSERT_NE(p2, 0u);
  EXPECT_NE(p2, p1);

  // (x, y) and (y, x) are different programs: the pair is ordered.
  const char both[] = "void main() {}\n";
  const u32 x = m_glsl.createVertexShader(text(both));
  const u32 y = m_glsl.createFragmentShader(text(kFragment));
  const u32 xy = m_glsl.createProgram(x, y);
  const u32 yx = m_glsl.createProgram(y, x);
  ASSERT_NE(xy, 0u);
  ASSERT_NE(yx, 0u);
  EXPECT_NE(xy, yx);
  EXPECT_EQ(m_glsl.programs().count(), 4);
  EXPECT_EQ(m_glsl.programs()[0].refCount, 2);
}

TEST_F(GlslTest, DeleteAndCleanupCounts) {
  // create, delete, cleanup: gone.
  const u32 a = m_glsl.createVertexShader(text(kVertex));
  m_glsl.deleteVertexShader(a);
  m_glsl.deleteVertexShader(12345);  // unknown: ignored
  EXPECT_EQ(m_recorder.count("deleteShader"), 0u);  // nothing deleted at release
  m_glsl.cleanup();
  EXPECT_EQ(m_recorder.count("deleteShader", {double(a)}), 1u);
  EXPECT_EQ(m_glsl.vertexShaders().count(), 0);

  // create, delete, create, cleanup: stays with count 1, compiled once.
  m_recorder.clear();
  const u32 b = m_glsl.createVertexShader(text(kVertex2));
  m_glsl.deleteVertexShader(b);
  EXPECT_EQ(m_glsl.createVertexShader(text(kVertex2)), b);
  m_glsl.cleanup();
  EXPECT_EQ(m_recorder.count("compileShader"), 1u);
  EXPECT_EQ(m_recorder.count("deleteShader"), 0u);
  ASSERT_EQ(m_glsl.vertexShaders().count(), 1);
  EXPECT_EQ(m_glsl.vertexShaders()[0].refCount, 1);
  m_glsl.deleteVertexShader(b);
  m_glsl.cleanup();

  // Counts 0, 1, 0 in that order: both zero nodes go, the other stays.
  const u32 f0 = m_glsl.createFragmentShader(text(kFragment));
  const u32 f1 = m_glsl.createFragmentShader(text("precision mediump float; void main() { gl_FragColor = vec4(0.5); }"));
  const u32 f2 = m_glsl.createFragmentShader(text("precision mediump float; void main() { gl_FragColor = vec4(0.0); }"));
  const u32 v = m_glsl.createVertexShader(text(kVertex));
  const u32 p = m_glsl.createProgram(v, f1);
  m_glsl.deleteFragmentShader(f0);
  m_glsl.deleteFragmentShader(f2);
  m_recorder.clear();
  m_glsl.cleanup();
  EXPECT_EQ(m_recorder.lines(), (std::vector<std::string>{"deleteShader(" + std::to_string(f0) + ")",
                                                          "deleteShader(" + std::to_string(f2) + ")"}));
  ASSERT_EQ(m_glsl.fragmentShaders().count(), 1);
  EXPECT_EQ(m_glsl.fragmentShaders()[0].shader, f1);

  // Programs are deleted after the shaders, in the third pass.
  m_glsl.deleteProgram(p);
  m_glsl.deleteVertexShader(v);
  m_recorder.clear();
  m_glsl.cleanup();
  EXPECT_EQ(m_recorder.lines(), (std::vector<std::string>{"deleteShader(" + std::to_string(v) + ")",
                                                          "deleteProgram(" + std::to_string(p) + ")"}));
  EXPECT_EQ(glIsProgram(p), GL_FALSE);
}

// A compile or link failure comes back to the caller with the info log; the
// program goes on and nothing is cached.
TEST_F(GlslTest, FailuresReturnZeroWithTheInfoLog) {
  Rv::String log;
  const u32 bad = m_glsl.createVertexShader(text("void main() { this is not glsl; }"), &log);
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(log.length(), 0);
  EXPECT_EQ(m_glsl.vertexShaders().count(), 0);
  EXPECT_EQ(m_recorder.count("deleteShader"), 1u);  // the failed object is not kept
  EXPECT_EQ(m_glsl.createFragmentShader(text("void main() { undefined_call(); }")), 0u);  // no log wanted

  // The fragment shader reads a varying the vertex shader never declares.
  const u32 v = m_glsl.createVertexShader(text(kVertex));
  const u32 f = m_glsl.createFragmentShader(
      text("precision mediump float; varying vec4 colour; void main() { gl_FragColor = colour; }"));
  ASSERT_NE(v, 0u);
  ASSERT_NE(f, 0u);
  Rv::String linkLog;
  EXPECT_EQ(m_glsl.createProgram(v, f, &linkLog), 0u);
  EXPECT_GT(linkLog.length(), 0);
  EXPECT_EQ(m_glsl.programs().count(), 0);
  EXPECT_EQ(m_recorder.count("deleteProgram"), 1u);
}
