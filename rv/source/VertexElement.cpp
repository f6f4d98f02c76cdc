/*
 * Describes vertex attributes and brings vertex and index data into the host's byte order. Compact
 * format codes map to a usage and a type, and types map to the component count, GL type,
 * normalization flag and byte size. The skinned variants handle the joint codes themselves and
 * pass the rest to the plain functions. Swapping works in place, on 32-bit float elements and on
 * 16-bit or 32-bit indices.
 */
#include "rv/VertexElement.h"

#include "rv/RvPlatform.h"

#include <bit>

namespace Rv {

namespace {

constexpr u32 kGlByte = 0x1400;
constexpr u32 kGlUnsignedByte = 0x1401;
constexpr u32 kGlFloat = 0x1406;
constexpr u32 kGlHalfFloatOes = 0x8D61;

constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

// Words of 32 bits that the byte order applies to, per type code.
s32 swappedWords(u32 type) {
  switch (type) {
    case kFloat4:
      return 4;
    case kFloat3:
      return 3;
    case kFloat2:
      return 2;
    default:
      return 0;
  }
}

void reverse4(u8* p) {
  u8 a = p[0], b = p[1];
  p[0] = p[3];
  p[1] = p[2];
  p[2] = b;
  p[3] = a;
}

}  // namespace

VertexAttributeFormat vertexAttributeFormat(u32 type) {
  switch (type) {
    case kFloat3:
      return {3, kGlFloat, false, 12};
    case kFloat2:
      return {2, kGlFloat, false, 8};
    case kFloat4:
      return {4, kGlFloat, false, 16};
    case kFloat3_16:
      return {3, kGlHalfFloatOes, false, 6};
    case kFloat2_16:
      return {2, kGlHalfFloatOes, false, 4};
    case kFloat4_16:
      return {4, kGlHalfFloatOes, false, 8};
    case kUByte4Norm:
      return {4, kGlUnsignedByte, true, 4};
    default:
      return {4, kGlByte, true, 4};
  }
}

// Codes not listed, 0 among them, fall back to a position of three floats.
CompactVertexElement compactVertexElement(u8 format) {
  switch (format) {
    case 1:
      return {kUsageNormal, kFloat3};
    case 2:
      return {kUsageTexCoord, kFloat2};
    case 3:
      return {kUsageTexCoord, kFloat3};
    case 4:
      return {kUsageTexCoord, kFloat4};
    case 5:
      return {kUsageColor, kUByte4Norm};
    case 6:
      return {kUsageColor, kByte4Norm};
    default:
      return {kUsagePosition, kFloat3};
  }
}

CompactVertexElement skinnedCompactVertexElement(u8 format) {
  switch (format) {
    case 7:
      return {kUsageJointWeights, kFloat4};
    case 8:
      return {kUsageJointIndices, kSkinIndices4};
    case 9:
      return {kUsageJointIndices, kSkinIndices};
    default:
      return compactVertexElement(format);
  }
}

VertexAttributeFormat skinnedAttributeFormat(u32 type) {
  // Joint indices stay unnormalized, so the byte 5 reaches the shader as 5 and not as 5/255.
  if (type == kSkinIndices4) return {4, kGlUnsignedByte, false, 4};
  return vertexAttributeFormat(type);
}

s32 vertexElementSize(u32 type) {
  // Bits 0-1 hold the component count less one and bits 2-3 the shift for the component size: type
  // 11 gives (3 + 1) << 2 = 16 bytes. Types from 76 up take 4 bytes.
  if ((type & 0xFFC) < 76) return s32(((type & 3) + 1) << ((type >> 2) & 3));
  return 4;
}

bool isBigEndianData(u8 platform) { return platform == 0 || !isLittleEndian(platform); }

void vertexDataToHost(u8* data, s32 size, s32 stride, const VertexElement* elements, s32 elementCount,
                      bool bigEndian) {
  // Swapping twice restores the old order, so data that needs it must pass through here exactly
  // once.
  if (bigEndian == kHostBigEndian || stride <= 0 || size <= 0) return;
  for (s32 e = 0; e < elementCount; ++e) {
    const s32 words = swappedWords(elements[e].type);
    const s32 offset = elements[e].offset;
    // An element reaching past the stride is skipped, so the swap does not run into the next
    // vertex: three floats at offset 8 need a stride of at least 20.
    if (words == 0 || offset + 4 * words > stride) continue;
    // The s64 counter keeps vertex + stride from overflowing when size is near the s32 limit. An
    // incomplete vertex at the end is left unchanged.
    for (s64 vertex = 0; vertex + stride <= size; vertex += stride) {
      u8* p = data + vertex + offset;
      for (s32 w = 0; w < words; ++w) reverse4(p + 4 * w);
    }
  }
}

void indexDataToHost(u8* data, s32 size, u8 indexFormat, bool bigEndian) {
  if (bigEndian == kHostBigEndian || size <= 0) return;
  // Format 1 means 16-bit and format 2 means 32-bit indices; data of other formats is left as it
  // is.
  if (indexFormat == 1) {
    for (s32 i = 0; i + 2 <= size; i += 2) {
      const u8 a = data[i];
      data[i] = data[i + 1];
      data[i + 1] = a;
    }
  } else if (indexFormat == 2) {
    for (s32 i = 0; i + 4 <= size; i += 4) reverse4(data + i);
  }
}

}  // namespace Rv
