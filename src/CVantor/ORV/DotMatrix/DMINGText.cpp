/*
 * Two objects that draw when a DMING passes itself to their render slot, one a text and the other
 * an animation frame. Positions are held as strings because a text's position may be a code and
 * not just a number, so the numeric slots write decimal text into them. Initialize settles the
 * window width and the text before it takes the snapshot, so a reset returns to the settled
 * values.
 */
#include "DotMatrix/DMINGText.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include <charconv>

VT_REGISTER(DMING_Text, "DMING_Text") {
  VT_PROP(msg, kVTSaved);
  VT_PROP(font, kVTSaved);
  VT_PROP(scroll_time, kVTSaved);
  VT_PROP(x, kVTSaved);
  VT_PROP(y, kVTSaved);
  VT_PROP(clipWidth, kVTSaved);
  VT_PROP(clipHeight, kVTSaved);
  VT_PROP(blink, kVTSaved);
  VT_PROP(RightXLimit, kVTSaved);
  r.Slot("setText", &Self::OnsetText);
  r.Slot("setX", &Self::OnsetX);
  r.Slot("setY", &Self::OnsetY);
  r.Slot("setBlink", &Self::OnsetBlink);
  r.Slot("setRightXLimit", &Self::OnsetRightXLimit);
  r.Slot("setScrollTime", &Self::OnsetScrollTime);
  r.Slot("render", &Self::Onrender);
}

VT_REGISTER(DMING_Animation, "DMING_Animation") {
  VT_PROP(anim, kVTSaved);
  VT_PROP(x, kVTSaved);
  VT_PROP(y, kVTSaved);
  r.Slot("setX", &Self::OnsetX);
  r.Slot("setY", &Self::OnsetY);
  r.Slot("play", &Self::Onplay);
  r.Slot("stop", &Self::SlotHandlerstop);
  r.Slot("render", &Self::Onrender);
}

// The longest s64, -9223372036854775808, takes 20 characters, so 24 always suffice and the
// conversion cannot fail. to_chars writes no terminator, hence the explicit length.
void SetDecimalText(VTStr& text, s64 v) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v);
  text.Set(digits, static_cast<u32>(end.ptr - digits));
}

namespace {

// The width of a window from column x to the display's right edge.
s64 ToRightEdge(s32 x) { return static_cast<s64>(static_cast<s32>(static_cast<u32>(DotMatrixDevice::kWidth) - static_cast<u32>(x))); }

}  // namespace

// --- DMING_Text.

void DMING_Text::Initialize() {
  // Kept before the width is resolved: afterwards m_clipWidth no longer tells whether it was
  // configured as negative, which OnsetX has to know.
  m_configuredClipWidth = m_clipWidth;
  if (m_clipWidth < 0) m_clipWidth = ToRightEdge(m_x.asS32());
  OnsetText(DisplayLanguageText(GetEngine(), m_msg));
  m_initialState.Take(*this);
}

bool DMING_Text::PostLoad() {
  OnsetText(DisplayLanguageText(GetEngine(), m_msg));
  return false;
}

void DMING_Text::OnsetText(const VTUcs2& text) {
  // An owned copy, so that it may be turned to capitals in place.
  m_msg.Set(text.data(), static_cast<u32>(text.length()));
  if (m_font && *m_font->GetAllCaps() && m_msg.length() > 0) {
    Rv::PureStaticUcs2(const_cast<u16*>(m_msg.data()), m_msg.length()).toUpperCase();
  }
}

void DMING_Text::OnsetX(const s64& x) {
  SetDecimalText(m_x, x);
  // Tests the configured width, not the resolved one. With a negative one, x = 100 gives a window
  // of 28 columns; a fixed width stays as it was.
  if (m_configuredClipWidth < 0) m_clipWidth = ToRightEdge(Low32(x));
}

void DMING_Text::OnsetY(const s64& y) { SetDecimalText(m_y, y); }

void DMING_Text::OnsetRightXLimit(const s64& limit) { m_RightXLimit = Low32(limit); }

void DMING_Text::Onrender(const PDMING& d) {
  DMING* dming = d.Get();
  if (!dming || m_msg.length() == 0) return;
  dming->TextAt(m_x, m_y, m_msg, m_font, m_blink, Low32(m_clipWidth), Low32(m_clipHeight), Low32(m_RightXLimit),
                m_scroll_time);
}

// --- DMING_Animation.

void DMING_Animation::OnsetX(const s64& x) { SetDecimalText(m_x, x); }
void DMING_Animation::OnsetY(const s64& y) { SetDecimalText(m_y, y); }

void DMING_Animation::Onplay() {
  if (!m_anim) return;
  // The animation is re-initialized before its movie pointer is read; one without a movie stops
  // there.
  m_anim->ReInit();
  if (DotMatrixMovie* movie = m_anim->movie) {
    movie->reset();
    movie->playForward(0);
  }
}

void DMING_Animation::SlotHandlerstop() {
  DotMatrixMovie* movie = m_anim ? m_anim->movie : nullptr;
  if (movie && movie->isPlaying()) movie->stop();
}

void DMING_Animation::Onrender(const PDMING& d) {
  // Unlike the text's positions, these are read as plain numbers.
  if (DMING* dming = d.Get()) dming->DrawAnimXY(m_anim, m_x.asS32(), m_y.asS32());
}
