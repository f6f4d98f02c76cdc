// Timers and stopwatches in saved state over arbitrary bytes: the load
// either refuses the buffer or gives a state that saves and loads back;
// loaded or refused, every callback entry is an object of the engine or
// none, and the timers go on firing, pausing, continuing and resetting.
#include "LogicStateFuzz.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

using namespace fuzzlogic;

VT_REGISTER(FuzzAlarmCounter, "FuzzAlarmCounter") { r.Implements<VTAlarmable>(VTAlarmable::kInterfaceName); }

namespace {

void checkCallbacks(VTEngine& engine, const Table& t) {
  for (Timer* timer : t.timers) {
    const Rv::DynamicArray<VTTarget*>& callbacks = *timer->GetCallbacks();
    for (s32 i = 0; i < callbacks.count(); ++i) {
      VTTarget* entry = callbacks[i];
      check(!entry || engine.GetObject(entry->GetObjectIndex()) == entry);
    }
  }
}

void run(VTEngine& engine, Table& t) {
  checkCallbacks(engine, t);
  for (int frame = 0; frame < 6; ++frame) {
    engine.SetTime(engine.GetTime() + 0.01f);
    engine.ProcessQueue(kVTProcessTimers, 0.01f);
    Timer* timer = t.timers[frame % Table::kTimers];
    switch (frame) {
      case 0: timer->Onpause(); break;
      case 1: timer->Oncont(); break;
      case 2: timer->MulRemainingTime(0.5f); break;
      case 3: timer->OnalarmStatus(); break;
      default: timer->OnsetAlarmDelta(0.0f); break;
    }
    (void)timer->Remaining();
    for (Stopper* s : t.stoppers) s->OngetTime();
  }
  engine.Reset();
  for (Timer* timer : t.timers) check(!timer->IsAlarmed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, kTarget, buildTable, run);
  return 0;
}
