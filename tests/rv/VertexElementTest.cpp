/*
 * Checks how vertex formats are described and how vertex and index data are brought to the host's
 * byte order. Compact format numbers map to a usage and a type code, and type codes map to a
 * component layout and a byte size. The conversion functions then work in place on a buffer,
 * guided by a list of elements and a stride or by an index format. The buffers hold small counting
 * bytes, so each moved byte shows where it came from.
 */
#include "rv/VertexElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(VertexElement, CompactFormsMapToUsageAndType) {
  struct Case {
    // Formats 1 to 6 have entries of their own; the others tried here, 0, 7 and 255, share the
    // fallback of usage 1 with type 0xA8804A.
    u8 format;
    u8 usage;
    u32 type;
  } const cases[] = {
      {1, 4, 0xA8804A},  {2, 6, 0xB08049},  {3, 6, 0xA8804A}, {4, 6, 0x68804B},
      {5, 10, 0x688033}, {6, 10, 0x443033}, {0, 1, 0xA8804A}, {7, 1, 0xA8804A},
      {255, 1, 0xA8804A},
  };
  for (const Case& c : cases) {
    const Rv::CompactVertexElement e = Rv::compactVertexElement(c.format);
    // The cast makes the message show a number, since a u8 would print as a character.
    EXPECT_EQ(e.usage, c.usage) << int(c.format);
    EXPECT_EQ(e.type, c.type) << int(c.format);
  }
}

TEST(VertexElement, TypeCodesGiveAttributeFormatsAndSizes) {
  struct Case {
    // The size is the component count times the component width: three components take 12 bytes at
    // 4 each or 6 at 2 each. Only the rows with one byte per component are normalized. The last
    // code matches no special layout and gets four normalized one-byte components.
    u32 type;
    s32 components;
    u32 glType;
    bool normalized;
    s32 declaredSize;
  } const cases[] = {
      {0xA8804A, 3, 0x1406, false, 12}, {0xB08049, 2, 0x1406, false, 8}, {0x68804B, 4, 0x1406, false, 16},
      {0xA88046, 3, 0x8D61, false, 6},  {0xB08045, 2, 0x8D61, false, 4}, {0x688047, 4, 0x8D61, false, 8},
      {0x688033, 4, 0x1401, true, 4},   {0x443033, 4, 0x1400, true, 4},  {0x53023, 4, 0x1400, true, 4},
      {0x12345678, 4, 0x1400, true, 4},
  };
  for (const Case& c : cases) {
    const Rv::VertexAttributeFormat f = Rv::vertexAttributeFormat(c.type);
    EXPECT_EQ(f.components, c.components) << std::hex << c.type;
    EXPECT_EQ(f.glType, c.glType) << std::hex << c.type;
    EXPECT_EQ(f.normalized, c.normalized) << std::hex << c.type;
    EXPECT_EQ(Rv::vertexElementSize(c.type), c.declaredSize) << std::hex << c.type;
  }
}

TEST(VertexElement, BigEndianDataForPlatformZeroAndBigEndianPlatforms) {
  // Code 0 counts as big-endian data here, although Rv::isLittleEndian(0) is true. The two
  // functions are therefore not simple opposites, and neither can replace the other.
  for (u8 code : {0, 1, 2, 9}) EXPECT_TRUE(Rv::isBigEndianData(code)) << int(code);
  for (u8 code : {3, 4, 8, 10, 255}) EXPECT_FALSE(Rv::isBigEndianData(code)) << int(code);
}

// Two vertices of stride 24: three floats at 0, three halves at 12, four
// bytes at 18.
TEST(VertexElement, BigEndianDataSwapsEachWordOfFloatElementsOnly) {
  const Rv::VertexElement elements[] = {{0, Rv::kFloat3, Rv::kUsagePosition, 0},
                                        {12, Rv::kFloat3_16, Rv::kUsageNormal, 0},
                                        {18, Rv::kUByte4Norm, Rv::kUsageColor, 0}};
  std::vector<u8> data(2 * 24);
  for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i);
  std::vector<u8> expected = data;
  // Builds the expected bytes by reversing the three position words of both vertices: offsets 0 to
  // 3 become 3, 2, 1, 0, and in the second vertex 24 to 27 become 27, 26, 25, 24. The halves and
  // colour bytes keep their order.
  for (size_t v = 0; v < 2; ++v)
    for (size_t w = 0; w < 3; ++w)
      for (size_t b = 0; b < 4; ++b) expected[v * 24 + 4 * w + b] = data[v * 24 + 4 * w + 3 - b];

  std::vector<u8> little = data;
  // With the flag false the data already has the host's order and must come back unchanged.
  Rv::vertexDataToHost(little.data(), s32(little.size()), 24, elements, 3, false);
  EXPECT_EQ(little, data);
  Rv::vertexDataToHost(data.data(), s32(data.size()), 24, elements, 3, true);
  EXPECT_EQ(data, expected);
}

TEST(VertexElement, SwappingStaysInsideTheData) {
  // A float4 element at offset 8 of a stride-12 vertex does not fit and is
  // left alone; a partial last vertex is not touched.
  const Rv::VertexElement elements[] = {{8, Rv::kFloat4, Rv::kUsageTexCoord, 0}, {0, Rv::kFloat2, 6, 1}};
  // One whole vertex and 7 bytes of a second, one byte too few even for the float2.
  std::vector<u8> data(12 + 7);
  for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i);
  const std::vector<u8> before = data;
  Rv::vertexDataToHost(data.data(), s32(data.size()), 12, elements, 2, true);
  const std::vector<u8> expected = {3, 2, 1, 0, 7, 6, 5, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  EXPECT_EQ(data, expected);
}

TEST(VertexElement, IndicesSwapPerValueOfTheirFormat) {
  const std::vector<u8> data = {1, 2, 3, 4, 5, 6, 7, 8};
  // Format 1 swaps pairs of bytes and format 2 groups of four; format 0 leaves the data alone even
  // when it is marked big-endian.
  struct Case {
    u8 format;
    bool bigEndian;
    std::vector<u8> expected;
  } const cases[] = {
      {1, true, {2, 1, 4, 3, 6, 5, 8, 7}},
      {2, true, {4, 3, 2, 1, 8, 7, 6, 5}},
      {1, false, data},
      {0, true, data},
  };
  for (const Case& c : cases) {
    std::vector<u8> d = data;
    Rv::indexDataToHost(d.data(), s32(d.size()), c.format, c.bigEndian);
    EXPECT_EQ(d, c.expected) << int(c.format) << " " << c.bigEndian;
  }
}

}  // namespace
