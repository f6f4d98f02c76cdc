#pragma once
// The table engine's part: where its lamp switcher is. Reached like
// TableServices: LampHostServices::Of(engine) is null for an engine that is
// not a table.
#include "Ball/LampOnOffServices.h"

#include "Engine/VTEngine.h"

class LampHostServices {
 public:
  static LampHostServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<LampHostServices>() : nullptr; }

  // The engine's first "GlobalLampOnOffHandler" object; null when it has
  // none (or that object switches no lamps).
  virtual LampOnOffServices* GetLampOnOffHandler() = 0;

 protected:
  ~LampHostServices() = default;
};
