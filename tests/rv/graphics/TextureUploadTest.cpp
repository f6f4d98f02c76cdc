// Texture upload on Mesa: filters and wrapping, maximum-size skipping, use
// counts, compressed formats as they are or decoded on the CPU where the
// context lacks them, refusals, cube maps, empty targets and replaced
// levels. What reaches OpenGL is read back by drawing the texture.
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/PlaneTexture.h"

#include "platform/HeadlessGlContext.h"
#include "platform/OffscreenTarget.h"
#include "support/GlCallRecorder.h"
#include "support/HeadlessGl.h"
#include "TextureTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Rv::PixelFormat;

namespace {

// A texture entered in the registry for the test's length.
template <class T>
struct Registered {
  Registered() : texture(new T) { Rv::bitmapRepository.add(*texture, true); }
  ~Registered() { Rv::bitmapRepository.remove(*texture); }
  T* operator->() const { return texture.get(); }
  T& operator*() const { return *texture; }
  Rv::SharedPointer<T> texture;
};

void shape(Rv::PlaneTexture& t, s32 w, s32 h, PixelFormat format, s32 levels, bool withPixels, u32 seed = 1) {
  if (withPixels) {
    ASSERT_TRUE(t.createPixels(w, h, format, levels));
    const std::vector<u8> bytes = rvtest::randomBytes(std::size_t(t.pixelsSizeInBytes()), seed);
    std::memcpy(t.m_pixels, bytes.data(), bytes.size());
  } else {
    t.m_width = w;
    t.m_height = h;
    t.m_format = format;
    t.m_nMipmaps = levels;
  }
}

GLint textureParameter(GLenum target, GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(target, name, &value);
  return value;
}

// Draws level 0 of a 2D texture over a w x h target with texel-centred
// sampling and reads the RGBA result back, top row first.
std::vector<u8> readTexture(GLuint texture, int w, int h) {
  const char* vertex =
      "attribute vec2 pos;\n"
      "varying vec2 uv;\n"
      "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
  const char* fragment =
      "precision mediump float;\n"
      "uniform sampler2D tex;\n"
      "varying vec2 uv;\n"
      "void main() { gl_FragColor = texture2D(tex, uv); }\n";
  GLuint program = glCreateProgram();
  GLuint vs = rvtest::compileShader(GL_VERTEX_SHADER, vertex);
  GLuint fs = rvtest::compileShader(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "pos");
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  Rv::Platform::OffscreenTarget target;
  EXPECT_TRUE(target.create(w, h));
  target.bind();
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Nearest sampling of the base level, whatever the upload chose.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Mesa filters anisotropically even with nearest sampling.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
  glUniform1i(glGetUniformLocation(program, "tex"), 0);
  const float quad[] = {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnableVertexAttribArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDisableVertexAttribArray(0);
  glUseProgram(0);
  glDeleteProgram(program);
  Rv::DynamicArray<u8> pixels;
  EXPECT_TRUE(target.readPixels(pixels));
  // OpenGL's rows run bottom-up, the texture's top-down: turn them back.
  std::vector<u8> rows(pixels.begin(), pixels.end());
  std::vector<u8> out(rows.size());
  for (int y = 0; y < h; ++y) std::memcpy(&out[std::size_t(y) * w * 4], &rows[std::size_t(h - 1 - y) * w * 4], std::size_t(w) * 4);
  return out;
}

// The CPU decoding of a texture's level 0 as RGBA rows.
std::vector<u8> decodedRgba(const Rv::PlaneTexture& t) {
  Rv::PlaneTexture copy;
  EXPECT_TRUE(copy.createPixels(t.m_width, t.m_height, t.m_format, t.m_nMipmaps));
  std::memcpy(copy.m_pixels, t.m_pixels, std::size_t(t.pixelsSizeInBytes()));
  EXPECT_TRUE(copy.decompress());
  std::vector<u8> out;
  const s32 n = t.m_width * t.m_height;
  const s32 bytes = Rv::bitsPerPixel(copy.m_format) / 8;
  for (s32 i = 0; i < n; ++i) {
    const u8* p = copy.m_pixels + i * bytes;
    if (bytes == 2) {
      out.insert(out.end(), {p[0], p[0], p[0], p[1]});
    } else {
      out.insert(out.end(), {p[0], p[1], p[2], bytes == 4 && copy.m_format != PixelFormat::R8G8B8X8 ? p[3] : u8(255)});
    }
  }
  return out;
}

// Decoders disagree on DXT3/DXT5 colour blocks whose first endpoint is not
// above the second (the format says four colours, some decoders use the
// three-colour mode of DXT1): make every colour block a four-colour one, as
// encoders write them.
void forceFourColourBlocks(Rv::PlaneTexture& t) {
  for (s32 at = 0; at + 16 <= t.pixelsSizeInBytes(); at += 16) {
    u8* colour = t.m_pixels + at + 8;
    u32 c0 = colour[0] | (colour[1] << 8), c1 = colour[2] | (colour[3] << 8);
    if (c0 < c1) std::swap(c0, c1);
    if (c0 == c1) c0 == 0 ? ++c0 : --c1;
    colour[0] = u8(c0);
    colour[1] = u8(c0 >> 8);
    colour[2] = u8(c1);
    colour[3] = u8(c1 >> 8);
  }
}

::testing::AssertionResult closeTo(const std::vector<u8>& a, const std::vector<u8>& b, int tolerance) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > tolerance)
      return ::testing::AssertionFailure() << "byte " << i << ": " << int(a[i]) << " vs " << int(b[i]);
  }
  return ::testing::AssertionSuccess();
}

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_realExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  }
  // (Re)makes the context, optionally claiming another extension list.
  void make(std::optional<std::string> extensions = {}) {
    m_context.reset();
    m_recorder.setExtensions(extensions ? extensions : std::optional<std::string>(m_realExtensions));
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
    m_recorder.clear();
  }
  GLuint nameOf(const Rv::Bitmap& t) { return m_context->bitmapManager().node(t.m_index).m_glTexture; }
  s32 useCountOf(const Rv::Bitmap& t) { return m_context->bitmapManager().node(t.m_index).m_useCount; }
  void drainErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  Rv::Platform::HeadlessGlContext m_window;
  std::string m_realExtensions;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
};

}  // namespace

TEST_F(UploadTest, FilterAndWrapByShapeAndLevelCount) {
  make();
  struct Case {
    s32 w, h, levels;
    GLint minFilter;
    bool clamp;
  };
  const Case cases[] = {
      {1, 1, 1, GL_LINEAR, false},
      {256, 64, 8, GL_LINEAR, false},  // the complete chain has 9 levels
      {256, 64, 9, GL_LINEAR_MIPMAP_LINEAR, false},
      {64, 64, 7, GL_LINEAR_MIPMAP_LINEAR, false},
      {64, 64, 2, GL_LINEAR, false},
      {100, 100, 7, GL_LINEAR, true},
      {64, 48, 1, GL_LINEAR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " levels " + std::to_string(c.levels));
    Registered<Rv::PlaneTexture> t;
    shape(*t, c.w, c.h, PixelFormat::R8G8B8A8, c.levels, false);  // no pixels: levels of the right size
    m_recorder.clear();
    t->upload(*m_context, false);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), c.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), c.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    // llvmpipe filters on the CPU: OpenGL's default of 1 stays.
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);
    EXPECT_EQ(m_recorder.count("texParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT}), 0u);
    EXPECT_EQ(m_recorder.count("texImage2D"), std::size_t(c.levels));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    t->removeFrom(*m_context);
  }
}

TEST_F(UploadTest, AHardwareDeviceIsAskedForAnisotropyTwo) {
  m_recorder.setRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
  make();
  Registered<Rv::PlaneTexture> plane;
  shape(*plane, 64, 64, PixelFormat::R8G8B8A8, 7, false);
  plane->upload(*m_context, false);
  EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), 2);
  Registered<Rv::CubeTexture> cube;
  ASSERT_TRUE(cube->createPixels(4, PixelFormat::R8G8B8A8, 3));
  cube->upload(*m_context, false);
  EXPECT_EQ(textureParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT), 2);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  plane->removeFrom(*m_context);
  cube->removeFrom(*m_context);
}

TEST_F(UploadTest, LevelsBeyondTheMaximumSizeAreSteppedOver) {
  make();
  m_recorder.setMaxTextureSize(32);
  Registered<Rv::PlaneTexture> t;
  shape(*t, 64, 64, PixelFormat::R8G8B8A8, 7, true);
  t->upload(*m_context, false);
  const auto images = m_recorder.callsNamed("texImage2D");
  ASSERT_EQ(images.size(), 6u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].args[1], double(i));         // OpenGL level
    EXPECT_EQ(images[i].args[3], double(32 >> i));  // width of stored level i + 1
  }
  // What OpenGL holds as level 0 is the texture's level 1.
  std::vector<u8> level1(t->m_pixels + t->levelOffset(1), t->m_pixels + t->levelOffset(2));
  EXPECT_TRUE(closeTo(readTexture(nameOf(*t), 32, 32), level1, 0));
  t->removeFrom(*m_context);
}

TEST_F(UploadTest, UseCountsAcrossUploadsAndRemovals) {
  make();
  Registered<Rv::PlaneTexture> t;
  shape(*t, 8, 8, PixelFormat::R8G8B8A8, 1, true);
  t->upload(*m_context, false);
  const GLuint name = nameOf(*t);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(t->m_nContexts, 1);
  // Already there: only the count rises and the pixels are freed.
  m_recorder.clear();
  t->upload(*m_context, true);
  EXPECT_TRUE(m_recorder.calls().empty());
  EXPECT_EQ(t->m_pixels, nullptr);
  EXPECT_EQ(useCountOf(*t), 2);
  t->removeFrom(*m_context);
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  EXPECT_EQ(t->m_nContexts, 1);
  t->removeFrom(*m_context);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_EQ(nameOf(*t), 0u);
  EXPECT_EQ(t->m_nContexts, 0);
  t->removeFrom(*m_context);  // nothing left to remove
  EXPECT_EQ(t->m_nContexts, 0);
  EXPECT_EQ(useCountOf(*t), 0);

  // destroyOn forgets without an OpenGL call.
  t->upload(*m_context, false);
  const GLuint second = nameOf(*t);
  m_recorder.clear();
  t->destroyOn(*m_context);
  EXPECT_TRUE(m_recorder.calls().empty());
  EXPECT_EQ(useCountOf(*t), 0);
  EXPECT_EQ(t->m_nContexts, 0);
  glDeleteTextures(1, &second);
}

// DXT goes up compressed where the context has S3TC on a hardware device,
// and is decoded on the CPU where it has not or where a CPU rasteriser
// would decode the blocks on every sample; all give the same texels.
TEST_F(UploadTest, DxtCompressedWithS3tcElseDecodedOnTheCpu) {
  const bool realS3tc = rvtest::hasGlExtension(m_realExtensions.c_str(), "GL_EXT_texture_compression_s3tc");
  struct Case {
    PixelFormat format;
    GLenum compressed;
    GLenum decodedAs;
    int tolerance;  // the decoders may round the interpolated colours differently
  };
  const Case cases[] = {
      {PixelFormat::Dxt1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_RGB, 1},
      {PixelFormat::Dxt3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, 1},
      {PixelFormat::Dxt5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, 1},
      {PixelFormat::Dxt4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, 1},  // DXT5 blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Rv::code(c.format));
    Registered<Rv::PlaneTexture> t;
    shape(*t, 8, 8, c.format, 1, true, 7 + u32(Rv::code(c.format)));
    const s32 blockBytes = Rv::blockBytes(c.format);
    if (blockBytes == 16) forceFourColourBlocks(*t);

    // A hardware device's name: the blocks go to the real device (Mesa's
    // own decoder gives the texels compared with below).
    m_recorder.setRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    make();
    EXPECT_EQ(m_context->hasS3tc(), realS3tc);
    EXPECT_EQ(m_context->uploadsS3tcCompressed(), realS3tc);
    t->upload(*m_context, false);
    if (realS3tc) {
      EXPECT_EQ(m_recorder.count("compressedTexImage2D", {GL_TEXTURE_2D, 0, double(c.compressed), 8, 8, 0,
                                                          double(4 * blockBytes)}),
                1u);
      EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
    } else {
      EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, double(c.decodedAs), 8, 8}), 1u);
      EXPECT_EQ(m_recorder.count("compressedTexImage2D"), 0u);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<u8> onDevice = readTexture(nameOf(*t), 8, 8);
    t->removeFrom(*m_context);
    m_recorder.setRenderer("");

    // The CPU rasteriser as it is (the headless tests draw on llvmpipe),
    // with the extension: decoded on the CPU all the same.
    make();
    ASSERT_TRUE(Rv::GraphicsContext::isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    EXPECT_EQ(m_context->hasS3tc(), realS3tc);
    EXPECT_FALSE(m_context->uploadsS3tcCompressed());
    t->upload(*m_context, false);
    EXPECT_EQ(m_recorder.count("compressedTexImage2D"), 0u);
    EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, double(c.decodedAs), 8, 8}), 1u);
    EXPECT_TRUE(closeTo(readTexture(nameOf(*t), 8, 8), onDevice, c.tolerance));
    t->removeFrom(*m_context);

    // A context without S3TC: decoded on the CPU, uncompressed upload.
    make(rvtest::extensionsWithout("GL_EXT_texture_compression_s3tc"));
    EXPECT_FALSE(m_context->hasS3tc());
    t->upload(*m_context, false);
    EXPECT_EQ(m_recorder.count("compressedTexImage2D"), 0u);
    EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, double(c.decodedAs), 8, 8, 0, double(c.decodedAs),
                                              GL_UNSIGNED_BYTE}),
              1u);
    EXPECT_EQ(m_recorder.count("pixelStorei", {GL_UNPACK_ALIGNMENT, 1}), 1u);
    const std::vector<u8> decoded = readTexture(nameOf(*t), 8, 8);
    EXPECT_TRUE(closeTo(decoded, onDevice, c.tolerance));
    if (c.format != PixelFormat::Dxt4) {
      EXPECT_TRUE(closeTo(decoded, decodedRgba(*t), 0));
    }
    t->removeFrom(*m_context);
    // The main-memory texture is untouched by the decoding.
    EXPECT_EQ(t->m_format, c.format);
  }
}

TEST_F(UploadTest, Etc1AsEtc1WhereSupportedElseDecoded) {
  ASSERT_TRUE(rvtest::hasGlExtension(m_realExtensions.c_str(), "GL_OES_compressed_ETC1_RGB8_texture"));
  Registered<Rv::PlaneTexture> t;
  shape(*t, 8, 8, PixelFormat::Etc1, 4, true, 99);  // 8x8, 4x4, 2x2, 1x1: 4 blocks, then 1 each
  const std::vector<u8> expected = decodedRgba(*t);

  make();
  EXPECT_TRUE(m_context->hasEtc1());
  t->upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("compressedTexImage2D", {GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 8, 8, 0, 32}), 1u);
  EXPECT_EQ(m_recorder.count("compressedTexImage2D", {GL_TEXTURE_2D, 3, GL_ETC1_RGB8_OES, 1, 1, 0, 8}), 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(closeTo(readTexture(nameOf(*t), 8, 8), expected, 0));
  t->removeFrom(*m_context);

  make(rvtest::extensionsWithout("GL_OES_compressed_ETC1_RGB8_texture"));
  t->upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("compressedTexImage2D"), 0u);
  EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 8, 8}), 1u);
  EXPECT_EQ(m_recorder.count("texImage2D"), 4u);
  EXPECT_TRUE(closeTo(readTexture(nameOf(*t), 8, 8), expected, 0));
  t->removeFrom(*m_context);
}

// Formats OpenGL has no mapping for are decoded where a decoder exists and
// refused otherwise; a refused texture exists on the context with no
// levels.
TEST_F(UploadTest, FormatsWithoutAMappingAreDecodedOrRefused) {
  make();
  {
    Registered<Rv::PlaneTexture> argb;
    shape(*argb, 4, 2, PixelFormat::A8R8G8B8, 1, true, 5);
    std::vector<u8> expected;
    for (s32 i = 0; i < 8; ++i) {
      const u8* p = argb->m_pixels + 4 * i;
      expected.insert(expected.end(), {p[1], p[2], p[3], p[0]});
    }
    argb->upload(*m_context, false);
    EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 4, 2}), 1u);
    EXPECT_TRUE(closeTo(readTexture(nameOf(*argb), 4, 2), expected, 0));
    argb->removeFrom(*m_context);
  }
  {
    m_recorder.clear();
    Registered<Rv::PlaneTexture> la;
    shape(*la, 8, 8, PixelFormat::DxtLA, 1, true, 6);
    la->upload(*m_context, false);
    EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, 8, 8}), 1u);
    EXPECT_TRUE(closeTo(readTexture(nameOf(*la), 8, 8), decodedRgba(*la), 0));
    la->removeFrom(*m_context);
  }
  for (PixelFormat refused : {Rv::pixelFormat(2), Rv::pixelFormat(31), PixelFormat::Pvrtc4Rgba, Rv::pixelFormat(80)}) {
    SCOPED_TRACE(Rv::code(refused));
    m_recorder.clear();
    Registered<Rv::PlaneTexture> t;
    shape(*t, 8, 8, refused, 1, true);
    t->upload(*m_context, false);
    EXPECT_EQ(m_recorder.count("genTextures"), 1u);
    EXPECT_EQ(m_recorder.count("texImage2D"), 0u);
    EXPECT_EQ(m_recorder.count("compressedTexImage2D"), 0u);
    EXPECT_NE(nameOf(*t), 0u);
    EXPECT_EQ(useCountOf(*t), 1);
    t->removeFrom(*m_context);
    EXPECT_EQ(nameOf(*t), 0u);
  }
}

// On a context that claims PVRTC the levels go up compressed with the
// sizes the extension expects; the smallest 2 bpp levels are padded rather
// than read past the storage. (Mesa itself refuses the format.)
TEST_F(UploadTest, PvrtcLevelsWithTheExtensionSizes) {
  make(m_realExtensions + " GL_IMG_texture_compression_pvrtc");
  EXPECT_TRUE(m_context->hasPvrtc());
  Registered<Rv::PlaneTexture> t;
  shape(*t, 16, 16, PixelFormat::Pvrtc2Rgba, 5, true);
  t->upload(*m_context, false);
  const auto images = m_recorder.callsNamed("compressedTexImage2D");
  ASSERT_EQ(images.size(), 5u);
  const double sizes[] = {64, 32, 32, 32, 32};  // stored: 64, 16, 4, 1, 0
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(images[k].args[2], GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
    EXPECT_EQ(images[k].args[6], sizes[k]) << k;
  }
  drainErrors();
  t->removeFrom(*m_context);
}

TEST_F(UploadTest, CubeFacesGoToTheirTargets) {
  make();
  Registered<Rv::CubeTexture> cube;
  ASSERT_TRUE(cube->createPixels(4, PixelFormat::R8G8B8A8, 3));
  std::memset(cube->m_pixels, 0x7F, std::size_t(cube->sizeInMainMemory()));
  cube->upload(*m_context, true);
  EXPECT_EQ(cube->m_pixels, nullptr);
  const auto images = m_recorder.callsNamed("texImage2D");
  ASSERT_EQ(images.size(), 18u);
  for (int face = 0; face < 6; ++face) {
    for (int k = 0; k < 3; ++k) {
      const auto& a = images[std::size_t(face * 3 + k)].args;
      EXPECT_EQ(a[0], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
      EXPECT_EQ(a[1], k);
      EXPECT_EQ(a[3], 4 >> k);
    }
  }
  EXPECT_EQ(textureParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(textureParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);  // llvmpipe
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  cube->removeFrom(*m_context);
  EXPECT_EQ(cube->m_nContexts, 0);

  // DXT1 faces without S3TC are decoded.
  make(rvtest::extensionsWithout("GL_EXT_texture_compression_s3tc"));
  Registered<Rv::CubeTexture> dxt;
  ASSERT_TRUE(dxt->createPixels(4, PixelFormat::Dxt1, 1));
  std::memset(dxt->m_pixels, 0x33, std::size_t(dxt->sizeInMainMemory()));
  dxt->upload(*m_context, false);
  EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGB, 4, 4}), 1u);
  EXPECT_EQ(textureParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  dxt->removeFrom(*m_context);
}

TEST_F(UploadTest, EmptyTargetsAndReplacedLevels) {
  make();
  Registered<Rv::PlaneTexture> t;
  shape(*t, 4, 4, PixelFormat::R8G8B8A8, 1, false);
  t->createOn(*m_context);
  EXPECT_EQ(useCountOf(*t), 1);
  EXPECT_EQ(t->m_nContexts, 1);
  EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE}), 1u);
  EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

  std::vector<u8> rgba(4 * 4 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = u8(i * 3);
  t->setMipmap(*m_context, 0, rgba.data());
  EXPECT_EQ(useCountOf(*t), 1);
  EXPECT_TRUE(closeTo(readTexture(nameOf(*t), 4, 4), rgba, 0));
  t->removeFrom(*m_context);
  EXPECT_EQ(t->m_nContexts, 0);
  m_recorder.clear();
  t->setMipmap(*m_context, 0, rgba.data());  // not on the context: nothing
  EXPECT_TRUE(m_recorder.calls().empty());

  Registered<Rv::PlaneTexture> luminance;
  shape(*luminance, 4, 4, PixelFormat::L8, 2, false);
  luminance->createOn(*m_context);
  EXPECT_EQ(m_recorder.count("texImage2D", {GL_TEXTURE_2D, 1, GL_LUMINANCE, 2, 2}), 1u);
  luminance->removeFrom(*m_context);
}
