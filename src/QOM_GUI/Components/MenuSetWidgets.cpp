#include "QOM_GUI/Components/MenuSetWidgets.h"

#include "GUI/GUIRVAnimNode.h"
#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cMenuSetButtonComponent, "cMenuSetButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

void cMenuSetButtonComponent::SetupNodes() {
  m_Usable = true;
  m_Area.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
}

void cMenuSetButtonComponent::PlayClip(s32 clip) {
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

void cMenuSetButtonComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  // At rest: the end of the focus-lost clip.
  if (cGameGUIRVAnim* anim = m_Anim.AsAnim(); anim && anim->GetClipCount() > 1) {
    anim->ActivateClip(1);
    anim->SetPlaying(false);
    anim->SetTime(anim->GetClipEnd());
  }
  ActivateTouch();
}

void cMenuSetButtonComponent::Deactivate() {
  OnFocusLost();
  SetFlag(kActive, false);
  DeactivateTouch();
}

void cMenuSetButtonComponent::Deactivated() {
  SetFlag(kActive | kFocused, false);
  DeactivateTouch();
}

void cMenuSetButtonComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (!IsActive()) return;
  PlayClip(0);
  GenerateEvent(kEventFocused);
}

void cMenuSetButtonComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  if (IsActive()) PlayClip(1);
}

bool cMenuSetButtonComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable || event.m_Button != GUI::kButtonConfirm || event.m_Kind != GUI::sButtonEventData::kPressed) {
    return false;
  }
  PlaySound(m_PressSound);
  GenerateEvent(kEventClicked);
  return true;
}

void cMenuSetButtonComponent::OnGesture(GUI::sGestureData& event) {
  if (!m_Usable || !TakeClickGesture(event)) return;
  PlaySound(m_PressSound);
  GenerateEvent(kEventClicked);
}
