#pragma once
// The table engine (`VTTable`) as the lamp objects reach its lamp registry
// (Lamps/LampRegistry.h): LampTableServices::Of(engine), null for an engine
// that is not a table.
#include "Engine/VTEngine.h"

class AllLightController;

class LampTableServices {
 public:
  static LampTableServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<LampTableServices>() : nullptr; }

  // The registry the table engine owns (a plain member, no engine object).
  virtual AllLightController& GetLightController() = 0;

 protected:
  ~LampTableServices() = default;
};
