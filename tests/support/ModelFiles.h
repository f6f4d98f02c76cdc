#pragma once
// The model writer's file reader over files held in memory (name to
// contents), for the tests' generated models: a name not held is not
// found. The reader refers to the map, which must outlive it.
#include "lib/ModelWriter.h"

#include <map>
#include <string>

namespace rvtest {

inline RvTools::ModelFileReader modelFilesReader(const std::map<std::string, std::string>& files) {
  return [&files](const std::string& name, std::string& bytes) {
    auto found = files.find(name);
    if (found == files.end()) return false;
    bytes = found->second;
    return true;
  };
}

}  // namespace rvtest
