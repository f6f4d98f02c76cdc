#pragma once
// The settings screens of the options menu. Each changes the player's
// profile (userProfile) in place; the menu screens among them offer named
// values and functions that the options of their menu set bind (name the
// screen's interface class in "CustomInterface" and the screen's class as
// the options' "Target").
//
// cAudioSettingsScreen ("cAudioSettingsScreen", a menu screen): the float
//   values "SFXVolume", "PhysicalSFXVolume" and "MusicVolume" (the sound
//   section's volumes 0, 1, 2); a new value goes to the audio manager at
//   once when its voice type's volume differs. Functions (int argument):
//   "PlaySFXSample" (the GUI's button sound), "PlayPhysicalSFXSample" (the
//   GUI's table sample on the physical voices), "OnSliderFocused" (the
//   button bar shows an empty set), "OnResetFocused" (the screen's own set
//   again), "OnResetToDefault" (all three volumes 0.5).
//
// cAFXSettingScreen ("cAFXSettingScreen", a menu screen): the arcade
//   effects, copied from the profile on activation and back on leaving
//   (the section reaches the file with the profile's next write; this
//   screen requests none). Int values "PopupScore", "PopupScoreMajor" (0:
//   off; the profile keeps an off major threshold as 0x7FFFFFFF),
//   "BallTrail", "IGC"; bool "SetIGC" (false: the IGC switch is neither
//   written nor reset). The choosers' step functions "OnPopupScoreStep"
//   and "OnMajorPopupScoreStep" keep the major threshold at or above the
//   normal one and both off when the normal one is off;
//   "IsMajorPopupScoreDisabled" is true while "PopupScore" is 0.
//
// cPSP2VisualSettingsScreen ("cPSP2VisualSettingsScreen", a menu screen):
//   "DMSize" (the dot-matrix size field, bits 3-4, of the HUD layout word,
//   0 to 3), "ScreenOrientation" (the account section's byte);
//   "OnResetToDefault" (orientation 0, the HUD section's defaults),
//   "IsPauseMenu".
//
// cPS3VisualSettingsScreen ("cPS3VisualSettingsScreen"): stereoscopic 3D,
//   its own widgets: the depth slider "Root.Settings.Slider3D" (id 0), the
//   chooser "Root.Settings.Chooser3D" (id 1, "DISABLED"/"ENABLED") and the
//   default button "Root.Settings.Default" (id 4). This display has no
//   stereo output, so both controls stay disabled (the slider at 1.0);
//   "PauseMenu" (bool) disables the chooser in the pause menu as well.
//
// Leaving: the audio, visual and 3D screens write the profile at once,
// except towards a screen opened from them (parameter 255). A write that
// fails stays pending (the profile retries it); the screen leaves anyway.
#include "QOM_GUI/Screens/MenuScreen.h"

#include "QOM_GUI/Components/ButtonLayer.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class cGUIChooser;
class cGUIChooserBase;
class cGUISlider;

// The menu interface of a menu screen class: options whose "Target" is
// that class reach the screen.
template <class Owner>
class tMenuScreenInterfaceOf : public cMenuScreenInterface {
 public:
  Owner* GetOwner() const { return static_cast<Owner*>(m_Screen); }
};

class cAudioSettingsScreen : public cMenuScreen {
  GUI_CLASS(cAudioSettingsScreen, cMenuScreen)

 public:
  enum eVoice : s32 { kEffects = 0, kPhysical = 1, kMusic = 2 };

  f32 GetSFXVolume() const { return GetVolume(kEffects); }
  void SetSFXVolume(f32 value) { SetVolume(kEffects, value); }
  f32 GetPhysicalSFXVolume() const { return GetVolume(kPhysical); }
  void SetPhysicalSFXVolume(f32 value) { SetVolume(kPhysical, value); }
  f32 GetMusicVolume() const { return GetVolume(kMusic); }
  void SetMusicVolume(f32 value) { SetVolume(kMusic, value); }

  void PlaySFXSample(s32);
  void PlayPhysicalSFXSample(s32);
  void OnSliderFocused(s32);
  void OnResetFocused(s32);
  void OnResetToDefault(s32);

  void Deactivated() override;

  const cButtonLayer::cButtonSet& GetSliderButtonSet() const { return m_SliderButtons; }

 private:
  static f32 GetVolume(s32 type);
  static void SetVolume(s32 type, f32 value);

  // Shown while a slider has the focus: no buttons.
  cButtonLayer::cButtonSet m_SliderButtons;
};

class cAudioSettingsScreenInterface : public tMenuScreenInterfaceOf<cAudioSettingsScreen> {
  GUI_CLASS(cAudioSettingsScreenInterface, cMenuScreenInterface)
};

class cAFXSettingScreen : public cMenuScreen {
  GUI_CLASS(cAFXSettingScreen, cMenuScreen)

 public:
  void StartActivation() override;
  void Deactivated() override;

  s32 OnPopupScoreStep(s32 current, s32 step, cGUIChooserBase* chooser);
  s32 OnMajorPopupScoreStep(s32 current, s32 step, cGUIChooserBase* chooser);
  bool IsMajorPopupScoreDisabled(const Rv::PureString&) { return m_PopupScore == 0; }
  void OnResetToDefault(s32);

  // The values back into the profile's section, once per load.
  void SaveToProfile();
  bool IsChanged() const { return m_Changed; }

  GUI_MEMBER(bool, SetIGC, false)
  GUI_MEMBER(s32, PopupScore, 0)
  GUI_MEMBER(s32, PopupScoreMajor, 0)
  GUI_MEMBER(s32, BallTrail, 0)
  GUI_MEMBER(s32, IGC, 0)

 private:
  void LoadFromProfile();
  void RefreshMenu();

  bool m_Changed = false;
};

class cAFXSettingScreenInterface : public tMenuScreenInterfaceOf<cAFXSettingScreen> {
  GUI_CLASS(cAFXSettingScreenInterface, cMenuScreenInterface)
};

class cPSP2VisualSettingsScreen : public cMenuScreen {
  GUI_CLASS(cPSP2VisualSettingsScreen, cMenuScreen)

 public:
  s32 GetDMSize() const;
  void SetDMSize(s32 size);
  s32 GetScreenOrientation() const;
  void SetScreenOrientation(s32 orientation);
  void OnResetToDefault(s32);
  bool IsPauseMenuFn(const Rv::PureString&) { return IsPauseMenu(); }

  void Deactivated() override;
};

class cPSP2VisualSettingsScreenInterface : public tMenuScreenInterfaceOf<cPSP2VisualSettingsScreen> {
  GUI_CLASS(cPSP2VisualSettingsScreenInterface, cMenuScreenInterface)
};

class cPS3VisualSettingsScreen : public cDelayedActivationScreen {
  GUI_CLASS(cPS3VisualSettingsScreen, cDelayedActivationScreen)

 public:
  enum eWidget : s32 { kSliderId = 0, kChooserId = 1, kDefaultId = 4, kBackId = 5 };
  static constexpr f32 kDefaultDepth = 1.0f;

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnComponentEvent(s32 event, s32 id) override;
  void Deactivated() override;

  // The controls from the display's stereo state and the profile's depth.
  void LoadFromProfile();
  cGUISlider* Slider() const;
  cGUIChooser* Chooser() const;

  GUI_MEMBER(bool, PauseMenu, false)

 private:
  void ShowDepth(bool on);

  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_ClipArea;
};
