/*
 * Makes a device font from a font object's properties and lays strings out with it. GetText
 * depends on an earlier AddToLoadRepository that found a display device; until then it leaves the
 * text untouched.
 */
#include "DotMatrix/VTFont.h"

#include "DotMatrix/DotMatrix.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixFont.h"

#include "rv/PureUcs2.h"

VTStr BorderList::GetLabel(unsigned int i) {
  static const char* const labels[N] = {"Black", "Half", "Full", "Transparent"};
  return VTStr::Ref(i < N ? labels[i] : "");
}

VT_REGISTER(VTFont, "Font") {
  VT_PROP(AllCaps, kVTSavedState);
  VT_PROP(font_file, kVTSavedState);
  VT_PROP(space1, kVTSavedState);
  VT_PROP(space2, kVTSavedState);
  VT_PROP_AS(Border, BorderPVP, kVTSavedState);
}

u8 VTFont::Outline() const {
  // The range is tested before the narrowing cast: 259 would otherwise turn into 3, a valid
  // outline.
  return m_Border >= BorderList::kBlack && m_Border <= BorderList::kTransparent ? static_cast<u8>(m_Border)
                                                                                 : u8{BorderList::kBlack};
}

s32 VTFont::Spacing(const char* property, s64 value) const {
  constexpr s64 kMax = DotMatrixFont::kMaxSpacing;
  if (value >= -kMax && value <= kMax) return static_cast<s32>(value);
  const s32 used = static_cast<s32>(value < 0 ? -kMax : kMax);
  log_dotmatrix.write(Rv::logWarning, "Font %n: %n %n is outside -%n to %n; %n is used", GetName(),
                      Rv::PureString(property), value, kMax, kMax, used);
  return used;
}

void VTFont::AddToLoadRepository() {
  DotMatrix* display = DotMatrix::Of(GetEngine());
  DotMatrixDevice* device = display ? display->GetDevice() : nullptr;
  // A font already made is kept, so a repeated load pass creates no second one.
  if (!device || deviceFont) return;
  deviceFont = device->createFont(m_font_file, Spacing("space1", m_space1), Spacing("space2", m_space2), Outline());
}

void VTFont::GetText(VTDotMatrixTextRef text, const VTUcs2& string) {
  if (!text || !deviceFont) return;
  const s32 n = string.length() < kMaxTextLength ? string.length() : kMaxTextLength;
  // Upper-casing works on this copy and leaves the caller's string alone. The buffer belongs to
  // the font and is overwritten by each call, so two calls on one font must not overlap.
  for (s32 i = 0; i < n; ++i) m_working[i] = string[i];
  Rv::PureStaticUcs2 working(m_working, n);
  if (m_AllCaps) working.toUpperCase();
  deviceFont->getText(*text.Get(), working);
}
