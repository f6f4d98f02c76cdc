#pragma once
// Rv::StaticGeometry: the vertex streams, triangle indices and culling tree
// of one static mesh surface, shared (reference counted) by the surface and
// its clones, so that copies of a model hold one copy of the data and one
// set of buffers per graphics context (through the slot it holds in
// Rv::simpleMeshSurfaceRepository, taken at construction and returned at
// destruction).
//
// The geometry part of a static mesh surface record (after the surface's
// material position; headers big-endian, data in the byte order of the
// record's platform, Rv::isBigEndianData):
//   u8 index format (0 none, 1 16-bit, 2 32-bit)
//   u32 stream count (at most 2)
//   per stream: u32 stride, u32 element count, the elements, u32 data size
//   u32 node count; per node: sphere (4 floats), u32 first index, u32 index
//       count, u32 second child (node position; 0 for none)
//   indices (formats 1 and 2): u32 count n, then n values of 2 or 4 bytes
//   the data of each stream, data size bytes
// An element: u16 offset, u8 k; k not 0: usage k, u8 usage index, u32 type
// code, 4 bytes ignored; k = 0 (compact form): u8 format, u8 usage index
// (Rv::compactVertexElement).
//
// The culling tree is stored in preorder: a node with children has its
// first child right after it and names its second child; a node without a
// second child is a leaf. Reading refuses, through the stream's error
// handler and with a message, what the drawing code could not use safely:
// more than two streams, a stride of 0, an element reaching past its
// vertex, an unknown index format, an index that names no vertex, a node
// range past the index list, node links that do not form a tree in that
// order, a tree deeper than kMaxTreeDepth, blocks beyond 2 GiB.
#include "rv/BoundingSphere.h"
#include "rv/DynamicArray.h"
#include "rv/InputStream.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/Vector3.h"
#include "rv/VertexElement.h"

namespace Rv {

struct StaticGeometryNode {
  BoundingSphere_float sphere;  // model space
  u32 first = 0;                // first index of the node's range
  u32 count = 0;                // indices in the range
  u32 secondChild = 0;          // node position, 0 for none
};

struct StaticGeometryStream {
  s32 stride = 0;
  DynamicArray<VertexElement> elements;
  DynamicArray<u8> data;
};

class StaticGeometry : public ReferenceCounted {
 public:
  static constexpr s32 kMaxStreams = 2;
  static constexpr s32 kMaxTreeDepth = 64;

  // Empty, with a new slot.
  StaticGeometry();
  ~StaticGeometry() override;
  StaticGeometry(const StaticGeometry&) = delete;
  StaticGeometry& operator=(const StaticGeometry&) = delete;

  // Reads the geometry part of a surface record (see above) written for
  // the platform, and brings its data to the host's byte order. Bad data
  // go to the stream's error handler.
  void read(InputStream& stream, u8 platform);
  // The geometry part of a skinned mesh surface record: the same without
  // the culling tree, its compact formats those of
  // skinnedCompactVertexElement.
  void readSkinned(InputStream& stream, u8 platform);

  // Frees the vertex and index data (the counts stay, for drawing from the
  // graphics buffers).
  void freeFromMainMemory();

  // The element of a usage in a stream, or null.
  const VertexElement* findElement(s32 stream, u8 usage) const;
  // Vertices and indices still held in main memory.
  s32 verticesInMemory() const;
  bool indicesInMemory() const { return indexFormat != 0 && indexData.count() > 0; }
  // Index i of the index data (which must be in memory).
  u32 index(s32 i) const;
  // The position of a vertex held in memory, from the position element of
  // stream 0 (32-bit or 16-bit floats; missing components 0). False
  // without such an element.
  bool position(s32 vertex, Point3_float& out) const;

  // Bytes held in main memory.
  s32 sizeInMainMemory() const;

  DynamicArray<StaticGeometryNode> nodes;
  s32 slot;
  s32 vertexCount = 0;  // data size / stride of the last stream read
  s32 indexCount = 0;
  u8 indexFormat = 0;
  StaticGeometryStream streams[kMaxStreams];
  s32 streamCount = 0;
  DynamicArray<u8> indexData;

 private:
  void read(InputStream& stream, u8 platform, bool skinned);
  void checkTree(InputStream& stream) const;
  void checkIndices(InputStream& stream) const;
};

// Reads exactly size bytes into the array, growing it in steps so that a
// corrupt size fails at the end of the data instead of allocating it.
void readBlock(InputStream& stream, DynamicArray<u8>& out, u32 size);

}  // namespace Rv
