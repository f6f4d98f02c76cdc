#pragma once
// The GUI tests' models: writeQuadModel (support/ModelFiles.h) whose other
// files are the project's effects (data/effects).
#include "support/Command.h"
#include "support/ModelFiles.h"
#include "support/TestPaths.h"

#include <string>

namespace rvtest {

inline std::string writeQuadModelWithEffects(const std::string& text, std::string& error) {
  const RvTools::ModelFileReader effects = [](const std::string& name, std::string& bytes) {
    bytes = readFile(std::string(RV_SOURCE_DIR) + "/data/effects/" + name);
    return !bytes.empty();
  };
  return writeQuadModel(text, effects, error);
}

}  // namespace rvtest
