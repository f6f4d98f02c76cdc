// Scenes: the listed nodes with their stable positions, cameras, lights and
// per-frame resources; rendering on a headless context with test
// renderables and test materials: sort order, cull classes and node flags,
// the pass protocol with shared runs, the states set before drawing, and
// frames that allocate nothing once the arrays have grown.
#include "rv/scene/Scene.h"

#include "platform/HeadlessGlContext.h"
#include "rv/scene/Camera.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Light.h"
#include "rv/MemoryInputStream.h"
#include "rv/scene/Model.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/UpdateableGraphicsResource.h"
#include "rv/UploadRepository.h"
#include "support/AllocationCounter.h"
#include "support/GlCallRecorder.h"
#include "support/MaterialDoubles.h"
#include "support/ModelBytes.h"
#include "support/SceneDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Rv;
using namespace Rv::Fp;
using rvtest::TestMaterial;
using rvtest::TestRenderable;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A translation whose first diagonal entry is replaced by scaleX. A negative scaleX mirrors the
// node along x, which the culling and flag tests rely on.
Matrix_float placed(float x, float y, float z, float scaleX = 1) {
  Matrix_float m;
  m.loadTranslation({x, y, z});
  m.m[0] = scaleX;
  return m;
}

// Lower-case digits without a prefix, to match the way the test surfaces write their pass word
// into the log.
std::string hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

// A per-frame resource that just counts its calls, so a test can tell whether the scene passed on
// an upload, removal or update, and how often.
class FrameCounter : public UpdateableGraphicsResource {
 public:
  void upload(GraphicsContext&, bool) override { ++uploads; }
  void removeFrom(GraphicsContext&) override { ++removals; }
  s32 sizeInMainMemory() const override { return 0; }
  void updateOn(GraphicsContext&) override { ++updates; }
  int uploads = 0;
  int removals = 0;
  int updates = 0;
};

// A headless context, the drawing helper locked on it, and a perspective
// camera at the origin looking down -z (90 degrees, near 1, far 100).
class SceneTest : public ::testing::Test {
 protected:
  // With false the context gets the plain GL functions instead of the recorder's. The frame test
  // uses this to keep the recorder out of the way while it counts allocations.
  explicit SceneTest(bool recordCalls = true) : m_recordCalls(recordCalls) {}

  void SetUp() override {
    // The window has to be open before the context is built on it. A failed assertion in SetUp
    // keeps the test body from running on a missing context.
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<GraphicsContext>(m_display, m_window,
                                                  m_recordCalls ? m_recorder.functions() : glFunctions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Graphics>(*m_context);
    m_graphics->lock();
    PerspectiveFrustum frustum;
    frustum.set(kPi / 2, 1, 1, 100);
    m_camera.set(frustum);
    m_scene.setActiveCamera(&m_camera);
    // Drops the GL calls made while setting up, so a test sees those made from here on.
    m_recorder.clear();
  }
  // The active helper is a static pointer and outlives the fixture, while m_graphics does not.
  // Clearing it keeps the next test from finding a dangling pointer.
  void TearDown() override { Graphics::m_activeGraphics = nullptr; }

  // A material of scene priority p (its priority is p >> 2, its two low
  // bits p & 3) that writes to the log.
  TestMaterial& material(const char* name, s32 p, u32 hint = 0, s32 effect = 0) {
    auto* m = new TestMaterial;
    m->name = IString(name);
    // The shift is done unsigned, so a negative priority keeps its low bits and loses its sign. -4
    // gives 0x3FFFFFFF with bits 0, and -1 gives the same priority with bits 3.
    m->renderPriority = u32(p) >> 2;
    m->priorityBits = u32(p) & 3;
    m->hint = hint;
    m->prototypeIndex = effect;
    m->log = &m_log;
    // The shared pointer kept here holds the material for the length of the test, so the returned
    // reference stays usable.
    m_materials.emplace_back(m);
    return *m;
  }

  Transformable& node(const Matrix_float& local, Space* parent = nullptr) {
    // Nodes are held by pointer, so a reference stays valid when the vector grows. Tests reach the
    // node added last as m_nodes.back().
    m_nodes.push_back(std::make_unique<Transformable>());
    Transformable& n = *m_nodes.back();
    n.setMatrix(local);
    if (parent) parent->appendChild(n);
    return n;
  }

  // A node at the place with a renderable of one surface per material;
  // the node is entered into the scene.
  TestRenderable& shown(const Matrix_float& local, std::initializer_list<std::pair<const char*, Material*>> surfaces,
                        Space* parent = nullptr) {
    Transformable& n = node(local, parent);
    auto* r = new TestRenderable;
    // One surface for each pair, in the order given. The label is what draws() reports later, so
    // it must not contain a space.
    for (auto [label, m] : surfaces) r->addSurface(label, m, &m_log);
    n.setRenderable(r);
    n.addTo(m_scene);
    return *r;
  }

  void render(RenderFlags flags = {}) {
    // Clearing first means that the log, and with it draws(), describes the latest frame alone.
    m_log.clear();
    m_scene.render(*m_graphics, flags);
  }

  // The draws, in order.
  std::vector<std::string> draws() const {
    std::vector<std::string> out;
    for (const std::string& line : m_log) {
      // A draw is logged as "render a 10010". The name starts at character 7 and ends at the next
      // space, which leaves "a". Lines about passes are skipped.
      if (line.rfind("render ", 0) == 0) out.push_back(line.substr(7, line.find(' ', 7) - 7));
    }
    return out;
  }

  bool m_recordCalls;
  // Members are destroyed in reverse order of declaration. The nodes go before the scene and the
  // materials, and the context goes before the display and the window it was built on. Moving a
  // member changes that order.
  Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Display m_display{DisplayConfig{64, 64}};
  std::unique_ptr<GraphicsContext> m_context;
  std::unique_ptr<Graphics> m_graphics;
  PerspectiveCamera m_camera;
  std::vector<SharedPointer<Material>> m_materials;
  std::vector<std::string> m_log;
  Scene m_scene;
  std::vector<std::unique_ptr<Transformable>> m_nodes;
};

}  // namespace

// Positions must stay stable while a node is listed. Removal therefore leaves a null entry instead
// of closing the gap, and an addition takes a free position before the list grows.
TEST(SceneLists, RemovedRenderablesLeaveHolesThatAdditionsFill) {
  Scene scene;
  Transformable a, b, c, d, e;
  EXPECT_EQ(scene.addRenderable(a), 0);
  EXPECT_EQ(scene.addRenderable(b), 1);
  EXPECT_EQ(scene.addRenderable(c), 2);
  scene.removeRenderable(b);
  scene.removeRenderable(e);  // not listed: nothing
  EXPECT_EQ(scene.renderables()[1], nullptr);
  // The hole still counts. d then takes position 1, and e, finding no hole left, is appended at 3.
  EXPECT_EQ(scene.renderables().count(), 3);
  EXPECT_EQ(scene.addRenderable(d), 1);
  EXPECT_EQ(scene.addRenderable(e), 3);
  // The flags array is indexed by the same positions, so it has to grow along with the
  // renderables.
  EXPECT_EQ(scene.renderableFlags().count(), 4);

  // Holes count against a reservation; beyond them the arrays make room.
  scene.removeRenderable(a);
  scene.removeRenderable(c);
  const s32 capacity = scene.renderables().capacity();
  // Positions 0 and 2 are now free, which covers two additions. Five additions need three places
  // beyond the count of 4, so the capacity becomes 7.
  scene.reserveRenderables(2);
  EXPECT_EQ(scene.renderables().capacity(), capacity);
  scene.reserveRenderables(5);
  EXPECT_EQ(scene.renderables().capacity(), 7);
  EXPECT_GE(scene.renderableFlags().capacity(), 7);
}

TEST(SceneLists, CamerasLightsAndPerFrameResources) {
  Scene scene;
  PerspectiveCamera one, two;
  EXPECT_EQ(scene.add(one), 0);
  EXPECT_EQ(scene.add(two), 1);
  // Adding a listed camera again returns its existing position and makes no second entry.
  EXPECT_EQ(scene.add(one), 0);
  scene.remove(one);
  // Unlike the renderables, the camera list closes its gap: the second camera moves to position 0.
  ASSERT_EQ(scene.cameras().count(), 1);
  EXPECT_EQ(scene.cameras()[0].camera, &two);
  scene.remove(one);  // absent: nothing
  EXPECT_EQ(scene.cameras().count(), 1);

  // Lights enter through their nodes, in order and without a duplicate
  // test; removal takes the first occurrence.
  DirectionalLight sun;
  AmbientLight sky;
  sun.addTo(scene);
  sky.addTo(scene);
  sun.addTo(scene);
  ASSERT_EQ(scene.lights().count(), 3);
  // The list is sun, sky, sun. Taking the first sun leaves sky, sun; taking the last would have
  // left sun, sky.
  sun.removeFrom(scene);
  ASSERT_EQ(scene.lights().count(), 2);
  EXPECT_EQ(scene.lights()[0], &sky);
  EXPECT_EQ(scene.lights()[1], &sun);

  FrameCounter skeleton;
  scene.addUpdateable(skeleton);
  scene.addUpdateable(skeleton);
  EXPECT_EQ(scene.updateables().count(), 1);
}

TEST(SceneLists, ModelsEnterWithTheirRenderablesLightsAndCameras) {
  TypeInfo::update();
  using rvtest::Bytes;
  auto leaf = [](const char* name, u32 userFlags) {
    rvtest::TreeNode n;
    n.fields.name = name;
    n.fields.userFlags = userFlags;
    return n;
  };
  rvtest::TreeNode sun = leaf("sun", 1);
  sun.typeId = 0x1101;
  // The light's record is the common node record followed by thirteen zero words. The camera below
  // instead appends four floats to its own.
  Bytes light = rvtest::transformableRecord(sun.fields);
  for (int i = 0; i < 13; ++i) light.u32_(0);
  sun.record = light.str();
  rvtest::TreeNode eye = leaf("eye", 2);
  eye.typeId = 0x1202;
  Bytes camera = rvtest::transformableRecord(eye.fields);
  for (float f : {1.0f, 1.0f, 1.0f, 100.0f}) camera.f32_(f);
  eye.record = camera.str();
  rvtest::ModelFields fields;
  fields.root = leaf("root", 0);
  fields.root->children = {leaf("one", 1), leaf("two", 2), leaf("bare", 3), sun, eye};
  const std::string bytes = rvtest::modelFile(fields).str();
  // The stream is given the string's own bytes, so the string has to stay alive and unchanged
  // while the model loads.
  MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  Model model;
  model.loadWithHeader("m.rvm", stream, nullptr, nullptr);
  ASSERT_EQ(model.spaces().count(), 6);
  // "bare" stays without a renderable. Its missing entry below shows that the scene lists nodes
  // for what they carry and not merely for being in the model.
  for (const char* name : {"one", "two"}) model.findSpaceByName(PureString(name))->setRenderable(new TestRenderable);

  Scene scene;
  Transformable other;
  // An unrelated node occupies position 0, so the model's nodes are expected from 1 on, and their
  // removal must not disturb it.
  scene.addRenderable(other);
  scene.add(model);
  ASSERT_EQ(scene.renderables().count(), 3);
  EXPECT_EQ(scene.renderables()[1], model.findSpaceByName("one"));
  EXPECT_EQ(scene.renderables()[2], model.findSpaceByName("two"));
  ASSERT_EQ(scene.lights().count(), 1);
  EXPECT_EQ(scene.lights()[0], model.findSpaceByName("sun"));
  ASSERT_EQ(scene.cameras().count(), 1);
  EXPECT_EQ(scene.cameras()[0].camera, model.findSpaceByName("eye"));

  scene.remove(model);
  // The count stays at 3 because renderables leave holes, while the light and camera lists really
  // shrink.
  EXPECT_EQ(scene.renderables().count(), 3);
  EXPECT_EQ(scene.renderables()[1], nullptr);
  EXPECT_EQ(scene.renderables()[2], nullptr);
  EXPECT_EQ(scene.lights().count(), 0);
  EXPECT_EQ(scene.cameras().count(), 0);

  // Restricted to user flags sharing a bit with 2: "two" fills the first
  // hole, the camera enters, the light (flags 1) does not.
  scene.add_userFlagContains(model, 2);
  EXPECT_EQ(scene.renderables()[1], model.findSpaceByName("two"));
  EXPECT_EQ(scene.renderables()[2], nullptr);
  EXPECT_EQ(scene.lights().count(), 0);
  EXPECT_EQ(scene.cameras().count(), 1);
}

// The top 16 bits hold the priority with its highest bit flipped. Read as signed numbers, the keys
// then run through priorities 0 to 32767 before -32768 to -1. Low priority bits of 0 select the
// opaque layout, others the blended one. The depth and position arguments do not affect an opaque
// key unless everything is sorted by depth.
TEST(SceneSortKeys, LayoutOfTheKeys) {
  // Opaque: priority, sort hint, effect index (sign extended).
  EXPECT_EQ(u64(Scene::sortKey(0, 0, -3.0f, 0x12345678, 0x21, 7)), 0x8000123456780021ull);
  // The index -1, widened to 64 bits, sets every bit and covers the priority and the hint too. -2
  // does the same for all bits but the lowest. A plain index such as 0x12345 is not cut to 16 bits
  // and reaches into the hint's part.
  EXPECT_EQ(u64(Scene::sortKey(4, 0, -3.0f, 0, -1, 7)), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(u64(Scene::sortKey(4, 0, -3.0f, 0, -2, 7)) >> 31, 0x1FFFFFFFFull);
  EXPECT_EQ(u64(Scene::sortKey(0, 0, -3.0f, 0, 0x12345, 7)), 0x8000000000012345ull);
  // Blended: priority, far-to-near depth code, position (16 bits).
  const u32 d = Scene::depthCode(-3.0f);
  // Position 0x10007 keeps just 0x0007 here, because the 32-bit depth code takes the space above
  // it. In the layout below the depth gives up its lower half and the position is kept whole.
  EXPECT_EQ(u64(Scene::sortKey(1, 0, -3.0f, 99, 99, 0x10007)), 0x8001000000000007ull | (u64(d) << 16));
  // Sorting everything by depth: the code's top 16 bits, the full position.
  EXPECT_EQ(u64(Scene::sortKey(2, 1, -3.0f, 99, 99, 0x10007)), 0x8002000000010007ull | (u64(d >> 16) << 32));
  // Priority 0 is opaque, so it uses the reverse code and comes out near to far, unlike the
  // blended key above.
  EXPECT_EQ(u64(Scene::sortKey(0, 1, -3.0f, 99, 99, 5)),
            0x8000000000000005ull | (u64(Scene::reverseDepthCode(-3.0f) >> 16) << 32));
  // Only the low 16 bits of the priority reach the key.
  EXPECT_EQ(u64(Scene::sortKey(0x18000, 0, 0, 0, 0, 0)) >> 48, 0u);

  // Depth codes ascend from far to near (and on behind the camera); the
  // reverse codes ascend from near to far in front of the camera.
  const float depths[] = {-1e30f, -100.0f, -2.5f, -0.0f, 0.0f, 1.0f, 1e30f};
  for (size_t i = 0; i + 1 < std::size(depths); ++i) {
    // Equal codes are allowed, since -0.0 and 0.0 stand side by side in the list. The reverse
    // codes below must rise strictly.
    EXPECT_LE(Scene::depthCode(depths[i]), Scene::depthCode(depths[i + 1])) << depths[i];
  }
  const float front[] = {-0.001f, -1.0f, -2.5f, -100.0f, -1e30f};
  for (size_t i = 0; i + 1 < std::size(front); ++i) {
    EXPECT_LT(Scene::reverseDepthCode(front[i]), Scene::reverseDepthCode(front[i + 1])) << front[i];
  }
}

TEST_F(SceneTest, DrawOrder) {
  // Opaque surfaces of one priority by sort hint, then effect index;
  // blended ones far to near, then by position; priorities 0 to 32767 in
  // order, then -32768 to -1.
  Material& hint2 = material("hint2", 0, 2, 0);
  Material& hint1effect5 = material("hint1effect5", 0, 1, 5);
  Material& hint1effect3 = material("hint1effect3", 0, 1, 3);
  Material& near = material("near", 1);
  Material& far = material("far", 1);
  Material& farToo = material("farToo", 1);
  Material& late = material("late", 4);
  Material& top = material("top", 32767);
  Material& bottom = material("bottom", -32768);
  Material& last = material("last", -1);
  Material& lastOpaque = material("lastOpaque", -4);

  // The nodes are entered in an order unlike the expected one, so the result must come from the
  // keys. far and farToo share a depth, and farToo is drawn first because it was entered first.
  shown(placed(0, 0, -10), {{"last", &last}});
  shown(placed(0, 0, -10), {{"lastOpaque", &lastOpaque}, {"bottom", &bottom}});
  shown(placed(0, 0, -10), {{"top", &top}});
  shown(placed(0, 0, -10), {{"late", &late}, {"hint2", &hint2}});
  shown(placed(0, 0, -5), {{"near", &near}});
  shown(placed(0, 0, -30), {{"farToo", &farToo}});
  shown(placed(0, 0, -30), {{"far", &far}});
  shown(placed(0, 0, -10), {{"hint1effect5", &hint1effect5}});
  shown(placed(0, 0, -10), {{"hint1effect3", &hint1effect3}});
  render();
  EXPECT_EQ(draws(), (std::vector<std::string>{"hint1effect3", "hint1effect5", "hint2", "farToo", "far", "near",
                                                 "late", "top", "bottom", "lastOpaque", "last"}));

  // Sorting everything by depth: opaque near to far, blended far to near.
  m_scene.setDepthSortAll(1);
  render();
  EXPECT_EQ(draws(), (std::vector<std::string>{"hint2", "hint1effect5", "hint1effect3", "farToo", "far", "near",
                                                 "late", "top", "bottom", "lastOpaque", "last"}));
}

TEST_F(SceneTest, DepthSortAllPutsNearOpaqueSurfacesFirst) {
  Material& opaque = material("opaque", 0);
  // All three surfaces share one material, so depth is what separates them.
  shown(placed(0, 0, -40), {{"far", &opaque}});
  shown(placed(0, 0, -3), {{"near", &opaque}});
  shown(placed(0, 0, -12), {{"middle", &opaque}});
  m_scene.setDepthSortAll(1);
  render();
  EXPECT_EQ(draws(), (std::vector<std::string>{"near", "middle", "far"}));
}

TEST_F(SceneTest, CullClassesAndMirrorFlags) {
  Material& m = material("m", 0);
  struct Case {
    const char* label;
    int cull;
    bool mirroredWorld;
    bool mirroredView;
    u8 flags;
  };
  // Bit 1 means drawn, bit 2 crossing the frustum and bit 4 mirrored. A mirrored node that is
  // inside has 1 + 4 = 5. Mirroring both world and view cancels out, so that crossing case has 3.
  // A culled node keeps its mirror bit, 4.
  const Case cases[] = {
      {"inside", 1, false, false, 1},        {"crossing", 3, false, false, 3},
      {"outside", 0, false, false, 0},       {"outsideMirrored", 0, true, false, 4},
      {"mirrored", 1, true, false, 5},       {"viewMirrored", 1, false, true, 5},
      {"bothMirrored", 3, true, true, 3},    {"outsideViewMirrored", 0, false, true, 4},
  };
  for (const Case& c : cases) {
    // Without an active camera the scene keeps the one given to the helper, so the mirrored view
    // set here is the one that counts.
    m_scene.setActiveCamera(nullptr);
    m_camera.setMatrix(placed(0, 0, 0, c.mirroredView ? -1.0f : 1.0f));
    m_graphics->setCamera(m_camera);
    TestRenderable& r = shown(placed(0, 0, -10, c.mirroredWorld ? -1.0f : 1.0f), {{c.label, &m}});
    // The bound test is replaced by a fixed answer, so a case depends on neither the real frustum
    // nor the mirrored camera.
    r.forcedCull = c.cull;
    render();
    // Each case removes its node at the end and the next one takes the freed position, so this is
    // the same position throughout and the last in the list.
    const s32 position = m_scene.renderables().count() - 1;
    EXPECT_EQ(m_scene.renderableFlags()[position], c.flags) << c.label;
    // The logged word has the flags from bit 16 and render mode 0 below them: flags 3 are logged
    // as "30000".
    const bool drawn = std::find(m_log.begin(), m_log.end(), "render " + std::string(c.label) + " " +
                                                               hex(u32(c.flags) << 16)) != m_log.end();
    EXPECT_EQ(drawn, c.cull != 0) << c.label;
    // The world matrix is kept even for a culled node.
    EXPECT_EQ(m_scene.matrices(position)[12], 0.0f) << c.label;
    EXPECT_EQ(m_scene.matrices(position)[14], -10.0f) << c.label;
    m_nodes.back()->removeFrom(m_scene);
  }
}

TEST_F(SceneTest, RealCullingAgainstTheCameraFrustum) {
  Material& m = material("m", 0);
  TestRenderable& inside = shown(placed(0, 0, -10), {{"inside", &m}});
  // With a 90 degree view the frustum is as wide to each side as it is deep. At depth 10 its edge
  // lies at x = 10, right through this node.
  TestRenderable& crossing = shown(placed(10, 0, -10), {{"crossing", &m}});
  TestRenderable& behind = shown(placed(0, 0, 10), {{"behind", &m}});
  render();
  EXPECT_EQ(m_scene.renderableFlags()[0], 1);
  EXPECT_EQ(m_scene.renderableFlags()[1], 3);
  EXPECT_EQ(m_scene.renderableFlags()[2], 0);
  // Culled nodes add no render nodes: two remain of three.
  EXPECT_EQ(m_scene.renderNodes().count(), 2);
  // Matrices: world, world x view, world x view x projection.
  Matrix_float projection;
  m_camera.frustum().load_openGl(projection);
  // Each node has a block of 48 floats, three matrices of 16. The camera stands at the origin
  // unturned, so the view changes nothing and the third matrix is the projection times the world
  // matrix.
  const float* block = m_scene.matrices(1);
  EXPECT_EQ(block[12], 10.0f);
  EXPECT_EQ(block[16 + 14], -10.0f);
  Matrix_float expected = projection * placed(10, 0, -10);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(block[32 + i], expected.m[i], 1e-5f) << i;

  // Culling off: everything counts as inside, without asking.
  m_scene.setCullingEnabled(false);
  // Equal sums before and after the frame prove that no bound was tested. Even the node behind the
  // camera then gets flag 1 and is drawn.
  const int asked = inside.boundCalls + crossing.boundCalls + behind.boundCalls;
  render();
  EXPECT_EQ(inside.boundCalls + crossing.boundCalls + behind.boundCalls, asked);
  EXPECT_EQ(draws().size(), 3u);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(m_scene.renderableFlags()[i], 1);
}

TEST_F(SceneTest, NodesLeftOut) {
  Material& m = material("m", 0);
  // The parent is not entered into the scene itself. It matters through its child, which has to
  // take its visibility from above.
  Transformable& hiddenParent = node(placed(0, 0, 0));
  hiddenParent.setVisible(false);
  shown(placed(0, 0, -10), {{"child", &m}}, &hiddenParent);
  shown(placed(0, 0, -10), {{"hidden", &m}});
  m_nodes.back()->setVisible(false);
  shown(placed(0, 0, -10), {{"disabled", &m}});
  m_nodes.back()->setRenderEnabled(false);
  shown(placed(0, 0, -10), {{"plain", &m}});
  shown(placed(0, 0, -10), {{"passMask", &m}});
  m_nodes.back()->setPassMask(1);
  render();
  EXPECT_EQ(draws(), (std::vector<std::string>{"plain", "passMask"}));
  // The first field selects by pass mask: just nodes sharing a bit with 1 are drawn. Mask 0, as in
  // the frame before, does not filter, so the node with a mask was drawn there too.
  render(RenderFlags{1, 0});
  EXPECT_EQ(draws(), (std::vector<std::string>{"passMask"}));
  // Showing the parent again shows its child.
  hiddenParent.setVisible(true);
  render(RenderFlags{1, 0});
  // The frame without a mask draws the child, "plain" and "passMask", which makes three. The
  // hidden and the disabled node are still left out.
  render();
  EXPECT_EQ(draws().size(), 3u);
}

TEST_F(SceneTest, PassProtocolAndSharedRuns) {
  // twoPasses draws in two passes; same (same prototype, equal hash once
  // brought up to date, equal values) joins its run; other (same
  // prototype, other values), loneToo (another prototype) and lone (no
  // prototype: an effect index of -1, which also sorts it last) get runs of
  // their own.
  TestMaterial& twoPasses = material("twoPasses", 0, 1, 7);
  // Two passes make the nesting visible: the surfaces of the whole run are drawn in the first
  // pass, then all of them again in the second.
  twoPasses.passCount = 2;
  twoPasses.hashValue = 42;
  twoPasses.instanceHash = 42;
  TestMaterial& same = material("same", 0, 2, 7);
  same.hashValue = 42;
  // The stored hash is out of date, so the scene must recalculate it before comparing. Trusting
  // the stale one would split the run.
  same.instanceHashDirty = true;
  TestMaterial& other = material("other", 0, 3, 7);
  other.hashValue = 42;
  other.instanceHash = 42;
  // The hash equals that of the run but the values differ. An equal hash alone must not join
  // materials, or this one would be drawn with another's values.
  other.instanceKey = 1;
  TestMaterial& lone = material("lone", 0, 4, -1);
  TestMaterial& loneToo = material("loneToo", 0, 5, 9);
  shown(placed(0, 0, -10), {{"a", &twoPasses}, {"a", &twoPasses}});
  // This node crosses the frustum while the others are inside, so one run covers nodes with
  // different flags.
  shown(placed(10, 0, -10), {{"same", &same}});
  shown(placed(0, 0, -10), {{"lone", &lone}, {"other", &other}, {"loneToo", &loneToo}});
  // The mode 16 is the base to which the pass number is added. Pass lines print it in decimal,
  // draw lines in hex: flags 1 and mode 16 give 0x10010, and the second pass gives 0x10011. The
  // end line has the mode plus the passes drawn, 18.
  render(RenderFlags{0, 16});
  // Pass words: the render mode, the node's flags (1 inside, 3 crossing)
  // from bit 16.
  EXPECT_EQ(m_log, (std::vector<std::string>{
                       "begin twoPasses 16",  "beginPass twoPasses 16", "render a 10010",
                       "render a 10010",      "render same 30010",      "endPass twoPasses 16",
                       "beginPass twoPasses 17", "render a 10011",      "render a 10011",
                       "render same 30011",   "endPass twoPasses 17",   "end twoPasses 18",
                       "begin other 16",      "beginPass other 16",     "render other 10010",
                       "endPass other 16",    "end other 17",           "begin loneToo 16",
                       "beginPass loneToo 16", "render loneToo 10010",  "endPass loneToo 16",
                       "end loneToo 17",      "begin lone 16",          "beginPass lone 16",
                       "render lone 10010",   "endPass lone 16",        "end lone 17",
                   }));
  EXPECT_EQ(same.hashCalculations, 1);
  EXPECT_FALSE(same.instanceHashDirty);
  // The surfaces get their node's matrices.
  const auto& sameSurface = static_cast<TestRenderable*>(m_nodes[1]->renderable())->testSurface(0);
  // The pointers are compared, not the contents: the surface is handed the scene's own block for
  // its node.
  EXPECT_EQ(sameSurface.lastMatrices, m_scene.matrices(1));

  // A material that draws no pass still ends.
  twoPasses.passCount = 0;
  render();
  EXPECT_EQ(std::vector<std::string>(m_log.begin(), m_log.begin() + 2),
            (std::vector<std::string>{"begin twoPasses 0", "end twoPasses 0"}));
}

TEST_F(SceneTest, StatesBeforeAndAfterDrawing) {
  Material& m = material("m", 0);
  shown(placed(0, 0, -10), {{"a", &m}});
  // These states are the opposite of what a frame needs, so the checks below cannot succeed by
  // leftover state.
  m_context->setDepthTestEnabled(false);
  m_context->setDepthWriteEnabled(false);
  m_context->setSceneStateFlag(true);
  m_recorder.clear();
  render();
  EXPECT_TRUE(m_context->depthTestEnabled());
  EXPECT_TRUE(m_context->depthWriteEnabled());
  EXPECT_TRUE(m_context->cullFaceEnabled());
  EXPECT_EQ(m_context->cullFaceMode(), u32(GL_BACK));
  EXPECT_FALSE(m_context->sceneStateFlag());
  // Exactly one call each: the state is changed when it differs and not sent again for every
  // surface.
  EXPECT_EQ(m_recorder.count("enable", {GL_DEPTH_TEST}), 1u);
  EXPECT_EQ(m_recorder.count("depthMask", {GL_TRUE}), 1u);
  // The cached states are pushed first, the buffers unbound last.
  const std::vector<std::string> lines = m_recorder.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0] == "enable(" + std::to_string(GL_CULL_FACE) + ")" ||
              lines[0] == "disable(" + std::to_string(GL_CULL_FACE) + ")")
      << lines[0];
  // The last two lines are pinned in this order, element buffer first, so a call added after the
  // unbinding makes the test fail.
  EXPECT_EQ(lines[lines.size() - 2], "bindBuffer(" + std::to_string(GL_ELEMENT_ARRAY_BUFFER) + ", 0)");
  EXPECT_EQ(lines[lines.size() - 1], "bindBuffer(" + std::to_string(GL_ARRAY_BUFFER) + ", 0)");
}

TEST_F(SceneTest, ActiveCamera) {
  Material& m = material("m", 0);
  shown(placed(0, 0, -10), {{"a", &m}});
  // The camera at position 1 of the list looks the other way: the node is
  // behind it.
  PerspectiveCamera back;
  back.set(m_camera.frustum());
  Matrix_float turned;
  // Negating x and z is a half turn about y. Two mirrored axes cancel, so the view is turned
  // without being mirrored.
  turned.m[0] = -1;
  turned.m[10] = -1;
  back.setMatrix(turned);
  m_scene.add(m_camera);
  m_scene.add(back);
  // The camera set by pointer in the fixture has to be cleared first, so that the choice by index
  // is what decides.
  m_scene.setActiveCamera(nullptr);
  m_scene.setActiveCameraIndex(1);
  render();
  EXPECT_EQ(m_scene.renderableFlags()[0], 0);
  m_scene.setActiveCameraIndex(0);
  render();
  EXPECT_EQ(m_scene.renderableFlags()[0], 1);
  // Without an active camera the helper's camera stays.
  m_graphics->setCamera(back);
  m_scene.setActiveCameraIndex(-1);
  render();
  EXPECT_EQ(m_scene.renderableFlags()[0], 0);
}

TEST_F(SceneTest, UploadsAndPerFrameResources) {
  Material& m = material("m", 0);
  TestRenderable& first = shown(placed(0, 0, -10), {{"a", &m}, {"b", &m}});
  TestRenderable& second = shown(placed(0, 0, -10), {{"c", &m}});
  shown(placed(0, 0, -10), {{"gone", &m}});
  // This leaves a hole in the list. Uploading, removing and collecting must step over the null
  // entry.
  m_nodes.back()->removeFrom(m_scene);
  FrameCounter skeleton;
  m_scene.addUpdateable(skeleton);

  m_scene.upload(*m_context, false);
  EXPECT_EQ(first.testSurface(0).uploads, 1);
  EXPECT_EQ(first.testSurface(1).uploads, 1);
  EXPECT_EQ(second.testSurface(0).uploads, 1);
  EXPECT_EQ(skeleton.uploads, 1);
  m_scene.removeFrom(*m_context);
  EXPECT_EQ(second.testSurface(0).removals, 1);
  EXPECT_EQ(skeleton.removals, 1);

  UploadRepository repository;
  m_scene.addTo(repository);
  // Three surfaces from the two remaining nodes and one per-frame resource. The surfaces come
  // first in scene order, which puts the resource at index 3.
  ASSERT_EQ(repository.nResources(), 4);
  EXPECT_EQ(repository.resource(0), &first.testSurface(0));
  EXPECT_EQ(repository.resource(3), &skeleton);

  // Every call updates the resource once. After it is removed from the scene the count stays at 2.
  m_scene.updateOn(*m_context);
  m_scene.updateOn(*m_context);
  EXPECT_EQ(skeleton.updates, 2);
  m_scene.removeUpdateable(skeleton);
  m_scene.updateOn(*m_context);
  EXPECT_EQ(skeleton.updates, 2);
}

TEST_F(SceneTest, RenderableHelpers) {
  Material& m = material("metal", 0);
  Material& unnamed = material("x", 0);
  unnamed.name = IString();
  TestRenderable& r = shown(placed(1, 2, 3), {{"a", &unnamed}, {"b", &m}, {"c", &m}});
  // Two surfaces use "metal" and the first is returned. An empty name finds the surface whose
  // material has no name, and an unknown one gives null.
  EXPECT_EQ(r.getSurfaceByMaterialName(PureString("metal")), r.surface(1));
  EXPECT_EQ(r.getSurfaceByMaterialName(PureString()), r.surface(0));
  EXPECT_EQ(r.getSurfaceByMaterialName(PureString("wood")), nullptr);

  Matrix_float world;
  // The matrix comes back through the argument, and the return value carries the flags: 0 for a
  // plain node, kMirrored once x is scaled by -2. The scale itself is kept in the matrix.
  EXPECT_EQ(r.getModelMatrix(*m_nodes.back(), world), 0);
  EXPECT_EQ(world.getTranslation(), Point3_float(1, 2, 3));
  m_nodes.back()->setMatrix(placed(1, 2, 3, -2));
  EXPECT_EQ(r.getModelMatrix(*m_nodes.back(), world), Renderable::kMirrored);
  EXPECT_EQ(world.m[0], -2.0f);
}

namespace {

// The same fixture without the recorder, for counting allocations during rendering.
class SceneFrameTest : public SceneTest {
 protected:
  SceneFrameTest() : SceneTest(false) {}
};

}  // namespace

TEST_F(SceneFrameTest, FramesAfterTheFirstAllocateNothing) {
  TestMaterial& opaque = material("opaque", 0, 1, 2);
  TestMaterial& blended = material("blended", 1);
  // The log builds strings, which would be counted as allocations of the frame, so neither the
  // materials nor the surfaces get one.
  opaque.log = nullptr;
  blended.log = nullptr;
  for (int i = 0; i < 40; ++i) {
    // x runs from -3 to 3 and z from -5 to -44, inside the frustum, so no node is culled. The 40
    // nodes with two surfaces each give the 80 render nodes asserted below.
    TestRenderable& r = shown(placed(float(i % 7) - 3, 0, -5.0f - float(i)), {});
    r.addSurface("o", &opaque, nullptr);
    r.addSurface("b", &blended, nullptr);
  }
  m_scene.render(*m_graphics, RenderFlags{});
  ASSERT_EQ(m_scene.renderNodes().count(), 80);
  // Counting starts after the first frame, which is allowed to grow the arrays. The frames after
  // it draw the same scene and must manage with the capacity they find.
  rvtest::AllocationCounter counter;
  for (int frame = 0; frame < 3; ++frame) m_scene.render(*m_graphics, RenderFlags{});
  EXPECT_EQ(counter.stop(), 0);
}

TEST_F(SceneTest, LightsSetTheirWorldMatrixAsTheModelMatrix) {
  Transformable parent;
  parent.setMatrix(placed(0, 5, 0));
  DirectionalLight sun;
  sun.setMatrix(placed(1, 2, 3));
  parent.appendChild(sun);
  int index = 0;
  sun.setOn(index, *m_graphics);
  EXPECT_EQ(index, 1);
  // The parent's offset is included: (1, 2, 3) moved by (0, 5, 0) gives (1, 7, 3). The local
  // matrix alone would give a y of 2.
  EXPECT_EQ(m_graphics->m_model.getTranslation(), Point3_float(1, 7, 3));
  AmbientLight sky;
  sky.setMatrix(placed(9, 9, 9));
  // An ambient light has no use for a place. It takes no index and leaves the model matrix of the
  // light before it, so (9, 9, 9) must not appear.
  sky.setOn(index, *m_graphics);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(m_graphics->m_model.getTranslation(), Point3_float(1, 7, 3));
}
