#pragma once
// VTFont ("Font"): one of the skeleton's dot-matrix fonts. Its properties,
// all saved with the object's state:
//
//   AllCaps    bool   upper-case every text before it is laid out
//   font_file  VTStr  the font file, in the device's dot-matrix folder
//   space1     s64    letter spacing in dots, added to every glyph's advance
//   space2     s64    the width in dots of a space (32) and no-break space (160)
//   Border     BorderList  the outline value of every glyph's one-dot margin
//
// The load pass has the display's device make the font (deviceFont, the
// device's); the file is read when the load repository loads. space1 and
// space2 outside +-DotMatrixFont::kMaxSpacing are clamped to it, with a
// warning in the dot-matrix log, so that laying a text out cannot overflow. A Border
// outside the list (a binary skeleton or a save holds any byte) reads as
// the invalid value and outlines as "Black".
//
// GetText lays a string out into a pooled text through a working string of
// kMaxTextLength units: a longer string is cut there.
#include "DotMatrix/DotMatrixTextPool.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

class DotMatrixFont;

// The margin dot value of a font's glyphs: "Black" 0 (off), "Half" 1,
// "Full" 2, "Transparent" 3 (the margin leaves the background alone).
class BorderList {
 public:
  using ValueType = int;
  static constexpr u32 N = 4;
  enum Border : int { kBlack = 0, kHalf = 1, kFull = 2, kTransparent = 3 };
  static VTStr GetLabel(unsigned int i);
  static int GetValue(unsigned int i) { return static_cast<int>(i); }
};
using BorderPVP = VTEnumPVP<BorderList, int>;

class VTFont : public VTTarget {
  VT_TARGET(VTFont, VTTarget)
  static constexpr s32 kMaxTextLength = 1024;

  VT_FIELD(bool, AllCaps, false)
  VT_FIELD(VTStr, font_file)
  VT_FIELD(s64, space1, 0)
  VT_FIELD(s64, space2, 0)
  VT_FIELD(int, Border, BorderList::kBlack)

  void AddToLoadRepository() override;
  // Lays the string out into the text with this font (nothing without a
  // device font).
  void GetText(VTDotMatrixTextRef text, const VTUcs2& string);
  // The outline handed to the device: Border, or "Black" outside the list.
  u8 Outline() const;
  // A spacing property as the device font takes it: clamped, with a warning.
  s32 Spacing(const char* property, s64 value) const;

  DotMatrixFont* deviceFont = nullptr;

 private:
  u16 m_working[kMaxTextLength] = {};
};

// References to fonts ("ObjectSelector(Font,True)", signature "Font").
VT_OBJECT_PVP(VTFontPVP, VTFont, "Font");
