#pragma once
// The table's nudge and tilt handling (`NudgeManager`): the table is
// tilted when its tilt limit is above 0 and the tilt count has reached it.
#include "rv/Types.h"

class NudgeServices {
 public:
  virtual s64 GetTilt() = 0;
  virtual s64 GetTiltLimit() = 0;
  // The tilt state reset and every Tiltable switched on again.
  virtual void FullReset() = 0;
  // TiltEnable / TiltDisable on every Tiltable element it collected, in
  // its collection order.
  virtual void TiltEnableAll() = 0;
  virtual void TiltDisableAll() = 0;

 protected:
  ~NudgeServices() = default;
};
