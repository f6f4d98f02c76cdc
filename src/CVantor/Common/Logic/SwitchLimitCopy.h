#pragma once
// The switch-limit copy: fills an array with the limits of a switch, once
// on request and, when so set, at every table reset.
//
//   SetupArrayFromSwitchForPravix (that name)
//     properties  autoCopy (bool, true), switch (SwitchBase), array
//                 (ArrayBase); all saved
//     slot        copy (void)
//
// copy: array's SetItemAsFloat(i, switch's GetLimit(i)) for i from 0 up to
// the switch's size, ascending, and no further than the array's size; the
// array stores a float its own way (an integer array adds 0.5 and
// truncates toward zero) and its other items keep their values. Reset
// copies when autoCopy is set; the object resets after every object of the
// engine's default reset priority (at kResetPriority), so that the array's
// own reset, which puts back its initial items, does not undo the copy
// wherever the skeleton lists the two. Without both references copy does
// nothing; Initialize says so once in the "selection" log.
#include "Routing/Array.h"
#include "Routing/Switch.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class SetupArrayFromSwitchForPravix : public VTTarget {
  VT_TARGET(SetupArrayFromSwitchForPravix, VTTarget)
  VT_FIELD(bool, autoCopy, true)
  VT_FIELD(SwitchBase*, switch, nullptr)
  VT_FIELD(ArrayBase*, array, nullptr)

 public:
  // One above the engine's default of 128.
  static constexpr u8 kResetPriority = 129;

  SetupArrayFromSwitchForPravix() { m_resetPriority = kResetPriority; }

  void Oncopy();

  void Initialize() override;
  void Reset() override;
};
