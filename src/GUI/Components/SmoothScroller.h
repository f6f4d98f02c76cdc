#pragma once
// cSmoothScroller: a one-dimensional position that eases toward a target:
// it accelerates up to its maximum speed, cruises, and brakes so that it
// stops on the target (never past it). Pushed off its target (a velocity
// with the position on the target) it brakes and comes back, unless its
// owner moves the target on. Dials and scrolling texts own one,
// set its target and call Update every frame; they set the fields
// directly.
#include "rv/Types.h"

class cSmoothScroller {
 public:
  void Update(f32 dt);

  f32 m_Position = 0;
  f32 m_Target = 0;
  f32 m_Velocity = 0;
  f32 m_MaxSpeed = 1.0f;
  f32 m_Acceleration = 5.0f;
  f32 m_Deceleration = 5.0f;
};
