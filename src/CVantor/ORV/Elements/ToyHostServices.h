#pragma once
#include "Ball/ToyRenderer.h"

#include "Engine/VTEngine.h"

#include <memory>

class ToyHostServices {
 public:
  static ToyHostServices* Of(VTEngine* engine) { return engine ? engine->Services().Get<ToyHostServices>() : nullptr; }

  // A new renderer, already handed to the table host, which binds it to
  // the table model once the table is loaded, advances it every frame,
  // resets it with the table and streams it with the table state; the
  // caller owns it (the host forgets a renderer that is destroyed). Null
  // when the host cannot make one.
  virtual std::unique_ptr<ToyRenderer> NewToyRenderer() = 0;

 protected:
  ~ToyHostServices() = default;
};
