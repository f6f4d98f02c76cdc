// The glow post effect and its render-target filters on Mesa: the buffers
// and passes for the display's defaults, the type-0 composite reproducing
// the source, the threshold of type 1, the blur's weights and its spread of
// a point, the filters' quads and the 4x4 and 2x2 boxes, the depth-edge
// composites of types 2 and 3, the rebuild rules of the "pe" section, and
// the refusals: a composite the compiler refuses leaves type 0, downscales
// from data are kept within 1 to 16.
#include "rv/graphics/PostEffect_Glow.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/AAResolver.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/scene/Camera.h"
#include "rv/Config.h"
#include "rv/Log.h"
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
#include "support/LogCapture.h"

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

// The channel the post effect logs on ("posteffect" under "rv").
Rv::Log& postEffectLog() {
  Rv::Log::update();
  for (Rv::Log* c = Rv::log_rv.firstChild(); c; c = c->nextSibling())
    if (std::string(c->name().data(), std::size_t(c->name().length())) == "posteffect") return *c;
  ADD_FAILURE() << "no \"posteffect\" log channel";
  return Rv::log_rv;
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

// A composite the compiler refuses (here: the recorder fails it on
// request) gives type 0 with its log line; a refused filter keeps its place
// and draws nothing. Compiled, types 2 and 3 stay what was asked for.
TEST_F(PostEffectTest, RefusedCompositeFallsBackToType0) {
  const std::vector<u8> pixels = randomOpaque(16, 8, 5);
  Rv::PlaneTexture& src = source(16, 8, pixels);
  for (const auto requested : {PostEffect_Glow::kDepthEdgeGlow, PostEffect_Glow::kDepthEdgeGlowSigned}) {
    SCOPED_TRACE(int(requested));
    m_recorder.failCompilesContaining("DepthTextureSampler");
    {
      rvtest::LogCapture log(postEffectLog());
      m_effect.initialize(*m_context, 16, 8, 2, requested, PostEffect_Glow::kExternalSource);
      const std::string line = "Glow type " + std::to_string(int(requested)) + " cannot be built";
      EXPECT_TRUE(std::any_of(log.messages.begin(), log.messages.end(),
                              [&](const std::string& m) { return m.find(line) != std::string::npos; }));
    }
    EXPECT_EQ(m_effect.type, PostEffect_Glow::kGlow);
    ASSERT_EQ(m_effect.filters().count(), 6);
    EXPECT_TRUE(m_effect.filters()[4].hasProgram());
    EXPECT_TRUE(m_effect.filters()[5].hasProgram());
    EXPECT_LT(m_effect.m_blank.m_index, 0);
    m_effect.glowAmount = 0;
    EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 16, 8, 1));

    m_recorder.failCompilesContaining("");
    m_effect.initialize(*m_context, 16, 8, 2, requested, PostEffect_Glow::kExternalSource);
    EXPECT_EQ(m_effect.type, requested);
    EXPECT_FALSE(m_effect.filters()[5].hasProgram());
    EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 16, 8, 1));
    EXPECT_EQ(m_context->currentProgram(), m_effect.filters()[4].program().program());
  }
  // From the configuration of an initialized effect.
  m_recorder.failCompilesContaining("DepthTextureSampler");
  m_effect.initialize(*m_context, 16, 8, 2, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  m_effect.setConfig(peSection("pe = { type = 3 }"));
  EXPECT_EQ(m_effect.type, PostEffect_Glow::kGlow);
  EXPECT_EQ(m_effect.filters().count(), 6);
  EXPECT_TRUE(rvtest::imagesNear(render(src), pixels, 16, 8, 1));

  // A refused filter keeps its place and draws nothing; the chain goes on.
  m_recorder.failCompilesContaining("0.25 *");
  Rv::RenderTargetFilters chain;
  chain.initialize(*m_context);
  Rv::RenderTargetFilter& box = Rv::addBoxFilter_2x2(chain, 0.5f, 0.5f);
  EXPECT_FALSE(box.hasProgram());
  EXPECT_EQ(std::string(box.m_fragment.m_infoLog.data(), std::size_t(box.m_fragment.m_infoLog.length())),
            rvtest::GlCallRecorder::kRefusedLog);
  EXPECT_EQ(chain.count(), 1);
  m_recorder.clear();
  box.filter(*m_graphics, 0, 0, 1, 1);
  EXPECT_EQ(m_recorder.count("drawArrays"), 0u);
  EXPECT_TRUE(Rv::addNone(chain).hasProgram());
  m_recorder.failCompilesContaining("");
  EXPECT_TRUE(Rv::addBoxFilter_2x2(chain, 0.5f, 0.5f).hasProgram());
  EXPECT_EQ(chain.count(), 3);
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

// --- The 2x2 box and the depth-edge composites, each image checked
// against a reference computed here from the same bytes and then against
// its golden (only when the reference agrees, so that RV_UPDATE_GOLDEN=1
// never writes a wrong golden).

namespace {

// A float RGB(A) image, rows bottom-up as OpenGL reads them.
struct FloatImage {
  int w = 0, h = 0;
  std::vector<float> v;  // 4 per pixel
  float* at(int x, int y) { return &v[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; }
  const float* at(int x, int y) const { return &v[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; }
};

float channel(const std::vector<u8>& rgba, int w, int h, int x, int y, int c) {
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  return rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] / 255.0f;
}

// Bilinear sampling with edge clamping at (u, v) in texture units.
float sampleLinear(const std::vector<u8>& rgba, int w, int h, float u, float v, int c) {
  const float x = u * float(w) - 0.5f;
  const float y = v * float(h) - 0.5f;
  const int x0 = int(std::floor(x));
  const int y0 = int(std::floor(y));
  const float fx = x - float(x0);
  const float fy = y - float(y0);
  const float top = channel(rgba, w, h, x0, y0, c) * (1 - fx) + channel(rgba, w, h, x0 + 1, y0, c) * fx;
  const float bottom = channel(rgba, w, h, x0, y0 + 1, c) * (1 - fx) + channel(rgba, w, h, x0 + 1, y0 + 1, c) * fx;
  return top * (1 - fy) + bottom * fy;
}

std::vector<u8> toBytes(const FloatImage& image) {
  std::vector<u8> bytes(image.v.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = u8(std::lround(std::clamp(image.v[i], 0.0f, 1.0f) * 255.0f));
  return bytes;
}

// The 2x2 box of a w x h image into (w / 4) x (h / 4) with steps of one
// source texel: the mean of the four linear taps about each output centre.
FloatImage boxReference(const std::vector<u8>& rgba, int w, int h) {
  FloatImage out{w / 4, h / 4, std::vector<float>(std::size_t(w / 4) * std::size_t(h / 4) * 4)};
  const float dx = 1.0f / float(w), dy = 1.0f / float(h);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const float u = (float(x) + 0.5f) / float(out.w), v = (float(y) + 0.5f) / float(out.h);
      for (int c = 0; c < 4; ++c)
        out.at(x, y)[c] =
            0.25f * (sampleLinear(rgba, w, h, u - dx, v - dy, c) + sampleLinear(rgba, w, h, u + dx, v - dy, c) +
                     sampleLinear(rgba, w, h, u - dx, v + dy, c) + sampleLinear(rgba, w, h, u + dx, v + dy, c));
    }
  return out;
}

}  // namespace

class PostEffectImageTest : public PostEffectTest {
 protected:
  // The bound frame buffer's w x h pixels against the reference (within
  // 2), then, when they agree, against the golden.
  void checkImage(const char* golden, FrameBuffer& fb, const std::vector<u8>& reference) {
    SCOPED_TRACE(golden);
    const std::vector<u8> image = read(fb);
    const ::testing::AssertionResult near = rvtest::imagesNear(image, reference, fb.m_width, fb.m_height, 2);
    EXPECT_TRUE(near);
    if (near)
      EXPECT_TRUE(rvtest::matchesGolden(golden, flipRows(image, fb.m_width, fb.m_height), fb.m_width, fb.m_height, 2));
  }
};

TEST_F(PostEffectImageTest, BoxFilter2x2GivesTheFourByFourMeans) {
  constexpr int kW = 64, kH = 32;
  std::vector<u8> point = uniformImage(kW, kH, 0);
  std::memset(&point[(6 * kW + 5) * 4], 255, 4);
  struct Case {
    const char* golden;
    const char* chainGolden;
    std::vector<u8> pixels;
  };
  const Case cases[] = {{"filter_box2x2_random", "postEffect_downScale4_random", randomOpaque(kW, kH, 11)},
                        {"filter_box2x2_point", "postEffect_downScale4_point", point}};
  Rv::RenderTargetFilters chain;
  chain.initialize(*m_context);
  Rv::RenderTargetFilter& box = Rv::addBoxFilter_2x2(chain, 1.0f / kW, 1.0f / kH);
  ASSERT_TRUE(box.hasProgram());
  box.program().setLinearFilterw("TextureSampler");
  box.program().setClampWrapw("TextureSampler");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Rv::PlaneTexture& src = source(kW, kH, c.pixels);
    const FloatImage reference = boxReference(c.pixels, kW, kH);
    // The reference is the block means.
    for (int y = 0; y < kH / 4; ++y)
      for (int x = 0; x < kW / 4; ++x) {
        float sum = 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i) sum += channel(c.pixels, kW, kH, 4 * x + i, 4 * y + j, 1);
        ASSERT_NEAR(reference.at(x, y)[1], sum / 16, 1e-5f);
      }
    FrameBuffer& out = target(kW / 4, kH / 4);
    m_context->setFrameBuffer(out);
    m_graphics->setViewport(0, 0, kW / 4, kH / 4);
    box.program().setParameterw("TextureSampler", src);
    box.filter(*m_graphics, 0, 0, 1, 1);
    EXPECT_TRUE(floatsNear(uniform(box.program(), "delta0", 4), {-1.0f / kW, -1.0f / kH, 1.0f / kW, -1.0f / kH}));
    EXPECT_TRUE(floatsNear(uniform(box.program(), "delta1", 4), {-1.0f / kW, 1.0f / kH, 1.0f / kW, 1.0f / kH}));
    checkImage(c.golden, out, toBytes(reference));

    // The glow chain at downscale 4, threshold and blur passing the image
    // through, holds the same means.
    m_effect.initialize(*m_context, kW, kH, 4, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
    m_effect.setConfig(peSection("pe = { glowThreshold = 0 glowBlurRadius = 0.01 }"));
    m_effect.calculate(*m_graphics, nullptr, src, nullptr);
    FrameBuffer& glow = *m_effect.frameBuffer(m_effect.m_glowResult);
    EXPECT_EQ(glow.m_width, kW / 4);
    checkImage(c.chainGolden, glow, toBytes(reference));
  }
  // The white texel lights block (1, 1) only, at 255 / 16.
  const std::vector<u8> lit = read(*m_targets.back());
  for (int y = 0; y < kH / 4; ++y)
    for (int x = 0; x < kW / 4; ++x)
      EXPECT_NEAR(lit[(std::size_t(y) * (kW / 4) + std::size_t(x)) * 4], x == 1 && y == 1 ? 255.0 / 16 : 0.0, 1.0)
          << x << ", " << y;
  chain.destroy();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

constexpr int kCompositeSize = 32;

// The effect's uniforms of types 2 and 3 as apply sets them.
struct CompositeParameters {
  float p0[4], p1[3], p2[4], p3[4];
  explicit CompositeParameters(const PostEffect_Glow& e, int width, int height)
      : p0{e.glowAmount, e.originalAmount, 1.0f / e.gamma, e.saturation},
        p1{e.m_far / (e.m_near - e.m_far), e.m_near / (e.m_near - e.m_far), e.zThreshold},
        p2{e.contrast * e.tintRed, e.contrast * e.tintGreen, e.contrast * e.tintBlue, e.brightness},
        p3{1.0f / float(width), 0, 0, 1.0f / float(height)} {}
};

// The depth-edge composite in float, sampling as the effect does: source
// and depth at texel centres, steps of one pixel (the depth clamped at the
// edges), a flat glow, no "DofTextureSampler" image (transparent black);
// no depth texture reads depth 0. Also gives e per pixel.
FloatImage compositeReference(const CompositeParameters& p, bool isSigned, const std::vector<u8>& src,
                              const std::vector<u8>* depth, const float glow[3], std::vector<float>* edgeOut) {
  const int n = kCompositeSize;
  auto Z = [&](int x, int y) { return p.p1[1] / ((depth ? channel(*depth, n, n, x, y, 0) : 0.0f) + p.p1[0]); };
  auto edge = [&](int x, int y) {
    const float l = Z(x + 1, y) + Z(x - 1, y) + Z(x, y + 1) + Z(x, y - 1) - 4 * Z(x, y);
    return (isSigned ? l : std::abs(l)) > p.p1[2] ? 1.0f : 0.0f;
  };
  FloatImage out{n, n, std::vector<float>(std::size_t(n) * n * 4)};
  if (edgeOut) edgeOut->assign(std::size_t(n) * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float e = (4 * edge(x, y) + edge(x + 1, y) + edge(x - 1, y) + edge(x, y + 1) + edge(x, y - 1)) / 8;
      if (edgeOut) (*edgeOut)[std::size_t(y) * n + std::size_t(x)] = e;
      float r[3];
      for (int c = 0; c < 3; ++c)
        r[c] = (glow[c] * p.p0[0] + channel(src, n, n, x, y, c) * p.p0[1] * (1 - e)) * p.p2[c] + p.p2[3];
      const float luminance = 0.299f * r[0] + 0.587f * r[1] + 0.114f * r[2];
      float* o = out.at(x, y);
      for (int c = 0; c < 3; ++c) o[c] = std::pow(std::max(luminance + (r[c] - luminance) * p.p0[3], 0.0f), p.p0[2]);
      o[3] = 1;
    }
  return out;
}

// Back to the default amounts and grading.
void resetGrading(PostEffect_Glow& e) {
  const PostEffect_Glow defaults;
  e.glowThreshold = defaults.glowThreshold;
  e.glowBlurRadius = defaults.glowBlurRadius;
  e.originalAmount = defaults.originalAmount;
  e.glowAmount = defaults.glowAmount;
  e.gamma = defaults.gamma;
  e.saturation = defaults.saturation;
  e.brightness = defaults.brightness;
  e.contrast = defaults.contrast;
  e.tintRed = defaults.tintRed;
  e.tintGreen = defaults.tintGreen;
  e.tintBlue = defaults.tintBlue;
  e.zThreshold = defaults.zThreshold;
}

std::vector<u8> depthColumns(float (*depthOfColumn)(int)) {
  std::vector<u8> rgba = uniformImage(kCompositeSize, kCompositeSize, 0);
  for (int y = 0; y < kCompositeSize; ++y)
    for (int x = 0; x < kCompositeSize; ++x) {
      u8* p = &rgba[(std::size_t(y) * kCompositeSize + std::size_t(x)) * 4];
      p[0] = u8(std::lround(depthOfColumn(x) * 255));
    }
  return rgba;
}

}  // namespace

TEST_F(PostEffectImageTest, DepthEdgeCompositesMatchTheirReference) {
  constexpr int n = kCompositeSize;
  const std::vector<u8> pixels = randomOpaque(n, n, 21);
  Rv::PlaneTexture& src = source(n, n, pixels);
  const std::vector<u8> halves = depthColumns([](int x) { return x < 16 ? 0.2f : 0.8f; });
  const std::vector<u8> firstColumn = depthColumns([](int x) { return x == 0 ? 0.2f : 0.8f; });
  const std::vector<u8> flat = depthColumns([](int) { return 0.5f; });
  Rv::Fp::PerspectiveCamera camera;
  camera.frustum().set(1.0f, 1.0f, 0.5f, 100.0f);
  const u8 glowBytes[3] = {51, 102, 153};
  const float glow[3] = {0.2f, 0.4f, 0.6f};

  // e by column (other columns 0) and what the image must be.
  struct Case {
    const char* golden;
    const std::vector<u8>* depth;
    PostEffect_Glow::Type type;
    const char* section;
    std::vector<std::pair<int, float>> edges;  // column, e
    enum Expect { kSourceTimesEdge, kGlowPlusSource, kReferenceOnly, kClampedBelowZero } expect;
  };
  const Case cases[] = {
      {"postEffect_type2_edges",
       &halves,
       PostEffect_Glow::kDepthEdgeGlow,
       "pe = { glowAmount = 0 }",
       {{14, 1 / 8.0f}, {15, 7 / 8.0f}, {16, 7 / 8.0f}, {17, 1 / 8.0f}},
       Case::kSourceTimesEdge},
      {"postEffect_type3_edges",
       &halves,
       PostEffect_Glow::kDepthEdgeGlowSigned,
       "pe = { glowAmount = 0 }",
       {{14, 1 / 8.0f}, {15, 6 / 8.0f}, {16, 1 / 8.0f}},
       Case::kSourceTimesEdge},
      {"postEffect_type2_firstColumn",
       &firstColumn,
       PostEffect_Glow::kDepthEdgeGlow,
       "pe = { glowAmount = 0 }",
       {{0, 7 / 8.0f}, {1, 7 / 8.0f}, {2, 1 / 8.0f}},
       Case::kSourceTimesEdge},
      {"postEffect_type2_flat", &flat, PostEffect_Glow::kDepthEdgeGlow, "pe = { }", {}, Case::kGlowPlusSource},
      {"postEffect_type3_graded",
       &flat,
       PostEffect_Glow::kDepthEdgeGlowSigned,
       "pe = { glowAmount = 0.5 originalAmount = 0.8 gamma = 2 saturation = 0.5 contrast = 0.9 tintGreen = 0.8 "
       "tintBlue = 0.6 brightness = 0.05 }",
       {},
       Case::kReferenceOnly},
      {"postEffect_type2_belowZero",
       &flat,
       PostEffect_Glow::kDepthEdgeGlow,
       "pe = { brightness = -0.5 saturation = 2 }",
       {},
       Case::kClampedBelowZero},
      {"postEffect_type2_noDepth",
       nullptr,
       PostEffect_Glow::kDepthEdgeGlow,
       "pe = { glowAmount = 0 }",
       {},
       Case::kSourceTimesEdge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    resetGrading(m_effect);
    m_effect.initialize(*m_context, n, n, 2, c.type, PostEffect_Glow::kExternalSource);
    ASSERT_EQ(m_effect.type, c.type);
    m_effect.setConfig(peSection(c.section));
    m_effect.calculate(*m_graphics, &camera, src, nullptr);
    m_context->setFrameBuffer(*m_effect.frameBuffer(m_effect.m_glowResult));
    m_graphics->setClearColor({glowBytes[0], glowBytes[1], glowBytes[2], 255});
    m_graphics->clear(1);
    Rv::PlaneTexture* depth = c.depth ? &source(n, n, *c.depth) : nullptr;
    FrameBuffer& out = target(n, n);
    m_context->setFrameBuffer(out);
    m_effect.apply(*m_graphics, src, depth, n, n);
    EXPECT_EQ(m_context->currentProgram(), m_effect.filters()[4].program().program());

    const CompositeParameters p(m_effect, n, n);
    std::vector<float> e;
    const FloatImage reference =
        compositeReference(p, c.type == PostEffect_Glow::kDepthEdgeGlowSigned, pixels, c.depth, glow, &e);
    // What the table says, independently of the reference.
    std::vector<u8> expected = pixels;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float edgeOfColumn = 0;
        for (const auto& [column, value] : c.edges)
          if (column == x) edgeOfColumn = value;
        ASSERT_EQ(e[std::size_t(y) * n + std::size_t(x)], edgeOfColumn) << x << ", " << y;
        u8* q = &expected[(std::size_t(y) * n + std::size_t(x)) * 4];
        for (int k = 0; k < 3; ++k) {
          const float s = q[k] / 255.0f;
          if (c.expect == Case::kSourceTimesEdge) q[k] = u8(std::lround(s * (1 - edgeOfColumn) * 255));
          if (c.expect == Case::kGlowPlusSource)
            q[k] = u8(std::lround(std::min(1.0f, glowBytes[k] / 255.0f + s) * 255));
        }
      }
    const std::vector<u8> referenceBytes = toBytes(reference);
    if (c.expect == Case::kSourceTimesEdge || c.expect == Case::kGlowPlusSource) {
      EXPECT_TRUE(rvtest::imagesNear(referenceBytes, expected, n, n, 1));
    }
    if (c.expect == Case::kClampedBelowZero) {
      // Enough channels go below zero to show the clamp.
      std::size_t zeros = 0;
      for (std::size_t i = 0; i < referenceBytes.size(); ++i) zeros += i % 4 != 3 && referenceBytes[i] == 0;
      EXPECT_GT(zeros, std::size_t(n * n / 4));
    }
    checkImage(c.golden, out, referenceBytes);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Types 2 and 3: six filters, five with programs and an empty last one;
// the blank texture lives as long as the composite that samples it.
TEST_F(PostEffectTest, DepthEdgeTypesBuildSixFilters) {
  for (const auto type : {PostEffect_Glow::kDepthEdgeGlow, PostEffect_Glow::kDepthEdgeGlowSigned}) {
    for (const int downScale : {2, 4}) {
      SCOPED_TRACE(int(type) * 10 + downScale);
      m_effect.initialize(*m_context, 32, 16, downScale, type, PostEffect_Glow::kExternalSource);
      EXPECT_EQ(m_effect.type, type);
      ASSERT_EQ(m_effect.filters().count(), 6);
      for (s32 i = 0; i < 5; ++i) EXPECT_TRUE(m_effect.filters()[i].hasProgram()) << i;
      EXPECT_FALSE(m_effect.filters()[5].hasProgram());
      EXPECT_EQ(m_effect.filters()[5].m_filters, nullptr);
      EXPECT_GE(m_effect.m_blank.m_index, 0);
    }
  }
  m_effect.initialize(*m_context, 32, 16, 4, PostEffect_Glow::kGlow, PostEffect_Glow::kExternalSource);
  EXPECT_LT(m_effect.m_blank.m_index, 0);
  m_recorder.clear();
  m_effect.setConfig(peSection("pe = { type = 2 }"));
  EXPECT_EQ(m_effect.type, PostEffect_Glow::kDepthEdgeGlow);
  EXPECT_EQ(m_recorder.count("createProgram"), 5u);
  EXPECT_FALSE(m_effect.filters()[5].hasProgram());
  EXPECT_GE(glGetUniformLocation(m_effect.filters()[4].program().program(), "parameters0"), 0);
  const GLuint blank = m_context->bitmapManager().node(m_effect.m_blank.m_index).m_glTexture;
  EXPECT_TRUE(glIsTexture(blank));
  m_effect.setConfig(peSection("pe = { type = 0 }"));
  EXPECT_FALSE(glIsTexture(blank));
  EXPECT_LT(m_effect.m_blank.m_index, 0);
}
