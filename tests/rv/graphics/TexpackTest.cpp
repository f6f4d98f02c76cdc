// The texture packer's output, read back through the game's loader.
#include "TextureTest.h"
#include "platform/Png.h"
#include "rv/graphics/ExporterMessages.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Rv;
using rvtest::pixelsOf;

std::string u32le(u32 v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
  return s;
}

class Texpack : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = rvtest::testTempDir(); }

  // Runs the packer on an input file; returns its exit status.
  int pack(const std::string& input, const std::string& flags, std::string& rvt) {
    const std::string in = m_dir + "/" + input.substr(0, input.find(':'));
    const std::string out = m_dir + "/out.rvt";
    std::string output;
    const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/texpack " + flags + " " +
                                              rvtest::shellQuote(in) + " " + rvtest::shellQuote(out) + " 2>&1",
                                          output);
    m_output = output;
    rvt = status == 0 ? rvtest::readFile(out) : std::string();
    return status;
  }

  std::string m_dir;
  std::string m_output;
};

// 8x4 RGBA pixels with a varying alpha.
std::string image() {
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
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.append(rgba, i, 3);
  rvtest::writeFile(m_dir + "/image.rgba", "RGBA" + u32le(8) + u32le(4) + rgba);
  rvtest::writeFile(m_dir + "/image.ppm", "P6\n# made by the test\n8 4\n255\n" + rgb);
  DynamicArray<u8> png;
  ASSERT_TRUE(Platform::encodePng(8, 4, reinterpret_cast<const u8*>(rgba.data()), png));
  rvtest::writeFile(m_dir + "/image.png", std::string(reinterpret_cast<const char*>(png.items()), std::size_t(png.count())));
  // A bottom-up 32-bit TGA.
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 8;
  tga[14] = 4;
  tga[16] = 32;
  tga[17] = 8;
  for (int y = 3; y >= 0; --y) {
    for (int x = 0; x < 8; ++x) {
      const char* p = &rgba[std::size_t((y * 8 + x) * 4)];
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
  const auto mipmapped = pixelsOf(*reference);
  ASSERT_TRUE(reference->compressToDxt());

  std::string rvt;
  ASSERT_EQ(pack("image.rgba", "--mipmaps", rvt), 0) << m_output;
  auto t = rvtest::loadBytes(rvt);
  ASSERT_TRUE(rvtest::asPlane(t));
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
  rvtest::writeFile(m_dir + "/short.rgba", "RGBA" + u32le(8) + u32le(4) + "abc");
  rvtest::writeFile(m_dir + "/text.txt", "hello");
  std::string rvt;
  EXPECT_EQ(pack("short.rgba", "", rvt), 1);
  EXPECT_NE(m_output.find("size does not match"), std::string::npos) << m_output;
  EXPECT_EQ(pack("text.txt", "", rvt), 1);
  EXPECT_EQ(pack("missing.tga", "", rvt), 1);
  EXPECT_EQ(pack("text.txt", "--bogus", rvt), 2);
}

}  // namespace
