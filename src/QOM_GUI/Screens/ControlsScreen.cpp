/*
 * Lets the player tune the nudge sensitivity with a slider and a reset button, working directly on
 * the profile value. OnInitialize builds both widgets and lays out a fixed navigation chain.
 * StartActivation copies the profile value into the slider, component events copy changes back,
 * and Deactivated asks for the profile to be written. Widgets are told apart by the ids they were
 * created with, which the two accessors also use to find them again.
 */
#include "QOM_GUI/Screens/ControlsScreen.h"

#include "GUI/GUINavigation.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

using Rv::PureString;

GUI_REGISTER(cControlsScreen, "cControlsScreen") {}

void cControlsScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  if (!movie || !m_Group) return;
  BindScreenNode(m_ClipArea, movie, "Root.Controls.ClipArea");
  const cGUISlider::sDescriptor nudge{GUI::kButtonRight, GUI::kButtonLeft, 0.01f, 0.07f,
                                      cGUITouchAreaBase::kFilterHorizontal};
  auto* slider = new cGUISlider(m_Group, movie, PureString("Root.Controls.Nudge"), nudge, kSliderId, 0.05f);
  auto* reset =
      new cMenuButtonComponent(m_Group, movie, PureString("Root.Controls.Default"), kDefaultId, 0.1f, m_ClipArea, true);
  if (m_Layout) {
    GUI::cGUINavigationNode* sliderNode = &slider->GetNavigationNode();
    GUI::cGUINavigationNode* resetNode = &reset->GetNavigationNode();
    m_Layout->SetDefault(sliderNode);
    m_Layout->SetVChain(sliderNode, resetNode, &GetHomeNode());
    m_Layout->SetVPath(resetNode, &GetBackNode(), resetNode);
    m_Layout->SetHLink(&GetHomeNode(), &GetBackNode());
    m_Layout->SetHLink(&GetBackNode(), &GetHomeNode());
  }
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cControlsScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_Anim, movie, "Root.Anim");
  BindScreenNode(m_ClipArea, movie, "Root.Controls.ClipArea");
}

// Null when the group is missing, the id is unknown or the component has another type, so callers
// test the result.
cGUISlider* cControlsScreen::Slider() const {
  return m_Group ? dynamic_cast<cGUISlider*>(m_Group->GetComponent(kSliderId)) : nullptr;
}

cMenuButtonComponent* cControlsScreen::DefaultButton() const {
  return m_Group ? dynamic_cast<cMenuButtonComponent*>(m_Group->GetComponent(kDefaultId)) : nullptr;
}

void cControlsScreen::StartActivation() {
  ActivateButtonLayer();
  PoseScreenAnimAtEnd(m_Anim, "in");
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  // Loaded at each activation, so the slider shows the profile's present value and not the one
  // from its last visit.
  if (cGUISlider* slider = Slider()) slider->SetValue(userProfile.m_ControlSection.m_Data.m_NudgeSensitivity);
}

void cControlsScreen::OnComponentEvent(s32 event, s32 id) {
  // The button answers to event 0 as well as the change event; the slider answers to the change
  // event alone, so event 0 from the slider matches neither branch.
  if (id == kDefaultId && (event == 0 || event == cGUISlider::kEventChanged)) {
    userProfile.m_ControlSection.m_Data.m_NudgeSensitivity = kDefaultSensitivity;
    if (cGUISlider* slider = Slider()) slider->SetValue(kDefaultSensitivity);
  } else if (id == kSliderId && event == cGUISlider::kEventChanged) {
    if (const cGUISlider* slider = Slider()) userProfile.m_ControlSection.m_Data.m_NudgeSensitivity = slider->GetValue();
  }
}

void cControlsScreen::Deactivated() {
  // The base call after this must stay: it gives back the layer's spots and the chat display.
  userProfile.forceWrite(true);
  cDelayedActivationScreen::Deactivated();
}
