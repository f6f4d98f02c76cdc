#pragma once
// SysEvent ("SysEvent"): the table's logic switches the on-screen launch
// button on or off. "trigger" sends, when the GUI has registered its
// OSBInterface, the launch button's state straight to it: "type"
// "launchbutton_start" shows it (on, enabled, default position, no
// textures), "launchbutton_stop" hides it (the same, off); any other type
// text (compared exactly) does nothing. The table engine's record of the
// button is not changed, so the stored game keeps the last state an
// OnScreenButtons object gave. "type" (VTStr, empty) is saved.
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

class SysEvent : public VTTarget {
  VT_TARGET(SysEvent, VTTarget)
  VT_FIELD(VTStr, type)

  virtual void OnInitialize() {}
  void Ontrigger();
};
