#pragma once
// A stand-in of the operator menu's adjustments ("SettingsHandler") with
// the operations the table engine runs: nothing to apply, difficulty and
// preset 0. Replaced by the operator menu's class of the same name.
#include "Ball/TableFrameServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class SettingsHandler : public VTTarget, public SettingsServices {
  VT_TARGET(SettingsHandler, VTTarget)

  void ApplyAllSettings() override {}
  s32 GetDifficulty() override { return 0; }
  s32 GetPreset() override { return 0; }
};
