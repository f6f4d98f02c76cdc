#pragma once
// The GUI's input event records: button events (from keys, pads and
// sticks, with key repeat), touch events and gesture events. The GUI input
// fills them and hands them to the layers; layers, screens and widgets read
// them (and a gesture's receiver may mark it consumed).
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace GUI {

// The GUI button codes 0 to 31. The direction codes drive focus
// navigation; 8 cycles the focus among focusable keyboard handlers.
enum eGUIButton : s32 {
  kButtonConfirm = 0,
  kButtonBack = 1,
  kButtonDown = 4,
  kButtonRight = 5,
  kButtonLeft = 6,
  kButtonUp = 7,
  kButtonNext = 8,
  kButtonCount = 32,
};

struct sButtonEventData {
  enum eKind : u16 { kPressed = 0, kRepeated = 1, kHeld = 2 };
  u16 m_Kind = kPressed;
  u16 m_Controller = 0;  // the gamepad (0)
  s32 m_Button = 0;      // the GUI code
};

struct sTouchEventData {
  enum eFlags : u16 { kConverted = 1, kNotPrimary = 2 };
  enum ePhase : s32 { kBegan = 0, kEnded = 1, kMoved = 2 };
  u16 m_Flags = 0;
  s32 m_TouchId = 0;
  s32 m_Phase = kBegan;
  // Pixels on the display.
  s32 m_X = 0;
  s32 m_Y = 0;
  // The touch ray in camera space, set by conversion: its near point, and
  // the vector from there to its far point.
  Rv::Point3_float m_Point;
  Rv::Vector3_float m_Vector;
};

struct sGestureData {
  enum eType : s32 {
    kStart = 0,
    kTap = 1,
    kMove = 2,
    kHorizontal = 3,
    kVertical = 4,
    kFlickEnd = 5,
    kFlickEndHorizontal = 6,
    kFlickEndVertical = 7,
    kScrollEnd = 9,
  };
  enum eFlags : s32 { kConverted = 1, kConsumed = 2, kEnds = 4 };
  s32 m_TouchId = 0;
  s32 m_Type = kStart;
  s32 m_Reserved = 0;
  s32 m_Flags = 0;
  // Pixels of the gesture's last position.
  s32 m_X = 0;
  s32 m_Y = 0;
  // The last step of the movement, in fractions of the display.
  f32 m_Dx = 0;
  f32 m_Dy = 0;
  Rv::Point3_float m_Point;
  Rv::Vector3_float m_Vector;
};

}  // namespace GUI
