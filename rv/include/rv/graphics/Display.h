#pragma once
// Rv::Display: the output surface by its size in pixels. The graphics
// context and the drawing helper take the back buffer's height from it;
// the display manager writes new sizes into it when the display is resized.
#include "rv/Types.h"

namespace Rv {

namespace Platform {
class GlContext;
}

struct DisplayConfig {
  int width = 0;   // pixels
  int height = 0;
};

class Display {
 public:
  explicit Display(const DisplayConfig& config) : width(config.width), height(config.height) {}

  int width;
  int height;
};

// The application's window: the OpenGL ES context, windowed or headless,
// that the graphics context puts its view into. Set by the application at
// launch, before the display manager builds the graphics context.
extern Platform::GlContext* gWindow;

}  // namespace Rv
