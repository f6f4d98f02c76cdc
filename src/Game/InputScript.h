#pragma once
// The input script of the headless mode (--input FILE): one event a line,
// applied before the frame it names (frames count from 0: the program's
// first frame, or the loaded table's first one when a table is played):
//
//   <frame> <control> down|up         a control ("left", "launch", ...)
//   <frame> touch <x> <y> down|up     a touch at (x, y) in pixels from the
//                                     top-left corner
//
// Words are separated by blanks; empty lines and lines starting with '#'
// are skipped. Any other line is an error that names the line.
#include "Game/Controls.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

namespace Game {

struct InputEvent {
  s64 frame = 0;
  bool touch = false;
  Control control = Control::None;
  f32 x = 0;
  f32 y = 0;
  bool down = false;
};

class InputScript {
 public:
  // Parses the text; false with error() ("line N: bad input line \"...\"")
  // at the first bad line. The events keep the order of their lines.
  bool parse(const Rv::PureString& text);
  // Reads and parses the file; false with error() when it cannot be read.
  bool load(const char* path);

  const Rv::DynamicArray<InputEvent>& events() const { return m_events; }
  const Rv::String& error() const { return m_error; }

 private:
  Rv::DynamicArray<InputEvent> m_events;
  Rv::String m_error;
};

}  // namespace Game
