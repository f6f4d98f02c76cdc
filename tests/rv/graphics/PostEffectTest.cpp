// The glow post effect and its render-target filters on Mesa: the buffers
// and passes for the display's defaults, the type-0 composite reproducing
// the source, the threshold of type 1, the blur's weights and its spread of
// a point, the filters' quads and the 4x4 box, the rebuild rules of the
// "pe" section, and the refusals: texts OpenGL ES cannot compile leave type
// 0, downscales from data are kept within 1 to 16.
#include "rv/graphics/PostEffect_Glow.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/AAResolver.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Camera.h"
#include "rv/Config.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/graphics/RenderTargetFilters.h"
#include "support/GlCallRecorder.h"
#include "support/GoldenImage.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Rv::FrameBuffer;
using Rv::PostEffect_Glow;

namespace {

std::vector<u8> randomOpaque(int w, int h, u32 seed) {
  std::mt19937 random(seed);
  std::vector<u8> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i % 4 == 3) ? 255 : u8(random());
  return rgba;
}

// A dark gradient with a few bright blocks of different colours and sizes:
// what glows and what does not.
std::vector<u8> glowScene(int w, int h) {
  std::vector<u8> rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      u8* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      p[0] = u8(x * 96 / w);
      p[1] = u8(y * 96 / h);
      p[2] = 48;
      p[3] = 255;
    }
  struct Block {
    int x, y, size;
    u8 r, g, b;
  };
  for (const Block& b : {Block{8, 8, 4, 255, 255, 255}, Block{40, 12, 8, 255, 160, 40}, Block{20, 40, 2, 80, 255, 255},
                         Block{48, 44, 6, 200, 200, 120}})
    for (int y = b.y; y < b.y + b.size && y < h; ++y)
      for (int x = b.x; x < b.x + b.size && x < w; ++x) {
        u8* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        p[0] = b.r, p[1] = b.g, p[2] = b.b;
      }
  return rgba;
}

// Texture rows run bottom-up, images read for golden files top-down.
std::vector<u8> flipRows(const std::vector<u8>& rgba, int w, int h) {
  std::vector<u8> flipped(rgba.size());
  const std::size_t row = std::size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&flipped[std::size_t(y) * row], &rgba[std::size_t(h - 1 - y) * row], row);
  return flipped;
}

std::vector<u8> uniformImage(int w, int h, u8 grey) {
  std::vector<u8> rgba(std::size_t(w) * std::size_t(h) * 4, grey);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

::testing::AssertionResult floatsNear(const std::vector<float>& actual, const std::vector<float>& expected) {
  bool same = actual.size() == expected.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) same = std::abs(actual[i] - expected[i]) <= 1e-6f;
  if (same) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (float v : actual) failure << v << " ";
  return failure;
}

// The "pe" section of a table configuration text.
Rv::Config peSection(const char* text) {
  Rv::Config config;
  Rv::TextFileMessages messages(Rv::PureString("table.cfg"));
  EXPECT_TRUE(config.load(Rv::PureString(text), messages)) << text;
  return config.subConfig(Rv::PureString("pe"));
}

class PostEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_graphics->lock();
  }
  void TearDown() override {
    m_effect.destroy();
    for (FrameBuffer* target : m_targets) m_context->removeFrameBuffer(*target);
    for (Rv::SharedPointer<Rv::PlaneTexture>& texture : m_sources) {
      texture->removeFrom(*m_context);
      Rv::bitmapRepository.remove(*texture);
    }
    m_sources.clear();
    Rv::Graphics::m_activeGraphics = nullptr;
  }

  // An uploaded RGBA texture; rows bottom-up as OpenGL reads them back.
  Rv::PlaneTexture& source(int w, int h, const std::vector<u8>& rgba) {
    Rv::SharedPointer<Rv::PlaneTexture> texture(new Rv::PlaneTexture);
    Rv::bitmapRepository.add(*texture, true);
    EXPECT_TRUE(texture->createPixels(w, h, Rv::PixelFormat::R8G8B8A8, 1));
    std::memcpy(texture->m_pixels, rgba.data(), rgba.size());
    texture->upload(*m_context, true);
    // Sampled texel for texel: no anisotropic filtering.
    glBindTexture(GL_TEXTURE_2D, m_context->bitmapManager().node(texture->m_index).m_glTexture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    m_sources.push_back(texture);
    return *texture;
  }
  FrameBuffer& target(int w, int h) {
    FrameBuffer* fb = m_context->addFrameBuffer(Rv::FrameBufferConfig{w, h, 0, 31, -1});
    m_targets.push_back(fb);
    return *fb;
  }
  std::vector<u8> read(FrameBuffer& fb) {
    m_context->setFrameBuffer(fb);
    std::vector<u8> rgba(std::size_t(fb.m_width) * std::size_t(fb.m_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fb.m_width, fb.m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  // Glow, then the composite into a target of the effect's size.
  std::vector<u8> render(Rv::PlaneTexture& src) {
    m_effect.calculate(*m_graphics, nullptr, src, nullptr);
    FrameBuffer& out = target(m_effect.m_width, m_effect.m_height);
    m_context->setFrameBuffer(out);
    m_effect.apply(*m_graphics, src, nullptr, m_effect.m_width, m_effect.m_height);
    return read(out);
  }
  static std::vector<float> uniform(const Rv::ShaderProgram& program, const char* name, int n) {
    std::vector<float> values(4, -1.0f);
    glGetUniformfv(program.program(), glGetUniformLocation(program.program(), name), values.data());
    values.resize(std::size_t(n));
    return values;
  }
  std::vector<double> boundFrameBuffers() const {
    std::vector<double> names;
    for (const rvtest::GlCall& call : m_recorder.callsNamed("bindFramebuffer")) names.push_back(call.args[1]);
    return names;
  }
  double name(s32 slot) const { return m_effect.frameBuffer(slot)->m_frameBuffer; }

  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  std::vector<FrameBuffer*> m_targets;
  std::vector<Rv::SharedPointer<Rv::PlaneTexture>> m_sources;
  PostEffect_Glow m_effect;  // destroyed before the context
};

}  // namespace

TEST(RenderTargetFilterWeights, GaussianOverFifteenTaps) {
  float w[8];
  Rv::gaussianWeights_s15tap(1.0f, 1.0f, w);
  EXPECT_NEAR(w[0], 0.3989f, 5e-5f);
  EXPECT_NEAR(w[1], 0.2420f, 5e-5f);
  EXPECT_NEAR(w[2], 0.0540f, 5e-5f);
  struct Case {
    float sigma, amount;
  };
  for (const Case c : {Case{1, 1}, Case{2, 0.5f}, Case{0.5f, 3}, Case{4, 1}}) {
    Rv::gaussianWeights_s15tap(c.sigma, c.amount, w);
    float sum = w[0];
    for (int k = 1; k < 8; ++k) {
      sum += 2 * w[k];
      EXPECT_NEAR(w[k] / w[0], std::exp(-float(k * k) / (2 * c.sigma * c.sigma)), 1e-5f);
    }
    EXPECT_NEAR(sum, c.amount, 1e-5f * c.amount) << c.sigma;
  }
  // No spread: all on the centre.
  Rv::gaussianWeights_s15tap(0.0f, 2.0f, w);
  EXPECT_EQ(w[0], 2.0f);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(w[k], 0.0f);
}

TEST_F(PostEffectTest, BuffersAndPassesForTheDisplayDefaults) {
  EXPECT_EQ(m_effect.glowDownScale, 4);
  EXPECT_EQ(m_effect.zThreshold, 0.0001f);
  m_effect.initialize(*m_context, 1024, 768, 8, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  ASSERT_EQ(m_effect.frameBufferCount(), 5);
  EXPECT_EQ(m_effect.frameBuffer(0), nullptr);
  const int sizes[5][2] = {{0, 0}, {128, 96}, {128, 96}, {512, 384}, {256, 192}};
  for (s32 i = 1; i < 5; ++i) {
    FrameBuffer* fb = m_effect.frameBuffer(i);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->m_width, sizes[i][0]) << i;
    EXPECT_EQ(fb->m_height, sizes[i][1]) << i;
    EXPECT_TRUE(fb->isComplete());
    EXPECT_EQ(fb->depthRenderbuffer(), 0u);
  }
  EXPECT_EQ(m_effect.m_glowSource, 1);
  EXPECT_EQ(m_effect.m_blurTemp, 1);
  EXPECT_EQ(m_effect.m_glowTarget, 2);
  EXPECT_EQ(m_effect.m_glowResult, 2);
  EXPECT_EQ(m_effect.m_firstChainBuffer, 3);
  ASSERT_EQ(m_effect.filters().count(), 6);
  for (s32 i = 0; i < 6; ++i) EXPECT_TRUE(m_effect.filters()[i].hasProgram()) << i;
  EXPECT_EQ(m_context->currentFrameBuffer(), nullptr);  // the back buffer is bound again

  // 1024 -> 512 -> 256 -> 128, then threshold and the two blur passes.
  Rv::PlaneTexture& src = source(16, 16, randomOpaque(16, 16, 1));
  m_graphics->setViewport(0, 0, 64, 64);
  m_recorder.clear();
  m_effect.calculate(*m_graphics, nullptr, src, nullptr);
  EXPECT_EQ(boundFrameBuffers(), (std::vector<double>{name(3), name(4), name(1), name(2), name(1), name(2)}));
  const std::vector<std::string> lines = m_recorder.lines();
  std::vector<std::string> viewports;
  for (const std::string& line : lines)
    if (line.rfind("viewport(", 0) == 0) viewports.push_back(line);
  ASSERT_GE(viewports.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(viewports.begin(), viewports.begin() + 4),
            (std::vector<std::string>{"viewport(0, 0, 512, 384)", "viewport(0, 0, 256, 192)",
                                      "viewport(0, 0, 128, 96)", "viewport(0, 0, 128, 96)"}));
  EXPECT_EQ(m_recorder.count("drawArrays", {GL_TRIANGLE_STRIP, 0, 4}), 6u);
  EXPECT_EQ(m_context->currentFrameBuffer(), m_effect.frameBuffer(2));  // the glow stays bound
  EXPECT_EQ(m_graphics->m_viewportWidth, 64);
  EXPECT_EQ(m_graphics->m_viewportHeight, 64);
  // Blur steps of one reduced pixel.
  EXPECT_TRUE(floatsNear(uniform(m_effect.filters()[2].program(), "delta0", 4),
                                 {8.0f / 1024, 0, 16.0f / 1024, 0}));
  EXPECT_TRUE(floatsNear(uniform(m_effect.filters()[3].program(), "delta3", 4),
                                 {0, 56.0f / 768, 0, 64.0f / 768}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The whole chain against golden images: type 0 with no glow gives the
// source back unchanged; with glow (display defaults: downscale 8) and as
// type 1 (downscale 4, halved threshold, doubled amounts) the bright blocks
// bleed into their surroundings.
TEST_F(PostEffectTest, ChainMatchesGoldenImages) {
  constexpr int kSize = 64;
  const std::vector<u8> scene = glowScene(kSize, kSize);
  Rv::PlaneTexture& src = source(kSize, kSize, scene);
  struct Case {
    const char* golden;
    int downScale;
    PostEffect_Glow::Type type;
    const char* section;
  };
  const Case cases[] = {
      {"postEffect_type0_noGlow", 8, PostEffect_Glow::kGlow, "pe = { glowAmount = 0 }"},
      {"postEffect_type0_glow", 8, PostEffect_Glow::kGlow, "pe = { glowAmount = 1.5 glowThreshold = 0.2 }"},
      {"postEffect_type1_glow", 4, PostEffect_Glow::kGlowDoubled,
       "pe = { glowAmount = 0.5 originalAmount = 0.5 glowThreshold = 0.8 glowBlurRadius = 2 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    m_effect.initialize(*m_context, kSize, kSize, c.downScale, c.type, PostEffect_Glow::kExternalSource);
    m_effect.setConfig(peSection(c.section));
    m_effect.calculate(*m_graphics, nullptr, src, nullptr);
    FrameBuffer& out = target(kSize, kSize);
    m_context->setFrameBuffer(out);
    m_effect.apply(*m_graphics, src, nullptr, kSize, kSize);
    const std::vector<u8> image = rvtest::readPixels(kSize, kSize);
    EXPECT_TRUE(rvtest::matchesGolden(c.golden, image, kSize, kSize, 2));
    if (m_effect.glowAmount == 0) {
      EXPECT_TRUE(rvtest::imagesNear(image, flipRows(scene, kSize, kSize), kSize, kSize, 1));
    }
  }
}

TEST_F(PostEffectTest, Type0WithoutGlowReproducesTheSource) {
  const std::vector<u8> pixels = randomOpaque(32, 16, 7);
  Rv::PlaneTexture& src = source(32, 16, pixels);
  m_effect.initialize(*m_context, 32, 16, 4, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  m_effect.setConfig(peSection("pe = { glowAmount = 0 }"));
  EXPECT_EQ(m_effect.glowAmount, 0.0f);
  EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 32, 16, 1));
  // The plain composite drew it.
  EXPECT_EQ(m_context->currentProgram(), m_effect.filters()[5].program().program());

  // With glow the bright parts brighten.
  m_effect.setConfig(peSection("pe = { glowAmount = 1 }"));
  EXPECT_FALSE(rvtest::imagesNear(render(src), pixels, 32, 16, 8));
  // Any grading goes through the general composite.
  m_effect.setConfig(peSection("pe = { glowAmount = 0 gamma = 2 }"));
  EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 32, 16, 1));
  EXPECT_EQ(m_context->currentProgram(), m_effect.filters()[4].program().program());
  EXPECT_EQ(uniform(m_effect.filters()[4].program(), "parameters", 4), (std::vector<float>{0, 1, 0.5f, 1}));
}

TEST_F(PostEffectTest, ThresholdIsHalvedForType1) {
  struct Case {
    const char* section;
    float threshold;
    s32 composite;  // the filter apply draws with, and its amounts
    const char* uniformName;
    std::vector<float> amounts;
  };
  const Case cases[] = {{"pe = { glowThreshold = 0.5 }", 0.5f, 5, "parameter", {1}},
                        {"pe = { type = 1 glowThreshold = 0.5 }", 0.25f, 4, "parameters", {2, 2}}};
  Rv::PlaneTexture& src = source(16, 8, uniformImage(16, 8, 191));
  Rv::Fp::PerspectiveCamera camera;
  camera.frustum().set(1.0f, 2.0f, 0.5f, 100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    m_effect.initialize(*m_context, 16, 8, 2, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
    m_effect.setConfig(peSection(c.section));
    m_effect.calculate(*m_graphics, &camera, src, nullptr);
    EXPECT_EQ(uniform(m_effect.filters()[1].program(), "threshold", 1), std::vector<float>{c.threshold});
    // A flat image keeps its level through the blur.
    const float level = (191.0f / 255 - c.threshold) / (1 - c.threshold) * 255;
    const std::vector<u8> glow = read(*m_effect.frameBuffer(m_effect.m_glowResult));
    for (std::size_t i = 0; i < glow.size(); ++i)
      ASSERT_NEAR(glow[i], i % 4 == 3 ? 255.0f : level, 2.0f) << i;
    EXPECT_EQ(m_effect.m_near, 0.5f);
    EXPECT_EQ(m_effect.m_far, 100.0f);

    m_context->setFrameBuffer(target(16, 8));
    m_effect.apply(*m_graphics, src, nullptr, 16, 8);
    const Rv::ShaderProgram& composite = m_effect.filters()[c.composite].program();
    EXPECT_EQ(m_context->currentProgram(), composite.program());
    EXPECT_EQ(uniform(composite, c.uniformName, int(c.amounts.size())), c.amounts);
  }
}

TEST_F(PostEffectTest, BlurSpreadsAPointByTheWeights) {
  std::vector<u8> pixels = uniformImage(32, 32, 0);
  std::memset(&pixels[(16 * 32 + 16) * 4], 255, 4);
  Rv::PlaneTexture& src = source(32, 32, pixels);
  // Downscale 1: the threshold reads the source itself.
  m_effect.initialize(*m_context, 32, 32, 1, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  EXPECT_EQ(m_effect.m_glowSource, 0);
  EXPECT_FALSE(m_effect.filters()[0].hasProgram());
  m_effect.glowThreshold = 0;
  m_effect.calculate(*m_graphics, nullptr, src, nullptr);

  float w[8];
  Rv::gaussianWeights_s15tap(1.0f, 1.0f, w);
  EXPECT_EQ(uniform(m_effect.filters()[3].program(), "weights0", 4), (std::vector<float>{w[0], w[1], w[2], w[3]}));
  // Each pass stores bytes: the horizontal profile, then it spread down.
  std::vector<u8> expected = uniformImage(32, 32, 0);
  for (int dy = -7; dy <= 7; ++dy) {
    for (int dx = -7; dx <= 7; ++dx) {
      const float row = std::round(255 * w[std::abs(dx)]);
      const u8 v = u8(std::round(row * w[std::abs(dy)]));
      u8* p = &expected[((16 + dy) * 32 + 16 + dx) * 4];
      p[0] = p[1] = p[2] = v;
    }
  }
  EXPECT_TRUE(rvtest::imagesNear(read(*m_effect.frameBuffer(m_effect.m_glowResult)), expected, 32, 32, 1));
}

TEST_F(PostEffectTest, FiltersDrawTheirQuads) {
  Rv::RenderTargetFilters chain;
  chain.initialize(*m_context);
  const std::vector<u8> pixels = randomOpaque(8, 8, 3);
  Rv::PlaneTexture& src = source(8, 8, pixels);
  FrameBuffer& out = target(8, 8);
  m_context->setFrameBuffer(out);
  m_graphics->setViewport(0, 0, 8, 8);

  // A copy over a part of the target takes the same part of the source.
  Rv::RenderTargetFilter& copy = Rv::addNone(chain);
  ASSERT_TRUE(copy.hasProgram());
  EXPECT_EQ(copy.m_filters, &chain);
  copy.program().setParameterw("TextureSampler", src);
  m_graphics->setClearColor({1, 2, 3, 4});
  m_graphics->clear(1);
  copy.filter(*m_graphics, 0.5f, 0.25f, 0.5f, 0.5f);
  std::vector<u8> expected = pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (!(x >= 4 && y >= 2 && y < 6)) {
        u8* p = &expected[std::size_t(y * 8 + x) * 4];
        p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
      }
  EXPECT_TRUE(rvtest::imagesNear(read(out), expected, 8, 8, 0));
  EXPECT_EQ(m_context->vertexAttribArrayMask(), 0u);
  EXPECT_FALSE(m_context->depthTestEnabled());

  // The 4x4 box: taps one and three texels either side, edges clamped.
  Rv::RenderTargetFilter& box = Rv::addBoxFilter_4x4(chain, 1.0f / 8, 1.0f / 8);
  ASSERT_TRUE(box.hasProgram());
  box.program().setParameterw("TextureSampler", src);
  box.program().setClampWrapw("TextureSampler");
  box.filter(*m_graphics, 0, 0, 1, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int ty : {-3, -1, 1, 3})
          for (int tx : {-3, -1, 1, 3})
            sum += pixels[std::size_t(std::clamp(y + ty, 0, 7) * 8 + std::clamp(x + tx, 0, 7)) * 4 + c];
        expected[std::size_t(y * 8 + x) * 4 + c] = u8(std::lround(sum / 16.0));
      }
  EXPECT_TRUE(rvtest::imagesNear(read(out), expected, 8, 8, 1));

  EXPECT_EQ(chain.count(), 2);
  chain.destroy();
  EXPECT_EQ(chain.count(), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  Rv::AAResolver resolver;  // made, never built
  EXPECT_EQ(resolver.m_filters.count(), 0);
}

TEST_F(PostEffectTest, PeSectionRebuildsOnlyForTypeOrDownScale) {
  Rv::PlaneTexture& src = source(8, 8, randomOpaque(8, 8, 2));
  for (const auto own : {PostEffect_Glow::kOwnSource, PostEffect_Glow::kExternalSource}) {
    SCOPED_TRACE(int(own));
    m_effect.initialize(*m_context, 64, 32, 8, PostEffect_Glow::kGlow, own);
    ASSERT_EQ(m_effect.frameBufferCount(), 5);
    std::vector<FrameBuffer*> before;
    for (s32 i = 0; i < 5; ++i) before.push_back(m_effect.frameBuffer(i));

    m_recorder.clear();
    m_effect.setConfig(peSection("pe = { gamma = 0.5 }\nother = { glowDownScale = 2 }"));
    EXPECT_EQ(m_effect.gamma, 0.5f);
    EXPECT_EQ(m_recorder.count("genFramebuffers") + m_recorder.count("deleteFramebuffers"), 0u);
    EXPECT_EQ(m_recorder.count("createProgram") + m_recorder.count("deleteProgram"), 0u);
    for (s32 i = 0; i < 5; ++i) EXPECT_EQ(m_effect.frameBuffer(i), before[std::size_t(i)]);

    m_effect.setConfig(peSection("pe = { glowDownScale = 4 }"));
    EXPECT_EQ(m_effect.glowDownScale, 4);
    EXPECT_EQ(m_recorder.count("deleteFramebuffers"), own ? 5u : 4u);
    EXPECT_EQ(m_recorder.count("genFramebuffers"), own ? 4u : 3u);
    EXPECT_EQ(m_recorder.count("deleteProgram"), 6u);
    EXPECT_EQ(m_recorder.count("createProgram"), 6u);
    // Six fragment shaders and the one vertex shader they share.
    EXPECT_EQ(m_recorder.count("deleteShader"), 7u);
    ASSERT_EQ(m_effect.frameBufferCount(), 4);
    EXPECT_EQ(m_effect.ownsSource(), own == PostEffect_Glow::kOwnSource);
    if (own) {
      EXPECT_EQ(m_effect.frameBuffer(0)->m_width, 64);
      EXPECT_NE(m_effect.frameBuffer(0)->depthRenderbuffer(), 0u);
    }
    const int sizes[4][2] = {{64, 32}, {16, 8}, {16, 8}, {32, 16}};
    for (s32 i = 1; i < 4; ++i) {
      EXPECT_EQ(m_effect.frameBuffer(i)->m_width, sizes[i][0]) << i;
      EXPECT_EQ(m_effect.frameBuffer(i)->m_height, sizes[i][1]) << i;
    }
    EXPECT_EQ(m_effect.filters().count(), 6);
    // The blur steps follow the new downscale.
    m_effect.calculate(*m_graphics, nullptr, src, nullptr);
    EXPECT_EQ(uniform(m_effect.filters()[2].program(), "delta0", 1), std::vector<float>{4.0f / 64});

    // The same values again change nothing.
    m_recorder.clear();
    m_effect.setConfig(peSection("pe = { glowDownScale = 4 type = 0 }"));
    EXPECT_EQ(m_recorder.count("genFramebuffers") + m_recorder.count("createProgram"), 0u);
  }
  // Before initialize the values are only stored.
  m_effect.destroy();
  m_effect.setConfig(peSection("pe = { glowDownScale = 2 type = 1 }"));
  EXPECT_EQ(m_effect.glowDownScale, 2);
  EXPECT_EQ(m_effect.type, 1);
  EXPECT_EQ(m_effect.frameBufferCount(), 0);
}

TEST_F(PostEffectTest, UncompilableDialectFallsBackToType0) {
  const std::vector<u8> pixels = randomOpaque(16, 8, 5);
  Rv::PlaneTexture& src = source(16, 8, pixels);
  for (const auto requested : {PostEffect_Glow::kDepthEdgeGlow, PostEffect_Glow::kDepthEdgeGlowSigned}) {
    SCOPED_TRACE(int(requested));
    m_effect.initialize(*m_context, 16, 8, 2, requested, PostEffect_Glow::kExternalSource);
    EXPECT_EQ(m_effect.type, PostEffect_Glow::kGlow);
    ASSERT_EQ(m_effect.filters().count(), 6);
    EXPECT_TRUE(m_effect.filters()[4].hasProgram());
    EXPECT_TRUE(m_effect.filters()[5].hasProgram());
    m_effect.glowAmount = 0;
    EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 16, 8, 1));
  }
  // From the configuration of an initialized effect.
  m_effect.setConfig(peSection("pe = { type = 3 }"));
  EXPECT_EQ(m_effect.type, PostEffect_Glow::kGlow);
  EXPECT_EQ(m_effect.filters().count(), 6);
  EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 16, 8, 1));

  // The 2x2 box is in the same dialect: refused, it keeps its place and
  // draws nothing.
  Rv::RenderTargetFilters chain;
  chain.initialize(*m_context);
  Rv::RenderTargetFilter& box = Rv::addBoxFilter_2x2(chain, 0.5f, 0.5f);
  EXPECT_FALSE(box.hasProgram());
  EXPECT_FALSE(box.m_fragment.m_infoLog.isEmpty());  // the compiler's refusal
  EXPECT_EQ(chain.count(), 1);
  m_recorder.clear();
  box.filter(*m_graphics, 0, 0, 1, 1);
  EXPECT_EQ(m_recorder.count("drawArrays"), 0u);
  EXPECT_TRUE(Rv::addNone(chain).hasProgram());  // the chain goes on
  chain.destroy();
}

TEST_F(PostEffectTest, DownScaleFromDataIsClamped) {
  struct Case {
    const char* section;
    int downScale;
    s32 buffers;
  };
  const Case cases[] = {
      {"pe = { glowDownScale = 0 }", 1, 3},     {"pe = { glowDownScale = -5 }", 1, 3},
      {"pe = { glowDownScale = 3 }", 3, 4},     {"pe = { glowDownScale = 16 }", 16, 6},
      {"pe = { glowDownScale = 17 }", 16, 6},   {"pe = { glowDownScale = 100000 }", 16, 6},
  };
  Rv::PlaneTexture& src = source(64, 32, randomOpaque(64, 32, 9));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    m_effect.initialize(*m_context, 64, 32, 8, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
    m_effect.setConfig(peSection(c.section));
    EXPECT_EQ(m_effect.glowDownScale, c.downScale);
    EXPECT_EQ(m_effect.frameBufferCount(), c.buffers);
    EXPECT_EQ(m_effect.m_glowSource, c.downScale < 2 ? 0 : 1);
    EXPECT_EQ(m_effect.frameBuffer(1)->m_width, 64 / c.downScale);
    m_recorder.clear();
    render(src);
    EXPECT_GT(m_recorder.count("drawArrays"), 3u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  // From code as well.
  m_effect.initialize(*m_context, 64, 32, 0, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  EXPECT_EQ(m_effect.glowDownScale, 1);
  EXPECT_EQ(m_effect.frameBufferCount(), 3);
}
