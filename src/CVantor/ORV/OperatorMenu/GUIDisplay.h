#pragma once
// GUIDisplay: the drawing context the menu root hands its focused element
// every frame. It reaches the root's font and idle counter and the table's
// dot-matrix device (128 x 32, columns from the left, rows from the top).
//
// TextAt(horizontal, vertical, text, blink, leftLimit) draws one line,
// upper-cased, and answers the column three dots after it:
//   - horizontal: a column number written as text, or "L" (0), "R"
//     (126 - width) or "C" ((126 - width) / 2); for "R" and "C" a
//     leftLimit other than 0 is the leftmost column; never below 0;
//   - vertical: a row number written as text, or "U"/"T" (0), "D"/"B"
//     (32 - height), "C" ((32 - height) / 2); any other code draws
//     nothing (the answer is still given). Codes are upper-cased first;
//   - a text that does not fit (x + width + 2 > 128) scrolls back and
//     forth with a period of 240 frames of the idle counter, clipped from
//     its column, and is drawn whatever the blink phase; otherwise a
//     blinking text is drawn only in the on phase;
//   - the answer is trunc(width + 3 + x + 0.5) with x the resolved column,
//     drawn or not.
// Codes are cut to 16 characters and texts to 1024 (they may come from a
// table's string table). Nothing is allocated: the copies live on the
// stack and the laid-out text comes from the display's pool.
//
// DisaplyAnim(animation) draws the animation's current movie frame over
// the whole display (not cleared first) and answers whether it plays; a
// position below 1 shows frame 0, one past the end the last frame.
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class DotMatrixDevice;
class DotmatrixAnimation;
class OperatorMenu;

struct GUIDisplay {
  static constexpr s32 kCodeLength = 16;
  static constexpr s32 kTextLength = 1024;

  OperatorMenu* m_menu = nullptr;  // not owned
  bool m_blinkOn = true;

  s32 TextAt(const Rv::PureString& horizontal, const Rv::PureString& vertical, const Rv::PureUcs2& text, bool blink,
             f32 leftLimit);
  bool DisaplyAnim(DotmatrixAnimation* animation);
  // The picture cleared to palette index 0.
  void Clear();
  // The table's device; null when it has none.
  DotMatrixDevice* Device() const;
};

// A number as the decimal text TextAt reads.
class GUIColumn {
 public:
  explicit GUIColumn(s32 value);
  operator Rv::PureString() const { return Rv::PureString(m_text, m_length); }  // NOLINT: implicit by design

 private:
  char m_text[12];
  s32 m_length = 0;
};
