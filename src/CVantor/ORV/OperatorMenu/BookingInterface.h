#pragma once
// The objects through which table logic counts audits (Booking.h). Each
// refers to one audit and hands its slots to that audit's settings handler,
// so every write changes the since-reset and the all-time value alike (and
// none is made in the multiplayer kinds 1 and -1). An interface whose audit
// is "None", or not bound to a handler, ignores its slots.
//
//   BookingInterface_INT     "inc", "add", "set", "setMax" (s64); "get"
//                            raises "valueActual" then "valueAllTime"
//   BookingInterface_String  "set" (text); "get" as above, as texts
//   BookingInterface_Time    "add" (seconds); "startTimer" takes the
//                            engine time; "addTimeAndRestartTimer" adds the
//                            time since then when it is above 0 and starts
//                            again from the engine time
#include "OperatorMenu/Booking.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class BookingInterface_INT : public VTTarget {
  VT_TARGET(BookingInterface_INT, VTTarget)
  VT_FIELD(BookingINT*, Booking, nullptr)
  VT_SIGNAL(s64, valueActual)
  VT_SIGNAL(s64, valueAllTime)

  void Oninc();
  void Onadd(const s64& value);
  void Onset(const s64& value);
  void OnsetMax(const s64& value);
  void Onget();
};

class BookingInterface_String : public VTTarget {
  VT_TARGET(BookingInterface_String, VTTarget)
  VT_FIELD(BookingString*, Booking, nullptr)
  VT_SIGNAL(VTUcs2, valueActual)
  VT_SIGNAL(VTUcs2, valueAllTime)

  void Onset(const VTUcs2& value);
  void Onget();
};

class BookingInterface_Time : public VTTarget {
  VT_TARGET(BookingInterface_Time, VTTarget)
  VT_FIELD(BookingTIME*, Booking, nullptr)

  void Initialize() override { m_startTime = 0.0f; }
  void Onadd(const f32& seconds);
  void OnstartTimer();
  void OnaddTimeAndRestartTimer();

  f32 GetStartTime() const { return m_startTime; }

 private:
  f32 m_startTime = 0.0f;
};
