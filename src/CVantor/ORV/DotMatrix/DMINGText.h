#pragma once
// The ready-made receivers of a DMING's `render` (DMING.h): they draw only
// while a DMING they are connected to has its turn, and keep no per-frame
// state. A table reset returns every property to its value at the end of
// the object's initialization (ResetSnapshot.h).
//
// DMING_Text ("DMING_Text"): a text placed by position codes, blinking or
// scrolling inside its window (DMING::TextAt). All properties saved:
//   msg          VTUcs2       the text, or the key of a localised text
//   font         Font
//   scroll_time  float  1.0   period of the back-and-forth scrolling
//   x, y         VTStr  "0"   position codes (DMING.h)
//   clipWidth    s64    min   window width; negative: up to the right
//                             edge of the display (128 - x)
//   clipHeight   s64    32
//   blink        bool
//   RightXLimit  s64    0     smallest column of "R" and "C" (0: none)
// Slots setText (VTUcs2), setX, setY, setRightXLimit (Rv::s64), setBlink
// (bool), setScrollTime (float), render (PDMING).
//
// The text given by the skeleton (and again after a load) goes through the
// display-language rule (DisplayLanguageText); every text set is turned to
// capitals for an all-capitals font. A window that reaches the right edge
// (clipWidth negative when the object initialized, the default included)
// follows setX: its width stays 128 - x.
//
// DMING_Animation ("DMING_Animation"): the current frame of an animation
// at a position. Saved: anim (DotmatrixAnimation), x and y (VTStr "0",
// decimal). Slots setX, setY (Rv::s64), play and stop (void), render
// (PDMING). play starts the movie again from frame 0 (the animation
// re-initialized); stop holds a playing movie where it is. The movie plays
// in the device; rendering shows its current frame, the last one after it
// ended.
#include "DotMatrix/DMING.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/ResetSnapshot.h"
#include "DotMatrix/VTFont.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

#include <limits>

class DMING_Text : public VTTarget {
  VT_TARGET(DMING_Text, VTTarget)
  static constexpr s64 kToRightEdge = std::numeric_limits<s64>::min();

  VT_FIELD(VTUcs2, msg)
  VT_FIELD(VTFont*, font, nullptr)
  VT_FIELD(f32, scroll_time, 1.0f)
  VT_FIELD(VTStr, x, "0")
  VT_FIELD(VTStr, y, "0")
  VT_FIELD(s64, clipWidth, kToRightEdge)
  VT_FIELD(s64, clipHeight, 32)
  VT_FIELD(bool, blink, false)
  VT_FIELD(s64, RightXLimit, 0)

  void Initialize() override;
  bool PostLoad() override;
  void Reset() override { m_initialState.Restore(*this); }

  void OnsetText(const VTUcs2& text);
  void OnsetX(const s64& x);
  void OnsetY(const s64& y);
  void OnsetBlink(const bool& on) { m_blink = on; }
  void OnsetRightXLimit(const s64& limit);
  void OnsetScrollTime(const f32& period) { m_scroll_time = period; }
  void Onrender(const PDMING& d);

  s64 GetConfiguredClipWidth() const { return m_configuredClipWidth; }
  const ResetSnapshot& GetInitialState() const { return m_initialState; }

 private:
  s64 m_configuredClipWidth = 0;
  ResetSnapshot m_initialState;
};

class DMING_Animation : public VTTarget {
  VT_TARGET(DMING_Animation, VTTarget)
  VT_FIELD(DotmatrixAnimation*, anim, nullptr)
  VT_FIELD(VTStr, x, "0")
  VT_FIELD(VTStr, y, "0")

  void Initialize() override { m_initialState.Take(*this); }
  void Reset() override { m_initialState.Restore(*this); }

  void OnsetX(const s64& x);
  void OnsetY(const s64& y);
  void Onplay();
  void SlotHandlerstop();
  void Onrender(const PDMING& d);

 private:
  ResetSnapshot m_initialState;
};

// v as decimal text.
void SetDecimalText(VTStr& text, s64 v);
