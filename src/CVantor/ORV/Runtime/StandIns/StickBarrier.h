#pragma once
// A stand-in of the stuck-ball watchdog ("StickBarrier") with the
// operations the table engine and the balls use: its frame checks nothing,
// its running value has nothing to go back to, and a ball's timer reset is
// taken and dropped. Replaced by the ball manager's class of the same
// name.
#include "Ball/TableFrameServices.h"
#include "Ball/TableServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class StickBarrier : public VTTarget, public StickBarrierServices, public StickBarrierFrameServices {
  VT_TARGET(StickBarrier, VTTarget)

  void ResetBallStickTimer(s64) override {}
  void Process() override {}
  void ResetRunningValue() override {}
};
