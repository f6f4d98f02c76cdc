#pragma once
// Writes static meshes in the record form the game's model reader takes
// (type id 0xC041 inside a model's mesh collection; see
// rv/include/rv/MultiStreamStaticMesh.h for the layout): a bounding sphere
// and surfaces, each with one material position, one or two vertex
// streams, triangle indices and a tree of index ranges with bounding
// spheres that lets the game draw only the visible parts of a large
// surface.
//
// The record is written for a target platform: headers big-endian, vertex
// and index data in the platform's byte order (big-endian for platform
// code 0 and the big-endian platforms, little-endian otherwise; 16-bit
// float and byte elements always little-endian, as the reader leaves them
// as stored).
#include "rv/Types.h"

#include <string>
#include <vector>

namespace RvTools {

struct MeshVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float texCoord[2] = {0, 0};
};

struct MeshSurface {
  u32 material = 0;  // position in the model's materials table
  std::vector<MeshVertex> vertices;
  std::vector<u32> indices;  // a triangle list
  bool hasNormals = false;
  bool hasTexCoords = false;
};

// The vertex stream choices the static and skinned mesh records share.
struct MeshStreamOptions {
  u8 platform = 3;               // the target platform's code
  bool compactElements = true;   // compact element forms where one exists
  bool halfPositions = false;    // positions as three 16-bit floats
  bool separateStreams = false;  // positions in stream 0, the rest in stream 1
};

struct StaticMeshOptions : MeshStreamOptions {
  // Leaves of the culling tree hold at most this many triangles; 0 gives a
  // tree of one node over the whole surface.
  s32 leafTriangles = 0;
  bool wideIndices = false;  // 32-bit indices even where 16 bits suffice
};

struct StaticMeshStats {
  s32 surfaces = 0;
  s32 vertices = 0;
  s32 triangles = 0;
  s32 nodes = 0;
};

// Appends the record (without its type id) to out. A surface of more than
// 65536 vertices gets 32-bit indices (which the game loads but does not
// draw). False with a message for a surface without triangles, an index
// list that is not whole triangles, an index out of range, a non-finite
// value or a record beyond 2 GiB.
bool writeStaticMesh(const std::vector<MeshSurface>& surfaces, const StaticMeshOptions& options,
                     std::vector<u8>& out, std::string& error, StaticMeshStats* stats = nullptr);

// The IEEE half nearest to a float (round to nearest even; overflow to
// infinity, NaN kept).
u16 floatToHalf(float value);

}  // namespace RvTools
