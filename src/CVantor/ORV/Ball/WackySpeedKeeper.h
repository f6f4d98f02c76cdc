#pragma once
// WackySpeedKeeper ("WackySpeedKeeper"): keeps the speed of the balls
// attached to it inside a band. Once per frame (queue 4, after the
// physics steps) every attached ball slower than min_speed or faster than
// max_speed is brought toward speed along its own direction (a resting
// ball along (1, 1, 0)): its new speed is s x smooth_change + (1 -
// smooth_change) x speed, so smooth_change 0 jumps to the target and
// values toward 1 approach it geometrically. The blend term (1 -
// smooth_change) x speed is taken at every reset, so a new speed takes
// effect at the next reset.
//
// Processing runs exactly while a ball is attached: "attach" enables it,
// the last "detach" disables it, "disableProcess" and the reset detach
// every ball; after a load it follows the loaded ball list.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class WackySpeedKeeper : public VTProcessableTarget {
  VT_TARGET(WackySpeedKeeper, VTProcessableTarget)
  // The attached ball numbers, in attaching order.
  VT_FIELD(Rv::DynamicArray<s64>, Balls)
  VT_FIELD(f32, min_speed, 0.2f)
  VT_FIELD(f32, speed, 0.3f)
  VT_FIELD(f32, max_speed, 5.0f)
  VT_FIELD(f32, smooth_change, 0.0f)

  // Attaches ball n once (and enables processing).
  void Onattach(const s64& ball);
  // Detaches ball n; processing stops with the last ball.
  void Ondetach(const s64& ball);

  void Initialize() override;
  bool PostLoad() override;
  void Reset() override;
  // Enabled only while a ball is attached.
  void EnableProcess() override;
  // Detaches every ball.
  void DisableProcess() override;
  void Process(f32 dt) override;

  f32 GetBlendTerm() const { return m_blend; }

 private:
  f32 m_blend = 0.3f;  // (1 - smooth_change) x speed at the last reset
  TableServices* m_table = nullptr;
};
