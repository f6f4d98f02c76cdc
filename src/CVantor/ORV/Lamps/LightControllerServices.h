#pragma once
// A lamp controller as the display's events start it (`VTLightControllerBase`
// objects implement it): Onactivate starts its lamp effect.
#include "Engine/Interface.h"
#include "Engine/VTTarget.h"

class LightControllerServices : public Interface<LightControllerServices> {
 public:
  static constexpr const char* kInterfaceName = "LightControllerServices";

  static LightControllerServices* Of(VTTarget* object) {
    return object ? object->GetInterface<LightControllerServices>() : nullptr;
  }

  virtual void Onactivate() = 0;

 protected:
  ~LightControllerServices() override = default;
};
