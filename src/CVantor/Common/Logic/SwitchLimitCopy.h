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
// copies when autoCopy is set. Without both references copy does nothing;
// Initialize says so once in the "selection" log.
#include "Routing/Array.h"
#include "Routing/Switch.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class SetupArrayFromSwitchForPravix : public VTTarget {
  VT_TARGET(SetupArrayFromSwitchForPravix, VTTarget)
  VT_FIELD(bool, autoCopy, true)
  VT_FIELD(SwitchBase*, switch, nullptr)
  VT_FIELD(ArrayBase*, array, nullptr)

 public:
  void Oncopy();

  void Initialize() override;
  void Reset() override;
};
