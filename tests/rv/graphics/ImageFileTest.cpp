// DDS and TGA files written by ImageMagick decode to the same pixels as
// ImageMagick's own reading of them.
#include "TextureTest.h"
#include "rv/graphics/ExporterMessages.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Rv;
using rvtest::loadBytes;
using rvtest::pixelsOf;

// An RGBA test image: gradients, a hard edge and some noise; alpha varies
// when asked.
std::string testImage(int w, int h, bool alpha) {
  // Four bytes a pixel in rows from top to bottom, the layout ImageMagick's rgba: format reads and
  // writes, so this string can be compared directly with decoded textures.
  std::string rgba(std::size_t(w * h * 4), '\0');
  const auto noise = rvtest::randomBytes(rgba.size(), 77);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      char* p = &rgba[std::size_t((y * w + x) * 4)];
      // The divisor w - 1 makes the last column reach exactly 255: for w = 9, x = 4 gives 127 and
      // x = 8 gives 255. A width of one divides by 1 instead of 0.
      p[0] = char(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = char(x < w / 2 ? 30 : 220);
      // The noise adds 0 to 23 to the row's step of 16, and the mask wraps the sum: row 15 with
      // noise 23 gives 263, stored as 7.
      p[2] = char((y * 16 + noise[std::size_t(y * w + x)] % 24) & 255);
      // Alpha grows by row: a height of 6 gives 0, 51, 102, 153, 204, 255. Without alpha each
      // pixel is opaque.
      p[3] = char(alpha ? (y * 255 / (h > 1 ? h - 1 : 1)) : 255);
    }
  }
  return rgba;
}

// The fixture passes files between the tests and ImageMagick through a temporary directory. Names
// are fixed, so a later call overwrites an earlier file; convert and decode therefore return the
// contents as strings, which stay valid.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = rvtest::testTempDir(); }

  // Writes raw RGBA, converts it with the given options into name.
  std::string convert(const std::string& rgba, int w, int h, const std::string& options, const std::string& name) {
    const std::string raw = m_dir + "/source.rgba";
    rvtest::writeFile(raw, rgba);
    const std::string out = m_dir + "/" + name;
    // Raw RGBA has no header, so -size and -depth must come before the input name. The options
    // follow it and so act on the loaded image, and the extension of the output name selects the
    // file format.
    run(rvtest::imageMagick() + " -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgba:" +
        rvtest::shellQuote(raw) + " " + options + " " + rvtest::shellQuote(out));
    return rvtest::readFile(out);
  }

  // ImageMagick's reading of a file, as raw bytes of the given map.
  std::string decode(const std::string& file, const std::string& map, const std::string& name) {
    const std::string path = m_dir + "/" + name;
    rvtest::writeFile(path, file);
    const std::string out = m_dir + "/decoded." + map;
    // The map serves both as the raw output format and as the file extension. -auto-orient applies
    // the stored orientation, so that the rows come out top first whichever way the file keeps
    // them.
    run(rvtest::imageMagick() + " " + rvtest::shellQuote(path) + " -auto-orient -depth 8 " + map + ":" + rvtest::shellQuote(out));
    return rvtest::readFile(out);
  }

  // gtest's ASSERT macros need a function returning void, which is why the command does not run
  // directly in convert or decode. A failure leaves only this function; the caller still goes on
  // to read its output file.
  static void run(const std::string& command) {
    std::string output;
    ASSERT_EQ(rvtest::runCommand(command + " 2>&1", output), 0) << command << "\n" << output;
  }

  std::string m_dir;
};

// Copies three bytes of every four, dropping alpha. The size must be a multiple of four.
std::string rgbOf(const std::string& rgba) {
  std::string rgb;
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  return rgb;
}

// Copies one level as it is now, so a call before decompress() gives blocks and a call after it
// gives pixels.
std::string bytesOf(const PlaneTexture& t, s32 level = 0) {
  return std::string(reinterpret_cast<const char*>(t.m_pixels + t.levelOffset(level)), std::size_t(t.levelSizeInBytes(level)));
}

// Masks off the run-length bit, 8: types 2 and 10 both give 2, and types 1 and 9 both give 1.
int kind(u8 imageType) { return imageType & 7; }

TEST_F(ImageFiles, TgaVariants) {
  const int w = 9, h = 6;
  const std::string rgba = testImage(w, h, true);
  const std::string opaque = testImage(w, h, false);
  struct Case {
    const std::string* source;
    std::string options;
    u8 imageType;
    bool alpha;
  };
  // -flip reverses the rows and leaves the file marked as bottom-up, so a reader that honours the
  // mark gets the source back. -orient TopLeft keeps the rows and marks them top-down instead.
  const Case cases[] = {
      {&opaque, "-alpha off -flip", 2, false},
      {&rgba, "-flip", 2, true},
      {&opaque, "-alpha off -flip -compress RLE", 10, false},
      {&rgba, "-flip -compress RLE", 10, true},
      {&rgba, "-orient TopLeft", 2, true},
      {&opaque, "-alpha off -flip -type Palette", 1, false},
      {&opaque, "-alpha off -flip -type Palette -compress RLE", 9, false},
  };
  for (const Case& c : cases) {
    const std::string file = convert(*c.source, w, h, c.options, "image.tga");
    // A TGA header has 18 bytes; this must hold before byte 2, the image type, is read.
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(u8(file[2]), c.imageType) << c.options;
    const char* error = nullptr;
    auto t = loadBytes(file, &error);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane) << c.options << ": " << (error ? error : "");
    EXPECT_EQ(plane->m_format, c.alpha ? PixelFormat::R8G8B8A8 : PixelFormat::R8G8B8) << c.options;
    // 9 is not a power of two, so no smaller levels are made; the 8x4 image in TgaGreyAndMipmaps
    // does get them.
    EXPECT_EQ(plane->m_nMipmaps, 1);
    // The palette types may merge close colours; ImageMagick's reading is
    // the reference.
    if (kind(c.imageType) != 1) {
      EXPECT_EQ(bytesOf(*plane), c.alpha ? *c.source : rgbOf(*c.source)) << c.options;
    }
    // The map has to match the loaded format or the lengths differ: 9x6 is 216 bytes as rgba and
    // 162 as rgb.
    EXPECT_EQ(bytesOf(*plane), decode(file, c.alpha ? "rgba" : "rgb", "image.tga")) << c.options;
  }
}

TEST_F(ImageFiles, TgaOrientationBit) {
  const int w = 4, h = 3;
  const std::string rgba = testImage(w, h, true);
  const std::string bottomUp = convert(rgba, w, h, "-flip", "bottom.tga");
  const std::string topDown = convert(rgba, w, h, "-orient TopLeft", "top.tga");
  // Byte 17 is the image descriptor. Its bits 0x30 give the origin: 0x00 is bottom left, 0x20 is
  // top left.
  EXPECT_EQ(u8(bottomUp[17]) & 0x30, 0x00);
  EXPECT_EQ(u8(topDown[17]) & 0x30, 0x20);
  EXPECT_NE(bottomUp.substr(18, 12), topDown.substr(18, 12));  // stored rows differ
  auto a = loadBytes(bottomUp);
  auto b = loadBytes(topDown);
  ASSERT_TRUE(rvtest::asPlane(a) && rvtest::asPlane(b));
  EXPECT_EQ(bytesOf(*rvtest::asPlane(a)), rgba);
  EXPECT_EQ(bytesOf(*rvtest::asPlane(b)), rgba);
  // Clearing the bit on the top-down file shows it upside down.
  std::string flipped = topDown;
  flipped[17] = char(u8(flipped[17]) & ~0x20);
  auto c = loadBytes(flipped);
  ASSERT_TRUE(rvtest::asPlane(c));
  // A row is 4 pixels of 4 bytes. With three rows turned over, the first 16 bytes shown are source
  // row 2, at offset 32.
  EXPECT_EQ(bytesOf(*rvtest::asPlane(c)).substr(0, 16), rgba.substr(2 * 16, 16));
}

TEST_F(ImageFiles, TgaGreyAndMipmaps) {
  // Grey images expand into all three channels.
  const std::string rgba = testImage(8, 4, false);
  for (const std::string options : {"-alpha off -flip -type Grayscale", "-alpha off -flip -type Grayscale -compress RLE"}) {
    const std::string file = convert(rgba, 8, 4, options, "grey.tga");
    // Type 3 is uncompressed grey, and 11 is the same with the run-length bit set.
    EXPECT_EQ(u8(file[2]), options.find("RLE") == std::string::npos ? 3 : 11);
    const std::string grey = decode(file, "gray", "grey.tga");
    auto t = loadBytes(file);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane) << options;
    EXPECT_EQ(plane->m_format, PixelFormat::R8G8B8);
    EXPECT_EQ(plane->m_nMipmaps, 4);  // 8x4 is a power of two: full chain
    std::string expected;
    // The grey map has one byte a pixel, and each must appear in red, green and blue: 32 bytes
    // become 96.
    for (char g : grey) expected += std::string(3, g);
    EXPECT_EQ(bytesOf(*plane), expected) << options;
  }
  // Not powers of two: one level; 4x4: three levels averaged from level 0.
  auto odd = loadBytes(convert(testImage(3, 5, false), 3, 5, "-alpha off", "odd.tga"));
  ASSERT_TRUE(rvtest::asPlane(odd));
  EXPECT_EQ(rvtest::asPlane(odd)->m_nMipmaps, 1);
  auto square = loadBytes(convert(testImage(4, 4, true), 4, 4, "-flip", "square.tga"));
  ASSERT_TRUE(rvtest::asPlane(square));
  EXPECT_EQ(rvtest::asPlane(square)->m_nMipmaps, 3);
}

TEST_F(ImageFiles, TgaRunsAreClamped) {
  // A hand-made RLE file whose last packet claims more pixels than remain,
  // and a truncated one.
  std::string file(18, '\0');
  file[2] = 10;
  // Width and height are 16-bit little-endian fields at 12 and 14; the zero-filled header already
  // supplies their high bytes.
  file[12] = 3;  // width 3
  file[14] = 1;  // height 1
  file[16] = 24;
  file[17] = 0x20;
  // The packet's high bit marks a run and the low seven bits hold the count less one, so 0x81
  // repeats two pixels. Colours are stored blue first, hence 1, 2, 3 reads as (3, 2, 1).
  file += std::string("\x81\x01\x02\x03", 4);          // 2 x (3, 2, 1)
  file += std::string("\xFF\x04\x05\x06", 4);          // 128 x (6, 5, 4), clamped to 1
  auto t = loadBytes(file);
  ASSERT_TRUE(rvtest::asPlane(t));
  EXPECT_EQ(bytesOf(*rvtest::asPlane(t)), std::string("\3\2\1\3\2\1\6\5\4", 9));
  const char* error = nullptr;
  // 24 bytes are the header, the first packet and two bytes of the second, so the data ends in the
  // middle of a colour.
  EXPECT_FALSE(loadBytes(file.substr(0, 24), &error));
  EXPECT_STREQ(error, "truncated file");
  // Depths the reader does not take are refused.
  std::string sixteen = file;
  sixteen[16] = 16;
  EXPECT_FALSE(loadBytes(sixteen, &error));
  EXPECT_STREQ(error, "unsupported TGA pixel depth");
}

TEST_F(ImageFiles, DdsVariants) {
  const int w = 16, h = 12;
  const std::string rgba = testImage(w, h, true);
  const std::string opaque = testImage(w, h, false);
  struct Case {
    const std::string* source;
    std::string options;
    const char* fourCc;
    PixelFormat format;
  };
  // A null fourCc marks an uncompressed case, which also enables the comparison with the source
  // below.
  const Case cases[] = {
      {&opaque, "-alpha off -define dds:compression=dxt1", "DXT1", PixelFormat::Dxt1},
      {&rgba, "-define dds:compression=dxt5", "DXT5", PixelFormat::Dxt5},
      {&rgba, "-define dds:compression=none", nullptr, PixelFormat::R8G8B8A8},
      {&opaque, "-alpha off -define dds:compression=none", nullptr, PixelFormat::R8G8B8},
  };
  for (const Case& c : cases) {
    const std::string file = convert(*c.source, w, h, c.options + " -define dds:mipmaps=0", "image.dds");
    // The magic and header take 128 bytes. Checking this first also keeps substr(84, 4), the
    // four-character code, within the string.
    ASSERT_GE(file.size(), 128u);
    if (c.fourCc) {
      EXPECT_EQ(file.substr(84, 4), c.fourCc);
    }
    const char* error = nullptr;
    auto t = loadBytes(file, &error);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane) << c.options << ": " << (error ? error : "");
    EXPECT_EQ(plane->m_format, c.format);
    EXPECT_EQ(plane->m_width, w);
    EXPECT_EQ(plane->m_height, h);
    const bool alpha = hasAlpha(c.format);
    const std::string reference = decode(file, alpha ? "rgba" : "rgb", "image.dds");
    // Turns blocks into plain pixels in place, and also returns true for formats that are plain
    // already, so the four cases share one path.
    ASSERT_TRUE(plane->decompress()) << c.options;
    EXPECT_EQ(bytesOf(*plane), reference) << c.options;
    // Block compression loses detail, so only uncompressed files can be held against the source
    // itself.
    if (!c.fourCc) {
      EXPECT_EQ(bytesOf(*plane), alpha ? rgba : rgbOf(opaque));
    }
  }
}

TEST_F(ImageFiles, DdsMipmapsAndOurWriter) {
  const std::string rgba = testImage(16, 16, true);
  const std::string file = convert(rgba, 16, 16, "-define dds:compression=dxt5 -define dds:mipmaps=4", "mips.dds");
  auto t = loadBytes(file);
  PlaneTexture* plane = rvtest::asPlane(t);
  ASSERT_TRUE(plane);
  // Four smaller levels besides level 0: 16, 8, 4, 2 and 1 pixels wide. In 16-byte blocks they
  // take 256 + 64 + 16 + 16 + 16 = 368 bytes.
  EXPECT_EQ(plane->m_nMipmaps, 5);
  EXPECT_EQ(plane->pixelsSizeInBytes(), int(file.size()) - 128);
  // The 1x1 level still fills a whole block, the last 16 bytes of the file.
  EXPECT_EQ(bytesOf(*plane, 4), file.substr(file.size() - 16));

  // saveDds writes a file that ImageMagick reads to the pixels we decode,
  // also from the byte-swapped form.
  const std::string ours = rvtest::writeToString([&](BufferedOutputStream& s) { EXPECT_TRUE(plane->saveDds(s)); });
  // Only the data behind the 128-byte header is compared; the header fields of two writers may
  // differ.
  EXPECT_EQ(ours.substr(128), file.substr(128));
  const std::string reference = decode(ours, "rgba", "ours.dds");
  ExporterMessages messages;
  Texture::ConvertParameters swap;
  swap.target = 1;
  ASSERT_TRUE(plane->convertTo(swap, messages));
  // The plane now holds byte-swapped blocks, yet the saved file must be the same as before the
  // conversion.
  EXPECT_EQ(rvtest::writeToString([&](BufferedOutputStream& s) { plane->saveDds(s); }), ours);
  ASSERT_TRUE(plane->decompress());
  EXPECT_EQ(bytesOf(*plane), reference);
  EXPECT_FALSE(plane->saveDds(*std::make_unique<BufferedOutputStream>()));  // R8G8B8A8 has no DDS form here

  // DXT3 and DXT1 blocks of every kind, written by us, read by ImageMagick.
  for (PixelFormat format : {PixelFormat::Dxt3, PixelFormat::Dxt1}) {
    // 16x8 is eight blocks: 128 bytes as DXT3, 64 as DXT1.
    auto random = rvtest::makePlane(16, 8, format, 1, rvtest::randomBytes(128, 41));
    // Four-colour halves only: the published DXT3 has no three-colour mode
    // (ours decodes those as DXT1 does), and ImageMagick shows index 3 of
    // three-colour DXT1 blocks as transparent black, which R8G8B8 drops.
    const s32 stride = format == PixelFormat::Dxt1 ? 8 : 16;
    for (s32 b = 0; b < random->pixelsSizeInBytes() / stride; ++b) {
      // The colour half is the last 8 bytes of a block: offset 8 in DXT3, 0 in DXT1.
      u8* p = random->m_pixels + stride * b + (stride - 8);
      // Four-colour mode needs c0 > c1 as little-endian words. Swapping the high bytes and then
      // forcing the top bits guarantees it, even for equal words: 0x1234 and 0x9ABC become 0x9A34
      // and 0x12BC.
      if ((p[0] | p[1] << 8) <= (p[2] | p[3] << 8)) {
        std::swap(p[1], p[3]);
        p[1] |= 0x80;
        p[3] &= 0x7F;
      }
    }
    // The file has to be written before decompress() replaces the blocks with pixels.
    const std::string written = rvtest::writeToString([&](BufferedOutputStream& s) { EXPECT_TRUE(random->saveDds(s)); });
    const std::string imageMagickPixels = decode(written, format == PixelFormat::Dxt1 ? "rgb" : "rgba", "random.dds");
    auto back = loadBytes(written);
    ASSERT_TRUE(rvtest::asPlane(back));
    EXPECT_EQ(rvtest::asPlane(back)->m_format, format);
    ASSERT_TRUE(random->decompress());
    EXPECT_EQ(bytesOf(*random), imageMagickPixels) << code(format);
  }
}

TEST_F(ImageFiles, DdsRefusals) {
  const std::string rgba = testImage(8, 8, true);
  const std::string dxt = convert(rgba, 8, 8, "-define dds:compression=dxt5 -define dds:mipmaps=0", "a.dds");
  const std::string plain = convert(rgba, 8, 8, "-define dds:compression=none -define dds:mipmaps=0", "b.dds");
  const char* error = nullptr;
  std::string other = dxt;
  other.replace(84, 4, "ATI2");
  EXPECT_FALSE(loadBytes(other, &error));
  EXPECT_STREQ(error, "unsupported DDS four-character code");
  std::string bits = plain;
  // Byte 88 is the low byte of the header's bit count.
  bits[88] = 16;
  EXPECT_FALSE(loadBytes(bits, &error));
  EXPECT_STREQ(error, "unsupported DDS pixel layout or bit count");
  EXPECT_FALSE(loadBytes(dxt.substr(0, dxt.size() - 1), &error));
  EXPECT_STREQ(error, "file shorter than its pixel data");
  // 100 bytes end inside the header, so this is a different error from missing pixel data.
  EXPECT_FALSE(loadBytes(dxt.substr(0, 100), &error));
  EXPECT_STREQ(error, "truncated file");
  std::string huge = dxt;
  // The width is little-endian from byte 16, so a one in byte 18 alone means 1 << 16.
  huge[16] = 0;
  huge[17] = 0;
  huge[18] = 1;  // width 65536
  EXPECT_FALSE(loadBytes(huge, &error));
  EXPECT_STREQ(error, "texture size out of range");
  // A cube map (caps2 bit 0x200) that flags none of its six faces.
  std::string faceless = dxt;
  faceless[112] = 0;
  // Byte 113 holds bits 8 to 15 of caps2. Writing 2 sets 0x200 and clears the six face bits, 0x400
  // to 0x8000, in the same byte.
  faceless[113] = 2;
  EXPECT_FALSE(loadBytes(faceless, &error));
  EXPECT_STREQ(error, "DDS cube map lists none of its faces");
}

}  // namespace
