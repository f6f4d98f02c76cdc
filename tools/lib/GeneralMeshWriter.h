#pragma once
// General meshes of model files for the model writer (type id 0xC001 in
// the model's mesh collection; see rv/include/rv/scene/GeneralMesh.h for
// the record): the generalmesh statement of the text form.
//
//   generalmesh FILE [material NAME] [morph FILE WEIGHT]... [skin FILE SKELETON]
//
// FILE is an OBJ file (positions, normals, texture coordinates; see
// ObjMeshReader.h); each `usemtl NAME` gives a surface drawn with the
// model's material of that name, faces before any usemtl the material
// named by the `material` setting. Each surface is indexed, with one
// texture-coordinate set of kind 0 when the faces have coordinates.
//
// morph: a morph target from another OBJ file of the same topology (the
// same faces over the same position, coordinate and normal numbers): its
// positions and normals minus the mesh's are the target's deltas, WEIGHT
// its initial weight. All morph settings of a statement form one morph
// modifier per surface, targets in statement order.
//
// skin: a skin modifier over the skeleton at position SKELETON of the
// model's skeleton collection, with influences from a text file of lines
//   POSITION JOINT WEIGHT [JOINT WEIGHT]...
// POSITION is the number of a "v" line of the OBJ file (1 for the first);
// every vertex made from that position takes its influences, in the order
// listed. Positions without a line have no influences. '#' starts a
// comment. The skin comes after the morph in each surface's modifiers.
#include "rv/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace RvTools {

struct GeneralMeshSettings {
  struct Morph {
    std::string file;
    float weight = 0;
  };
  std::string file;
  std::string defaultMaterial;
  bool hasDefaultMaterial = false;
  std::vector<Morph> morphs;
  bool hasSkin = false;
  std::string skinFile;
  u32 skeleton = 0;
};

// The settings of a generalmesh statement (tokens from "generalmesh" on).
// False with a message for an unknown or incomplete setting.
bool parseGeneralMeshSettings(const std::vector<std::string>& tokens, GeneralMeshSettings& settings,
                              std::string& error);

// A general-mesh record with its type id from the statement's files, read
// through readFile; surface materials are looked up by name among the
// model's materials (their names in list order). False with a message for
// a file that cannot be read or parsed, a material name the list lacks, a
// morph target of another topology, and an influence line naming no
// position or holding a negative joint or a non-finite weight.
bool buildGeneralMeshRecord(const GeneralMeshSettings& settings,
                            const std::function<bool(const std::string& name, std::string& bytes)>& readFile,
                            const std::vector<std::string>& materialNames, std::vector<u8>& record,
                            std::string& error, std::vector<std::string>* warnings = nullptr);

}  // namespace RvTools
