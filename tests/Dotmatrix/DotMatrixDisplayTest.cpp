// Display textures: the static picture and the dot patterns of all three
// dot sizes against a numpy model of the layout, the texels the layout
// names, and on a headless context the alternating textures, their
// filtering, what each upload holds, and the binding to materials.
#include "Dotmatrix/DotMatrixDisplay.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixPalette.h"
#include "platform/HeadlessGlContext.h"
#include "rv/Log.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/Command.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texel = std::array<int, 4>;

Texel texel(const DotMatrixDisplay& display, int x, int y) {
  const u8* p = display.pixels() + y * DotMatrixDisplay::kRowPitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Entry i, colour k: (40 i + 10 k + 5, 200 - 40 i, 7 k, 100 + 50 k).
std::unique_ptr<DotMatrixPalette> testPalette(u32 n) {
  // With three entries the twelve red values, 5 to 115, are all different, so a wrong entry or a
  // wrong colour shows in a single byte. The formulas stay within a byte up to six entries, where
  // red reaches 200 + 30 + 5 = 235 and green 0.
  auto palette = std::make_unique<DotMatrixPalette>(n);
  for (u32 i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) palette->setColour(i, k, u8(40 * i + 10 * k + 5), u8(200 - 40 * i), u8(7 * k), u8(100 + 50 * k));
  }
  return palette;
}

// The same seed gives the same buffer, since unsigned arithmetic wraps at 2^32. The high byte is
// taken because the low bits of such a generator repeat quickly.
std::vector<u8> busyBuffer(u32 seed) {
  std::vector<u8> b(4096);
  for (std::size_t i = 0; i < b.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    b[i] = u8((seed >> 24) % 6);  // 3 to 5 lie beyond a 3-entry palette
  }
  return b;
}

std::string hex(const u8* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

TEST(DotMatrixDisplay, PictureMatchesANumpyModelAtEveryDotSize) {
  const std::vector<u8> buffer = busyBuffer(7);
  const auto palette = testPalette(3);
  for (int size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    DotMatrixDisplay display;
    display.prepare(size);
    display.renderDots(buffer.data(), palette.get());
    const std::string dir = rvtest::testTempDir();
    // The model puts a black border 2 texels wide round a ring 1 texel wide, so dots start at 3,
    // and size 2 gives a picture of 262 x 70. Each slice with step s fills one position inside all
    // 4096 dots at once, so the loops run over the texels of a dot and not over the dots. np.where
    // sends indices beyond the palette to entry 0.
    const std::string expected = rvtest::runSystemPython(
        "import numpy as np, sys\n"
        "s = " + std::to_string(size) + "\n"
        "buf = np.frombuffer(bytes.fromhex('" + hex(buffer.data(), buffer.size()) + "'), np.uint8).reshape(32, 128)\n"
        "pal = np.frombuffer(bytes.fromhex('" + hex(palette->entry(0), 48) + "'), np.uint8).reshape(3, 4, 4)\n"
        "img = np.zeros((128, 512, 4), np.uint8)\n"
        "W, H = 128 * s + 6, 32 * s + 6\n"
        "img[0:H, 0:W] = (0, 0, 0, 255)\n"
        "img[2:H-2, 2:W-2] = (0, 0, 0, 160)\n"
        "idx = np.where(buf < 3, buf, 0)\n"
        "pattern = {1: [[3]], 2: [[0, 1], [1, 2]], 3: [[2, 1, 2], [1, 0, 1], [2, 1, 2]]}[s]\n"
        "for dy in range(s):\n"
        "    for dx in range(s):\n"
        "        img[3 + dy:3 + 32 * s:s, 3 + dx:3 + 128 * s:s] = pal[idx, pattern[dy][dx]]\n"
        "open('" + dir + "/expected.raw', 'wb').write(img.tobytes())\n");
    (void)expected;
    const std::string model = rvtest::readFile(dir + "/expected.raw");
    // The script hands its picture over in the file, not in its printed output. A short file has
    // to stop the test before the loop compares byte by byte.
    ASSERT_EQ(model.size(), std::size_t(512 * 128 * 4));
    const u8* actual = display.pixels();
    std::size_t first = model.size();
    for (std::size_t i = 0; i < model.size(); ++i) {
      if (u8(model[i]) != actual[i]) {
        first = i;
        break;
      }
    }
    // A row is 512 * 4 = 2048 bytes, so byte 6156 is reported as texel (1539 % 512, 3) = (3, 3),
    // the first texel of the first dot. Equal pictures leave first at the size.
    EXPECT_EQ(first, model.size()) << "first differing texel (" << (first / 4) % 512 << ", " << first / 2048 << ")";
  }
}

TEST(DotMatrixDisplay, LayoutTexelsAndDotCorners) {
  DotMatrixDisplay display;
  display.prepare(1);
  const Texel ring{0, 0, 0, 0xA0}, black{0, 0, 0, 0xFF}, none{0, 0, 0, 0};
  // Size 1 gives 128 + 6 by 32 + 6 texels, so the frame ends at column 133 and row 37. No dots are
  // rendered yet, so (3, 3), where the first dot goes, still has the colour of the ring.
  EXPECT_EQ(texel(display, 2, 2), ring);
  EXPECT_EQ(texel(display, 3, 3), ring);
  for (auto [x, y] : {std::pair{0, 0}, {133, 0}, {1, 20}, {133, 37}}) EXPECT_EQ(texel(display, x, y), black) << x << "," << y;
  EXPECT_EQ(texel(display, 134, 0), none);
  for (int x = 0; x < 512; ++x) ASSERT_EQ(texel(display, x, 38), none) << x;

  // Size 3: dot (0, 0) covers texels 3-5 of rows 3-5, dot (127, 31)
  // texels 384-386 of rows 96-98.
  const auto palette = testPalette(3);
  std::vector<u8> buffer(4096, 0);
  buffer[0] = 1;
  buffer[127 + 128 * 31] = 2;
  display.prepare(3);
  display.renderDots(buffer.data(), palette.get());
  auto colour = [&](u32 entry, int k) {
    const u8* c = palette->entry(entry) + 4 * k;
    return Texel{c[0], c[1], c[2], c[3]};
  };
  const int pattern[3][3] = {{2, 1, 2}, {1, 0, 1}, {2, 1, 2}};
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) {
      EXPECT_EQ(texel(display, 3 + dx, 3 + dy), colour(1, pattern[dy][dx]));
      EXPECT_EQ(texel(display, 384 + dx, 96 + dy), colour(2, pattern[dy][dx]));
    }
  }
  // Texel 6 starts dot (1, 0), which holds entry 0, so there is no gap between dots. Column 387 =
  // 3 + 3 * 128 and row 99 = 3 + 3 * 32 are one past the last dot.
  EXPECT_EQ(texel(display, 6, 3), colour(0, 2));
  EXPECT_EQ(texel(display, 387, 96), ring);
  EXPECT_EQ(texel(display, 384, 99), ring);
}

TEST(DotMatrixDisplay, IndicesBeyondThePaletteShowEntryZero) {
  DotMatrixDisplay display;
  display.prepare(1);
  const auto palette = testPalette(2);
  // 255 stands in all dots but the second. The display shows such an index as entry 0, whereas
  // drawImage leaves dots beyond the palette unwritten.
  std::vector<u8> buffer(4096, 255);
  buffer[1] = 1;
  display.renderDots(buffer.data(), palette.get());
  const u8* c0 = palette->entry(0) + 12;
  const u8* c1 = palette->entry(1) + 12;
  EXPECT_EQ(texel(display, 3, 3), (Texel{c0[0], c0[1], c0[2], c0[3]}));
  EXPECT_EQ(texel(display, 4, 3), (Texel{c1[0], c1[1], c1[2], c1[3]}));
  // Without a palette the dots are transparent black.
  display.renderDots(buffer.data(), nullptr);
  EXPECT_EQ(texel(display, 4, 3), (Texel{0, 0, 0, 0}));
}

namespace {

// Opens a small headless context for each test. The display's textures live in m_context, so the
// tests initialize a display after SetUp and call removeFrom before TearDown resets the context.
class DotMatrixDisplayGl : public ::testing::Test {
 protected:
  void SetUp() override {
    Rv::Platform::HeadlessGlConfig config;
    config.width = 16;
    config.height = 16;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests need not check
    // for a context again.
    ASSERT_TRUE(m_window.open(config)) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, Rv::glFunctions());
    ASSERT_NE(m_context->view(), nullptr);
  }
  void TearDown() override { m_context.reset(); }

  // Looks the name up afresh by the texture's index, so it gives 0 once the texture has been
  // removed.
  GLuint glName(const Rv::PlaneTexture& texture) {
    return m_context->bitmapManager().node(texture.m_index).m_glTexture;
  }

  // The level 0 of a texture, read through a frame buffer.
  std::vector<u8> readBack(const Rv::PlaneTexture& texture) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName(texture), 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<u8> pixels(512 * 128 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 512, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return pixels;
  }

  Rv::Platform::HeadlessGlContext m_window;
  Rv::Display m_display{Rv::DisplayConfig{16, 16}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
};

}  // namespace

TEST_F(DotMatrixDisplayGl, RefreshesAlternateTexturesAndUploadTheirPicture) {
  DotMatrixDisplay display;
  display.initialize(*m_context, 2);
  EXPECT_EQ(display.dotSize, 2);
  EXPECT_EQ(display.currentTexture, 0);
  for (int t = 0; t < 2; ++t) {
    ASSERT_NE(glName(display.texture(t)), 0u);
    glBindTexture(GL_TEXTURE_2D, glName(display.texture(t)));
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    EXPECT_EQ(v, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
    EXPECT_EQ(v, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
    EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
    EXPECT_EQ(v, GL_CLAMP_TO_EDGE);
  }
  const auto palette = testPalette(3);
  const std::vector<u8> first = busyBuffer(1), second = busyBuffer(2);
  // A refresh uploads to the texture that is not current and makes it current: from 0 the first
  // one goes to 1, the second back to 0.
  display.refresh(*m_context, first.data(), palette.get());
  EXPECT_EQ(display.currentTexture, 1);
  // pixels() points at the display's own picture, which the next refresh overwrites, so a copy is
  // taken.
  const std::vector<u8> picture1(display.pixels(), display.pixels() + 512 * 128 * 4);
  display.refresh(*m_context, second.data(), palette.get());
  EXPECT_EQ(display.currentTexture, 0);
  const std::vector<u8> picture2(display.pixels(), display.pixels() + 512 * 128 * 4);
  // With equal pictures the checks below could not tell the textures apart. Texture 1 is read only
  // after the second refresh, which shows that this upload left it alone.
  ASSERT_NE(picture1, picture2);
  // Read back bottom-up: row r of the texture is row r of the picture.
  EXPECT_TRUE(readBack(display.texture(1)) == picture1);
  EXPECT_TRUE(readBack(display.texture(0)) == picture2);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  display.removeFrom(*m_context);
  EXPECT_EQ(glName(display.texture(0)), 0u);
}

TEST_F(DotMatrixDisplayGl, SetOnMaterialBindsTheCurrentTextureOrLeavesAMaterialWithoutTheSampler) {
  DotMatrixDisplay display;
  display.initialize(*m_context, 1);
  Rv::EffectMaterial material;
  material.name.set("screen");
  Rv::EffectMaterial::Parameter& tint = material.parameters.add();
  tint.name.set("tint");
  tint.type = 2;
  // The sampler is the second parameter, behind one of another type, so taking the first parameter
  // would not pass.
  Rv::EffectMaterial::Parameter& sampler = material.parameters.add();
  sampler.name.set("textureSampler");
  sampler.type = Rv::EffectMaterial::kTexture;
  EXPECT_TRUE(display.setOnMaterial(material));
  EXPECT_EQ(material.parameters[1].texture.get(), &display.texture(0));
  const auto palette = testPalette(3);
  const std::vector<u8> buffer(4096, 1);
  display.refresh(*m_context, buffer.data(), palette.get());
  // The material pointed at texture(0) until now. Since a refresh switches textures, it has to be
  // set again to get the new picture.
  EXPECT_TRUE(display.setOnMaterial(material));
  EXPECT_EQ(material.parameters[1].texture.get(), &display.texture(1));

  // A material without "textureSampler" is logged and left alone.
  Rv::EffectMaterial other;
  other.name.set("glass");
  Rv::EffectMaterial::Parameter& map = other.parameters.add();
  // This parameter is a texture too, so the type alone must not be enough for a match.
  map.name.set("diffuseMap");
  map.type = Rv::EffectMaterial::kTexture;
  rvtest::LogCapture log(log_dotmatrix);
  EXPECT_FALSE(display.setOnMaterial(other));
  EXPECT_EQ(other.parameters[0].texture.get(), nullptr);
  bool mentioned = false;
  for (const std::string& m : log.messages) mentioned = mentioned || m.find("textureSampler") != std::string::npos;
  EXPECT_TRUE(mentioned);
  display.removeFrom(*m_context);
}
