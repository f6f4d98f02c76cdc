#pragma once
// The table's controller (`VTController`).
#include "rv/Types.h"

class ControllerServices {
 public:
  // The left motor at the strength (0 to 1) for the duration in seconds;
  // nothing while the controller's vibration is switched off.
  virtual void SetLeftVibration(f32 duration, f32 strength) = 0;

 protected:
  ~ControllerServices() = default;
};
