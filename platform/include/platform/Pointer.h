#pragma once
// The desktop's pointer moving with no button pressed (the mouse over the
// window): where it was last, in fractions of the window's width and
// height from the top-left corner, and how often it has moved. The window
// reports the moves; the GUI's input passes them on as a moving pointer.
// Main thread only.
#include "rv/Types.h"

namespace Rv::Platform {

struct PointerMoves {
  f32 x = 0;
  f32 y = 0;
  u32 count = 0;  // grows with every move
};

const PointerMoves& hoveringPointer();
void pointerHovered(f32 x, f32 y);

}  // namespace Rv::Platform
