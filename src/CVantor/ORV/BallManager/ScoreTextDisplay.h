#pragma once
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

class ScoreTextDisplay {
 public:
  // Queues the runtime message (the interface takes its own reference).
  virtual void AddMsg(VTTarget&) = 0;
  // Empties the queue.
  virtual void Clear() = 0;
  // Switches the interface on.
  virtual void On() = 0;
  // The queued runtime message with that key (a template's name), or null.
  virtual VTTarget* FindMsg(const VTStr&) = 0;

 protected:
  ~ScoreTextDisplay() = default;
};
