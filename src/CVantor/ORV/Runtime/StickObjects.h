#pragma once
// Two small controller objects outside the flipper and launch path.
//
// DEBUG_Stick_Interface ("DEBUG_Stick_Interface"), processed in queue 4:
// forwards the raw thumb-stick axes of the input record as float signals
// whenever one changed since the frame before, in the order right x, right
// y, left x, left y. After a reset the last values are 0, so the first
// frame reports every axis that is not exactly 0; switching processing off
// and on keeps them.
//
// ControlMethod ("ControlMethod"): the slot getFreeViewControlMethod asks
// the host for the player's free-view control method and answers at once
// with one signal: 0 thumb stick, 1 gyroscope, 2 other. Any other answer
// is taken as "other".
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class DEBUG_Stick_Interface : public VTProcessableTarget {
  VT_TARGET(DEBUG_Stick_Interface, VTProcessableTarget)
  VT_SIGNAL(f32, leftThumbStickY)
  VT_SIGNAL(f32, leftThumbStickX)
  VT_SIGNAL(f32, rightThumbStickY)
  VT_SIGNAL(f32, rightThumbStickX)

  void Process(f32 dt) override;
  void Reset() override;

 private:
  f32 m_rightX = 0.0f;
  f32 m_rightY = 0.0f;
  f32 m_leftX = 0.0f;
  f32 m_leftY = 0.0f;
};

class ControlMethod : public VTTarget {
  VT_TARGET(ControlMethod, VTTarget)
  VT_SIGNAL(VTVoid, Thumbstic_FreeViewControlMethod)
  VT_SIGNAL(VTVoid, Gyro_FreeViewControlMethod)
  VT_SIGNAL(VTVoid, Other_FreeViewControlMethod)

  void OngetFreeViewControlMethod();
};
