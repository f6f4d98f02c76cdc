#pragma once
// TableNudgeInterface ("TableNudgeInterface"): the table's logic shakes the
// table as a player's nudge does. "X" and "Y" (0.5 each, set as properties
// or through "setX" and "setY") are the push along the physics scene's x
// and z axes; "nudge" hands them unchanged to the table engine's Nudge
// (TableServices), which ignores a push below 1e-6 on both axes and
// otherwise vibrates the controller and asks the host to shake, which the
// host refuses while a shake still runs. Neither value is saved.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class TableNudgeInterface : public VTTarget {
  VT_TARGET(TableNudgeInterface, VTTarget)
  VT_FIELD(f32, X, 0.5f)
  VT_FIELD(f32, Y, 0.5f)

  void OnsetX(const f32& x) { m_X = x; }
  void OnsetY(const f32& y) { m_Y = y; }
  void SlotHandlernudge();
};
