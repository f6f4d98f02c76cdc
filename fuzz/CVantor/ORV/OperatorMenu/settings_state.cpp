// The settings handler and its audits in saved state over arbitrary bytes
// (the storage group of the adjustments travels with the state): the load
// either refuses the buffer or gives a state that saves and loads back;
// loaded or refused, the audits count, reset and show their texts, and the
// storage keeps its three groups.
#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"
#include "OperatorMenu/SettingsHandler.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Audits {
  SettingsHandler* handler = nullptr;
  Booking* count = nullptr;
  Booking* time = nullptr;
  Booking* percent = nullptr;
  VTTarget* counter = nullptr;
  VTTarget* timer = nullptr;
};

Audits build(VTEngine& engine) {
  const char* target = "fuzz_settings_state";
  Audits a;
  a.count = static_cast<Booking*>(rvtest::fuzzAddObject(engine, "BookingINT", "n", target));
  a.time = static_cast<Booking*>(rvtest::fuzzAddObject(engine, "BookingTIME", "t", target));
  a.percent = static_cast<Booking*>(rvtest::fuzzAddObject(engine, "BookingPercent", "p", target));
  static_cast<BookingPercent*>(a.percent)->Setpart(a.time);
  static_cast<BookingPercent*>(a.percent)->Settotal(static_cast<BookingINT*>(a.count));
  auto* counter = static_cast<BookingInterface_INT*>(rvtest::fuzzAddObject(engine, "BookingInterface_INT", "i", target));
  counter->SetBooking(static_cast<BookingINT*>(a.count));
  auto* timer = static_cast<BookingInterface_Time*>(rvtest::fuzzAddObject(engine, "BookingInterface_Time", "ti", target));
  timer->SetBooking(static_cast<BookingTIME*>(a.time));
  a.counter = counter;
  a.timer = timer;
  a.handler = static_cast<SettingsHandler*>(rvtest::fuzzAddObject(engine, "SettingsHandler", "settings", target));
  rvtest::fuzzStartTable(engine);
  return a;
}

void run(VTEngine& engine, Audits& a) {
  SettingsHandler& h = *a.handler;
  const s32 groups = SettingsTableOf(&engine).SettingsStorage().GetGroupCount();
  static_cast<BookingInterface_INT*>(a.counter)->Oninc();
  engine.SetTime(engine.GetTime() + 2.0f);
  static_cast<BookingInterface_Time*>(a.timer)->OnaddTimeAndRestartTimer();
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
  rvtest::fuzzEngineState(data, size, "fuzz_settings_state", build, run);
  return 0;
}
