#pragma once
// Nudge and tilt: the table's tilt handling (`NudgeManager`) as the
// table frame calls it. The table keeps the engine's single object of type
// "NudgeManager" (Find, at its initialization; null when it has none).
// Nudge runs in a frame in which the controller reported a nudge gesture
// (and the operator menu is closed), before the processing queues; Process
// runs in every frame, after the timers' and the sensors' queues.
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "rv/PureString.h"

class NudgeHandler {
 public:
  static NudgeHandler* Find(VTEngine& engine) {
    return dynamic_cast<NudgeHandler*>(engine.GetTypeManager().GetSingleton(Rv::PureString("NudgeManager")));
  }

  virtual void Nudge() = 0;
  virtual void Process() = 0;

 protected:
  ~NudgeHandler() = default;
};
