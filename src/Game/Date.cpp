/*
 * Supplies today's UTC date from a replaceable clock and registers cDate's three properties with
 * the GUI's type system.
 */
#include "Game/Date.h"

#include "GUI/RTISystem/RTIProperties.h"

namespace {
UtcClock g_utcClock = &Rv::BigTime::utcTime;
}  // namespace

void setUtcClock(UtcClock clock) { g_utcClock = clock ? clock : &Rv::BigTime::utcTime; }

Rv::DateTime todayUtc() {
  Rv::DateTime today;
  today.set(g_utcClock());
  return today;
}

GUI_REGISTER(cDate, "cDate") {
  GUI_PROP(Year);
  GUI_PROP(Month);
  GUI_PROP(Day);
}
