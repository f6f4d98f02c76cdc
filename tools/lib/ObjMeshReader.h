#pragma once
// Reads the render geometry of Wavefront OBJ text: `v x y z` positions,
// `vn x y z` normals, `vt u v` texture coordinates and `f` faces whose
// corners are `v`, `v/t`, `v//n` or `v/t/n` (1-based, or negative counting
// back from the last one read); polygons are split into a fan of
// triangles. `usemtl <name>` starts the faces of another material; each
// material gives one surface, in the order the names first appear (faces
// before any usemtl belong to the material named ""). Within a surface
// every distinct corner (position, coordinates, normal) becomes one vertex.
// Other statements are ignored.
#include "lib/StaticMeshWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

struct ObjSurface {
  std::string material;
  MeshSurface mesh;  // material position left 0
};

// False with a message naming the line on malformed input: too few
// values, a value that is not a finite number, an index out of range, a
// face that mixes corners with and without normals or coordinates.
bool readObjMesh(std::string_view text, std::vector<ObjSurface>& surfaces, std::string& error);

}  // namespace RvTools
