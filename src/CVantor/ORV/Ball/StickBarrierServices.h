#pragma once
// The stuck-ball watchdog (`StickBarrier` objects implement it); the balls
// use the first object of their engine that implements it.
#include "Engine/Interface.h"
#include "Engine/VTEngine.h"

#include "rv/Types.h"

class StickBarrierServices : public Interface<StickBarrierServices> {
 public:
  static constexpr const char* kInterfaceName = "StickBarrierServices";

  // The ball (by number) changed its captured state: its stuck-ball timer
  // starts again.
  virtual void ResetBallStickTimer(s64 ball) = 0;
  // The per-frame check, which the table runs after the timers', the
  // sensors' and the nudge handling, before the animation notifications.
  virtual void Process() = 0;
  // The table's every reset sets the watchdog's running value back to its
  // configured start value; the watchdog keeps none apart from its stick
  // timers, which its own reset restarts.
  virtual void ResetRunningValue() = 0;
  // Bit n set while ball n lies in one of the watchdog's legal sensors (as
  // its last Process found); the camera manager does not follow those.
  virtual u32 GetLegalBalls() const = 0;

 protected:
  ~StickBarrierServices() override = default;
};

// The table's watchdog: the first object of the engine that implements
// StickBarrierServices; null when there is none.
StickBarrierServices* FindStickBarrier(VTEngine& engine);
// The same for a table at load, which needs one: a table without a
// "StickBarrier" is refused (Rv::LoadError with the reason).
StickBarrierServices& RequireStickBarrier(VTEngine& engine);
