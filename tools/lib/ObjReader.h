#pragma once
// A reader for the geometry of Wavefront OBJ text: `v x y z` vertices and
// `f` faces (indices 1-based or negative relative, `i/t/n` forms allowed,
// polygons split into a fan of triangles). Per-face material by
// `usemtl <number>` lines (0-255); faces before the first such line get the
// default material. Other statements are ignored.
#include "lib/CollisionMeshWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

// False with a message naming the line on malformed input.
bool readObj(std::string_view text, u8 defaultMaterial, std::vector<CollisionTriangle>& triangles,
             std::string& error);

}  // namespace RvTools
