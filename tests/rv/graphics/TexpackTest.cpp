// The texture packer's output, read back through the game's loader.
#include "TextureTest.h"
#include "platform/Png.h"
#include "rv/graphics/ExporterMessages.h"
#include "support/Command.h"
#include "support/Limits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "support/TestPaths.h"

namespace {

using namespace Rv;
using rvtest::pixelsOf;

// Four bytes, low byte first, as the raw RGBA header and the packed texture's fields store
// numbers: 68 becomes 44 00 00 00.
std::string u32le(u32 v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
  return s;
}

// The tests write an input file into m_dir, run the texpack program on it and load what it wrote.
// m_output keeps the text of the last run, for failure messages and for checks on the wording.
class Texpack : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = rvtest::testTempDir(); }

  // Runs the packer on an input file; returns its exit status.
  int pack(const std::string& input, const std::string& flags, std::string& rvt) {
    // The name is cut at a colon if there is one; without one, find gives npos and substr keeps
    // the whole name.
    const std::string in = m_dir + "/" + input.substr(0, input.find(':'));
    const std::string out = m_dir + "/out.rvt";
    std::string output;
    // flags is passed unquoted so that the shell splits it into several options; 2>&1 brings the
    // error text into output.
    const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/texpack " + flags + " " +
                                              rvtest::shellQuote(in) + " " + rvtest::shellQuote(out) + " 2>&1",
                                          output);
    m_output = output;
    // Calls in one test share out.rvt, so a failed run gives an empty string and not the bytes an
    // earlier run left there.
    rvt = status == 0 ? rvtest::readFile(out) : std::string();
    return status;
  }

  std::string m_dir;
  std::string m_output;
};

// 8x4 RGBA pixels with a varying alpha.
std::string image() {
  // The four channels follow different patterns, so a swapped channel, row or column shows. Pixel
  // 9, the second of the second row, is (72, 183, 30, 136). The values stay below 256, so nothing
  // wraps.
  std::string rgba(8 * 4 * 4, '\0');
  for (int i = 0; i < 32; ++i) {
    rgba[std::size_t(4 * i)] = char(i * 8);
    rgba[std::size_t(4 * i + 1)] = char(255 - i * 8);
    rgba[std::size_t(4 * i + 2)] = char((i % 8) * 30);
    rgba[std::size_t(4 * i + 3)] = char(100 + i * 4);
  }
  return rgba;
}

TEST_F(Texpack, EachSourceKind) {
  const std::string rgba = image();
  std::string rgb;
  // PPM has no alpha, so its expected pixels are the first three bytes of each four.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  rvtest::writeFile(m_dir + "/image.rgba", "RGBA" + u32le(8) + u32le(4) + rgba);
  rvtest::writeFile(m_dir + "/image.ppm", "P6\n# made by the test\n8 4\n255\n" + rgb);
  DynamicArray<u8> png;
  ASSERT_TRUE(Platform::encodePng(8, 4, reinterpret_cast<const u8*>(rgba.data()), png));
  rvtest::writeFile(m_dir + "/image.png", std::string(reinterpret_cast<const char*>(png.items()), std::size_t(png.count())));
  // A bottom-up 32-bit TGA.
  std::string tga(18, '\0');
  // The 18-byte header needs few fields: type 2 is uncompressed true-colour, bytes 12 and 14 are
  // the low bytes of width and height, byte 16 is the bits per pixel, and byte 17 gives 8 alpha
  // bits. Bit 0x20 of byte 17 is clear, which means that the bottom row comes first.
  tga[2] = 2;
  tga[12] = 8;
  tga[14] = 4;
  tga[16] = 32;
  tga[17] = 8;
  for (int y = 3; y >= 0; --y) {
    for (int x = 0; x < 8; ++x) {
      const char* p = &rgba[std::size_t((y * 8 + x) * 4)];
      // TGA stores a pixel as blue, green, red, alpha.
      tga += {p[2], p[1], p[0], p[3]};
    }
  }
  rvtest::writeFile(m_dir + "/image.tga", tga);

  struct Case {
    const char* file;
    PixelFormat format;
    const std::string* pixels;
  };
  const Case cases[] = {{"image.rgba", PixelFormat::R8G8B8A8, &rgba},
                        {"image.ppm", PixelFormat::R8G8B8, &rgb},
                        {"image.png", PixelFormat::R8G8B8A8, &rgba},
                        {"image.tga", PixelFormat::R8G8B8A8, &rgba}};
  for (const Case& c : cases) {
    std::string rvt;
    ASSERT_EQ(pack(c.file, "", rvt), 0) << c.file << ": " << m_output;
    auto t = rvtest::loadBytes(rvt);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane) << c.file;
    EXPECT_EQ(plane->m_format, c.format) << c.file;
    EXPECT_EQ(plane->m_nMipmaps, 1) << c.file;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plane->m_pixels), std::size_t(plane->pixelsSizeInBytes())),
              *c.pixels)
        << c.file;
  }
}

TEST_F(Texpack, MipmapsAndDxt) {
  const std::string rgba = image();
  rvtest::writeFile(m_dir + "/image.rgba", "RGBA" + u32le(8) + u32le(4) + rgba);
  // The same steps in memory give the reference.
  auto reference = rvtest::makePlane(8, 4, PixelFormat::R8G8B8A8, 1,
                                     std::vector<u8>(rgba.begin(), rgba.end()));
  ExporterMessages messages;
  ASSERT_TRUE(reference->generateMissingMipmaps(messages));
  // Taken before compressToDxt, which replaces the pixels in place. The reference is compressed
  // after its mipmaps are made, and the packer's output with both flags has to match it byte for
  // byte.
  const auto mipmapped = pixelsOf(*reference);
  ASSERT_TRUE(reference->compressToDxt());

  std::string rvt;
  ASSERT_EQ(pack("image.rgba", "--mipmaps", rvt), 0) << m_output;
  auto t = rvtest::loadBytes(rvt);
  ASSERT_TRUE(rvtest::asPlane(t));
  // Four levels: 8x4, 4x2, 2x1 and 1x1.
  EXPECT_EQ(rvtest::asPlane(t)->m_nMipmaps, 4);
  EXPECT_EQ(pixelsOf(*rvtest::asPlane(t)), mipmapped);

  ASSERT_EQ(pack("image.rgba", "--mipmaps --dxt", rvt), 0) << m_output;
  EXPECT_EQ(rvt.substr(8, 4), u32le(68));  // Dxt5 in the 16-byte split
  t = rvtest::loadBytes(rvt);
  ASSERT_TRUE(rvtest::asPlane(t));
  EXPECT_EQ(rvtest::asPlane(t)->m_format, PixelFormat::Dxt5);
  EXPECT_EQ(pixelsOf(*rvtest::asPlane(t)), pixelsOf(*reference));
}

TEST_F(Texpack, RefusesBadInput) {
  // The header promises 8 * 4 * 4 = 128 bytes and three follow.
  rvtest::writeFile(m_dir + "/short.rgba", "RGBA" + u32le(8) + u32le(4) + "abc");
  rvtest::writeFile(m_dir + "/text.txt", "hello");
  std::string rvt;
  EXPECT_EQ(pack("short.rgba", "", rvt), 1);
  EXPECT_NE(m_output.find("size does not match"), std::string::npos) << m_output;
  EXPECT_EQ(pack("text.txt", "", rvt), 1);
  EXPECT_EQ(pack("missing.tga", "", rvt), 1);
  // This input fails with 1 on its own, so status 2 shows that the unknown flag is refused first.
  EXPECT_EQ(pack("text.txt", "--bogus", rvt), 2);
}

// TGA files of every orientation, uncompressed and run-length encoded,
// true-colour, grey and colour-mapped, written by Python with the pixels
// each must give (top row first) beside them.
TEST_F(Texpack, TgaOfEveryOrientationAndKind) {
  // The script is a raw string, so it must not contain a closing parenthesis directly followed by
  // a double quote; the folder is joined in front. write() stores pixels in the order the
  // descriptor asks for: 0x20 is top row first, 0x10 is right to left. The first row's colours are
  // 0 0 0 1 1 1 2 2, and rle() writes three equal pixels as the byte 0x82 and one pixel. The
  // script prints a name and a channel count for each file, which the loop below reads.
  const std::string list = rvtest::runPython("DIR = '" + m_dir + "'\n" + R"(
import struct
W, H = 8, 4
COLOURS = [(200, 10, 20, 255), (0, 128, 255, 128), (33, 66, 99, 0), (250, 250, 0, 200), (7, 8, 9, 10)]
def index(x, y):
    return (x // 3 + y) % 5   # runs of up to three equal pixels
def rle(pixels):
    out, i = b'', 0
    while i < len(pixels):
        n = 1
        while i + n < len(pixels) and n < 128 and pixels[i + n] == pixels[i]:
            n += 1
        if n > 1:
            out += bytes([0x80 | (n - 1)]) + pixels[i]
        else:
            n = 1
            while i + n < len(pixels) and n < 128 and pixels[i + n] != pixels[i + n - 1]:
                n += 1
            if i + n < len(pixels):
                n -= 1 if n > 1 else 0
            out += bytes([n - 1]) + b''.join(pixels[i:i + n])
        i += n
    return out
def write(name, kind, depth, descriptor, compressed, cmap=b'', map_bits=0, expected_channels=4):
    top_down = descriptor & 0x20
    right_to_left = descriptor & 0x10
    rows = range(H) if top_down else range(H - 1, -1, -1)
    pixels = []
    for y in rows:
        xs = range(W - 1, -1, -1) if right_to_left else range(W)
        for x in xs:
            i = index(x, y)
            r, g, b, a = COLOURS[i]
            if kind == 1:
                pixels.append(bytes([i]))
            elif kind == 3:
                pixels.append(bytes([r]))
            else:
                pixels.append(bytes([b, g, r, a][:depth // 8]))
    body = rle(pixels) if compressed else b''.join(pixels)
    header = struct.pack('<BBBHHBHHHHBB', 0, 1 if cmap else 0, kind + (8 if compressed else 0), 0,
                         len(COLOURS) if cmap else 0, map_bits, 0, 0, W, H, depth, descriptor | (8 if depth == 32 else 0))
    open('%s/%s.tga' % (DIR, name), 'wb').write(header + cmap + body)
    expected = b''
    for y in range(H):
        for x in range(W):
            r, g, b, a = COLOURS[index(x, y)]
            if kind == 3:
                g = b = r
            expected += bytes([r, g, b, a][:expected_channels])
    open('%s/%s.expected' % (DIR, name), 'wb').write(expected)
    print(name, expected_channels)
for descriptor, corner in ((0x00, 'bottom_left'), (0x10, 'bottom_right'), (0x20, 'top_left'), (0x30, 'top_right')):
    for compressed in (False, True):
        suffix = corner + ('_rle' if compressed else '')
        write('rgba_' + suffix, 2, 32, descriptor, compressed)
        write('rgb_' + suffix, 2, 24, descriptor, compressed, expected_channels=3)
        write('grey_' + suffix, 3, 8, descriptor, compressed, expected_channels=3)
        write('mapped24_' + suffix, 1, 8, descriptor, compressed, b''.join(bytes([b, g, r]) for r, g, b, a in COLOURS), 24,
              expected_channels=3)
        write('mapped32_' + suffix, 1, 8, descriptor, compressed, b''.join(bytes([b, g, r, a]) for r, g, b, a in COLOURS),
              32)
)");
  std::istringstream lines(list);
  std::string name;
  int channels = 0, files = 0;
  while (lines >> name >> channels) {
    SCOPED_TRACE(name);
    ++files;
    std::string rvt;
    ASSERT_EQ(pack(name + ".tga", "", rvt), 0) << m_output;
    auto t = rvtest::loadBytes(rvt);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane);
    // Grey files and 24-bit colour maps carry no alpha and become RGB; 32-bit pixels and 32-bit
    // maps keep theirs.
    EXPECT_EQ(plane->m_format, channels == 4 ? PixelFormat::R8G8B8A8 : PixelFormat::R8G8B8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plane->m_pixels), std::size_t(plane->pixelsSizeInBytes())),
              rvtest::readFile(m_dir + "/" + name + ".expected"));
  }
  // 4 corners * 2 encodings * 5 kinds = 40. Without this check, a script that printed nothing
  // would let the test pass with no file compared.
  EXPECT_EQ(files, 40);
}

// Files ImageMagick writes (PNG of several kinds, TGA run-length encoded,
// grey and colour-mapped) pack to the pixels ImageMagick reads from them.
// ImageMagick keeps a TGA file's rows as stored and its corner as a tag:
// it is told the corner its rows start from, and its reading is turned
// upright with -auto-orient.
TEST_F(Texpack, FilesImageMagickWrites) {
  // Bare pixels with no header, unlike image.rgba above: ImageMagick's rgba: reader takes the size
  // and the depth from the command line.
  rvtest::writeFile(m_dir + "/picture.rgba", image());
  const std::string source = "-size 8x4 -depth 8 rgba:" + rvtest::shellQuote(m_dir + "/picture.rgba");
  // Each options string ends in a format prefix such as PNG8:, and the path is appended right
  // behind it, so the prefix picks the writer. Where -flip goes with -orient BottomLeft, the rows
  // are turned over and tagged to match, so the picture stays upright.
  const struct {
    const char* file;
    const char* options;
  } cases[] = {
      {"palette.png", "-colors 12 PNG8:"},
      {"rgb16.png", "PNG48:"},
      {"interlaced.png", "-interlace PNG PNG32:"},
      {"grey.png", "-colorspace Gray PNG:"},
      {"rle.tga", "-orient TopLeft -compress RLE TGA:"},
      {"bottom_up.tga", "-flip -orient BottomLeft TGA:"},
      {"grey.tga", "-colorspace Gray -type Grayscale -orient TopLeft TGA:"},
      {"mapped.tga", "-type Palette -orient TopLeft TGA:"},
      {"mapped_rle.tga", "-type Palette -compress RLE -flip -orient BottomLeft TGA:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = m_dir + "/" + c.file;
    std::string output;
    ASSERT_EQ(rvtest::runCommand("convert " + source + " " + c.options + rvtest::shellQuote(path) + " 2>&1", output), 0)
        << output;
    std::string reference;
    // The pixels come on standard output, so the error text is not merged into it as it is above.
    ASSERT_EQ(rvtest::runCommand("convert " + rvtest::shellQuote(path) + " -auto-orient -depth 8 rgba:-", reference), 0);
    std::string rvt;
    ASSERT_EQ(pack(c.file, "", rvt), 0) << m_output;
    auto t = rvtest::loadBytes(rvt);
    PlaneTexture* plane = rvtest::asPlane(t);
    ASSERT_TRUE(plane);
    ASSERT_EQ(plane->m_width, 8);
    ASSERT_EQ(plane->m_height, 4);
    // The reference has four channels for each pixel. Whether the texture has an alpha depends on
    // the file, so the fourth byte is dropped from the reference when the texture is RGB.
    const int channels = plane->m_format == PixelFormat::R8G8B8A8 ? 4 : 3;
    ASSERT_TRUE(channels == 4 || plane->m_format == PixelFormat::R8G8B8);
    std::string expected;
    for (std::size_t i = 0; i + 3 < reference.size(); i += 4) expected.append(reference, i, std::size_t(channels));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plane->m_pixels), std::size_t(plane->pixelsSizeInBytes())),
              expected);
  }
}

// Images beyond the packer's largest texture, among them PNG files of a few
// kilobytes that inflate to gigabytes, are refused from their headers with
// the limit named and no output, within a memory and a time limit.
TEST_F(Texpack, RefusesImagesLargerThanATextureBeforeReadingThem) {
  const std::string out = m_dir + "/out.rvt";
  // png() computes each chunk's CRC over its kind and body, so that the size is what gets a file
  // refused. In bomb.png a row of 16384 one-bit pixels takes 16384 / 8 = 2048 bytes, plus the
  // filter byte that png() puts in front. The other files exceed 8192 by one pixel on one side.
  rvtest::runPython("DIR = '" + m_dir + "'\n" + R"(
import struct, zlib
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def png(w, h, depth, colour, row):
    data = zlib.compressobj(9)
    idat = b''.join(data.compress(b'\x00' + row) for _ in range(h)) + data.flush()
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, colour, 0, 0, 0)) +
            chunk(b'IDAT', idat) + chunk(b'IEND', b''))
open(DIR + '/wide.png', 'wb').write(png(8193, 1, 8, 2, bytes(3 * 8193)))
# 1-bit grey, 16384 x 16384 zeros: 32 KB of file, 1 GiB of RGBA.
open(DIR + '/bomb.png', 'wb').write(png(16384, 16384, 1, 0, bytes(2048)))
open(DIR + '/tall.tga', 'wb').write(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, 1, 8193, 24, 0x20) +
                                    bytes(3 * 8193))
# Run-length packets of 128 pixels: 8193 x 8192 from 1 MB.
open(DIR + '/rle.tga', 'wb').write(struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, 8193, 8192, 24, 0x20) +
                                   b'\xff\x00\x00\x00' * (8193 * 8192 // 128))
open(DIR + '/raw.rgba', 'wb').write(b'RGBA' + struct.pack('<II', 1, 8193) + bytes(4 * 8193))
open(DIR + '/big.ppm', 'wb').write(b'P6 8193 1 255\n' + bytes(3 * 8193))
)");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"wide.png", "PNG: the image is 8193 x 1 pixels; at most 8192 a side are read"},
      {"bomb.png", "PNG: the image is 16384 x 16384 pixels; at most 8192 a side are read"},
      {"tall.tga", "TGA: the image is 1 x 8193 pixels; a texture is at most 8192 pixels a side"},
      {"rle.tga", "TGA: the image is 8193 x 8192 pixels; a texture is at most 8192 pixels a side"},
      {"raw.rgba", "raw RGBA: the image is 1 x 8193 pixels; a texture is at most 8192 pixels a side"},
      {"big.ppm", "PPM: the image is 8193 x 1 pixels; at most 8192 a side are read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Removes the output of an earlier case, so that the check for no file below concerns this
    // one.
    std::remove(out.c_str());
    // The program is run without pack() because the limits have to wrap the command. Expanding the
    // pixels before checking the size would run into them.
    const int status = rvtest::runCommand(
        rvtest::underLimits(std::string(RV_TOOLS_DIR) + "/texpack " + rvtest::shellQuote(m_dir + "/" + c.file) + " " +
                                rvtest::shellQuote(out) + " 2>&1",
                            256, 60),
        m_output);
    EXPECT_EQ(status, 1) << m_output;
    EXPECT_NE(m_output.find(c.message), std::string::npos) << m_output;
    EXPECT_FALSE(std::ifstream(out).good());
  }
  // Truncated and damaged PNG files give libpng's reason.
  DynamicArray<u8> png;
  const std::string rgba = image();
  ASSERT_TRUE(Platform::encodePng(8, 4, reinterpret_cast<const u8*>(rgba.data()), png));
  std::string bytes(reinterpret_cast<const char*>(png.items()), std::size_t(png.count()));
  // The end chunk takes 12 bytes, so cutting 20 also takes 8 from the chunk before it.
  rvtest::writeFile(m_dir + "/cut.png", bytes.substr(0, bytes.size() - 20));
  // The signature is 8 bytes and the header chunk 25, so the second chunk starts at byte 33 with
  // its length, and byte 40 is the last letter of its type. A chunk's CRC covers the type, so one
  // flipped bit there makes the check fail. cut.png is already written and keeps the unchanged
  // byte.
  bytes[40] = char(bytes[40] ^ 1);
  rvtest::writeFile(m_dir + "/damaged.png", bytes);
  std::string rvt;
  EXPECT_EQ(pack("cut.png", "", rvt), 1);
  EXPECT_NE(m_output.find("PNG: "), std::string::npos) << m_output;
  EXPECT_EQ(pack("damaged.png", "", rvt), 1);
  EXPECT_NE(m_output.find("CRC"), std::string::npos) << m_output;
}

}  // namespace
