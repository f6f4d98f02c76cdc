#pragma once
// HowToPlayInterface ("HowToPlayInterface"): the table data's end of the
// table guide. The table engine keeps the table's one object of the class
// and raises its signals as the guide screens drive it: "start" (after the
// table was reset), "page" (s64, the page the screen turns to) and
// "finish" (after the display was cleared). No state.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

class HowToPlayInterface : public VTTarget {
  VT_TARGET(HowToPlayInterface, VTTarget)
  VT_SIGNAL(VTVoid, start)
  VT_SIGNAL(s64, page)
  VT_SIGNAL(VTVoid, finish)

  void Start() { Raise(start); }
  void Page(s64 number) { Raise(page, number); }
  void Finish() { Raise(finish); }
};
