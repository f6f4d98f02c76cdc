#include "QOM_GUI/Components/MenuSetWidgets.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/WidgetNodes.h"

#include "rv/scene/Space.h"

GUI_REGISTER(cMenuSetButtonComponent, "cMenuSetButtonComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cMenuSetChooserBaseComponent, "cMenuSetChooserBaseComponent") {}
GUI_REGISTER(cMenuSetSwitchComponent, "cMenuSetSwitchComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

namespace {

void PlayAnimClip(const cGUIRVMovieNodeOwner& handle, s32 clip) {
  cGameGUIRVAnim* anim = handle.IsValid() ? handle.AsAnim() : nullptr;
  if (!anim || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

// At rest: the end of clip 1 (the focus-lost clip).
void PoseAtRest(const cGUIRVMovieNodeOwner& handle) {
  cGameGUIRVAnim* anim = handle.IsValid() ? handle.AsAnim() : nullptr;
  if (!anim || anim->GetClipCount() < 2) return;
  anim->ActivateClip(1);
  anim->SetPlaying(false);
  anim->SetTime(anim->GetClipEnd());
}

void SetVisible(Rv::Fp::Space* space, bool visible) {
  if (space && space->isVisible() != visible) space->setVisible(visible);
}

}  // namespace

void cMenuSetButtonComponent::SetupNodes() {
  m_Usable = true;
  m_Area.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
}

void cMenuSetButtonComponent::PlayClip(s32 clip) { PlayAnimClip(m_Anim, clip); }

void cMenuSetButtonComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  PoseAtRest(m_Anim);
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

// --- The option chooser.

void cMenuSetChooserBaseComponent::PostInitialize() {
  m_Selected = -1;
  SetupNodes();
}

void cMenuSetChooserBaseComponent::SetupNodes() {
  m_Usable = true;
  m_Name.Invalidate();
  m_Area.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* name = Require("Name")) m_Name.Set(m_Node.GetMovie(), name);
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
}

void cMenuSetChooserBaseComponent::AddOption(const Rv::PureString& key, s32 data) {
  cGUIChooserBase::sOption& option = m_Options.add();
  option.SetKey(key);
  option.m_Data = data;
}

void cMenuSetChooserBaseComponent::PlayClip(s32 clip) { PlayAnimClip(m_Anim, clip); }

void cMenuSetChooserBaseComponent::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  const auto* name = NodeAs<cGUIRVTextNode>(m_Name.GetNode());
  m_Alpha = m_FullAlpha = name ? name->m_Alpha : 1.0f;
  if (m_Selected == -1) m_Selected = 0;
  SetOptionPos();
  SetOption();
  SetOptionAlpha(m_Alpha);
  PoseAtRest(m_Anim);
  ActivateTouch();
}

void cMenuSetChooserBaseComponent::SetSelected(s32 index) {
  const s32 count = m_Options.count();
  if (index < 0) {
    index = count > 0 ? count - 1 : 0;
  } else if (index >= count) {
    index = 0;
  }
  if (!IsActive()) {
    m_Selected = index;
    return;
  }
  if (index == m_Selected) return;
  SetOption();
  SetOptionAlpha(m_FullAlpha);
  m_Transition = kFadingOut;
  m_Selected = index;
  GenerateEvent(cGUIChooserBase::kEventChanged);
}

void cMenuSetChooserBaseComponent::Update(f32) {
  if (m_Transition == kFadingOut) {
    m_Alpha -= kFadeStep;
    if (m_Alpha <= 0) {
      m_Alpha = 0;
      m_Transition = kFadingIn;
      SetOption();
    }
    SetOptionAlpha(m_Alpha);
  } else if (m_Transition == kFadingIn) {
    m_Alpha += kFadeStep;
    if (m_Alpha >= m_FullAlpha) {
      m_Alpha = m_FullAlpha;
      m_Transition = kIdle;
    }
    SetOptionAlpha(m_Alpha);
  }
}

bool cMenuSetChooserBaseComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable || event.m_Kind == GUI::sButtonEventData::kHeld) return false;
  if (event.m_Button == m_NextKey || event.m_Button == GUI::kButtonConfirm) {
    PlaySound(cGUISFX::kSettingsOnOff);
    SetSelected(m_Selected + 1);
  } else if (event.m_Button == m_PrevKey) {
    PlaySound(cGUISFX::kSettingsOnOff);
    SetSelected(m_Selected - 1);
  }
  return false;
}

void cMenuSetChooserBaseComponent::OnClicked(s32 buttonId) {
  PlaySound(cGUISFX::kSettingsOnOff);
  if (buttonId == m_NextKey) {
    SetSelected(m_Selected + 1);
  } else if (buttonId == m_PrevKey) {
    SetSelected(m_Selected - 1);
  }
}

void cMenuSetChooserBaseComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (!IsActive()) return;
  PlayClip(0);
  GenerateEvent(cGUIChooserBase::kEventFocused);
}

void cMenuSetChooserBaseComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  if (IsActive()) PlayClip(1);
}

void cMenuSetChooserBaseComponent::Deactivate() {
  SetFlag(kActive, false);
  m_Transition = kIdle;
  OnFocusLost();
  DeactivateTouch();
}

void cMenuSetChooserBaseComponent::Deactivated() {
  SetFlag(kActive | kFocused, false);
  m_Transition = kIdle;
  DeactivateTouch();
}

// --- The two-lamp switch.

bool cMenuSetSwitchComponent::BindLamp(const cGUIRVMovieNodeOwner& lamp, const char* name, Rv::Fp::Space*& off,
                                       Rv::Fp::Space*& on) {
  off = on = nullptr;
  const auto* model = NodeAs<cGUIRVModelNode>(lamp.GetNode());
  if (!model) return false;
  off = model->FindSpaceByName(Rv::PureString("gui_choser_off"));
  on = model->FindSpaceByName(Rv::PureString("gui_choser_on"));
  if (off && on) return true;
  GUI::log_gui.write(Rv::logError, "switch: '%n.%n' of the movie '%n' lacks gui_choser_off or gui_choser_on",
                     GetNodePath(), Rv::PureString(name), WidgetMovieName(m_Node));
  return false;
}

void cMenuSetSwitchComponent::SetupNodes() {
  cMenuSetChooserBaseComponent::SetupNodes();
  m_PrevButton.Invalidate();
  m_NextButton.Invalidate();
  if (cGUIRVMovieNode* prev = Require("PrevButton")) m_PrevButton.Set(m_Node.GetMovie(), prev);
  if (cGUIRVMovieNode* next = Require("NextButton")) m_NextButton.Set(m_Node.GetMovie(), next);
  if (m_PrevButton.IsValid() && !BindLamp(m_PrevButton, "PrevButton", m_PrevOff, m_PrevOn)) m_Usable = false;
  if (m_NextButton.IsValid() && !BindLamp(m_NextButton, "NextButton", m_NextOff, m_NextOn)) m_Usable = false;
}

void cMenuSetSwitchComponent::SetOption() {
  const bool first = m_Selected == 0;
  SetVisible(m_PrevOff, !first);
  SetVisible(m_PrevOn, first);
  SetVisible(m_NextOff, first);
  SetVisible(m_NextOn, !first);
}
