/*
 * Ties the options menus to the player's profile. The audio, visual and 3D screens change
 * userProfile as soon as a control moves and have it written when they are left, while the arcade
 * effects screen edits a copy that it loads on activation and puts back on leaving. The menu
 * screens are reached through the names registered here; the 3D screen builds its own widgets and
 * gets their events in OnComponentEvent. Each reset also refreshes the menu set or reloads the
 * widgets, so that the controls show the new values.
 */
#include "QOM_GUI/Screens/SettingsScreens.h"

#include "Game/DisplayManager.h"
#include "Game/SfxManager.h"
#include "Game/TableHudLayout.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Components/Slider.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

using Rv::PureString;

namespace {

// The profile written at once, unless the player went on to a screen
// opened from this one.
void WriteUnlessKept(s32 param) {
  if (param != cDelayedActivationScreen::kKeepState) userProfile.forceWrite(true);
}

}  // namespace

// --- Volumes.

GUI_REGISTER(cAudioSettingsScreen, "cAudioSettingsScreen") {
  r.Setter("SFXVolume", &Self::SetSFXVolume, &Self::GetSFXVolume);
  r.Setter("PhysicalSFXVolume", &Self::SetPhysicalSFXVolume, &Self::GetPhysicalSFXVolume);
  r.Setter("MusicVolume", &Self::SetMusicVolume, &Self::GetMusicVolume);
  r.Function("PlaySFXSample", &Self::PlaySFXSample);
  r.Function("PlayPhysicalSFXSample", &Self::PlayPhysicalSFXSample);
  r.Function("OnSliderFocused", &Self::OnSliderFocused);
  r.Function("OnResetFocused", &Self::OnResetFocused);
  r.Function("OnResetToDefault", &Self::OnResetToDefault);
}
GUI_REGISTER(cAudioSettingsScreenInterface, "cAudioSettingsScreenInterface") {
  r.InterfaceCall<cAudioSettingsScreen, &Self::GetOwner>();
}

f32 cAudioSettingsScreen::GetVolume(s32 type) { return userProfile.m_SFXSection.m_Volume[type]; }

// Stores the value in the profile, then passes it on if the audio manager still holds another one.
// The type indexes the profile's volumes unchecked, so it must be one of eVoice.
void cAudioSettingsScreen::SetVolume(s32 type, f32 value) {
  userProfile.m_SFXSection.m_Volume[type] = value;
  if (Game::sfxManager.volume(type) != value) Game::sfxManager.setVolume(type, value);
}

void cAudioSettingsScreen::PlaySFXSample(s32) { gGUISFX.PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonPress)); }

void cAudioSettingsScreen::PlayPhysicalSFXSample(s32) {
  // The voice is not kept: the sample plays out on its own.
  Game::sfxManager.play(gGUISFX.GetSfx(cGUISFX::kSlingshot), 1.0f, kPhysical, false);
}

void cAudioSettingsScreen::OnSliderFocused(s32) { ActivateButtonLayer(m_SliderButtons); }

void cAudioSettingsScreen::OnResetFocused(s32) { ActivateButtonLayer(); }

// The first call changes the profile, and the loop sends the stored values back through SetVolume
// so that the audio manager follows.
void cAudioSettingsScreen::OnResetToDefault(s32) {
  userProfile.setDefaultVolumes();
  for (s32 type = kEffects; type <= kMusic; ++type) SetVolume(type, GetVolume(type));
  if (GetMenuSet()) GetMenuSet()->Refresh();
}

void cAudioSettingsScreen::Deactivated() {
  WriteUnlessKept(GetActivationParam());
  cMenuScreen::Deactivated();
}

// --- Arcade effects.

GUI_REGISTER(cAFXSettingScreen, "cAFXSettingScreen") {
  // Plain members, unlike the volumes: the choosers edit the screen's copy, and those edits reach
  // the profile only in SaveToProfile.
  GUI_PROP(SetIGC);
  GUI_PROP(PopupScore);
  GUI_PROP(PopupScoreMajor);
  GUI_PROP(BallTrail);
  GUI_PROP(IGC);
  r.Function("OnPopupScoreStep", &Self::OnPopupScoreStep);
  r.Function("OnMajorPopupScoreStep", &Self::OnMajorPopupScoreStep);
  r.Function("IsMajorPopupScoreDisabled", &Self::IsMajorPopupScoreDisabled);
  r.Function("OnResetToDefault", &Self::OnResetToDefault);
}
GUI_REGISTER(cAFXSettingScreenInterface, "cAFXSettingScreenInterface") {
  r.InterfaceCall<cAFXSettingScreen, &Self::GetOwner>();
}

// Turns the profile's values into the numbers the choosers use: an off major threshold becomes 0,
// so that 0 means off for both scores. SaveToProfile does the reverse.
void cAFXSettingScreen::LoadFromProfile() {
  const UserProfileArcadeFXSection::sData& data = userProfile.m_ArcadeFXSection.m_Data;
  m_PopupScore = data.m_PopupScore;
  m_PopupScoreMajor =
      data.m_PopupScoreMajor == UserProfileArcadeFXSection::kMajorPopupOff ? 0 : data.m_PopupScoreMajor;
  m_BallTrail = data.m_BallTrail ? 1 : 0;
  m_IGC = data.m_IGC ? 1 : 0;
  // Marks a loaded copy that is not yet written back, not an edit. SaveToProfile therefore writes
  // once after a load even when the player changed nothing.
  m_Changed = true;
}

void cAFXSettingScreen::RefreshMenu() {
  if (GetMenuSet()) GetMenuSet()->Refresh();
}

void cAFXSettingScreen::StartActivation() {
  LoadFromProfile();
  cMenuScreen::StartActivation();
}

namespace {

// Goes round at the ends but is no modulo: with 5 options, -1 gives 4 and 5 gives 0, but 7 gives 0
// as well.
s32 Wrapped(s32 index, s32 count) { return index < 0 ? count - 1 : (index >= count ? 0 : index); }

}  // namespace

// Moves to the next option that does not exceed the major threshold; a threshold of 0 sets no
// limit. With options 0, 100, 500, 1000, a threshold of 500 and a step of 1 from 500, the walk
// skips 1000, wraps and stops at 0. If no other option fits, steps of one lead back to the start,
// which ends the loop.
s32 cAFXSettingScreen::OnPopupScoreStep(s32 current, s32 step, cGUIChooserBase* chooser) {
  const s32 count = chooser ? chooser->GetOptions().count() : 0;
  if (count == 0) return current;
  const auto data = [&](s32 i) { return chooser->GetOptions()[i].m_Data; };
  s32 index = Wrapped(current, count);
  const s32 start = index;
  do {
    index = Wrapped(index + step, count);
  } while (index != start && m_PopupScoreMajor != 0 && data(index) > m_PopupScoreMajor);
  m_PopupScore = data(index);
  // Both scores must be settled before the refresh, as IsMajorPopupScoreDisabled reads
  // m_PopupScore.
  if (m_PopupScore == 0) m_PopupScoreMajor = 0;
  RefreshMenu();
  return index;
}

// Skips options below the normal score but accepts 0, which means off. With options 0, 100, 500,
// 1000 and a normal score of 500, a step of 1 from 0 passes 100 and stops at index 2. Only the
// index is returned; m_PopupScoreMajor is not set here.
s32 cAFXSettingScreen::OnMajorPopupScoreStep(s32 current, s32 step, cGUIChooserBase* chooser) {
  if (m_PopupScore == 0) return 0;
  const s32 count = chooser ? chooser->GetOptions().count() : 0;
  if (count == 0) return current;
  const auto data = [&](s32 i) { return chooser->GetOptions()[i].m_Data; };
  s32 index = Wrapped(current, count);
  const s32 start = index;
  do {
    index = Wrapped(index + step, count);
  } while (index != start && data(index) != 0 && data(index) < m_PopupScore);
  return index;
}

// Resets the profile's section directly and then reloads the copy from it, so the reset holds even
// when the screen is left with kKeepState.
void cAFXSettingScreen::OnResetToDefault(s32) {
  UserProfileArcadeFXSection& section = userProfile.m_ArcadeFXSection;
  const bool igc = section.m_Data.m_IGC;
  section.ResetToDefault(m_SetIGC);
  // Without SetIGC the second switch is not this screen's.
  if (!m_SetIGC) section.m_Data.m_IGC = igc;
  LoadFromProfile();
  RefreshMenu();
}

void cAFXSettingScreen::SaveToProfile() {
  if (!m_Changed) return;
  UserProfileArcadeFXSection::sData& data = userProfile.m_ArcadeFXSection.m_Data;
  data.m_PopupScore = m_PopupScore;
  data.m_PopupScoreMajor = m_PopupScoreMajor == 0 ? UserProfileArcadeFXSection::kMajorPopupOff : m_PopupScoreMajor;
  data.m_BallTrail = m_BallTrail != 0;
  if (m_SetIGC) data.m_IGC = m_IGC != 0;
  m_Changed = false;
}

void cAFXSettingScreen::Deactivated() {
  if (GetActivationParam() != kKeepState) SaveToProfile();
  cMenuScreen::Deactivated();
}

// --- Dot-matrix size and screen orientation.

GUI_REGISTER(cPSP2VisualSettingsScreen, "cPSP2VisualSettingsScreen") {
  r.Setter("DMSize", &Self::SetDMSize, &Self::GetDMSize);
  r.Setter("ScreenOrientation", &Self::SetScreenOrientation, &Self::GetScreenOrientation);
  r.Function("OnResetToDefault", &Self::OnResetToDefault);
  r.Function("IsPauseMenu", &Self::IsPauseMenuFn);
}
GUI_REGISTER(cPSP2VisualSettingsScreenInterface, "cPSP2VisualSettingsScreenInterface") {
  r.InterfaceCall<cPSP2VisualSettingsScreen, &Self::GetOwner>();
}

s32 cPSP2VisualSettingsScreen::GetDMSize() const {
  TableHudLayout layout;
  layout.set(userProfile.m_TableHUDSection.m_Layout);
  return layout.m_dmdSize;
}

// The size is one field of a packed word, so the word is unpacked, changed in that field and
// packed again.
void cPSP2VisualSettingsScreen::SetDMSize(s32 size) {
  TableHudLayout layout;
  layout.set(userProfile.m_TableHUDSection.m_Layout);
  layout.m_dmdSize = size;
  // Bits the layout does not know stay as they were.
  const u16 fields = 7 | 3 << 3 | 1 << 9 | 3 << 10 | 3 << 12 | 1 << 14;
  u16& word = userProfile.m_TableHUDSection.m_Layout;
  // The mask comes to 0x7E1F: bits 5 to 8 and bit 15 are taken from the old word, the others from
  // the layout.
  word = u16((word & ~fields) | (layout.get() & fields));
}

s32 cPSP2VisualSettingsScreen::GetScreenOrientation() const {
  return userProfile.m_AASection.m_Data.m_ScreenOrientation;
}

// Only the low byte is kept: 257 is stored as 1.
void cPSP2VisualSettingsScreen::SetScreenOrientation(s32 orientation) {
  userProfile.m_AASection.m_Data.m_ScreenOrientation = u8(orientation & 0xFF);
}

void cPSP2VisualSettingsScreen::OnResetToDefault(s32) {
  userProfile.m_AASection.m_Data.m_ScreenOrientation = 0;
  userProfile.m_TableHUDSection.ResetToDefault();
  if (GetMenuSet()) GetMenuSet()->Refresh();
}

void cPSP2VisualSettingsScreen::Deactivated() {
  WriteUnlessKept(GetActivationParam());
  cMenuScreen::Deactivated();
}

// --- Stereoscopic 3D.

GUI_REGISTER(cPS3VisualSettingsScreen, "cPS3VisualSettingsScreen") { GUI_PROP(PauseMenu); }

// Builds nothing if the movie or the group is missing. No widget pointers are kept: Slider and
// Chooser find the widgets in the group by id. The clip area is bound first because the default
// button takes it.
void cPS3VisualSettingsScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  if (!movie || !m_Group) return;
  BindScreenNode(m_ClipArea, movie, "Root.Settings.ClipArea");
  cGUIChooserBase::sDescriptor choices;
  choices.m_NextKey = GUI::kButtonRight;
  choices.m_PrevKey = GUI::kButtonLeft;
  choices.m_NoConfirm = false;
  auto* chooser = new cGUIChooser(m_Group, movie, PureString("Root.Settings.Chooser3D"), choices, kChooserId, 0.05f);
  chooser->AddOption(PureString("DISABLED"), 0);
  chooser->AddOption(PureString("ENABLED"), 1);
  const cGUISlider::sDescriptor depth{GUI::kButtonRight, GUI::kButtonLeft, 0.01f, 0.07f,
                                      cGUITouchAreaBase::kFilterHorizontal};
  new cGUISlider(m_Group, movie, PureString("Root.Settings.Slider3D"), depth, kSliderId, 0.1f);
  new cMenuButtonComponent(m_Group, movie, PureString("Root.Settings.Default"), kDefaultId, 0.15f, m_ClipArea, true);
  if (m_Layout) m_Layout->SetDefault(&chooser->GetNavigationNode());
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cPS3VisualSettingsScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_Anim, movie, "Root.Anim");
  BindScreenNode(m_ClipArea, movie, "Root.Settings.ClipArea");
}

cGUISlider* cPS3VisualSettingsScreen::Slider() const {
  return m_Group ? dynamic_cast<cGUISlider*>(m_Group->GetComponent(kSliderId)) : nullptr;
}

cGUIChooser* cPS3VisualSettingsScreen::Chooser() const {
  return m_Group ? dynamic_cast<cGUIChooser*>(m_Group->GetComponent(kChooserId)) : nullptr;
}

void cPS3VisualSettingsScreen::StartActivation() {
  ActivateButtonLayer();
  PoseScreenAnimAtEnd(m_Anim, "in");
  if (m_Screen) m_Screen->InvalidateWorldMatrix();
  LoadFromProfile();
}

// Shows the stored depth only while stereo is on; otherwise the slider rests at kDefaultDepth,
// disabled.
void cPS3VisualSettingsScreen::ShowDepth(bool on) {
  cGUISlider* slider = Slider();
  if (!slider) return;
  if (on) {
    slider->SetValue(userProfile.m_3DSection.m_Value);
    slider->Enable();
  } else {
    slider->SetValue(kDefaultDepth);
    slider->Disable();
  }
}

void cPS3VisualSettingsScreen::LoadFromProfile() {
  // The display has stereo output exactly while it renders in stereo; here
  // it never does.
  const bool on = displayManager.stereo();
  // The selection is set whether or not the chooser can be used, so a disabled chooser still shows
  // the state.
  if (cGUIChooser* chooser = Chooser()) {
    if (on && !m_PauseMenu) {
      chooser->Enable();
    } else {
      chooser->Disable();
    }
    chooser->SetSelectedByData(on ? 1 : 0);
  }
  ShowDepth(on);
}

void cPS3VisualSettingsScreen::OnComponentEvent(s32 event, s32 id) {
  if (event == 0 && id == kDefaultId) {
    // The depth goes into the profile first, as LoadFromProfile fills the slider from there.
    userProfile.m_3DSection.m_Value = kDefaultDepth;
    LoadFromProfile();
  } else if (event == 0 && id == kBackId) {
    OnDefaultBack();
  } else if (event == cGUISlider::kEventChanged && id == kSliderId) {
    if (cGUISlider* slider = Slider()) userProfile.m_3DSection.m_Value = slider->GetValue();
  } else if (event == cGUIChooserBase::kEventChanged && id == kChooserId) {
    const cGUIChooser* chooser = Chooser();
    // A missing chooser counts as off. ShowDepth gets the player's choice itself and does not ask
    // the display again.
    const bool on = chooser && chooser->GetSelectedData() != 0;
    displayManager.setStereo3D(on);
    ShowDepth(on);
  }
}

void cPS3VisualSettingsScreen::Deactivated() {
  WriteUnlessKept(GetActivationParam());
  cDelayedActivationScreen::Deactivated();
}
