#pragma once
// Shared by the saved-bytes fixture tests of each test binary: an engine
// with one object of every instantiable registered class (not initialized)
// and engines read from skeleton files and engine-state files.
#include "support/RegistryDump.h"

#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include "rv/MemoryInputStream.h"

#include <fstream>
#include <sstream>
#include <string>

namespace rvtest {

inline std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

// One object of every class that has a factory, in registry order, named
// after its class.
inline void addEveryClass(VTEngine& engine) {
  VTTypeInitializer::Get().InitializeTypes();
  VTTypeMap& registry = VTTarget::GetRegistry();
  registry.Sort();
  for (s32 i = 0; i < registry.GetCount(); ++i) {
    const VTTargetDesc* d = registry.GetValue(i);
    if (!d->factory) continue;
    engine.AddObject(d->name, d->name, d->name, false);
  }
}

// A skeleton file's engine ("failed" when it does not load).
inline std::string skeletonDump(const std::string& path, bool binary) {
  const std::string bytes = fileBytes(path);
  Rv::MemoryInputStream stream(reinterpret_cast<const u8*>(bytes.data()), static_cast<s32>(bytes.size()));
  VTEngine engine(64);
  const bool ok = binary ? engine.ParseBin(stream, true) : engine.ParseTxt(stream, true);
  return std::string(ok ? "loaded\n" : "failed\n") + engineStateDump(engine);
}

}  // namespace rvtest
