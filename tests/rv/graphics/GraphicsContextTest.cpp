// The graphics context on a headless Mesa window: the state cache issues the
// fewest OpenGL calls (counted by the recorder) and leaves OpenGL in the
// cached state, extensions match whole tokens, the scratch buffer exists
// only without mapbuffer, textures ask for anisotropy only on hardware, and
// the quad index buffer draws quads.
#include "rv/graphics/GraphicsContext.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GlFunctions.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Rv::FaceCulling;
using Rv::GraphicsContext;

namespace {

// SetUp only opens the window. The context is made later by make(), so that a test can first
// change the extensions or renderer name the recorder reports. The context is declared last and
// therefore destroyed first, while the display, window and recorder it was built from still exist.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_window.open()) << m_window.error(); }
  void make() {
    m_context = std::make_unique<GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
  }
  // Clears the recorder first, so the result holds just the calls the action caused, in order,
  // each as text such as "enable(2884)". An empty result means that the cache absorbed the
  // request.
  std::vector<std::string> callsAfter(auto action) {
    m_recorder.clear();
    action();
    return m_recorder.lines();
  }

  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
};

// Asks OpenGL itself, not the context's cache, so a test can tell whether the two agree.
bool attribEnabled(GLuint i) {
  GLint enabled = 0;
  glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  return enabled != 0;
}

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Writes an OpenGL constant or name as the plain digits found in the recorder's lines:
// GL_CULL_FACE becomes "2884".
std::string n(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

TEST_F(ContextTest, AttributeArrayMasksIssueOnlyTheChanges) {
  make();
  GraphicsContext& c = *m_context;
  EXPECT_EQ(callsAfter([&] { c.setVertexAttribArrayEnable(0x6); }),
            (std::vector<std::string>{"enableVertexAttribArray(1)", "enableVertexAttribArray(2)"}));
  // From 0x6 to 0x5, bit 1 goes off and bit 0 comes on, while bit 2 is set in both masks and
  // causes no call. The disable comes before the enable, although its index is higher.
  EXPECT_EQ(callsAfter([&] { c.setVertexAttribArrayEnable(0x5); }),
            (std::vector<std::string>{"disableVertexAttribArray(1)", "enableVertexAttribArray(0)"}));
  EXPECT_TRUE(attribEnabled(0));
  EXPECT_FALSE(attribEnabled(1));
  EXPECT_TRUE(attribEnabled(2));
  EXPECT_TRUE(callsAfter([&] { c.setVertexAttribArrayEnable(0x5); }).empty());
  // Bits above 15 are kept but never acted on.
  EXPECT_TRUE(callsAfter([&] { c.setVertexAttribArrayEnable(0x10005); }).empty());
  EXPECT_EQ(c.vertexAttribArrayMask(), 0x10005u);
  // Bit 15 is the highest one acted on. Bits 0 and 2 go off, bit 15 comes on, and bit 16 of the
  // previous mask disappears without a call.
  EXPECT_EQ(callsAfter([&] { c.setVertexAttribArrayEnable(0x8000); }),
            (std::vector<std::string>{"disableVertexAttribArray(0)", "disableVertexAttribArray(2)",
                                      "enableVertexAttribArray(15)"}));
}

TEST_F(ContextTest, FaceCullingThroughTheCache) {
  make();
  GraphicsContext& c = *m_context;
  const std::string front = n(GL_FRONT), back = n(GL_BACK), cull = n(GL_CULL_FACE);
  // A new context has culling off and back faces as its cached mode, so both the switch and the
  // mode have to change.
  EXPECT_EQ(callsAfter([&] { c.setFaceCulling_(FaceCulling::Front); }),
            (std::vector<std::string>{"enable(" + cull + ")", "cullFace(" + front + ")"}));
  EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
  // Culling is already on, so only the mode is sent.
  EXPECT_EQ(callsAfter([&] { c.setFaceCulling_(FaceCulling::Back); }),
            (std::vector<std::string>{"cullFace(" + back + ")"}));
  EXPECT_TRUE(callsAfter([&] { c.setFaceCulling_(FaceCulling::Back); }).empty());
  EXPECT_EQ(callsAfter([&] { c.setFaceCulling_(FaceCulling::None); }),
            (std::vector<std::string>{"disable(" + cull + ")"}));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(c.cullFaceMode(), u32(GL_BACK));  // None keeps the mode
  EXPECT_TRUE(callsAfter([&] { c.setFaceCulling_(FaceCulling::None); }).empty());
  // The cached mode is still GL_BACK after None, so enabling is enough. The mode read from OpenGL
  // below confirms that nothing was lost by leaving out cullFace.
  EXPECT_EQ(callsAfter([&] { c.setFaceCulling_(FaceCulling::Back); }),
            (std::vector<std::string>{"enable(" + cull + ")"}));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
  // A value outside the enumeration leaves the state alone.
  EXPECT_TRUE(callsAfter([&] { c.setFaceCulling_(static_cast<FaceCulling>(7)); }).empty());
}

TEST_F(ContextTest, SyncPushesEveryStateAndForgetsTheProgram) {
  make();
  GraphicsContext& c = *m_context;
  c.setDepthTestEnabled(true);
  c.setDepthWriteEnabled(true);
  c.setBlendEnabled(true);
  c.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  c.setVertexAttribArrayEnable(0x3);
  EXPECT_TRUE(callsAfter([&] {
                c.setDepthTestEnabled(true);
                c.setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
              }).empty());
  // The two factors share one 32-bit value, with the source in the upper half and the destination
  // in the lower: 0x0302 and 0x0303 give 0x03020303.
  EXPECT_EQ(c.blendFunc(), (u32(GL_SRC_ALPHA) << 16) | GL_ONE_MINUS_SRC_ALPHA);

  // Code that bypassed the cache changed OpenGL; sync puts it back.
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisableVertexAttribArray(1);
  // The cache still believes that the depth test is on, so setDepthTestEnabled(true) would be
  // skipped as a repeat. The sync has to send each value without comparing.
  const std::vector<std::string> sync = callsAfter([&] { c.syncCachedStates(); });
  // The first two entries are the culling defaults, which this test never changed. The order of
  // the list matters, because the whole vector is compared.
  std::vector<std::string> expected{"disable(" + n(GL_CULL_FACE) + ")", "cullFace(" + n(GL_BACK) + ")",
                                    "enable(" + n(GL_DEPTH_TEST) + ")",  "depthMask(1)",
                                    "enable(" + n(GL_BLEND) + ")",
                                    "blendFunc(" + n(GL_SRC_ALPHA) + ", " + n(GL_ONE_MINUS_SRC_ALPHA) + ")"};
  // One call for each of the 16 arrays, changed or not: mask 0x3 enables 0 and 1 and disables 2 to
  // 15.
  for (int i = 0; i < 16; ++i)
    expected.push_back((i < 2 ? "enableVertexAttribArray(" : "disableVertexAttribArray(") + std::to_string(i) + ")");
  EXPECT_EQ(sync, expected);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  EXPECT_TRUE(attribEnabled(1));

  // The program: once per change; sync and unbind forget it.
  const GLuint program = rvtest::buildColourProgram();
  EXPECT_EQ(callsAfter([&] { c.useProgram(program); }).size(), 1u);
  EXPECT_TRUE(callsAfter([&] { c.useProgram(program); }).empty());
  c.syncCachedStates();
  EXPECT_EQ(c.currentProgram(), 0u);
  // OpenGL still has this program in use, but the sync set the cached name to 0, so the same name
  // is sent again.
  EXPECT_EQ(callsAfter([&] { c.useProgram(program); }), (std::vector<std::string>{"useProgram(" + n(program) + ")"}));
  // Unlike the sync, which only forgets the name, unbind also takes the program out of use in
  // OpenGL.
  EXPECT_EQ(callsAfter([&] { c.unbind(); }), (std::vector<std::string>{"useProgram(0)"}));
  EXPECT_EQ(c.currentProgram(), 0u);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(callsAfter([&] { c.useProgram(program); }).size(), 1u);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(program));
  // OpenGL puts off deleting a program that is in use, so it is unbound first.
  c.unbind();
  glDeleteProgram(program);
}

TEST(ContextExtensions, TokensMatchByWholeLength) {
  struct Case {
    const char* list;
    bool expected;
  };
  // A plain substring search would wrongly accept "GL_OES_mapbufferX" and "XGL_OES_mapbuffer". A
  // comparison over just the token's length would wrongly accept "GL_OES_mapbuffe". A null list is
  // allowed and contains no extension.
  const Case cases[] = {
      {"GL_OES_mapbuffer", true},
      {"GL_A GL_OES_mapbuffer GL_B", true},
      {"GL_A GL_OES_mapbuffer", true},
      {"GL_OES_mapbufferX GL_B", false},
      {"GL_OES_mapbuffe", false},
      {"XGL_OES_mapbuffer", false},
      {"", false},
      {nullptr, false},
      {"GL_A  GL_OES_mapbuffer", true},  // an empty token between two spaces
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsContext::hasExtension(c.list, "GL_OES_mapbuffer"), c.expected) << (c.list ? c.list : "(null)");
  }
}

TEST_F(ContextTest, ScratchBufferOnlyWithoutMapBuffer) {
  // Mesa has mapbuffer: no scratch buffer.
  make();
  ASSERT_TRUE(rvtest::hasGlExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_OES_mapbuffer"));
  EXPECT_TRUE(m_context->hasMapBuffer());
  EXPECT_TRUE(m_context->hasAnisotropicFilter());
  EXPECT_EQ(m_context->scratchBuffer(), nullptr);
  EXPECT_EQ(m_context->scratchBufferSize(), 0);
  // Destroys the old context before the next is made. Without this, the assignment in make() would
  // build the new one while the old one was still alive.
  m_context.reset();

  // A device whose list has only a longer name that begins with it.
  m_recorder.setExtensions("GL_OES_mapbufferX " + rvtest::extensionsWithout("GL_OES_mapbuffer"));
  // The reported list keeps all the driver's other extensions, which is why the anisotropic filter
  // is still found.
  make();
  EXPECT_FALSE(m_context->hasMapBuffer());
  EXPECT_TRUE(m_context->hasAnisotropicFilter());
  ASSERT_NE(m_context->scratchBuffer(), nullptr);
  EXPECT_EQ(m_context->scratchBufferSize(), 1048576);
  // The cursor starts at the beginning of the buffer, whose size is 1024 * 1024 bytes.
  EXPECT_EQ(m_context->scratchCursor(), m_context->scratchBuffer());
  m_context->scratchBuffer()[1048575] = 1;  // all of it is ours
  m_context.reset();

  // No extension string at all.
  m_recorder.setExtensions(std::nullopt);
  // Without a string both extensions count as absent, and the scratch buffer is made at the same
  // size as before.
  make();
  EXPECT_FALSE(m_context->hasMapBuffer());
  EXPECT_FALSE(m_context->hasAnisotropicFilter());
  EXPECT_EQ(m_context->scratchBufferSize(), 1048576);
}

TEST(ContextRenderer, MesasCpuRasterisersAreSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // The software names differ in form, so more than one pattern has to be recognised. An empty or
  // null name does not count as software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},  // LLVM, but no llvmpipe
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GraphicsContext::isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}

TEST_F(ContextTest, TexturesAskForAnisotropyOnlyWhereTheDeviceFiltersInHardware) {
  // The headless tests draw on llvmpipe, which has the extension.
  ASSERT_TRUE(GraphicsContext::isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  make();
  ASSERT_TRUE(m_context->hasAnisotropicFilter());
  // The extension is present, so the 0 comes from the software renderer alone.
  EXPECT_EQ(m_context->textureAnisotropy(), 0);
  m_context.reset();

  // Only the name reported to the context changes; the drawing itself still runs on the same
  // software renderer.
  m_recorder.setRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
  make();
  EXPECT_EQ(m_context->textureAnisotropy(), 2);
  m_context.reset();

  // A hardware device without the extension.
  m_recorder.setExtensions(rvtest::extensionsWithout("GL_EXT_texture_filter_anisotropic"));
  // The hardware name set above still applies, so the missing extension is now the only reason for
  // 0.
  make();
  EXPECT_FALSE(m_context->hasAnisotropicFilter());
  EXPECT_EQ(m_context->textureAnisotropy(), 0);
}

TEST_F(ContextTest, QuadIndexBufferDrawsQuads) {
  make();
  GraphicsContext& c = *m_context;
  ASSERT_NE(c.quadIndexBuffer(), 0u);
  ASSERT_EQ(m_recorder.bufferData().size(), 1u);
  const std::vector<u8>& bytes = m_recorder.bufferData()[0];
  // 16-bit indices reach 65536 vertices, which make 16384 quads of four. Six indices for each quad
  // give 98304 indices, and two bytes for each index give 196608.
  ASSERT_EQ(bytes.size(), 196608u);
  // Joins two recorded bytes into an index, low byte first: FC FF becomes 65532.
  auto index = [&](std::size_t i) { return u16(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  // Quad q uses vertices 4q to 4q + 3 as two triangles, (0, 1, 2) and (3, 2, 1) counted from its
  // first vertex. Quad 1 is therefore 4, 5, 6 and 7, 6, 5.
  const u16 first[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(index(i), first[i]) << i;
  // Quad 16383 starts at vertex 65532 and ends at 65535, the largest value an index can hold, so
  // no index has wrapped round.
  const u16 last[] = {65532, 65533, 65534, 65535, 65534, 65533};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(index(98304 - 6 + i), last[i]) << i;
  // One upload fills the whole buffer. The 0 stands in the place of the data pointer.
  EXPECT_EQ(m_recorder.count("bufferData", {GL_ELEMENT_ARRAY_BUFFER, 196608, 0, GL_STATIC_DRAW}), 1u);
  EXPECT_EQ(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);

  // Draw quad 1 of two (left half, right half) from the buffer: only the
  // right half of the view's frame is coloured.
  c.setBackFrameBuffer();
  rvtest::clearTo({0, 0, 0, 255});
  const GLuint program = rvtest::buildColourProgram();
  // Each quad lists bottom left, bottom right, top left, top right. With the index pattern above,
  // both triangles run anticlockwise and share the diagonal between vertices 1 and 2.
  const std::vector<float> quads = {-1, -1, 0, 0, -1, 0, -1, 1, 0, 0, 1, 0,   // quad 0: left
                                    0,  -1, 0, 1, -1, 0, 0,  1, 0, 1, 1, 0};  // quad 1: right
  GLuint vertices = 0;
  glGenBuffers(1, &vertices);
  glBindBuffer(GL_ARRAY_BUFFER, vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(float)), quads.data(), GL_STATIC_DRAW);
  // glUniform4f writes to the program in use, so this has to come before it.
  c.useProgram(program);
  glUniform4f(glGetUniformLocation(program, "u_colour"), 1, 0, 0, 1);
  // With a vertex buffer bound, the null pointer means offset 0 in that buffer. The attribute
  // remembers the buffer bound at this moment.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  c.setVertexAttribArrayEnable(0x1);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.quadIndexBuffer());
  // The last argument is a byte offset into the bound index buffer. 6 * 2 = 12 bytes skips quad 0,
  // so the draw uses indices 4, 5, 6, 7, 6, 5.
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(6 * sizeof(u16)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &vertices);
  // Switched off through the context rather than directly, so the cached mask and OpenGL stay in
  // agreement.
  c.setVertexAttribArrayEnable(0);
  c.unbind();
  glDeleteProgram(program);
  c.swap();

  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(c.view()->surface().readPixels(pixels));
  // The halves meet at x = 32: column 10 keeps the black clear and column 50 is red. The corner
  // pixel (63, 0) shows that the quad reaches the edge of the frame.
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 10, 32), (rvtest::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 50, 32), (rvtest::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 63, 0), (rvtest::Rgba{255, 0, 0, 255}));
}

TEST_F(ContextTest, HeadlessFrameClearedToAColourReadsBack) {
  make();
  m_context->setBackFrameBuffer();
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  m_context->swap();
  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(m_context->view()->surface().readPixels(pixels));
  // Steps of 21 visit 0, 21, 42 and 63, so the 16 samples include all four corners. Green 0.5 is
  // 127.5 on the byte scale and is expected as 128.
  for (int y = 0; y < 64; y += 21)
    for (int x = 0; x < 64; x += 21) EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, x, y), (rvtest::Rgba{255, 128, 0, 255}));
}

TEST(ContextWithoutWindow, HasNoViewAndIssuesNothing) {
  Rv::Platform::HeadlessGlContext closed;
  rvtest::GlCallRecorder recorder;
  Rv::Display display{Rv::DisplayConfig{64, 64}};
  // The window was never opened, so there is no view. The three calls below must accept that and
  // send nothing to OpenGL.
  GraphicsContext context(display, closed, recorder.functions());
  EXPECT_EQ(context.view(), nullptr);
  context.makeCurrent();
  context.swap();
  context.setBackFrameBuffer();
  EXPECT_TRUE(recorder.calls().empty());
  // This is a global and is not put back, so it stays null after the test.
  Rv::gWindow = nullptr;
  GraphicsContext onNoWindow(display);
  EXPECT_EQ(onNoWindow.view(), nullptr);
}
