#pragma once
// Writes skinned meshes in the record form the game's model reader takes
// (type id 0xC052 inside a model's mesh collection; the layout is in
// rv/include/rv/scene/MultiStreamSkeletalMesh.h): a reference joint, a
// bounding sphere in bind-pose model space and surfaces, each with a
// material position, a skeleton position, one or two vertex streams and
// 16-bit triangle indices.
//
// Stream 0 holds the position, the four joint weights (floats) and the four
// joint indices (bytes), then the normal and the texture coordinates when
// the surface has them; with separateStreams those two go to a stream of
// their own (CPU skinning reads stream 0 only, so the skin stays there).
// Joint indices are written in the order of the weights (0x688023), or
// reversed (0x53023, byte 3 pairs with weight 0) with reversedJointIndices.
//
// As for static meshes, the record is written for a target platform:
// headers big-endian, 32-bit floats and indices in the platform's byte
// order, 16-bit floats and bytes little-endian as the reader leaves them.
#include "lib/StaticMeshWriter.h"
#include "rv/Types.h"

#include <string>
#include <vector>

namespace RvTools {

struct SkinnedVertex : MeshVertex {
  float weights[4] = {1, 0, 0, 0};
  u8 joints[4] = {0, 0, 0, 0};
};

struct SkinnedSurface {
  u32 material = 0;  // position in the model's materials
  u32 skeleton = 0;  // position in the model's skeleton collection
  std::vector<SkinnedVertex> vertices;
  std::vector<u32> indices;  // a triangle list
  bool hasNormals = false;
  bool hasTexCoords = false;
};

struct SkinnedMeshOptions : MeshStreamOptions {
  bool reversedJointIndices = false;
  u32 referenceJoint = 0;
};

// Appends the record (without its type id) to out. False with a message for
// a surface without triangles, an index list that is not whole triangles,
// an index out of range, more than 65536 vertices (skinned surfaces draw
// 16-bit indices only) or a non-finite value.
bool writeSkinnedMesh(const std::vector<SkinnedSurface>& surfaces, const SkinnedMeshOptions& options,
                      std::vector<u8>& out, std::string& error);

}  // namespace RvTools
