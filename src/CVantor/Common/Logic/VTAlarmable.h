#pragma once
// VTAlarmable: the alarm-callback interface. A timer calls Alarmed on every
// object listed in its "Callbacks" when its alarm fires, after raising its
// signal "alarm". A class offers it with
//
//   class Delayer : public VTTarget, public VTAlarmable { ... };
//   VT_REGISTER(Delayer, "Delayer") { ...; r.Implements<VTAlarmable>(VTAlarmable::kInterfaceName); }
//
// and is found through VTTarget::GetInterface<VTAlarmable>(); objects whose
// class does not offer it are passed over by the timer.
#include "Engine/Interface.h"

class Timer;

class VTAlarmable : public Interface<VTAlarmable> {
 public:
  static constexpr const char* kInterfaceName = "VTAlarmable";

  // The timer's alarm fired; the timer may be changed from here (cancelled,
  // re-armed, paused, its "Callbacks" edited).
  virtual void Alarmed(Timer* timer) = 0;
};
