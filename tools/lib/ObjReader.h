#pragma once
// Collision triangles from Wavefront OBJ files (read by ObjFile.h), with
// the physics material of each face taken from its `usemtl` name: a name
// the material map lists takes its number; a bare number from 0 to 255
// means that number; any other name, and faces before the first usemtl,
// take the default material (and such names are reported).
#include "lib/CollisionMeshWriter.h"
#include "lib/ObjFile.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

// usemtl names to physics material numbers (0 no physics, 1 sensor, 2-31
// a physics material, up to 255 accepted).
using ObjMaterialMap = std::map<std::string, u8, std::less<>>;

// Reads a material map: "name = N" lines (the name may hold blanks; the
// last "=" of a line separates it), "#" comments, blank lines. False with
// "line N: ..." for a malformed line, a number outside 0-255 or a name
// given twice.
bool parseMaterialMap(std::string_view text, ObjMaterialMap& map, std::string& error);

struct ObjReadOptions {
  u8 defaultMaterial = 2;
  const ObjMaterialMap* materials = nullptr;  // none: numbers only
};

// What a read notes beside its triangles.
struct ObjReadReport {
  // "line N: ..." for each usemtl name that got the default material (once
  // per name), and each kind of statement skipped.
  std::vector<std::string> unmappedMaterials;
  std::vector<std::string> warnings;
};

// False with a message ("line N: ..." where a line is at fault) for what
// the OBJ reader refuses and for a file without a single triangle.
bool readObj(std::string_view text, const ObjReadOptions& options, std::vector<CollisionTriangle>& triangles,
             std::string& error, ObjReadReport* report = nullptr);

// The same over a parsed file.
bool readObj(const ObjGeometry& geometry, const ObjReadOptions& options, std::vector<CollisionTriangle>& triangles,
             std::string& error, ObjReadReport* report = nullptr);

// The same with the default material only.
bool readObj(std::string_view text, u8 defaultMaterial, std::vector<CollisionTriangle>& triangles, std::string& error);

}  // namespace RvTools
