/*
 * Checks that textures survive being written to an RVT file and read back, that the byte layout on
 * disk stays fixed, and that bad files are refused with a particular message. The usual path is
 * makePlane with seeded bytes, savePxt into a string, then a load from that string and a
 * comparison of pixels. Hand-built headers serve both as the expected start of a written file and
 * as input for files that savePxt would not produce. The later tests cover streams of unknown
 * length, allocator balance, and the order and reload behaviour of the bitmap loaders.
 */
#include "TextureTest.h"
#include "rv/graphics/CubeTexture.h"
#include "rv/InputStream.h"
#include "rv/graphics/VMemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Rv;
using rvtest::loadBytes;
using rvtest::makePlane;
using rvtest::pixelsOf;
using rvtest::randomBytes;
using rvtest::writeToString;

// Builds the bytes by shifting, so the result is little-endian whatever the host's byte order. The
// cast to char keeps the low eight bits of each shift: 68 gives 44 00 00 00 in hex, and 0x80000000
// gives 00 00 00 80.
std::string u32le(u32 v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char(v >> (8 * i));
  return s;
}

// Only the plane version has a height word, so a plane header is 24 bytes and the cube header 20.
// For other versions the height argument is dropped, which is why cube callers pass 0.
std::string header(u32 version, u32 fileCode, u32 width, u32 height, u32 levels) {
  std::string s = u32le(kRvtMagic) + u32le(version) + u32le(fileCode) + u32le(width);
  if (version == kRvtVersionPlane) s += u32le(height);
  return s + u32le(levels);
}

// A stream that does not know its length and hands out its bytes in small
// pieces, as a file or package member would.
class PieceStream : public InputStream {
 public:
  explicit PieceStream(std::string bytes) : m_bytes(std::move(bytes)) { allocateBuffer_(64); }
  s32 lread(void* memory, s32 count, SysError& error) override {
    const s32 left = s32(m_bytes.size()) - m_at;
    // The cap of 13 bytes applies only while the request is smaller than what is left; a request
    // that covers the rest gets all of it. With 100 bytes held and requests of 64, the calls
    // return 13, 13, 13 and then 61. Since n never exceeds left, m_at cannot pass the end of
    // m_bytes.
    const s32 n = count < left ? (count < 13 ? count : 13) : left;
    if (n <= 0) {
      error.set(SysError::EndOfData, 0);
      return 0;
    }
    std::memcpy(memory, m_bytes.data() + m_at, std::size_t(n));
    m_at += n;
    return n;
  }

 private:
  std::string m_bytes;
  s32 m_at = 0;
};

TEST(RvtFile, PlaneRoundTripForEveryReadableCode) {
  int codes = 0;
  for (s32 fileCode = 0; fileCode < 256; ++fileCode) {
    const PixelFormat format = rvtPlaneFormat(fileCode);
    if (format == PixelFormat::Invalid) continue;
    ++codes;
    auto t = makePlane(12, 8, format, 3, randomBytes(4096, u32(fileCode)));
    // The fourth byte of this format is not stored in the file and comes back as 255, so random
    // values there would make the pixel comparison below fail.
    if (format == PixelFormat::R8G8B8X8) {
      for (s32 i = 3; i < t->pixelsSizeInBytes(); i += 4) t->m_pixels[i] = 255;
    }
    const std::string file = writeToString([&](BufferedOutputStream& s) { EXPECT_TRUE(t->savePxt(s)); });
    // The code in the written header must be the one the loop started from, so the mapping has to
    // hold in both directions. Two codes sharing one format would fail here, as savePxt can write
    // only one of them.
    ASSERT_EQ(file.substr(0, 24), header(16, u32(fileCode), 12, 8, 3)) << "code " << fileCode;
    const char* error = nullptr;
    auto back = loadBytes(file, &error);
    PlaneTexture* plane = rvtest::asPlane(back);
    ASSERT_TRUE(plane) << "code " << fileCode << ": " << (error ? error : "");
    EXPECT_EQ(plane->m_format, format);
    EXPECT_EQ(plane->m_width, 12);
    EXPECT_EQ(plane->m_height, 8);
    EXPECT_EQ(plane->m_nMipmaps, 3);
    EXPECT_EQ(pixelsOf(*plane), pixelsOf(*t)) << "code " << fileCode;
  }
  // Guards against the loop passing by skipping: if rvtPlaneFormat returned Invalid too often, no
  // other check would notice. Adding or removing a readable plane code means changing this number.
  EXPECT_EQ(codes, 36);

  // X8R8G8B8 is written under code 24 from its bytes 1-3 and reads back as
  // R8G8B8X8.
  auto x = makePlane(1, 1, PixelFormat::X8R8G8B8, 1, {9, 1, 2, 3});
  auto back = loadBytes(writeToString([&](BufferedOutputStream& s) { x->savePxt(s); }));
  ASSERT_TRUE(rvtest::asPlane(back));
  EXPECT_EQ(rvtest::asPlane(back)->m_format, PixelFormat::R8G8B8X8);
  EXPECT_EQ(pixelsOf(*rvtest::asPlane(back)), (std::vector<u8>{1, 2, 3, 255}));
}

TEST(RvtFile, Layouts) {
  // Code 64, 8x8, one level: 16 bytes of colour words, then 16 of indices.
  const auto blocks = randomBytes(32, 21);
  // A Dxt1 block is 8 bytes, and 8x8 pixels make four blocks. The file splits each one: block 1
  // has its colour bytes 8-11 at offset 28 and its index bytes 12-15 at offset 44.
  auto dxt1 = makePlane(8, 8, PixelFormat::Dxt1, 1, blocks);
  std::string file = writeToString([&](BufferedOutputStream& s) { dxt1->savePxt(s); });
  ASSERT_EQ(file.size(), 24u + 32u);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(0, std::memcmp(file.data() + 24 + 4 * b, blocks.data() + 8 * b, 4));
    EXPECT_EQ(0, std::memcmp(file.data() + 40 + 4 * b, blocks.data() + 8 * b + 4, 4));
  }
  // Code 68 (Dxt5): alpha halves, then third words, then fourth words,
  // across all levels as one run of blocks (4 + 1 + 1 + 1 blocks).
  const auto blocks5 = randomBytes(7 * 16, 22);
  // The three runs start at offsets 24, 80 and 108, since seven blocks give 56, 28 and 28 bytes.
  // Block 4, the first of the second level, therefore has its parts at 56, 96 and 124; the runs do
  // not restart at a new level.
  auto dxt5 = makePlane(8, 8, PixelFormat::Dxt5, 4, blocks5);
  file = writeToString([&](BufferedOutputStream& s) { dxt5->savePxt(s); });
  ASSERT_EQ(file.size(), 24u + 112u);
  EXPECT_EQ(file.substr(8, 4), u32le(68));
  for (int b = 0; b < 7; ++b) {
    EXPECT_EQ(0, std::memcmp(file.data() + 24 + 8 * b, blocks5.data() + 16 * b, 8));
    EXPECT_EQ(0, std::memcmp(file.data() + 24 + 56 + 4 * b, blocks5.data() + 16 * b + 8, 4));
    EXPECT_EQ(0, std::memcmp(file.data() + 24 + 84 + 4 * b, blocks5.data() + 16 * b + 12, 4));
  }
  // Code 24 of 2x2: 12 data bytes give 16 bytes of storage, pad 255.
  file = header(16, 24, 2, 2, 1) + std::string("\1\2\3\4\5\6\7\10\11\12\13\14", 12);
  auto back = loadBytes(file);
  ASSERT_TRUE(rvtest::asPlane(back));
  EXPECT_EQ(pixelsOf(*rvtest::asPlane(back)), (std::vector<u8>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
}

TEST(RvtFile, CubeRoundTrip) {
  int formats = 0;
  for (s32 f = 0; f < kPixelFormatCount; ++f) {
    // A negative code means the format cannot be written as a cube, and savePxt must then return
    // false.
    const s32 fileCode = rvtCubeCode(pixelFormat(f));
    CubeTexture cube;
    ASSERT_TRUE(cube.createPixels(8, pixelFormat(f), 2));
    const auto bytes = randomBytes(std::size_t(cube.sizeInMainMemory()), u32(f));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(cube.m_pixels, bytes.data(), bytes.size());
    const std::string file = writeToString([&](BufferedOutputStream& s) { EXPECT_EQ(cube.savePxt(s), fileCode >= 0); });
    if (fileCode < 0) {
      // Uncompressed cubes have no cube code: nothing is written rather
      // than a file that reads back as something else.
      EXPECT_TRUE(file.empty()) << f;
      continue;
    }
    ASSERT_EQ(file.substr(0, 20), header(18, u32(fileCode), 8, 0, 2)) << f;
    auto back = loadBytes(file);
    // Writing and reading do not cover the same set: a format can have a cube code that
    // rvtCubeFormat does not map back. Such files must fail to load, and they are left out of the
    // count of 27.
    if (rvtCubeFormat(fileCode) == PixelFormat::Invalid) {
      EXPECT_FALSE(back) << "format " << f << " is written but not read back";
      continue;
    }
    ++formats;
    // The target is checked first because the static_cast below has no check of its own.
    ASSERT_TRUE(back && back->m_target == kGlTextureCubeMap) << f;
    auto* c = static_cast<CubeTexture*>(back.get());
    EXPECT_EQ(c->m_format, pixelFormat(f));
    EXPECT_EQ(c->m_size, 8);
    // Asserted rather than expected, so that the memcmp cannot run past the loaded pixels.
    ASSERT_EQ(c->sizeInMainMemory(), cube.sizeInMainMemory());
    EXPECT_EQ(0, std::memcmp(c->m_pixels, cube.m_pixels, bytes.size())) << f;
  }
  EXPECT_EQ(formats, 27);
}

TEST(RvtFile, RefusedFiles) {
  struct Case {
    std::string file;
    const char* error;
  };
  // More than enough data for the 8x8 cases, so those are refused for their header and not for
  // their length.
  const std::string someData(4096, '\x11');
  // Several cases sit right at a limit. 16385 is one over the largest accepted side, while 16384
  // passes the size check and fails only on length. An 8x8 image has four levels (8, 4, 2, 1), so
  // 5 is the first count too many. Code 64 at 8x8 needs 32 bytes, so 31 is one short, and a cube
  // needs six times that. Cutting the header at 14 bytes ends it halfway through the width word.
  const Case cases[] = {
      {header(17, 64, 8, 8, 1) + someData, "unknown texture file version"},
      {header(16, 132, 8, 8, 1) + someData, "this compressed format cannot be shown on this platform"},
      {header(16, 128, 8, 8, 1) + someData, "PVRTC textures cannot be shown or decoded on this platform"},
      {header(16, 131, 8, 8, 1) + someData, "PVRTC textures cannot be shown or decoded on this platform"},
      {header(18, 130, 8, 0, 1) + someData, "PVRTC textures cannot be shown or decoded on this platform"},
      {header(16, 33, 8, 8, 1) + someData, "unknown texture format code"},
      {header(16, 64, 0, 8, 1) + someData, "texture size out of range"},
      {header(16, 64, 16385, 8, 1) + someData, "texture size out of range"},
      {header(16, 64, 8, 0x80000000u, 1) + someData, "texture size out of range"},
      {header(16, 64, 8, 8, 0) + someData, "mipmap count out of range"},
      {header(16, 64, 8, 8, 5) + someData, "mipmap count out of range"},
      {header(16, 22, 16384, 16384, 1) + someData, "file shorter than its pixel data"},
      {header(16, 64, 8, 8, 1) + std::string(31, '\0'), "file shorter than its pixel data"},
      {header(18, 64, 8, 0, 1) + std::string(6 * 32 - 1, '\0'), "file shorter than its pixel data"},
      {header(16, 64, 8, 8, 1).substr(0, 14), "truncated file"},
  };
  for (const Case& c : cases) {
    MemoryInputStream stream(c.file.data(), s32(c.file.size()));
    const char* error = nullptr;
    Texture* t = readRvtTexture(stream, nullptr, nullptr, &error);
    EXPECT_EQ(t, nullptr);
    // EXPECT_EQ carries on after a failure, so a texture that was returned unexpectedly is
    // released here; in the passing case t is null.
    destroyTexture(t, nullptr);
    EXPECT_STREQ(error, c.error);
    // The stream keeps its own error handler.
    EXPECT_EQ(stream.errorHandler(), defaultInputStreamErrorHandler);
  }
  // Version 17 is not recognised at all; code 132 is, and then fails.
  const std::string v17 = header(17, 64, 8, 8, 1) + someData;
  MemoryInputStream s17(v17.data(), s32(v17.size()));
  EXPECT_FALSE(isRvtFile(s17));
  const std::string c132 = header(16, 132, 8, 8, 1) + someData;
  MemoryInputStream s132(c132.data(), s32(c132.size()));
  EXPECT_TRUE(isRvtFile(s132));
  // Probing must leave the position where it was, or the next reader would start in the middle of
  // the file.
  EXPECT_EQ(s132.position(), 0);
  EXPECT_FALSE(loadBytes(c132));
}

TEST(RvtFile, TruncatedStreamOfUnknownLengthGivesNull) {
  auto t = makePlane(64, 64, PixelFormat::Dxt5, 7, randomBytes(4096, 30));
  const std::string file = writeToString([&](BufferedOutputStream& s) { t->savePxt(s); });
  // The cuts fall inside the first header word, just before the level count, 76 bytes into the
  // pixels, and one byte before the end. With no length to compare against, the shortage shows
  // only when data runs out, hence "truncated file" even for missing pixels.
  for (std::size_t cut : {std::size_t(3), std::size_t(20), std::size_t(100), file.size() - 1}) {
    PieceStream stream(file.substr(0, cut));
    const char* error = nullptr;
    EXPECT_EQ(readRvtTexture(stream, nullptr, nullptr, &error), nullptr);
    EXPECT_STREQ(error, "truncated file");
  }
  // The same short reads with nothing missing must load fully: a read that returns less than was
  // asked for is not the end of the data.
  PieceStream whole(file);
  auto back = rvtest::TexturePtr(BitmapLoader::sloadTexture(whole, nullptr, nullptr));
  ASSERT_TRUE(rvtest::asPlane(back));
  EXPECT_EQ(pixelsOf(*rvtest::asPlane(back)), pixelsOf(*t));
}

// Counts blocks handed out minus blocks returned. Zero means balanced; a negative count would show
// a block freed twice or given to the wrong allocator.
class CountingAllocator : public VMemoryAllocator_Raw {
 public:
  void* allocate(std::size_t size) override {
    ++live;
    return ::operator new(size);
  }
  void free(void* block) override {
    --live;
    ::operator delete(block);
  }
  int live = 0;
};

TEST(RvtFile, ObjectAndPixelAllocators) {
  CountingAllocator objects, pixels;
  auto t = makePlane(4, 4, PixelFormat::R8G8B8A8, 1, randomBytes(64, 31));
  const std::string file = writeToString([&](BufferedOutputStream& s) { t->savePxt(s); });
  MemoryInputStream stream(file.data(), s32(file.size()));
  Texture* back = BitmapLoader::sloadTexture(stream, &objects, &pixels);
  ASSERT_TRUE(back);
  // The texture remembers the allocator of its pixels but not the one of the object itself, so
  // destroyTexture has to be given the same object allocator that was used for loading.
  EXPECT_EQ(back->m_allocator, &pixels);
  EXPECT_EQ(objects.live, 1);
  EXPECT_EQ(pixels.live, 1);
  destroyTexture(back, &objects);
  EXPECT_EQ(objects.live, 0);
  EXPECT_EQ(pixels.live, 0);
  // A failed load returns both.
  const std::string shortFile = file.substr(0, file.size() - 1);
  // The full file is 88 bytes, 24 of header and 64 of pixels, and this one has 87. Zero counts are
  // right whether the loader refuses before allocating or frees what it took.
  MemoryInputStream broken(shortFile.data(), s32(shortFile.size()));
  EXPECT_EQ(BitmapLoader::sloadTexture(broken, &objects, &pixels), nullptr);
  EXPECT_EQ(objects.live, 0);
  EXPECT_EQ(pixels.live, 0);
}

TEST(BitmapLoaders, ProbingOrder) {
  BitmapLoader* l = BitmapLoader::first();
  ASSERT_TRUE(l);
  // The list order is the order of probing, so these checks pin which loader sees a file first.
  EXPECT_EQ(l, &bitmapLoader_rv);
  EXPECT_EQ(l->next(), &bitmapLoader_tga);
  EXPECT_EQ(l->next()->next(), &bitmapLoader_dds);
  EXPECT_EQ(l->next()->next()->next(), nullptr);
  EXPECT_EQ(bitmapLoader_rv.m_priority, 100);
  EXPECT_EQ(bitmapLoader_dds.m_name, PureString("Dds"));
  // "DDS " is refused by the TGA probe (colour-map type 'D').
  const std::string dds = "DDS " + std::string(124, '\0');
  MemoryInputStream stream(dds.data(), s32(dds.size()));
  EXPECT_FALSE(bitmapLoader_rv.canLoad(stream));
  EXPECT_FALSE(bitmapLoader_tga.canLoad(stream));
  EXPECT_TRUE(bitmapLoader_dds.canLoad(stream));
  EXPECT_EQ(stream.position(), 0);
  const char* error = nullptr;
  EXPECT_FALSE(loadBytes("garbage", &error));
  EXPECT_STREQ(error, "no loader recognises the file");
  PlaneTexture plane;
  // A loader accepting a stream in canLoad does not promise that it can load it: the stream
  // accepted above is refused here.
  EXPECT_FALSE(bitmapLoader_dds.reloadTexture(stream, plane));
}

TEST(BitmapLoaders, ReloadIntoExistingTexture) {
  auto t = makePlane(4, 4, PixelFormat::Dxt1, 2, randomBytes(16, 32));
  const std::string file = writeToString([&](BufferedOutputStream& s) { t->savePxt(s); });
  PlaneTexture target;
  // The target starts with another size, format and level count, so a reload has to replace its
  // storage and description and not just copy pixels over the old ones.
  ASSERT_TRUE(target.createPixels(2, 2, PixelFormat::R8G8B8, 1));
  MemoryInputStream stream(file.data(), s32(file.size()));
  ASSERT_TRUE(bitmapLoader_rv.reloadTexture(stream, target));
  EXPECT_EQ(target.m_format, PixelFormat::Dxt1);
  EXPECT_EQ(pixelsOf(target), pixelsOf(*t));
}

}  // namespace
