#pragma once
// cControlsScreen ("cControlsScreen"): the nudge sensitivity (the profile's
// control section), which the controller reads when it sets up the nudge.
// Its own widgets: the slider "Root.Controls.Nudge" (id 0; right raises,
// left lowers by 0.01) and the default button "Root.Controls.Default"
// (id 1, back to 0.6). The value goes to the profile while the slider
// moves; every leave writes the profile at once.
//
// Fixed navigation (configure it with UseAutoNav = 0): slider, default
// button and the home button form a vertical cycle; up and down from the
// back button both lead to the default button; left and right move between
// home and back.
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/Types.h"

class cGUISlider;
class cMenuButtonComponent;

class cControlsScreen : public cDelayedActivationScreen {
  GUI_CLASS(cControlsScreen, cDelayedActivationScreen)

 public:
  enum eWidget : s32 { kSliderId = 0, kDefaultId = 1 };
  static constexpr f32 kDefaultSensitivity = 0.6f;

  void OnInitialize(Rv::LoadRepository& load) override;
  void SetupNodes() override;
  void StartActivation() override;
  void OnComponentEvent(s32 event, s32 id) override;
  void Deactivated() override;

  cGUISlider* Slider() const;
  cMenuButtonComponent* DefaultButton() const;

 private:
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_ClipArea;
};
