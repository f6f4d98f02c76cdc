/*
 * Lets the player turn video chat on or off, with one bit of the profile's first flag word as the
 * only stored state. OnInitialize builds the widgets, StartActivation copies the bit into the
 * chooser at each showing, and OnComponentEvent writes changes straight back to the word in
 * memory. Only the back and home paths run ApplyOnLeave, and they do so before the base class
 * handles the leave.
 */
#include "QOM_GUI/Screens/OnlineSettingsScreen.h"

#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PinballAVCHandler.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

using Rv::PureString;

GUI_REGISTER(cOnlineSettingsScreen, "cOnlineSettingsScreen") {}

namespace {

u32& ChatFlags() { return userProfile.m_FlagsSection.m_Flags[0]; }

}  // namespace

void cOnlineSettingsScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  // Without a movie or group no widgets are made, so Chooser() can return null and its callers
  // test for it.
  if (!movie || !m_Group) return;
  BindScreenNode(m_ClipArea, movie, "Root.Buttons.ClipArea");
  cGUIChooserBase::sDescriptor choices;
  choices.m_NextKey = GUI::kButtonRight;
  choices.m_PrevKey = GUI::kButtonLeft;
  choices.m_NoConfirm = false;
  auto* chooser = new cGUIChooser(m_Group, movie, PureString("Root.Buttons.Chat"), choices, kChooserId, 0.05f);
  chooser->AddOption(PureString("DISABLE"), 0);
  chooser->AddOption(PureString("ENABLE"), 1);
  new cMenuButtonComponent(m_Group, movie, PureString("Root.Buttons.Default"), kDefaultId, 0.1f, m_ClipArea, true);
  if (m_Layout) m_Layout->SetDefault(&chooser->GetNavigationNode());
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cOnlineSettingsScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_Anim, movie, "Root.Anim");
  BindScreenNode(m_ClipArea, movie, "Root.Buttons.ClipArea");
}

cGUIChooser* cOnlineSettingsScreen::Chooser() const {
  return m_Group ? dynamic_cast<cGUIChooser*>(m_Group->GetComponent(kChooserId)) : nullptr;
}

void cOnlineSettingsScreen::StartActivation() {
  ActivateButtonLayer();
  PoseScreenAnimAtEnd(m_Anim, "in");
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  // The flag is 1, so the masked word is itself the option's data: flags 5 give 1 (ENABLE), flags
  // 4 give 0 (DISABLE). A flag on another bit would need converting first.
  if (cGUIChooser* chooser = Chooser()) chooser->SetSelectedByData(s32(ChatFlags() & kChatFlag));
}

void cOnlineSettingsScreen::OnComponentEvent(s32 event, s32 id) {
  if (event == 0 && id == kDefaultId) {
    // Set directly, so the result does not depend on whether SetSelectedByData raises a change
    // event.
    ChatFlags() |= kChatFlag;
    if (cGUIChooser* chooser = Chooser()) chooser->SetSelectedByData(1);
  } else if (event == cGUIChooserBase::kEventChanged && id == kChooserId) {
    const cGUIChooser* chooser = Chooser();
    if (chooser && chooser->GetSelectedData() == 1) {
      ChatFlags() |= kChatFlag;
    } else {
      // Clears only the chat bit and keeps the rest of the word: 7 becomes 6.
      ChatFlags() &= ~kChatFlag;
    }
  }
  // A press of the chooser (event 0 from id 2) and every other event: no
  // action.
}

void cOnlineSettingsScreen::ApplyOnLeave() {
  userProfile.write();
  if (ChatFlags() & kChatFlag) {
    gAVCHandler.Enable();
  } else {
    gAVCHandler.Disable();
  }
}

void cOnlineSettingsScreen::OnDefaultBack() {
  ApplyOnLeave();
  cDelayedActivationScreen::OnDefaultBack();
}

void cOnlineSettingsScreen::OnDefaultHome() {
  ApplyOnLeave();
  cDelayedActivationScreen::OnDefaultHome();
}
