/*
 * Asks the operator to choose between two answers while it holds the menu's focus. TakeFocus notes
 * who had the focus and preselects the default, Left and Right change the choice, and Enter and
 * Back both finish through End, which moves the focus and raises the signal. Render marks
 * whichever answer m_answer holds at that moment.
 */
#include "OperatorMenu/GUIQuestion.h"

#include "OperatorMenu/GUIDisplay.h"
#include "OperatorMenu/OperatorMenu.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

VT_REGISTER(GUIQuestion, "GUIQuestion") {
  VT_PROP(Line1, kVTNotSaved);
  VT_PROP(Line2, kVTNotSaved);
  VT_PROP(TrueTxt, kVTNotSaved);
  VT_PROP(FalseTxt, kVTNotSaved);
  VT_PROP(Default, kVTNotSaved);
  r.Signal(Self::answeredTrue, "True");
  r.Signal(Self::answeredFalse, "False");
}

void GUIQuestion::Initialize() {
  GUIElement::Initialize();
  if (VTInterface* host = VTInterface::m_Instance) {
    for (const VTUcs2* key : {&m_Line1, &m_Line2, &m_TrueTxt, &m_FalseTxt}) host->RegisterStringU16(*key);
  }
}

void GUIQuestion::TakeFocus() {
  OperatorMenu* root = Root();
  GUIParent* holder = root ? root->GetFocus() : nullptr;
  // Without this test a second TakeFocus would store the question itself, and End would hand the
  // focus straight back to it.
  if (holder != this) m_previousFocus = holder;
  GUIElement::TakeFocus();
  m_answer = m_Default;
}

bool GUIQuestion::Left() {
  const bool changed = m_answer;
  m_answer = false;
  return changed;
}

bool GUIQuestion::Right() {
  const bool changed = !m_answer;
  m_answer = true;
  return changed;
}

bool GUIQuestion::Enter() {
  End();
  return true;
}

bool GUIQuestion::Back() {
  // Back ignores the highlighted answer: with Default true it raises "False" even while TrueTxt is
  // blinking.
  m_answer = !m_Default;
  End();
  return true;
}

void GUIQuestion::End() {
  // The focus moves before the signal, so a handler that focuses another element is not
  // overridden.
  if (OperatorMenu* root = Root()) root->SetFocus(m_previousFocus);
  if (m_answer) {
    Raise(answeredTrue);
  } else {
    Raise(answeredFalse);
  }
}

void GUIQuestion::Render(GUIDisplay& display) {
  display.Clear();
  VTEngine* engine = GetEngine();
  const Rv::PureString left("0");
  display.TextAt(left, Rv::PureString("0"), MenuTextU16(engine, m_Line1), false, 0.0f);
  display.TextAt(left, Rv::PureString("8"), MenuTextU16(engine, m_Line2), false, 0.0f);
  const Rv::PureString row("22");
  display.TextAt(Rv::PureString("64"), row, MenuTextU16(engine, m_TrueTxt), m_answer, 0.0f);
  display.TextAt(Rv::PureString("4"), row, MenuTextU16(engine, m_FalseTxt), !m_answer, 0.0f);
}
