// Materials from model records drawn headless and compared with golden
// images: the shipped effect texts (data/effects) for an unlit textured
// quad, a lit textured quad under a light node, and additive lamps over a
// background. Each material is written with the effect-material writer,
// read and resolved as a model loads it, bound to its texture by the
// texture registry's load pass (from an in-memory file system), uploaded
// and drawn through the pass protocol.
#include "rv/graphics/EffectMaterial.h"

#include "TextureTest.h"
#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/FileSystem.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Light.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/EffectMaterialRenderer.h"
#include "support/GoldenImage.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

using RvTools::EffectMaterialDesc;
using RvTools::EffectParameterDesc;

// Window, viewport, read-back and the pixel index arithmetic share this size, and the golden
// images depend on it.
constexpr int kSize = 64;

std::string effectText(const char* name) {
  return rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/effects/" + name);
}

// 8 x 8: four coloured quadrants, each a 2 x 2 checkerboard of full and
// half brightness (rows from the top).
std::string checkerFile() {
  auto t = std::make_unique<Rv::PlaneTexture>();
  EXPECT_TRUE(t->createPixels(8, 8, Rv::PixelFormat::R8G8B8A8, 1));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      static const u8 colours[4][3] = {{230, 40, 40}, {240, 220, 40}, {40, 200, 60}, {50, 80, 230}};
      // Quadrants are numbered row by row: pixel (5, 2) gives 0 * 2 + 1 = 1, the second colour.
      const u8* c = colours[(y / 4) * 2 + x / 4];
      // Cells are two pixels wide and dim where the sum of the cell numbers is odd: pixel (5, 2)
      // lies in cell (2, 1), sum 3, so (240, 220, 40) is stored as (120, 110, 20).
      const bool dim = ((x / 2) + (y / 2)) % 2 != 0;
      u8* p = t->m_pixels + (y * 8 + x) * 4;
      for (int k = 0; k < 3; ++k) p[k] = dim ? u8(c[k] / 2) : c[k];
      p[3] = 255;
    }
  }
  // Returned as file contents rather than as a texture, so that the tests go through the same load
  // path as a texture from a file.
  return rvtest::writeToString([&](Rv::BufferedOutputStream& s) { EXPECT_TRUE(t->savePxt(s)); });
}

// 16 x 16 white, alpha falling off from the centre.
std::string glowFile() {
  auto t = std::make_unique<Rv::PlaneTexture>();
  EXPECT_TRUE(t->createPixels(16, 16, Rv::PixelFormat::R8G8B8A8, 1));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // 7.5 is the middle between pixels 7 and 8, which keeps the glow symmetric.
      const float dx = (float(x) - 7.5f) / 8.0f;
      const float dy = (float(y) - 7.5f) / 8.0f;
      // Zero from a distance of 1 outwards. The corners lie at about 1.33 and would go negative,
      // and squaring would then make them visible again without the clamp.
      const float f = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      u8* p = t->m_pixels + (y * 16 + x) * 4;
      p[0] = p[1] = p[2] = 255;
      // Squared for a softer edge. The four middle pixels are about 0.088 from the centre, so
      // their alpha is 0.912 * 0.912 * 255, rounded to 212, not 255.
      p[3] = u8(std::lround(255.0f * f * f));
    }
  }
  return rvtest::writeToString([&](Rv::BufferedOutputStream& s) { EXPECT_TRUE(t->savePxt(s)); });
}

// Builds the matrix for row vectors: the rotated X and Y axes in the first two rows, the
// translation in elements 12 and 13. The scale affects X and Y but not Z.
Rv::Matrix_float rotationZ(float radians, float scale, float x, float y) {
  Rv::Matrix_float m;
  const float c = std::cos(radians) * scale;
  const float s = std::sin(radians) * scale;
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  m.m[12] = x;
  m.m[13] = y;
  return m;
}

class EffectMaterialGolden : public rvtest::EffectMaterialTest {
 protected:
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    Rv::Platform::HeadlessGlConfig config;
    config.width = kSize;
    config.height = kSize;
    ASSERT_TRUE(m_window.open(config)) << m_window.error();
    // Uses the real GL functions without a recorder, since these tests judge the pixels.
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, Rv::glFunctions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_graphics->lock();
    m_context->syncCachedStates();
    // The file system is a global pointer, so the old one is kept here and put back in TearDown
    // for the tests that follow.
    m_savedFiles = Rv::fileSystem;
    m_checker = checkerFile();
    m_glow = glowFile();
    // Stored under models/, while the materials name just checker.rvt or glow.rvt; the load has to
    // find the folder itself.
    m_files.addFile("models/checker.rvt", m_checker.data(), s32(m_checker.size()));
    m_files.addFile("models/glow.rvt", m_glow.data(), s32(m_glow.size()));
    Rv::fileSystem = &m_files;
  }
  void TearDown() override {
    // The list holds plain pointers, so this must run before the models are cleared and may
    // release the textures. A texture loaded by two materials is listed twice and removed twice,
    // which matches its counted uploads.
    for (Rv::Texture* t : m_uploaded) t->removeFrom(*m_context);
    m_uploaded.clear();
    for (auto& model : m_models) {
      // One removal for the one upload that load() makes per material.
      for (const auto& material : model->meta.materials) material->removeFrom(*m_context);
    }
    m_models.clear();
    rvtest::EffectMaterialTest::TearDown();
    Rv::fileSystem = m_savedFiles;
    m_graphics.reset();
    Rv::Graphics::m_activeGraphics = nullptr;
    m_context.reset();
  }

  // The material as a model loads it, its textures loaded by the registry
  // and everything uploaded to the context.
  Rv::EffectMaterial& load(const EffectMaterialDesc& desc, std::vector<std::unique_ptr<Rv::Fp::Transformable>> nodes = {}) {
    // Each call gets its own model, kept until TearDown so that the returned reference stays
    // valid. The unique_ptr keeps the model in place when the vector grows.
    m_models.push_back(std::make_unique<rvtest::EffectModel>());
    rvtest::EffectModel& model = *m_models.back();
    model.read(desc);
    for (auto& node : nodes) model.addNode(std::move(node));
    model.resolve();
    // Loading must follow resolve(), which ties the material to its textures, and precede the
    // uploads below, which need the pixels.
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    Rv::bitmapRepository.updateBitmapManagers();
    Rv::EffectMaterial& m = model.effect();
    for (const auto& p : m.parameters) {
      if (p.type == Rv::EffectMaterial::kTexture && p.texture) {
        EXPECT_NE(p.texture.get(), Rv::bitmapRepository.missingTexture()) << str(p.name);
        p.texture->upload(*m_context, false);
        m_uploaded.push_back(p.texture.get());
      }
    }
    m.upload(*m_context, false);
    return m;
  }

  // Takes the length from the string, so it does not rely on a terminating zero.
  static std::string str(const Rv::PureString& s) { return std::string(s.data(), std::size_t(s.length())); }

  // The effect text supplies shaders and techniques, the caller the parameters; the names must
  // match the uniforms of the shader.
  EffectMaterialDesc describe(const char* file, std::vector<EffectParameterDesc> parameters) {
    EffectMaterialDesc d;
    std::string error;
    EXPECT_TRUE(RvTools::effectMaterialFromText(effectText(file), d, error)) << error;
    d.name = file;
    d.parameters = std::move(parameters);
    return d;
  }

  void beginFrame(float r, float g, float b) {
    m_context->setBackFrameBuffer();
    m_graphics->setViewport(0, 0, kSize, kSize);
    // glClear respects the depth mask, so without this a pass that left depth writes off would
    // keep the old depth values and hide parts of the next frame.
    m_context->setDepthWriteEnabled(true);
    glClearColor(r, g, b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  Rv::Platform::HeadlessGlContext m_window;
  Rv::Display m_display{Rv::DisplayConfig{kSize, kSize}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Rv::SimpleMemoryFileSystem m_files;
  Rv::FileSystem* m_savedFiles = nullptr;
  std::string m_checker;
  std::string m_glow;
  std::vector<std::unique_ptr<rvtest::EffectModel>> m_models;
  std::vector<Rv::Texture*> m_uploaded;
};

}  // namespace

TEST_F(EffectMaterialGolden, UnlitTexturedQuad) {
  Rv::EffectMaterial& m = load(describe("unlit_textured.fx", {EffectParameterDesc::texture("diffuseMap", "checker.rvt"),
                                                              EffectParameterDesc::floats("tint", {1, 1, 1, 1})}));
  beginFrame(0.1f, 0.1f, 0.1f);
  const std::vector<rvtest::MeshVertex> quad = rvtest::quadMesh(-0.6f, -0.6f, 0.6f, 0.6f);
  rvtest::MinimalRenderer renderer(*m_graphics);
  // The result counts passes, not surfaces. The turn of 0.35 radians, about 20 degrees, makes a
  // mistake in matrix order or texture direction visible in the image.
  EXPECT_EQ(renderer.draw(m, 0, {{&quad, rotationZ(0.35f, 1.0f, 0.05f, 0.0f)}}), 1);
  EXPECT_TRUE(rvtest::matchesGolden("effectMaterial_unlitQuad", rvtest::readPixels(kSize, kSize), kSize, kSize, 2));
}

TEST_F(EffectMaterialGolden, LitTexturedQuad) {
  // A light above and to the right of the quad: its Z axis points back
  // towards it.
  auto light = std::make_unique<Rv::Fp::DirectionalLight>();
  // With the intensity of 1.1 below, the light colour that reaches the shader is (1.1, 0.99,
  // 0.77).
  light->colour1.red = 1.0f;
  light->colour1.green = 0.9f;
  light->colour1.blue = 0.7f;
  light->value = 1.1f;
  Rv::Matrix_float place;
  // For 0.9 radians the cosine is about 0.622 and the sine about 0.783, so the light's Z axis is
  // (0.783, 0, 0.622).
  const float c = std::cos(0.9f);
  const float s = std::sin(0.9f);
  // Rotated about Y: Z axis (sin, 0, cos).
  place.m[0] = c;
  place.m[2] = -s;
  place.m[8] = s;
  place.m[10] = c;
  light->setMatrix(place);
  std::vector<std::unique_ptr<Rv::Fp::Transformable>> nodes;
  nodes.push_back(std::move(light));
  // The light is node 0 here. Kind 9 takes the direction from its Z axis and kind 10 the colour
  // from its colour and intensity, so both follow the node rather than constants.
  Rv::EffectMaterial& m = load(describe("lit_textured.fx", {EffectParameterDesc::texture("diffuseMap", "checker.rvt"),
                                                            EffectParameterDesc::nodeKind("lightDirection", 9, 0),
                                                            EffectParameterDesc::nodeKind("lightColor", 10, 0),
                                                            EffectParameterDesc::floats("ambient", {0.15f, 0.15f, 0.2f})}),
                               std::move(nodes));
  beginFrame(0.0f, 0.0f, 0.0f);
  // Two quads: one facing the viewer, one turned away from the light.
  const std::vector<rvtest::MeshVertex> facing = rvtest::quadMesh(-0.9f, -0.4f, -0.1f, 0.4f);
  std::vector<rvtest::MeshVertex> turned = rvtest::quadMesh(0.1f, -0.4f, 0.9f, 0.4f);
  // Just the normals turn; the quad stays flat towards the viewer, so both cover the same area.
  // Against the light's axis the new normal gives -0.6 * 0.783 + 0.8 * 0.622, about 0.03, where a
  // normal straight along Z gives 0.62.
  for (auto& v : turned) {
    v.normal[0] = -0.6f;
    v.normal[2] = 0.8f;
  }
  rvtest::MinimalRenderer renderer(*m_graphics);
  EXPECT_EQ(renderer.draw(m, 0, {{&facing}, {&turned}}), 1);
  const std::vector<u8> image = rvtest::readPixels(kSize, kSize);
  EXPECT_TRUE(rvtest::matchesGolden("effectMaterial_litQuad", image, kSize, kSize, 2));
  // The surface turned away from the light is darker than the one facing it.
  const auto luminance = [&](int x, int y) {
    const u8* p = image.data() + (std::size_t(y) * kSize + std::size_t(x)) * 4;
    return int(p[0]) + int(p[1]) + int(p[2]);
  };
  // The quads are one unit apart, half the image width, and so are columns 16 and 48. Both pixels
  // therefore show the same spot of the texture, and the difference comes from the lighting.
  EXPECT_GT(luminance(16, 32), luminance(48, 32));
}

TEST_F(EffectMaterialGolden, AdditiveLampQuads) {
  EffectMaterialDesc desc = describe("lamp_additive.fx", {EffectParameterDesc::texture("diffuseMap", "glow.rvt"),
                                                          EffectParameterDesc::floats("color", {1.0f, 0.6f, 0.2f, 1.0f}),
                                                          EffectParameterDesc::floats("alpha", {0.8f})});
  // The writer's description has no transparency set from the effect text, so it is set here; it
  // puts the 2 into the low bits of the priority checked below.
  desc.techniques[0].flags = Rv::EffectMaterial::kTransparent;
  Rv::EffectMaterial& m = load(desc);
  EXPECT_EQ(m.sceneRenderPriority() & 3u, 2u);
  beginFrame(0.1f, 0.1f, 0.3f);
  // Two overlapping lamps: where they overlap the light adds up.
  const std::vector<rvtest::MeshVertex> lamp = rvtest::quadMesh(-0.5f, -0.5f, 0.5f, 0.5f);
  rvtest::MinimalRenderer renderer(*m_graphics);
  // The lamps reach from -0.8 to 0.2 and from -0.2 to 0.8, so they overlap in the middle 0.4. Both
  // surfaces are drawn within one pass, hence the result 1.
  EXPECT_EQ(renderer.draw(m, 0, {{&lamp, rotationZ(0, 1, -0.3f, 0)}, {&lamp, rotationZ(0, 1, 0.3f, 0)}}), 1);
  const std::vector<u8> image = rvtest::readPixels(kSize, kSize);
  EXPECT_TRUE(rvtest::matchesGolden("effectMaterial_additiveQuads", image, kSize, kSize, 2));
  // Switched off through "alpha": nothing is drawn over the background.
  m.animatableSet(m.alphaParameter, 0.0f);
  beginFrame(0.1f, 0.1f, 0.3f);
  EXPECT_EQ(renderer.draw(m, 0, {{&lamp}}), 0);
  const std::vector<u8> off = rvtest::readPixels(kSize, kSize);
  // Checked first, because the loop below would pass on an empty image.
  ASSERT_EQ(off.size(), std::size_t(kSize * kSize * 4));
  // Compares each byte with the same channel of the first pixel, for example byte 6 with byte 2.
  // This proves an even image without assuming how the clear colour is rounded.
  for (std::size_t i = 4; i < off.size(); ++i) ASSERT_EQ(off[i], off[i % 4]) << "byte " << i;
}

TEST_F(EffectMaterialGolden, SkinnedEffectCompilesWithTheSkinInputs) {
  // The light comes as plain numbers here, so the model needs no nodes.
  Rv::EffectMaterial& m = load(describe("skinned.fx", {EffectParameterDesc::texture("diffuseMap", "checker.rvt"),
                                                       EffectParameterDesc::floats("lightDirection", {0, 0, 1}),
                                                       EffectParameterDesc::floats("lightColor", {1, 1, 1}),
                                                       EffectParameterDesc::floats("ambient", {0.2f, 0.2f, 0.2f})}));
  // Follows the pass protocol by hand, without a renderer: begin, beginPass, endPass, end. Nothing
  // is drawn, as the test is about the linked program and its inputs.
  ASSERT_GE(m.begin(*m_context, 0), 1);
  const Rv::PassParameters* pass = m.beginPass(*m_context, 0);
  ASSERT_NE(pass, nullptr);
  EXPECT_NE(pass->program, 0u);
  EXPECT_GE(pass->attributes[Rv::PassParameters::kPos], 0);
  // An input that the linked program does not use has location -1, so these checks also fail if
  // the shader compiles but ignores the joint data.
  EXPECT_GE(pass->attributes[Rv::PassParameters::kJointWeights], 0);
  EXPECT_GE(pass->attributes[Rv::PassParameters::kJointIndices], 0);
  EXPECT_GE(pass->uniforms[Rv::PassParameters::kJointMatrices], 0);
  m.endPass(*m_context, 0);
  m.end(*m_context, 1);
}
