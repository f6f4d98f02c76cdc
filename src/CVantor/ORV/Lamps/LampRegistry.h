#pragma once
// Lamps: the table engine (`VTTable`) owns the table's lamp registry
// (`AllLightController`, of the lamps' library: Lamps/AllLightController.h,
// given the table host when the table has one) and drives it through
// LampRegistry at three points: InitAllCtrl1 at the end of its Initialize
// phase (after the objects' Initialize, before their PostInitialize),
// InitAllCtrl2 before the processing of its first frame (not when a stored
// state was restored before it), and ResetAll first in its reset (the game
// flow's ResetAllLights is the same). The lamp objects reach the registry
// through LampTableServices::Of(engine), null for an engine that is not a
// table.
#include "rv/Types.h"

class AllLightController;

class LampRegistry {
 public:
  virtual void InitAllCtrl1() = 0;
  virtual void InitAllCtrl2() = 0;
  virtual void ResetAll() = 0;
  // The table-wide lamp controller's priority (1 in normal play; the tilt
  // handling raises it), and its lamps marked for a new choice.
  virtual s32 GetAllPriority() = 0;
  virtual void SetAllPriority(s32 priority) = 0;
  virtual void SetAllLightsDirty() = 0;

 protected:
  ~LampRegistry() = default;
};
