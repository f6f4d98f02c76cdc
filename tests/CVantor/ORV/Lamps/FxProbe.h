#pragma once
// "FxProbe": a lamp program that records its applications (the keep flag
// of each) and writes every slot of the controller as a running light
// without delays would.
#include "Lamps/LampFx.h"

#include "Engine/VTRegistration.h"

#include <vector>

class FxProbe : public LampFx {
  VT_TARGET(FxProbe, LampFx)
  void Apply(Table::SimpleLightController* controller, bool keep) override;
  std::vector<bool> applies;
  std::vector<Table::SimpleLightController*> controllers;
};
