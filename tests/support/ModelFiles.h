#pragma once
// The model writer's file reader over files held in memory (name to
// contents), for the tests' generated models: a name not held is not
// found. The reader refers to the map, which must outlive it.
#include "lib/ModelWriter.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace rvtest {

inline RvTools::ModelFileReader modelFilesReader(const std::map<std::string, std::string>& files) {
  return [&files](const std::string& name, std::string& bytes) {
    auto found = files.find(name);
    if (found == files.end()) return false;
    bytes = found->second;
    return true;
  };
}

// A unit quad in the XY plane, with texture coordinates over it: the mesh
// of the GUI tests' planes.
inline const char* const kUnitQuadObj =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";

// The model file that modelpack writes from that text; its meshes may name
// "quad.obj" (the unit quad), any other file comes from `read`. Empty, with
// the message in `error`, when the text or a file is refused.
inline std::string writeQuadModel(const std::string& text, const RvTools::ModelFileReader& read, std::string& error) {
  const RvTools::ModelFileReader files = [&read](const std::string& name, std::string& bytes) {
    if (name == "quad.obj") {
      bytes = kUnitQuadObj;
      return true;
    }
    return read(name, bytes);
  };
  RvTools::ModelDescription model;
  std::vector<u8> bytes;
  if (!RvTools::parseModelText(text, files, model, error) || !RvTools::writeModel(model, bytes, error)) return {};
  return std::string(bytes.begin(), bytes.end());
}

// A reader of the files in `files` (name to contents) and, for any other
// name, of the effects of the sources (<sourceDir>/data/effects/<name>);
// it refers to both, which must outlive it.
inline RvTools::ModelFileReader sourceEffectsReader(const std::string& sourceDir,
                                                   const std::map<std::string, std::string>& files) {
  return [&sourceDir, &files](const std::string& name, std::string& bytes) {
    const auto found = files.find(name);
    if (found != files.end()) {
      bytes = found->second;
    } else {
      std::ifstream in(sourceDir + "/data/effects/" + name, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return !bytes.empty();
  };
}

// writeQuadModel with the effects of the sources (<sourceDir>/data/effects/<name>).
inline std::string writeQuadModelWithEffects(const std::string& text, const std::string& sourceDir,
                                             std::string& error) {
  const std::map<std::string, std::string> none;
  return writeQuadModel(text, sourceEffectsReader(sourceDir, none), error);
}

}  // namespace rvtest
