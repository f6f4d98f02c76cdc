#pragma once
// The menu-set widgets that a menu set of the game screens places on its
// numbered dummy nodes: cMenuSetButtonComponent, a plain animated button
// made by class name. Its "Anim" plays clip 0 when it takes the focus and
// clip 1 when it loses it; a press of the confirm button or a tap raises
// event 0 with the press sound, the focus raises event 1 (while active).
//
//   cObjectPtr made = registry.GetClass("cMenuSetButtonComponent")->CreateObject();
//   auto* b = made.GetInterface<cMenuSetButtonComponent>();
//   b->SetNode(movie, "Root.Menu.Item01");  group.AddComponent(b);
//   b->PostInitialize();  b->Activate();
//
// cMenuSetChooserBaseComponent steps through its options with the next and
// previous keys (right and left unless a screen sets others; the confirm
// button steps forward too), fading between them by 0.2 of alpha per
// update, and raises event 4 on every change while active. Its concrete
// cMenuSetSwitchComponent shows two options with two lamps: the models
// "PrevButton" and "NextButton" each hold "gui_choser_off" and
// "gui_choser_on"; PrevButton's lamp is on exactly while option 0 is
// selected, NextButton's otherwise.
//
// A movie without a required node ("Area", "Anim"; the choosers' "Name";
// the switch's two lamps) is refused with a message naming the movie and
// the path; such a widget stays inactive.
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUISFX.h"

namespace Rv::Fp {
class Space;
}

class cMenuSetButtonComponent : public cMenuSetBasicComponent {
  GUI_CLASS(cMenuSetButtonComponent, cMenuSetBasicComponent)

 public:
  cMenuSetButtonComponent() = default;

  void PostInitialize() override { SetupNodes(); }
  void SetupNodes() override;
  void Activate() override;
  void Update(f32) override {}
  void Deactivate() override;
  void Deactivated() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& event) override;

  // The GUI sound set's slot played on a press (the press sound unless
  // a screen sets another).
  s32 GetPressSound() const { return m_PressSound; }
  void SetPressSound(s32 slot) { m_PressSound = slot; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 private:
  void PlayClip(s32 clip);

  cGUIRVMovieNodeOwner m_Anim;
  s32 m_PressSound = cGUISFX::kButtonPress;
  tQOMAutoNavInterface<cGUIButtonComponent> m_AutoNav{this};
};

class cMenuSetChooserBaseComponent : public cMenuSetBasicComponent {
  GUI_ABSTRACT_CLASS(cMenuSetChooserBaseComponent, cMenuSetBasicComponent)

 public:
  enum eTransition : s32 { kIdle = 0, kFadingOut = 1, kFadingIn = 2 };
  static constexpr f32 kFadeStep = 0.2f;

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;

  virtual void SetOption() = 0;
  virtual void SetOptionAlpha(f32 alpha) = 0;
  virtual void SetOptionPos() = 0;

  void SetSelected(s32 index);
  void OnClicked(s32 buttonId);
  // The options are the screens' to fill (text keys and data, as the
  // choosers hold them).
  void AddOption(const Rv::PureString& key, s32 data);
  void SetKeys(s32 nextKey, s32 prevKey) {
    m_NextKey = nextKey;
    m_PrevKey = prevKey;
  }
  s32 GetSelected() const { return m_Selected; }
  s32 GetOptionCount() const { return m_Options.count(); }
  s32 GetTransition() const { return m_Transition; }
  f32 GetAlpha() const { return m_Alpha; }
  f32 GetFullAlpha() const { return m_FullAlpha; }

 protected:
  void PlayClip(s32 clip);
  bool IsSetUp() const { return m_Usable; }

  s32 m_Transition = kIdle;
  s32 m_NextKey = GUI::kButtonRight;
  s32 m_PrevKey = GUI::kButtonLeft;
  f32 m_Alpha = 1.0f;
  f32 m_FullAlpha = 1.0f;
  Rv::DynamicArray<cGUIChooserBase::sOption> m_Options;
  s32 m_Selected = -1;
  cGUIRVMovieNodeOwner m_Name;
  cGUIRVMovieNodeOwner m_Anim;
};

class cMenuSetSwitchComponent : public cMenuSetChooserBaseComponent {
  GUI_CLASS(cMenuSetSwitchComponent, cMenuSetChooserBaseComponent)

 public:
  void SetupNodes() override;
  void SetOption() override;
  void SetOptionAlpha(f32) override {}
  void SetOptionPos() override {}
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 private:
  // The lamp's two sub-objects; false (logged) when one is missing.
  bool BindLamp(const cGUIRVMovieNodeOwner& lamp, const char* name, Rv::Fp::Space*& off, Rv::Fp::Space*& on);

  cGUIRVMovieNodeOwner m_PrevButton;
  cGUIRVMovieNodeOwner m_NextButton;
  Rv::Fp::Space* m_PrevOff = nullptr;
  Rv::Fp::Space* m_PrevOn = nullptr;
  Rv::Fp::Space* m_NextOff = nullptr;
  Rv::Fp::Space* m_NextOn = nullptr;
  tQOMAutoNavInterface<cGUIButtonComponent> m_AutoNav{this};
};
