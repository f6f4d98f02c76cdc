#pragma once
// The render geometry of Wavefront OBJ files (read by ObjFile.h):
// positions, normals and texture coordinates of the faces' corners, faces
// split into triangles. `usemtl <name>` starts the faces of another
// material; each material gives one surface, in the order the names first
// appear (faces before any usemtl belong to the material named ""). Within
// a surface every distinct corner (position, coordinates, normal) becomes
// one vertex.
#include "lib/ObjFile.h"
#include "lib/StaticMeshWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

struct ObjSurface {
  std::string material;
  MeshSurface mesh;  // material position left 0
  // Per vertex of the mesh, the OBJ position (`v` line, from 0) it was
  // made from: side files that give values per position (joint weights)
  // reach the vertices through it.
  std::vector<u32> sourcePositions;
};

// False with a message naming the line on what the OBJ reader refuses, on
// a face that mixes corners with and without normals or coordinates, and
// (without a line) on a file without faces. The statements skipped ("line
// N: ...", one per kind) go to `warnings` when given.
bool readObjMesh(std::string_view text, std::vector<ObjSurface>& surfaces, std::string& error,
                 std::vector<std::string>* warnings = nullptr);
// The same over a parsed file.
bool readObjMesh(const ObjGeometry& geometry, std::vector<ObjSurface>& surfaces, std::string& error,
                 std::vector<std::string>* warnings = nullptr);

}  // namespace RvTools
