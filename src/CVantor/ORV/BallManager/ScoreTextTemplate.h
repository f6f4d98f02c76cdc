#pragma once
#include "Engine/VTTarget.h"

class ScoreTextTemplate {
 public:
  // A new runtime message of the template, with no animation, no clip and
  // an empty text (reference count 0); null when it makes none.
  virtual VTTarget* MakeMessage() = 0;

 protected:
  ~ScoreTextTemplate() = default;
};
