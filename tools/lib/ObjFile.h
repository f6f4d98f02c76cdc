#pragma once
// Wavefront OBJ files as modelling programs export them: the one reader
// behind the collision meshes (ObjReader.h) and the render meshes
// (ObjMeshReader.h) of the tools.
//
// Read: `v x y z` (a fourth value, w, or three more, a vertex colour, are
// allowed and left out), `vt u [v [w]]`, `vn x y z`, `f` faces of three or
// more corners written `v`, `v/vt`, `v//vn` or `v/vt/vn` (1-based, or
// negative counting back from the last one read), `usemtl NAME` (the rest
// of the line; a bare `usemtl` goes back to no material). Accepted and left
// out: `o`, `g`, `s`, `mtllib`, and the line and point elements `l` and
// `p`. Any other statement (free-form curves and surfaces, `usemap`, ...)
// is skipped with one warning per kind. A UTF-8 byte-order mark is
// skipped; lines end at LF or CRLF; "#" starts a comment.
//
// Refused, with a message naming the line: UTF-16 or binary data, a vertex
// or face with too few values, a word that is not a number, a coordinate
// that is not finite as a 32-bit float, an index of 0 or outside what has
// been read so far, a face of more than kMaxFaceCorners corners.
#include "rv/Types.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

// Indices into ObjGeometry's lists, from 0; -1 for none.
struct ObjCorner {
  s32 position = -1;
  s32 texCoord = -1;
  s32 normal = -1;
};

struct ObjFace {
  u32 firstCorner = 0;  // into ObjGeometry::corners
  u32 cornerCount = 0;  // 3 or more
  u32 material = 0;     // into ObjGeometry::materials
  u32 line = 0;
  // Its cornerCount - 2 triangles in ObjGeometry::triangles from here.
  u32 firstTriangle = 0;
};

struct ObjMaterialUse {
  std::string name;  // "" for faces before any usemtl (or after a bare one)
  u32 line = 0;      // the usemtl line that first named it for a face
};

struct ObjGeometry {
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<double, 2>> texCoords;
  std::vector<std::array<double, 3>> normals;
  // The materials faces use, in the order they first do.
  std::vector<ObjMaterialUse> materials;
  std::vector<ObjCorner> corners;
  std::vector<ObjFace> faces;
  // The faces split into triangles (triangulateFace), each three corner
  // positions within its face, once for every reader of the geometry.
  std::vector<std::array<u32, 3>> triangles;
  // One per kind of statement skipped: "line N: ...".
  std::vector<std::string> warnings;
};

// The most corners a face may have: far more than modelling programs
// write for a polygon, and few enough that splitting one stays quick.
inline constexpr u32 kMaxFaceCorners = 1024;

// Parses OBJ text and splits its faces into triangles. False with "line N:
// ..." (or, for the whole file, a message without a line) on what it
// refuses.
bool parseObj(std::string_view text, ObjGeometry& out, std::string& error);

// Splits a face into triangles by ear clipping in the plane the polygon
// lies in (concave polygons keep their shape; a convex one gives the fan
// from its first corner), each triangle three corner positions within the
// face (0 to cornerCount - 1) in the face's winding; faces without area are
// split as a fan. Only corners that turn right or go straight on can lie
// in an ear, so each ear test looks at those: O(n r) for n corners of
// which r are such.
void triangulateFace(const ObjGeometry& geometry, const ObjFace& face, std::vector<std::array<u32, 3>>& out);

}  // namespace RvTools
