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
#include "TableServices.h"
#include "VTProcessableTarget.h"
#include "VTRegistration.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class WackySpeedKeeper : public VTProcessableTarget<kVTProcessInterpolators> {
  VT_TARGET(WackySpeedKeeper, VTProcessableTarget<kVTProcessInterpolators>)

  Rv::DynamicArray<s64>* GetBalls() { return &m_balls; }
  void SetBalls(const Rv::DynamicArray<s64>& v) { m_balls = v; }
  f32* Getmin_speed() { return &m_minSpeed; }
  void Setmin_speed(const f32& v) { m_minSpeed = v; }
  f32* Getspeed() { return &m_speed; }
  void Setspeed(const f32& v) { m_speed = v; }
  f32* Getmax_speed() { return &m_maxSpeed; }
  void Setmax_speed(const f32& v) { m_maxSpeed = v; }
  f32* Getsmooth_change() { return &m_smoothChange; }
  void Setsmooth_change(const f32& v) { m_smoothChange = v; }

  void SlotHandlerenableProcess() { EnableProcess(); }
  void SlotHandlerdisableProcess() { DisableProcess(); }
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
  Rv::DynamicArray<s64> m_balls;
  f32 m_minSpeed = 0.2f;
  f32 m_speed = 0.3f;
  f32 m_maxSpeed = 5.0f;
  f32 m_smoothChange = 0.0f;
  f32 m_blend = 0.3f;  // (1 - smooth_change) x speed at the last reset
  TableServices* m_table = nullptr;
};
