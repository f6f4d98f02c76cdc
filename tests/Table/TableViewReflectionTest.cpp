// The table view's reflection pass drawn headless: a red box above a floor
// whose material (marked by its "NoReflection" technique) samples the
// reflection buffer through the screen position ("reflSize") at the view's
// "reflStrength". The box's mirror image shows
// in the floor only while the view has a reflection buffer.
#include "Table/PlayTable.h"
#include "Table/TableView.h"

#include "TableFixtures.h"

#include "support/FlatEffect.h"
#include "support/GoldenImage.h"
#include "support/HeadlessModelRender.h"
#include "support/TableHostDoubles.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/PostEffect_Glow.h"
#include "rv/scene/Renderable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

const char* kMirrorEffect = R"(// A floor that mirrors: its tint mixed with the reflection buffer.
varying mediump vec2 v_uv;

// RVBEGIN vs_mirror
attribute vec3 pos;
uniform mat4 worldViewProjection;
void main() {
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_mirror
precision mediump float;
uniform sampler2D reflectionTextureSampler;
uniform vec4 reflSize;
uniform float reflStrength;
uniform vec4 tint;
void main() {
  vec4 mirrored = texture2D(reflectionTextureSampler, gl_FragCoord.xy / reflSize.xy);
  gl_FragColor = vec4(mix(tint.rgb, mirrored.rgb, reflStrength), 1.0);
}
// RVEND

technique mirror {
  pass main {
    VertexShader = compile glsl vs_mirror();
    PixelShader = compile glsl fs_mirror();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = false;
  }
}

// Marks the material as one that takes the reflection's size.
technique NoReflection {
  pass main {
    VertexShader = compile glsl vs_mirror();
    PixelShader = compile glsl fs_mirror();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = false;
  }
}
)";

// The box is the only node marked to reflect (user flag 1).
const char* kModel = R"(material floor effect mirror.fx
param reflectionTextureSampler texture blank.rvt
param reflSize float4 1 1 0 0
param reflStrength float 0
param tint float4 0.15 0.3 0.2 1
material red effect flat.fx
param tint float4 0.9 0.2 0.1 1
node root {
  node floor {
    mesh floor.obj material floor
  }
  node box {
    mesh box.obj material red
    userflags 1
    translate 0 0.25 0
  }
  node main {
    camera perspective 0.9 1.5 0.05 10
    rotate -25 0 0
    translate 0 1.1 2.4
  }
}
)";

// A floor of 2 m x 2 m in the y = 0 plane.
const char* kFloorObj = "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nf 1 2 3\nf 1 3 4\n";

// A cube of 0.4 m about its origin.
const char* kBoxObj =
    "v -0.2 -0.2 -0.2\nv 0.2 -0.2 -0.2\nv 0.2 0.2 -0.2\nv -0.2 0.2 -0.2\n"
    "v -0.2 -0.2 0.2\nv 0.2 -0.2 0.2\nv 0.2 0.2 0.2\nv -0.2 0.2 0.2\n"
    "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\n"
    "f 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";

class TableViewMirror : public rvtest::HeadlessModelTest {
 protected:
  TableViewMirror() : HeadlessModelTest(kWidth, kHeight) {}

  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    openHeadless();
    if (HasFatalFailure()) return;
    m_blank = rvtest::textureFile(2, [](int, int, u8* p) { p[0] = p[1] = p[2] = 0, p[3] = 255; });
    m_files.addFile(Rv::PureString("blank.rvt"), m_blank.data(), s32(m_blank.size()));
    ASSERT_TRUE(rvtest::loadModel(
        m_table.playfield(),
        rvtest::modelBytes(kModel, {{"mirror.fx", kMirrorEffect}, {"flat.fx", rvtest::flatColourEffect()}, {"floor.obj", kFloorObj},
                                    {"box.obj", kBoxObj}})));
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    m_table.playfield().upload(*m_context, false);
    ASSERT_TRUE(m_table.setFixedCameraMode(Rv::PureString("main"), true));
    Rv::FrameBufferConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.colourFormat = Rv::PostEffect_Glow::kColourFormat;
    config.depthFormat = Rv::PostEffect_Glow::kDepthFormat;
    m_reflection = m_context->addFrameBuffer(config);
    ASSERT_TRUE(m_reflection->isComplete());
    m_view.attach(m_table);
  }

  void TearDown() override {
    m_view.detach();
    if (m_reflection) m_context->removeFrameBuffer(*m_reflection);
    m_table.playfield().removeFrom(*m_context);
    HeadlessModelTest::TearDown();
  }

  std::vector<u8> frame(bool reflect) {
    Table::ViewBuffers buffers;
    buffers.reflection = reflect ? m_reflection : nullptr;
    // The main pass renders into the bound buffer, as the flow leaves it.
    m_context->setBackFrameBuffer();
    m_view.render(*m_graphics, 0, float(kWidth) / float(kHeight), false, kWidth, kHeight, buffers);
    m_context->setBackFrameBuffer();
    return rvtest::readPixels(kWidth, kHeight);
  }

  std::string m_blank;
  rvtest::RecordingTableEnvironment m_env;
  TableInfo m_info;
  Table::PlayTable m_table{&m_info, m_env};
  Table::TableView m_view;
  Rv::FrameBuffer* m_reflection = nullptr;
};

TEST_F(TableViewMirror, TheFloorMirrorsTheMarkedNodesThroughTheReflectionBuffer) {
  auto* floor = dynamic_cast<Rv::EffectMaterial*>(
      m_table.playfield().findSpaceByName("floor")->renderable()->surface(0)->material());
  ASSERT_NE(floor, nullptr);
  const s32 sampler = floor->getParameterIndexByName(Rv::PureString("reflectionTextureSampler"));
  ASSERT_GE(sampler, 0);
  const Rv::Texture* own = floor->parameters[sampler].texture.get();
  m_view.bindViewBuffers(nullptr, m_reflection);
  ASSERT_EQ(m_view.reflectionSamplerCount(), 1);
  ASSERT_EQ(m_view.reflectionMaterialCount(), 1);
  const std::vector<u8> mirrored = frame(true);
  EXPECT_TRUE(rvtest::matchesGolden("table_view_reflection", mirrored, kWidth, kHeight, 3));
  // Without the buffer the pass does not run: the floor shows the buffer
  // as it was left (here cleared), and no box.
  m_context->setFrameBuffer(*m_reflection);
  m_graphics->setViewport(0, 0, kWidth, kHeight);
  m_graphics->setClearColor(Rv::ColorRgba4u8{0, 0, 0, 255});
  m_graphics->clear(1 | 2 | 4);
  const std::vector<u8> plain = frame(false);
  EXPECT_NE(plain, mirrored);
  EXPECT_TRUE(rvtest::matchesGolden("table_view_no_reflection", plain, kWidth, kHeight, 3));
  // Unbinding leaves the floor's sampler without the buffer's texture: it
  // has its own again.
  EXPECT_EQ(floor->parameters[sampler].texture.get(), &m_reflection->m_colour);
  m_view.unbindViewBuffers();
  EXPECT_EQ(floor->parameters[sampler].texture.get(), own);
  EXPECT_NE(own, &m_reflection->m_colour);
  EXPECT_EQ(m_view.reflectionSamplerCount(), 0);
}

// A table whose description names nodes that must not reflect: with the
// display reflecting, every playfield node is marked to reflect except
// those nodes, "hideMirror" and everything below them; otherwise the
// model's own marks stay.
TEST(TableReflectionMarks, TheDescriptionsHiddenNodesAndTheirChildrenDoNotReflect) {
  struct Env : rvtest::RecordingTableEnvironment {
    bool on = false;
    bool reflections() override { return on; }
  };
  const char* model = R"(node root {
  node floor {
  }
  node post {
    node lid {
    }
  }
  node hideMirror {
  }
  node marked {
    userflags 4
  }
}
)";
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "reflecting" : "not reflecting");
    Env env;
    env.on = on;
    TableInfo info;
    info.hideForMirror.add(Rv::String("post"));
    Table::PlayTable table{&info, env};
    ASSERT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(model)));
    table.initialize();
    EXPECT_TRUE(table.hidesNodesFromMirror());
    const auto flags = [&](const char* name) { return table.playfield().findSpaceByName(name)->userFlags(); };
    EXPECT_EQ(flags("floor"), on ? 1u : 0u);
    EXPECT_EQ(flags("post"), 0u);
    EXPECT_EQ(flags("lid"), 0u);
    EXPECT_EQ(flags("hideMirror"), 0u);
    EXPECT_EQ(flags("marked"), on ? 5u : 4u);  // its other flags stay
  }
}

}  // namespace
