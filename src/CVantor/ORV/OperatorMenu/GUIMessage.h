#pragma once
// GUIMessage ("GUIMessage"): a timed message of the operator menu, up to
// four lines of text keys ("Line1" .. "Line4", each blinking when its
// "blink_line_N" is set), centred vertically by the count of non-empty
// keys. Taking the focus remembers the element that held it and the
// table's time. Any input before "MinTime" seconds is refused; after that
// it gives the focus back and raises "cancel". Past "MaxTime" seconds the
// message gives the focus back by itself and raises "done". The element
// that gets the focus back is not asked to take it (no "focused", a page
// keeps its selection).
//
// A message that takes the focus while it holds it already keeps the
// element it will return to (it would otherwise return to itself).
#include "OperatorMenu/GUIParent.h"

class GUIMessage : public GUIElement {
  VT_TARGET(GUIMessage, GUIElement)
  static constexpr s32 kLines = 4;

  VT_FIELD(VTStr, Line1)
  VT_FIELD(bool, blink_line_1, false)
  VT_FIELD(VTStr, Line2)
  VT_FIELD(bool, blink_line_2, false)
  VT_FIELD(VTStr, Line3)
  VT_FIELD(bool, blink_line_3, false)
  VT_FIELD(VTStr, Line4)
  VT_FIELD(bool, blink_line_4, false)
  VT_FIELD(f32, MinTime, 0.0f)
  VT_FIELD(f32, MaxTime, 2.0f)
  VT_SIGNAL(VTVoid, done)
  VT_SIGNAL(VTVoid, cancel)

  // The element's own, and the four line keys registered.
  void Initialize() override;
  void TakeFocus() override;
  bool Enter() override { return Dismiss(); }
  bool Left() override { return Dismiss(); }
  bool Right() override { return Dismiss(); }
  bool Back() override { return Dismiss(); }
  void Render(GUIDisplay& display) override;

  const VTStr& Line(s32 i) const;
  bool Blinks(s32 i) const;
  GUIParent* SavedFocus() const { return m_savedFocus; }

 private:
  f32 Shown() const;
  // Refused before MinTime; otherwise the focus goes back and "cancel".
  bool Dismiss();
  void GiveBack();

  GUIParent* m_savedFocus = nullptr;  // not owned
  f32 m_focusTime = 0.0f;
  s32 m_lineCount = 0;
};
