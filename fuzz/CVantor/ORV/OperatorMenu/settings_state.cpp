// The settings handler and its audits in saved state over arbitrary bytes
// (the storage group of the adjustments travels with the state): the load
// either refuses the buffer or gives a state that saves and loads back;
// loaded or refused, the audits count, reset and show their texts, and the
// storage keeps its three groups.
#include "support/SettingsStateRig.h"

#include <cstddef>
#include <cstdint>

namespace {

void run(VTEngine& engine, rvtest::SettingsStateRig& a) {
  SettingsHandler& h = *a.handler;
  const s32 groups = SettingsTableOf(&engine).SettingsStorage().GetGroupCount();
  a.counter->Oninc();
  engine.SetTime(engine.GetTime() + 2.0f);
  a.timer->OnaddTimeAndRestartTimer();
  (void)a.count->GetValue();
  (void)a.time->GetValue();
  (void)a.percent->GetValue();
  h.OnresetBookings();
  rvtest::fuzzCheck(h.GetBooking(a.count).first.AsInt() == 0, "fuzz_settings_state");
  (void)h.GetStatValue(0, true);
  (void)h.GetPreset();
  rvtest::fuzzCheck(SettingsTableOf(&engine).SettingsStorage().GetGroupCount() == groups, "fuzz_settings_state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, "fuzz_settings_state", rvtest::buildSettingsState, run);
  return 0;
}
