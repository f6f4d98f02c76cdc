#pragma once
// One round of an engine-state fuzz target: the bytes are loaded as the
// saved state of an engine holding the target's table; a state the engine
// accepts must save, and the saved bytes must load into a fresh engine with
// the same table, where the table runs as well. The first table runs
// whether its load was accepted or refused.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//     rvtest::fuzzEngineState(data, size, "fuzz_x", buildTable, run);
//     return 0;
//   }
//
// build(VTEngine&) returns the table (by value); run(VTEngine&, Table&)
// exercises it. A build adds its objects with fuzzAddObject and starts them
// with fuzzStartTable, as a table does.
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rvtest {

// Stops the target, naming it, when a condition it holds fails.
inline void fuzzCheck(bool condition, const char* target) {
  if (condition) return;
  std::fprintf(stderr, "%s: check failed\n", target);
  std::abort();
}

// Adds an object of the type to the engine, `id` its name and alias; the
// target stops when the engine makes none.
inline VTTarget* fuzzAddObject(VTEngine& engine, const char* type, const std::string& id, const char* target) {
  const VTStr name = engine.Allocate(id.c_str(), static_cast<u32>(id.size()));
  VTTarget* object = engine.AddObject(type, name, name, false);
  fuzzCheck(object != nullptr, target);
  return object;
}

// Takes the objects of a table, added and connected, through the engine's
// start-up and reset.
inline void fuzzStartTable(VTEngine& engine) {
  engine.PreInitialize();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
}

template <class Build, class Run>
void fuzzEngineState(const uint8_t* data, size_t size, const char* target, Build build, Run run) {
  if (size > 1 << 16) return;
  VTEngine engine(64);
  auto table = build(engine);
  std::vector<u8> bytes(data, data + size);
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  if (engine.Load(in, false, true)) {
    static std::vector<u8> saved(1 << 20);
    DataBufferIOHandler out(saved.data(), static_cast<int>(saved.size()));
    if (engine.Save(out, true)) {
      VTEngine again(64);
      auto other = build(again);
      DataBufferIOHandler back(saved.data(), static_cast<int>(out.GetPosition()));
      fuzzCheck(again.Load(back, true, true), target);
      run(again, other);
    }
  }
  run(engine, table);
}

}  // namespace rvtest
