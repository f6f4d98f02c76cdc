#pragma once
// The table of the logic-state fuzz target: timers (one calling back two
// counters, another timer and itself), stopwatches and the counters, set up
// as a table sets up its objects.
#include "Logic/Stopper.h"
#include "Logic/Timer.h"
#include "Logic/VTAlarmable.h"

#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "support/EngineStateFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzlogic {

inline constexpr const char kTarget[] = "fuzz_logic_state";

inline void check(bool condition) { rvtest::fuzzCheck(condition, kTarget); }

// Counts its alarms and arms the timer again now and then.
class FuzzAlarmCounter : public VTTarget, public VTAlarmable {
  VT_TARGET(FuzzAlarmCounter, VTTarget)
  void Alarmed(Timer* timer) override {
    check(timer != nullptr);
    if (++alarms % 3 == 0) timer->OnsetAlarmDelta(0.02f);
  }
  int alarms = 0;
};

struct Table {
  static constexpr int kTimers = 4;
  static constexpr int kStoppers = 2;
  Timer* timers[kTimers] = {};
  Stopper* stoppers[kStoppers] = {};
};

inline VTTarget* add(VTEngine& engine, const char* type, const std::string& id) {
  return rvtest::fuzzAddObject(engine, type, id, kTarget);
}

inline Table buildTable(VTEngine& engine) {
  engine.SetSaveVersion(16);
  Table t;
  for (int i = 0; i < Table::kTimers; ++i) t.timers[i] = static_cast<Timer*>(add(engine, "Timer", "t" + std::to_string(i)));
  for (int i = 0; i < Table::kStoppers; ++i) {
    t.stoppers[i] = static_cast<Stopper*>(add(engine, "Stopper", "s" + std::to_string(i)));
  }
  VTTarget* c0 = add(engine, "FuzzAlarmCounter", "c0");
  VTTarget* c1 = add(engine, "FuzzAlarmCounter", "c1");
  t.timers[0]->AddCallback(c0);
  t.timers[0]->AddCallback(c1);
  t.timers[0]->AddCallback(t.timers[1]);
  t.timers[0]->AddCallback(t.timers[0]);
  t.timers[1]->SetprocessEnabled(true);
  t.timers[2]->SetskipHotseat(true);
  rvtest::fuzzStartTable(engine);
  return t;
}

}  // namespace fuzzlogic
