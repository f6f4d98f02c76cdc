#pragma once
// The input script of the headless mode (--input FILE): one event a line,
// applied before the frame it names (frames count from 0: the program's
// first frame, or the loaded table's first one when a table is played):
//
//   <frame> <control> down|up         a control ("left", "launch", ...)
//   <frame> touch <x> <y> down|up     a touch at (x, y) in pixels from the
//                                     top-left corner
//   <frame> touch <x> <y> move        the touch moved to (x, y)
//   <frame> pad <button> down|up      a button of game controller 0, by
//                                     SDL's name ("a", "b", "x", "y",
//                                     "back", "start", "dpup", "dpdown",
//                                     "dpleft", "dpright", "leftshoulder",
//                                     "rightshoulder")
//   <frame> pad <axis> <value>        an axis of controller 0 ("leftx",
//                                     "lefty", "rightx", "righty",
//                                     "lefttrigger", "righttrigger") to a
//                                     value from -1 to 1 (y downwards)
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
  // A touch's move (not its start or end).
  bool moved = false;
  Control control = Control::None;
  // Controller 0's button or axis (Rv::Platform's numbering), -1 for none.
  s32 padButton = -1;
  s32 padAxis = -1;
  f32 value = 0;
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
