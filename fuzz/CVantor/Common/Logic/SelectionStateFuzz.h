#pragma once
// The table of the selection-state fuzz target: shuffle-bag switches (some
// outputs connected, one whose window covers its bag, one with nothing
// connected), bit fields of two sizes (one outside the hot-seat exchange)
// and a passive view of one of them, set up as a table sets up its objects.
#include "Logic/BooleanField.h"
#include "Logic/CircularRandomSwitch.h"

#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "support/EngineStateFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzselection {

inline constexpr const char kTarget[] = "fuzz_selection_state";

inline void check(bool condition) { rvtest::fuzzCheck(condition, kTarget); }

// Counts what reaches each of its numbered slots.
class FuzzSelectionSink : public VTTarget {
  VT_TARGET(FuzzSelectionSink, VTTarget)
  static constexpr s32 kSlots = 32;
  void OnHit(int k) {
    ++hits[k];
    ++total;
  }
  int hits[kSlots] = {};
  int total = 0;
};

struct Table {
  static constexpr int kSwitches = 3;
  CircularRandomSwitchBase* switches[kSwitches] = {};
  // The connected outputs of each switch, as bits.
  u32 connected[kSwitches] = {};
  BooleanField* fields[2] = {};
  BooleanFieldPassiveInterface* view = nullptr;
  FuzzSelectionSink* sinks[kSwitches] = {};
};

inline VTTarget* add(VTEngine& engine, const char* type, const std::string& id) {
  return rvtest::fuzzAddObject(engine, type, id, kTarget);
}

inline Table buildTable(VTEngine& engine) {
  engine.SetSaveVersion(16);
  Table t;
  const char* types[Table::kSwitches] = {"CircularRandomSwitchINTX8", "CircularRandomSwitchVOIDX4",
                                         "CircularRandomSwitchVOIDX32"};
  const u32 outputs[Table::kSwitches] = {0b10110101u, 0b0111u, 0u};
  for (int i = 0; i < Table::kSwitches; ++i) {
    t.switches[i] = static_cast<CircularRandomSwitchBase*>(add(engine, types[i], "r" + std::to_string(i)));
    t.sinks[i] = static_cast<FuzzSelectionSink*>(add(engine, "FuzzSelectionSink", "k" + std::to_string(i)));
    t.connected[i] = outputs[i];
    for (int n = 0; n < 32; ++n) {
      if ((outputs[i] >> n) & 1u) {
        check(VTTarget::Connect(t.switches[i], static_cast<u32>(n), t.sinks[i], static_cast<u32>(n), 0));
      }
    }
  }
  t.switches[0]->SetminDistance(2);
  t.switches[1]->SetminDistance(5);
  t.fields[0] = static_cast<BooleanField*>(add(engine, "BooleanFieldX8", "f0"));
  t.fields[1] = static_cast<BooleanField*>(add(engine, "BooleanFieldX18", "f1"));
  t.fields[1]->SetskipHotseat(true);
  t.view = static_cast<BooleanFieldPassiveInterface*>(add(engine, "BooleanFieldPassiveInterfaceX2", "v"));
  t.view->Setfield(t.fields[1]);
  rvtest::fuzzStartTable(engine);
  engine.SetRandomSeed(7);
  return t;
}

}  // namespace fuzzselection
