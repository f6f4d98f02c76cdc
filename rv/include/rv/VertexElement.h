#pragma once
// Vertex elements: where one attribute lies inside a vertex of a stream,
// its type code and what it is used for; and the byte-order handling of
// the vertex and index data that mesh records carry.
//
// A type code packs the component count minus one (bits 0-1), log2 of the
// component size in bytes (bits 2-3) and the graphics layer's format tag
// (upper bits). Mesh records name elements either by usage and full type
// code, or by a compact format number (compactVertexElement).
//
// Vertex and index data of a mesh record are stored in the byte order of
// the platform the record was written for: big-endian for platform code 0
// and the big-endian platforms (Rv::isLittleEndian), little-endian for
// every other code. Only 32-bit float elements take part in the byte
// order; 16-bit float and byte elements are used as stored.
#include "rv/Types.h"

namespace Rv {

enum VertexElementType : u32 {
  kFloat4_16 = 0x688047,       // four 16-bit floats
  kUByte4Norm = 0x688033,      // four unsigned bytes, normalised
  kFloat4 = 0x68804B,          // four 32-bit floats
  kFloat3_16 = 0xA88046,       // three 16-bit floats
  kFloat3 = 0xA8804A,          // three 32-bit floats
  kFloat2_16 = 0xB08045,       // two 16-bit floats
  kFloat2 = 0xB08049,          // two 32-bit floats
  kByte4Norm = 0x443033,       // four signed bytes, normalised
  kSkinIndices = 0x53023,      // joint indices of skinned meshes
  kSkinIndices4 = 0x688023,    // joint indices, four unsigned bytes in weight order
};

enum VertexElementUsage : u8 {
  kUsagePosition = 1,
  kUsageJointWeights = 2,
  kUsageJointIndices = 3,
  kUsageNormal = 4,
  kUsageTexCoord = 6,
  kUsageColor = 10,
};

struct VertexElement {
  u16 offset = 0;
  u32 type = 0;
  u8 usage = 0;
  u8 usageIndex = 0;
};

// How an element's type code is given to the graphics API.
struct VertexAttributeFormat {
  s32 components;
  u32 glType;       // GL_FLOAT, GL_HALF_FLOAT_OES, GL_UNSIGNED_BYTE or GL_BYTE
  bool normalized;
  s32 size;         // bytes of one element
};

// The format of a type code: the three float codes of each width as
// themselves, 0x688033 as normalised unsigned bytes, and every other code
// as four normalised signed bytes.
VertexAttributeFormat vertexAttributeFormat(u32 type);

// Usage and type code of a compact element format: 1 normal (three
// floats), 2 to 4 texture coordinates (two, three and four floats), 5 and 6
// colour (unsigned and signed bytes); any other number a position of three
// floats.
struct CompactVertexElement {
  u8 usage;
  u32 type;
};
CompactVertexElement compactVertexElement(u8 format);
// The compact formats of skinned mesh records: those above, and 7 joint
// weights (four floats), 8 joint indices (four unsigned bytes), 9 joint
// indices of kSkinIndices (four bytes, paired with the weights in reverse
// order).
CompactVertexElement skinnedCompactVertexElement(u8 format);
// How skinned meshes give an element to the graphics API: four unsigned,
// not normalised bytes for kSkinIndices4, else vertexAttributeFormat.
VertexAttributeFormat skinnedAttributeFormat(u32 type);

// The byte size of a type code as declared element layouts count it:
// (components) << (log2 of the component size) for the codes whose tag
// bits 2-11 lie below 76, 4 for the others.
s32 vertexElementSize(u32 type);

// Whether a platform's data are stored big-endian (platform 0 and the
// big-endian platforms).
bool isBigEndianData(u8 platform);

// Brings vertex data stored in the given byte order to the host's: each
// 32-bit word of the 32-bit float elements (kFloat4, kFloat3, kFloat2) is
// byte-reversed when the orders differ, vertex by vertex (every stride
// bytes). Elements that do not lie wholly inside a vertex of the data are
// left alone. stride must be positive.
void vertexDataToHost(u8* data, s32 size, s32 stride, const VertexElement* elements, s32 elementCount,
                      bool bigEndian);

// The same for index data of 16-bit (format 1) or 32-bit (format 2)
// values; other formats are left alone.
void indexDataToHost(u8* data, s32 size, u8 indexFormat, bool bigEndian);

}  // namespace Rv
