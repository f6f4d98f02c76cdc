/*
 * Draws text lines and movie frames on the table's dot-matrix device. TextAt copies and
 * upper-cases its text, has it laid out, resolves two position codes to a column and a row, and
 * then draws the line still or scrolling. The column it returns can go back in through GUIColumn
 * as the next call's horizontal code, which chains several pieces on one row. The device is looked
 * up for each operation, and without one nothing is drawn.
 */
#include "OperatorMenu/GUIDisplay.h"

#include "OperatorMenu/OperatorMenu.h"

#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotMatrixTextPool.h"
#include "DotMatrix/DotmatrixAnimation.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTUcs2.h"

#include <cmath>
#include <numbers>

namespace {

// A code copied into a fixed buffer (cut to it), a to z upper-cased.
struct Code {
  explicit Code(const Rv::PureString& code) {
    length = code.length() < GUIDisplay::kCodeLength ? code.length() : GUIDisplay::kCodeLength;
    if (length < 0) length = 0;
    for (s32 i = 0; i < length; ++i) {
      const char c = code[i];
      text[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  Rv::PureString view() const { return Rv::PureString(text, length); }
  bool is(char c) const { return length == 1 && text[0] == c; }

  char text[GUIDisplay::kCodeLength];
  s32 length = 0;
};

// Numbers from texts kept where the conversions to columns and rows are
// defined (a table's text may say anything).
f32 Bounded(f32 value) {
  constexpr f32 kLimit = 65536.0f;
  // The negated test is also true for NaN, which differs from itself and becomes 0; converting a
  // NaN to an integer later would be undefined.
  if (!(value > -kLimit)) return value != value ? 0.0f : -kLimit;
  return value < kLimit ? value : kLimit;
}

}  // namespace

GUIColumn::GUIColumn(s32 value) {
  char reversed[12];
  const bool negative = value < 0;
  // Negating as unsigned keeps the smallest s32 defined: -2147483648 gives 2147483648. Its ten
  // digits and the sign take 11 characters, which fit the 12 of each buffer.
  u32 magnitude = negative ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
  s32 n = 0;
  // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so 0
  // gives "0".
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) m_text[m_length++] = '-';
  while (n > 0) m_text[m_length++] = reversed[--n];
}

DotMatrixDevice* GUIDisplay::Device() const {
  DotMatrix* display = m_menu ? DotMatrix::Of(m_menu->GetEngine()) : nullptr;
  return display ? display->GetDevice() : nullptr;
}

void GUIDisplay::Clear() {
  if (DotMatrixDevice* device = Device()) device->clearPresentBuffer(0);
}

s32 GUIDisplay::TextAt(const Rv::PureString& horizontal, const Rv::PureString& vertical, const Rv::PureUcs2& text,
                       bool blink, f32 leftLimit) {
  if (!m_menu) return 0;
  u16 units[kTextLength];
  s32 n = text.length() < kTextLength ? text.length() : kTextLength;
  if (n < 0) n = 0;
  for (s32 i = 0; i < n; ++i) units[i] = text[i];
  Rv::PureStaticUcs2(units, n).toUpperCase();
  VTDotMatrixTextRef laid = DotMatrix::Text(*m_menu->Getfont(), VTUcs2::Ref(units, n));
  const f32 width = static_cast<f32>(laid->m_width);
  const s32 height = laid->m_height;

  const Code h(horizontal);
  const Code v(vertical);
  f32 x = 0.0f;
  // A code that is neither a number nor R or C leaves x at 0 and still draws, unlike an unknown
  // row code.
  if (h.view().isFloat()) {
    x = Bounded(h.view().asFloat());
  } else if (h.is('R') || h.is('C')) {
    x = h.is('R') ? 126.0f - width : (126.0f - width) * 0.5f;
    if (leftLimit != 0.0f && leftLimit > x) x = leftLimit;
  }
  if (x < 0.0f) x = 0.0f;

  bool rowKnown = true;
  f32 y = 0.0f;
  if (v.view().isFloat()) {
    y = Bounded(v.view().asFloat());
  } else if (v.is('U') || v.is('T')) {
    y = 0.0f;
  } else if (v.is('D') || v.is('B')) {
    y = static_cast<f32>(32 - height);
  } else if (v.is('C')) {
    y = static_cast<f32>(32 - height) * 0.5f;
  } else {
    rowKnown = false;
  }

  DotMatrixDevice* device = Device();
  if (device && rowKnown && laid->m_count > 0) {
    const s32 yd = static_cast<s32>(y + 0.5f);
    if (x + width + 2.0f > 128.0f) {
      // Too wide: slides between its column and 126 - width.
      const f32 a = (static_cast<f32>(m_menu->IdleFrames()) / 240.0f + 0.25f) * 2.0f * std::numbers::pi_v<f32>;
      f32 s = 1.2f * std::sin(a);
      if (s > 1.0f) s = 1.0f;
      if (s < -1.0f) s = -1.0f;
      const f32 offset = (x + width + 2.0f - 128.0f) * (1.0f - s) * 0.5f;
      // The clip column stays put while the drawing column moves left, so the scrolled part does
      // not run over a piece drawn before it on the row.
      const s32 xs = static_cast<s32>(x + 0.5f);
      const s32 xd = static_cast<s32>(x - static_cast<f32>(static_cast<s32>(offset + 0.5f)) + 0.5f);
      device->drawText(*laid.Get(), xd, yd, xs, yd, 128 - xs, height);
    } else if (!blink || m_blinkOn) {
      const s32 xd = static_cast<s32>(x + 0.5f);
      device->drawText(*laid.Get(), xd, yd, xd, yd, 128 - xd, height);
    }
  }
  return static_cast<s32>(width + 3.0f + x + 0.5f);
}

bool GUIDisplay::DisaplyAnim(DotmatrixAnimation* animation) {
  DotMatrixMovie* movie = animation ? animation->movie : nullptr;
  if (!movie) return false;
  const s32 count = movie->frameCount();
  DotMatrixDevice* device = Device();
  if (count > 0 && device) {
    const f32 position = movie->m_position;
    s32 frame = 0;
    // Compared as floats before the conversion, so a huge position cannot overflow it. With 10
    // frames, 3.7 shows frame 3 and 12.0 shows frame 9.
    if (position >= 1.0f) frame = position >= static_cast<f32>(count - 1) ? count - 1 : static_cast<s32>(position);
    device->drawImage(movie->frame(frame), 0, 0, 0, 0, 128, 32);
  }
  return movie->isPlaying();
}
