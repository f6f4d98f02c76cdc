// The dynamic renderable: its declared layout, the three buffer sets made
// once per context and deleted with the last removal, the set drawing
// uses, its batches, and a triangle written through mapping and drawn.
#include "platform/HeadlessGlContext.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Scene.h"
#include "rv/scene/SimpleDynamicRenderable.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"
#include "support/MaterialDoubles.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>

using namespace Rv;
using namespace Rv::Fp;

namespace {

// A test material whose one pass draws in one colour with a program that
// takes clip-space positions at attribute location 0.
class FlatMaterial : public rvtest::TestMaterial {
 public:
  // The pass carries the attribute locations that the renderable looks up by usage, so kPos must
  // be set to 0 here for position data to reach the program's input at location 0.
  explicit FlatMaterial(GLuint program) : m_program(program) { m_pass.attributes[PassParameters::kPos] = 0; }
  // Hands out the same pass object on every call, whatever the context or pass number.
  PassParameters_* beginPass(GraphicsContext&, s32) const override { return &m_pass; }
  // The matrices are ignored, so vertex positions reach the program untransformed. The program has
  // to be in use before glUniform4f, because that call writes to whichever program is current.
  void setPass(Graphics& graphics, PassParameters_*, const float*, unsigned) const override {
    graphics.m_context->useProgram(m_program);
    glUniform4f(glGetUniformLocation(m_program, "u_colour"), 1, 0, 0, 1);
  }

 private:
  GLuint m_program;
  // Mutable because beginPass is const yet returns a non-const pointer to it.
  mutable PassParameters m_pass;
};

// Each test gets a fresh window, context, scene and renderable. The context is built on the
// recorder's GL functions, so tests can count and compare the calls it makes. A failed ASSERT in
// SetUp skips the test body.
class DynamicRenderableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_graphics->lock();
    PerspectiveFrustum frustum;
    frustum.set(std::numbers::pi_v<float> / 2, 1, 1, 100);
    m_camera.set(frustum);
    m_scene.setActiveCamera(&m_camera);
    m_renderable.setMaterial(*new rvtest::TestMaterial());
  }
  // The pointer is static and outlives the fixture, while m_graphics is destroyed right after
  // this; clearing it keeps a stale address from reaching the next test.
  void TearDown() override { Graphics::m_activeGraphics = nullptr; }

  // Positions and texture coordinates in one stream of 20 bytes, four
  // vertices, six 16-bit indices.
  void declareText() {
    // Three floats take 12 bytes and two take 8, so coordinates start at offset 12 and a vertex
    // spans 20. Four vertices then need an 80-byte buffer and six 16-bit indices need 12 bytes,
    // the sizes the upload test expects.
    m_renderable.addVertexElement(kFloat3, kUsagePosition, 0);
    m_renderable.addVertexElement(kFloat2, kUsageTexCoord, 0);
    m_renderable.addStream(20);
    m_renderable.setVertexCount(4);
    m_renderable.setIndexFormat(1);
    m_renderable.setIndexCount(6);
  }

  // The buffer names live in the context's node for the set, not in the renderable, so this is
  // meaningful between upload and the last removal; after that removal the name reads 0.
  u32 vertexBufferOf(s32 set) {
    return m_context->simpleMeshSurfaceNode(m_renderable.slot(set)).vertexBuffers[0];
  }

  // Clears the recorder first, so whatever a test counts afterwards belongs to this one draw.
  // Positions go to location 0 and texture coordinates to location 1.
  void render(u32 passWord = 1u << 16) {
    m_recorder.clear();
    float matrices[48] = {};
    PassParameters pass;
    pass.attributes[PassParameters::kPos] = 0;
    pass.attributes[PassParameters::kTex0] = 1;
    m_renderable.render(*m_graphics, &pass, matrices, passWord);
  }

  // Declaration order matters: members are destroyed in reverse, so the context goes before the
  // recorder and window it was built on. The renderable goes before all of them, so tests that
  // upload it call removeFrom themselves.
  Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Display m_display{DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
  PerspectiveCamera m_camera;
  Scene m_scene;
  SimpleDynamicRenderable m_renderable;
};

TEST_F(DynamicRenderableTest, ElementsFollowEachOtherAndLimitsHold) {
  EXPECT_EQ(m_renderable.addVertexElement(kFloat3, kUsagePosition, 0), 0);
  EXPECT_EQ(m_renderable.addVertexElement(kFloat2, kUsageTexCoord, 0), 12);
  EXPECT_EQ(m_renderable.addStream(20), 0);
  // The returned offset continues from the elements already in stream 0, regardless of the stride
  // given to addStream: 12 + 8 = 20, then four bytes lead to 24, and three 16-bit values lead to
  // 30 with no rounding up to a multiple of four.
  EXPECT_EQ(m_renderable.addVertexElement(kUByte4Norm, kUsageColor, 0), 20);
  EXPECT_EQ(m_renderable.addVertexElement(kFloat3_16, kUsageNormal, 0), 24);
  EXPECT_EQ(m_renderable.addVertexElement(kSkinIndices, kUsageJointIndices, 0), 30);
  const SimpleDynamicRenderable::Element& e = m_renderable.element(1);
  EXPECT_EQ(e.type, u32(kFloat2));
  EXPECT_EQ(e.usage, kUsageTexCoord);
  EXPECT_EQ(e.stream, 0);
  EXPECT_EQ(e.one, 1);
  // Elements may name stream 1 before it has been added. Once the table is full, a further element
  // is refused with -1, as are a third stream and a third batch.
  while (m_renderable.elementCount() < SimpleDynamicRenderable::kMaxElements)
    m_renderable.addVertexElement(kFloat2, kUsageTexCoord, 1);
  EXPECT_EQ(m_renderable.addVertexElement(kFloat2, kUsageTexCoord, 1), -1);
  EXPECT_EQ(m_renderable.addStream(8), 1);
  EXPECT_EQ(m_renderable.addStream(8), -1);
  EXPECT_EQ(m_renderable.addBatch(SimpleDynamicRenderable::kTriangles, 0, 3), 0);
  EXPECT_EQ(m_renderable.addBatch(SimpleDynamicRenderable::kLines, 0, 2), 1);
  EXPECT_EQ(m_renderable.addBatch(SimpleDynamicRenderable::kLines, 0, 2), -1);

  // Its own single surface; never culled; the node shows itself.
  EXPECT_EQ(m_renderable.nSurfaces(), 1);
  // The index is not checked: 7 still yields the renderable itself although there is one surface.
  EXPECT_EQ(m_renderable.surface(7), &m_renderable);
  EXPECT_EQ(m_renderable.renderable(), &m_renderable);
  EXPECT_EQ(m_renderable.bound(m_camera.frustum(), Matrix_float()), 1);
  EXPECT_EQ(m_renderable.bound(m_renderable, m_camera), 1);
}

TEST_F(DynamicRenderableTest, BuffersAreMadeOnceAndDeletedWithTheLastRemoval) {
  declareText();
  // A non-zero current set shows that the first upload puts it back to 0.
  m_renderable.setCurrent(2);
  m_recorder.clear();
  m_renderable.upload(*m_context, false);
  EXPECT_EQ(m_renderable.current(), 0);
  // Three sets with one vertex buffer and one index buffer each make six. The 0 among the
  // bufferData arguments is the data pointer: storage is reserved without contents.
  EXPECT_EQ(m_recorder.count("genBuffers"), 6u);
  EXPECT_EQ(m_recorder.count("bufferData", {GL_ARRAY_BUFFER, 80, 0, GL_STREAM_DRAW}), 3u);
  EXPECT_EQ(m_recorder.count("bufferData", {GL_ELEMENT_ARRAY_BUFFER, 12, 0, GL_STREAM_DRAW}), 3u);
  for (s32 set = 0; set < 3; ++set) {
    const SimpleMeshSurfaceManagerNode& node = m_context->simpleMeshSurfaceNode(m_renderable.slot(set));
    EXPECT_EQ(node.useCount, 1);
    EXPECT_NE(node.vertexBuffers[0], 0u);
    EXPECT_NE(node.indexBuffer, 0u);
    EXPECT_EQ(node.vertexBufferSizes[0], 80);
  }
  m_recorder.clear();
  // A second upload makes no buffers but still counts as a use, so two removals are needed: the
  // first deletes nothing, the second deletes all six.
  m_renderable.upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("genBuffers"), 0u);
  m_renderable.removeFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 0u);
  m_renderable.removeFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 6u);
  for (s32 set = 0; set < 3; ++set) {
    const SimpleMeshSurfaceManagerNode& node = m_context->simpleMeshSurfaceNode(m_renderable.slot(set));
    EXPECT_EQ(node.useCount, 0);
    EXPECT_EQ(node.vertexBuffers[0], 0u);
    EXPECT_EQ(node.indexBuffer, 0u);
  }
  // A removal too many changes nothing.
  m_renderable.removeFrom(*m_context);
  EXPECT_EQ(m_recorder.count("deleteBuffers"), 6u);
}

TEST_F(DynamicRenderableTest, DrawingUsesTheCurrentOrThePreviousSet) {
  declareText();
  m_renderable.upload(*m_context, false);
  m_renderable.addBatch(SimpleDynamicRenderable::kTriangles, 0, 6);
  // The previous set is one step back among three, wrapping round: current 0 draws 2, 1 draws 0
  // and 2 draws 1.
  struct Case {
    s32 current;
    bool previous;
    s32 drawn;
  } const cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {0, true, 2}, {1, true, 0}, {2, true, 1}};
  for (const Case& c : cases) {
    m_renderable.setCurrent(c.current);
    m_renderable.setDrawPrevious(c.previous);
    EXPECT_EQ(m_renderable.drawnSet(), c.drawn);
    render();
    EXPECT_EQ(m_recorder.count("bindBuffer", {GL_ARRAY_BUFFER, double(vertexBufferOf(c.drawn))}), 1u)
        << c.current << " " << c.previous;
    const u32 index = m_context->simpleMeshSurfaceNode(m_renderable.slot(c.drawn)).indexBuffer;
    EXPECT_EQ(m_recorder.count("bindBuffer", {GL_ELEMENT_ARRAY_BUFFER, double(index)}), 1u);
  }
  // The elements by usage: positions as three floats, coordinates as two.
  const auto pointers = m_recorder.callsNamed("vertexAttribPointer");
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0].args, (std::vector<double>{0, 3, GL_FLOAT, 0, 20, 0}));
  EXPECT_EQ(pointers[1].args, (std::vector<double>{1, 2, GL_FLOAT, 0, 20, 12}));
  // Bits 0 and 1 stand for the two enabled locations, giving 3.
  EXPECT_EQ(m_context->vertexAttribArrayMask(), 3u);
  // Unbound afterwards.
  EXPECT_EQ(m_recorder.lines().back(), "bindBuffer(" + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + ", 0)");
  m_renderable.removeFrom(*m_context);
}

TEST_F(DynamicRenderableTest, BatchesDrawTheirPrimitives) {
  // With indices, the last drawElements argument is a byte offset: first 3 at two bytes each gives
  // 6, first 2 at four bytes gives 8. Format 0 draws without indices. A batch that overruns is
  // dropped whole: 7 + 6 = 13 exceeds 12 indices, and 2 + 3 = 5 exceeds 4 vertices.
  struct Case {
    u8 indexFormat;
    u32 primitive;
    s32 first, count;
    const char* expected;  // the draw call, or "" for none
  } const cases[] = {
      {1, SimpleDynamicRenderable::kTriangles, 3, 6, "drawElements(4, 6, 5123, 6)"},
      {2, SimpleDynamicRenderable::kTriangleStrip, 2, 4, "drawElements(5, 4, 5125, 8)"},
      {0, SimpleDynamicRenderable::kPoints, 1, 3, "drawArrays(0, 1, 3)"},
      {0, SimpleDynamicRenderable::kLines, 0, 2, "drawArrays(1, 0, 2)"},
      {0, SimpleDynamicRenderable::kLineStrip, 0, 4, "drawArrays(3, 0, 4)"},
      {0, SimpleDynamicRenderable::kTriangleFan, 0, 4, "drawArrays(6, 0, 4)"},
      {1, SimpleDynamicRenderable::kTriangles, 7, 6, ""},  // past the indices
      {0, SimpleDynamicRenderable::kTriangles, 2, 3, ""},  // past the vertices
      {0, 6, 0, 3, ""},                                     // no such primitive
  };
  for (const Case& c : cases) {
    SimpleDynamicRenderable r;
    r.setMaterial(*new rvtest::TestMaterial());
    r.addVertexElement(kFloat3, kUsagePosition, 0);
    r.addStream(12);
    r.setVertexCount(4);
    r.setIndexFormat(c.indexFormat);
    r.setIndexCount(12);
    r.addBatch(c.primitive, c.first, c.count);
    r.upload(*m_context, false);
    m_recorder.clear();
    float matrices[48] = {};
    PassParameters pass;
    pass.attributes[PassParameters::kPos] = 0;
    r.render(*m_graphics, &pass, matrices, 0);
    // Stays empty when no draw call was recorded, which is what the last three cases expect.
    std::string draw;
    for (const std::string& line : m_recorder.lines())
      if (line.rfind("draw", 0) == 0) draw = line;
    EXPECT_EQ(draw, c.expected) << c.expected;
    r.removeFrom(*m_context);
  }
}

TEST_F(DynamicRenderableTest, NothingIsBoundWhenEveryBatchIsEmpty) {
  declareText();
  m_renderable.upload(*m_context, false);
  m_renderable.addBatch(SimpleDynamicRenderable::kTriangles, 0, 0);
  m_renderable.addBatch(SimpleDynamicRenderable::kTriangles, 3, 0);
  render();
  // The message is evaluated only on failure, when there is at least one call, so front() is not
  // reached on an empty list.
  EXPECT_TRUE(m_recorder.calls().empty()) << m_recorder.lines().front();
  m_renderable.removeFrom(*m_context);
}

TEST_F(DynamicRenderableTest, ATriangleWrittenThroughMappingIsDrawn) {
  const GLuint program = rvtest::buildColourProgram();
  m_renderable.setMaterial(*new FlatMaterial(program));
  m_renderable.addVertexElement(kFloat3, kUsagePosition, 0);
  m_renderable.addStream(12);
  m_renderable.setVertexCount(3);
  m_renderable.setIndexFormat(1);
  m_renderable.setIndexCount(3);
  m_renderable.addBatch(SimpleDynamicRenderable::kTriangles, 0, 3);
  m_renderable.addTo(m_scene);
  m_scene.upload(*m_context, false);
  // A triangle over the right half of the view, in clip space.
  const float vertices[9] = {0, -1, 0, 1, -1, 0, 1, 1, 0};
  const u16 indices[3] = {0, 1, 2};
  m_recorder.clear();
  // Writing is allowed between lock and unlock. Three vertices of 12 bytes match the 36 bytes
  // copied.
  void* v = m_renderable.lockVertexStream(*m_context, 0);
  ASSERT_NE(v, nullptr);
  std::memcpy(v, vertices, sizeof vertices);
  m_renderable.unlockVertexStream(*m_context, 0);
  void* i = m_renderable.lockIndexStream(*m_context);
  ASSERT_NE(i, nullptr);
  std::memcpy(i, indices, sizeof indices);
  m_renderable.unlockIndexStream(*m_context);
  // One mapping for the vertices and one for the indices; a context without the extension takes
  // the scratch path tested below.
  if (m_context->hasMapBuffer()) {
    EXPECT_EQ(m_recorder.count("mapBufferOES"), 2u);
  }
  // Stream 1 was not declared, so there is nothing to lock.
  EXPECT_EQ(m_renderable.lockVertexStream(*m_context, 1), nullptr);

  m_context->setBackFrameBuffer();
  m_graphics->setClearColor(ColorRgba4u8{0, 0, 0, 255});
  m_graphics->clear(3);
  m_scene.render(*m_graphics, {});
  m_context->unbind();
  Rv::DynamicArray<u8> pixels;
  ASSERT_TRUE(m_context->view()->surface().readPixels(pixels));
  // Column 60 is about 0.89 in clip space and row 40 about 0.27 from the middle, well inside the
  // triangle whichever way rows run. Column 10 lies left of the centre, so it keeps the clear
  // colour.
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 60, 40), (rvtest::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rvtest::pixelAt(pixels.items(), 64, 10, 32), (rvtest::Rgba{0, 0, 0, 255}));
  m_scene.removeFrom(*m_context);
  glDeleteProgram(program);
}

TEST_F(DynamicRenderableTest, WithoutBufferMappingWritesGoThroughTheScratchArea) {
  // The extension list is changed before the second context is built, so that this context comes
  // up without buffer mapping.
  m_recorder.setExtensions(rvtest::extensionsWithout("GL_OES_mapbuffer"));
  GraphicsContext unmapped(m_display, m_window, m_recorder.functions());
  ASSERT_FALSE(unmapped.hasMapBuffer());
  SimpleDynamicRenderable r;
  r.setMaterial(*new rvtest::TestMaterial());
  r.addVertexElement(kFloat3, kUsagePosition, 0);
  r.addStream(12);
  r.setVertexCount(2);
  r.upload(unmapped, false);
  m_recorder.clear();
  auto* v = static_cast<float*>(r.lockVertexStream(unmapped, 0));
  ASSERT_EQ(static_cast<void*>(v), static_cast<void*>(unmapped.scratchBuffer()));
  for (int i = 0; i < 6; ++i) v[i] = float(i);
  r.unlockVertexStream(unmapped, 0);
  EXPECT_EQ(m_recorder.count("mapBufferOES"), 0u);
  std::vector<u8> expected(24);
  // Reading v after the unlock works because it points at the context's scratch area rather than
  // at a mapping. Two vertices of three floats make the 24 bytes.
  std::memcpy(expected.data(), v, 24);
  ASSERT_FALSE(m_recorder.bufferData().empty());
  EXPECT_EQ(m_recorder.bufferData().back(), expected);
  EXPECT_EQ(m_recorder.count("bufferData", {GL_ARRAY_BUFFER, 24}), 1u);
  r.removeFrom(unmapped);
  m_recorder.setExtensions(std::nullopt);
  // The second context was built on the same window, so the fixture's own is made current again
  // before teardown.
  m_context->makeCurrent();
}

}  // namespace
