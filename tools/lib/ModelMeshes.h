#pragma once
// Render meshes of model files for the model writer: the mesh statement of
// the text form, static-mesh records built from OBJ files, and the mesh
// collection component (0xB001) that holds them.
//
//   mesh FILE [material NAME] [leaf N] [platform N] [half] [streams2]
//        [fullelements] [wide]
//
// FILE is an OBJ file (positions, normals, texture coordinates; see
// ObjMeshReader.h). Each `usemtl NAME` of the file gives a surface drawn
// with the model's material of that name; faces before any usemtl use the
// material named by the `material` setting. Materials must be declared
// before the mesh statement. leaf: triangles per leaf of the culling tree
// (0, the default, for one node); platform: the target platform's code
// (default 3, little-endian); half: positions as 16-bit floats; streams2:
// positions in a stream of their own; fullelements: no compact element
// forms; wide: 32-bit indices.
#include "lib/StaticMeshWriter.h"
#include "rv/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace RvTools {

struct MeshSettings {
  std::string file;
  std::string defaultMaterial;
  bool hasDefaultMaterial = false;
  StaticMeshOptions options;
};

// The settings of a mesh statement (tokens from "mesh" on). False with a
// message for an unknown or incomplete setting.
bool parseMeshSettings(const std::vector<std::string>& tokens, MeshSettings& settings, std::string& error);

// The name stored in a material record of the base layout (type id, u32
// name length, name bytes ...); false when the record has no name.
bool materialRecordName(const std::vector<u8>& record, std::string& name);

struct ModelMaterial;

// The names mesh records look materials up by, in the model's order: an
// effect material's name, or the name in a material record (empty where the
// record has none).
std::vector<std::string> materialNames(const std::vector<ModelMaterial>& materials);

// A static-mesh record with its type id (0xC041) from OBJ text; surface
// materials are looked up by name among the model's materials (their
// names in list order). False with a message for malformed OBJ text, a
// material name the list does not have, or a mesh the writer refuses. What
// the OBJ reader skips goes to `warnings` when given.
bool buildStaticMeshRecord(std::string_view objText, const MeshSettings& settings,
                           const std::vector<std::string>& materialNames, std::vector<u8>& record,
                           std::string& error, std::vector<std::string>* warnings = nullptr);

// The mesh collection component: its type id, the mesh count, the mesh
// records (each with its type id).
std::vector<u8> meshCollectionRecord(const std::vector<std::vector<u8>>& meshes);

}  // namespace RvTools
