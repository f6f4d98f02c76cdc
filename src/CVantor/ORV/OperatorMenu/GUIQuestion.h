#pragma once
// GUIQuestion ("GUIQuestion"): a two-answer dialogue of the operator menu.
// Properties (UCS-2 text keys, not saved): "Line1" and "Line2" (rows 0 and
// 8), "TrueTxt" (right half of row 22) and "FalseTxt" (left half);
// "Default" (bool, true) is the answer chosen when the question opens.
// Signals "True" and "False".
//
// Taking the focus (the inherited slot "setFocus") remembers the element
// that held the menu's focus and chooses "Default". Left chooses false,
// Right true, each accepted only when it changed the answer; Enter
// confirms, Back confirms the answer opposite to "Default". Confirming
// hands the focus back to the remembered element, then raises "True" or
// "False", so the action it guards runs with the focus already back. Only
// the chosen answer blinks.
//
// A question that takes the focus while it holds it keeps the element it
// will return to.
#include "OperatorMenu/GUIParent.h"

class GUIQuestion : public GUIElement {
  VT_TARGET(GUIQuestion, GUIElement)
  VT_FIELD(VTUcs2, Line1)
  VT_FIELD(VTUcs2, Line2)
  VT_FIELD(VTUcs2, TrueTxt)
  VT_FIELD(VTUcs2, FalseTxt)
  VT_FIELD(bool, Default, true)
  VT_SIGNAL(VTVoid, answeredTrue)   // "True"
  VT_SIGNAL(VTVoid, answeredFalse)  // "False"

  // The element's own, and the four text keys registered.
  void Initialize() override;
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;

  // The focus back, then the answer's signal.
  void End();
  bool Answer() const { return m_answer; }
  GUIParent* PreviousFocus() const { return m_previousFocus; }

 private:
  GUIParent* m_previousFocus = nullptr;  // not owned
  bool m_answer = true;
};
