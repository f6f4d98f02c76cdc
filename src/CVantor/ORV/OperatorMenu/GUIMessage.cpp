/*
 * Shows a few lines of text for a limited time and then returns the focus to the element that held
 * it. TakeFocus records that element and the time; inputs go through Dismiss, while the upper time
 * limit is checked in Render, so the message runs out only while it is being drawn. Both endings
 * restore the focus before raising their signal, so a receiver may move the focus elsewhere.
 */
#include "OperatorMenu/GUIMessage.h"

#include "OperatorMenu/GUIDisplay.h"
#include "OperatorMenu/OperatorMenu.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"

VT_REGISTER(GUIMessage, "GUIMessage") {
  VT_PROP(Line1, kVTNotSaved);
  VT_PROP(blink_line_1, kVTNotSaved);
  VT_PROP(Line2, kVTNotSaved);
  VT_PROP(blink_line_2, kVTNotSaved);
  VT_PROP(Line3, kVTNotSaved);
  VT_PROP(blink_line_3, kVTNotSaved);
  VT_PROP(Line4, kVTNotSaved);
  VT_PROP(blink_line_4, kVTNotSaved);
  VT_PROP(MinTime, kVTNotSaved);
  VT_PROP(MaxTime, kVTNotSaved);
  VT_SIG(done);
  VT_SIG(cancel);
}

const VTStr& GUIMessage::Line(s32 i) const {
  switch (i) {
    case 0:
      return m_Line1;
    case 1:
      return m_Line2;
    case 2:
      return m_Line3;
    default:
      return m_Line4;
  }
}

bool GUIMessage::Blinks(s32 i) const {
  switch (i) {
    case 0:
      return m_blink_line_1;
    case 1:
      return m_blink_line_2;
    case 2:
      return m_blink_line_3;
    default:
      return m_blink_line_4;
  }
}

void GUIMessage::Initialize() {
  GUIElement::Initialize();
  for (s32 i = 0; i < kLines; ++i) RegisterKey(Line(i));
}

f32 GUIMessage::Shown() const { return GetEngine() ? GetEngine()->GetTime() - m_focusTime : 0.0f; }

void GUIMessage::TakeFocus() {
  OperatorMenu* root = Root();
  GUIParent* holder = root ? root->GetFocus() : nullptr;
  // Shown again while shown: it still returns to the element it came from.
  if (holder != this) m_savedFocus = holder;
  m_focusTime = GetEngine() ? GetEngine()->GetTime() : 0.0f;
  GUIElement::TakeFocus();
  // Counted once per showing; keys changed while the message is up do not move its top row.
  m_lineCount = 0;
  for (s32 i = 0; i < kLines; ++i) {
    if (Line(i).length() > 0) ++m_lineCount;
  }
}

void GUIMessage::GiveBack() {
  if (OperatorMenu* root = Root()) root->SetFocus(m_savedFocus);
}

bool GUIMessage::Dismiss() {
  // The test is strict, so even with MinTime 0 an input at the very engine time of taking the
  // focus is refused.
  if (!(Shown() > m_MinTime)) return false;
  GiveBack();
  Raise(cancel);
  return true;
}

void GUIMessage::Render(GUIDisplay& display) {
  display.Clear();
  // Lines are 8 rows apart: two lines start at row 8, four at row 0.
  const s32 top = (32 - 8 * m_lineCount) / 2;
  const Rv::PureString centre("C");
  for (s32 i = 0; i < kLines; ++i) {
    if (Line(i).length() == 0) continue;
    const VTUcs2 text = MenuText(GetEngine(), Line(i));
    display.TextAt(centre, GUIColumn(top + 8 * i), text, Blinks(i), 0.0f);
  }
  if (Shown() > m_MaxTime) {
    GiveBack();
    Raise(done);
  }
}
