#pragma once
// The table of the settings handler's saved-state fuzz target and of the
// test that writes its seeds: an integer, a time and a percentage audit,
// an interface counting each of the first two, and the handler, started as
// a table starts them (on a plain engine, whose storage is the handler's
// neutral one).
#include "OperatorMenu/Booking.h"
#include "OperatorMenu/BookingInterface.h"
#include "OperatorMenu/SettingsHandler.h"

#include "support/EngineStateFuzz.h"

namespace rvtest {

struct SettingsStateRig {
  SettingsHandler* handler = nullptr;
  BookingINT* count = nullptr;
  BookingTIME* time = nullptr;
  BookingPercent* percent = nullptr;
  BookingInterface_INT* counter = nullptr;
  BookingInterface_Time* timer = nullptr;
};

inline SettingsStateRig buildSettingsState(VTEngine& engine) {
  const char* target = "fuzz_settings_state";
  SettingsStateRig a;
  a.count = static_cast<BookingINT*>(fuzzAddObject(engine, "BookingINT", "n", target));
  a.time = static_cast<BookingTIME*>(fuzzAddObject(engine, "BookingTIME", "t", target));
  a.percent = static_cast<BookingPercent*>(fuzzAddObject(engine, "BookingPercent", "p", target));
  a.percent->Setpart(a.time);
  a.percent->Settotal(a.count);
  a.counter = static_cast<BookingInterface_INT*>(fuzzAddObject(engine, "BookingInterface_INT", "i", target));
  a.counter->SetBooking(a.count);
  a.timer = static_cast<BookingInterface_Time*>(fuzzAddObject(engine, "BookingInterface_Time", "ti", target));
  a.timer->SetBooking(a.time);
  a.handler = static_cast<SettingsHandler*>(fuzzAddObject(engine, "SettingsHandler", "settings", target));
  fuzzStartTable(engine);
  return a;
}

}  // namespace rvtest
