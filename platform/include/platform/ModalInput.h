#pragma once
// A modal layer of the window (the on-screen keyboard): while it takes
// input, the window hands it every input event (keys, text, mouse,
// fingers) before anything else, and what it takes reaches nobody else;
// the window draws it over each presented frame.
#include "rv/Types.h"

namespace Rv::Platform {

class ModalInput {
 public:
  virtual ~ModalInput() = default;
  virtual bool takesInput() const = 0;
  // An SDL_Event; the window's size in screen units. True when taken.
  virtual bool onInputEvent(const void* sdlEvent, s32 windowWidth, s32 windowHeight) = 0;
  // Drawn into the bound frame buffer of that size in pixels.
  virtual void drawOver(s32 width, s32 height) const = 0;
};

}  // namespace Rv::Platform
