#pragma once
// The menu-set widgets that the menu screens fill from their menu sets.
//
// cMenuButtonComponent is a captioned button that flies in: a screen makes
// one per node "Root.Buttons.Menu01", "Root.Buttons.Menu02" ... (up to the
// first missing one), button n with id n - 1 and an appear delay of
// 0.05 s times n - 1, so that they appear one after another; a delay of -1
// shows the final pose of "in" at once. Children: "Caption" (a text node)
// and "Anim" (clips "in", "out", "select", "default") are required;
// "Area" (the hit rectangle), "Btn" (hidden for good), "Data" (its
// "Tooltip" and "DMD" values) and "Tooltip" with its own "Anim" (clip 0
// shows it, clip 1 hides it) are optional. A touch resting on the button
// for 0.5 s shows the tooltip with the "popup" sound; a tap is ignored
// while it is up. Captions are text keys (at most 64 bytes) looked up at
// activation, or texts set directly; a caption node with "ToUpperCase"
// shows them upper-cased, at most 256 characters.
//
//   s32 n = cMenuButtonComponent::CreateRow(&group, movie, buttons, 8);
//   buttons[0]->SetCaption(PureString("MENU_PLAY"));
//   buttons[0]->m_TooltipKey.set(PureString("TIP_PLAY"));
//   buttons[0]->Activate();              // each button is activated by its screen
//
// cMETROMenuButtonComponent is its platform variant with an icon and no
// caption handling: "Caption", "Area", "Anim" and "Icon" are required; the
// screen may give it an icon texture and an appear delay (-1 unless set),
// and reads the controller of the last press (-1 for a touch).
//
// cMenuSetButtonComponent, a plain animated button made by class name. Its
// "Anim" plays clip 0 when it takes the focus and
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
// update, and raises event 4 on every change while active. A screen may
// give it two touch buttons on its "PrevButton" and "NextButton" nodes
// (CreateTouchButtons; each needs an "Area" child), whose taps step it
// like the keys. Its concrete
// cMenuSetSwitchComponent shows two options with two lamps: the models
// "PrevButton" and "NextButton" each hold "gui_choser_off" and
// "gui_choser_on"; PrevButton's lamp is on exactly while option 0 is
// selected, NextButton's otherwise.
//
// A movie without a required node or clip ("Area", "Anim" with clips 0
// and 1; the choosers' "Name"; the switch's two lamps; the menu buttons'
// nodes and named clips above) is refused with a message naming the
// movie and the path; such a widget stays inactive.
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/WidgetTooltip.h"

#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchButton.h"
#include "rv/EmbeddedString.h"

namespace Rv::Fp {
class Space;
}

// The appear and disappear of a menu button: states 0 waiting for the
// delay, 1 clip running, 2 settled (the METRO variant adds 32 "out"
// running and 64 the delay running before it hides, each followed by the
// next number when done). A delay at or below -0.5 means at once.
struct sMenuButtonAppear {
  enum eState : s32 { kWaiting = 0, kPlaying = 1, kSettled = 2, kOutPlaying = 32, kOutWaiting = 64 };
  static constexpr f32 kAtOnce = -0.5f;

  s32 m_State = kSettled;
  s32 m_Clip = -1;
  f32 m_Remaining = 0;
};

class cMenuButtonComponent : public cBasicNavComponent {
  GUI_CLASS(cMenuButtonComponent, cBasicNavComponent)

 public:
  using eAppear = sMenuButtonAppear::eState;
  static constexpr s32 kMaxKeyLength = 64;
  static constexpr s32 kMaxCaptionLength = 256;
  static constexpr f32 kRowDelay = 0.05f;
  static constexpr f32 kDisabledAlpha = 0.4f;

  cMenuButtonComponent();
  // Built on the named node with its delay; not activated with its group
  // unless withGroup. The nodes are bound at once.
  cMenuButtonComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                       const Rv::PureString& path, s32 id, f32 appearDelay,
                       const cGUIRVMovieNodeOwner& extra = cGUIRVMovieNodeOwner(), bool withGroup = false);

  // One button per node "Root.Buttons.Menu0<n>" for n = 1, 2 ... until the
  // first missing node (at most capacity): id n - 1, delay 0.05 (n - 1).
  // The number made.
  static s32 CreateRow(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                       cMenuButtonComponent** made, s32 capacity);
  // "Root.Buttons.Menu0<n>".
  static Rv::EmbeddedString<64> RowPath(s32 n);

  // Binds the nodes unless the constructor did.
  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Enable() override;
  void Disable() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return TrackTouch(event); }
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  Rv::PureUcs2 GetTooltip() override;

  // Stores the key (a key over 64 bytes is refused, logged: false); while
  // active, shows its text at once.
  bool SetCaption(const Rv::PureString& key);
  // Shows the text; with clearKey the stored key goes, so that the next
  // activation keeps this text.
  void SetCaption(const Rv::PureUcs2& text, bool clearKey);
  // The Data node's "DMD" value, empty without one.
  Rv::PureString GetDMDClipName() const;

  bool IsUsable() const { return m_Usable; }
  s32 GetAppearState() const { return m_Appear.m_State; }
  s8 GetTooltipState() const { return m_Tip.m_State; }
  Rv::PureString GetCaptionKey() const { return m_CaptionKey.view(); }
  // The caption node's "ToUpperCase" (false without one).
  bool IsCaptionUpperCase() const;
  const cGUIRVMovieNodeOwner& GetExtraNode() const { return m_Extra; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }
  // For the auto-navigation: the caption's rectangle.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;

  // Written by the menu options before activation.
  Rv::EmbeddedString<kMaxKeyLength> m_TooltipKey;
  f32 m_AppearDelay = 0;

 private:
  cRenderableTextObject* CaptionText() const;
  void SetCaptionColor(bool selected) const;
  void SetCaptionAlpha() const;

  Rv::EmbeddedString<kMaxKeyLength> m_CaptionKey;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_Btn;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_Data;
  cGUIRVMovieNodeOwner m_Extra;
  cWidgetTooltip m_Tip;
  sMenuButtonAppear m_Appear;
  bool m_Usable = true;
  bool m_Bound = false;
  tQOMAutoNavInterface<cMenuButtonComponent> m_AutoNav{this};
};

class cMETROMenuButtonComponent : public cBasicNavComponent {
  GUI_CLASS(cMETROMenuButtonComponent, cBasicNavComponent)

 public:
  cMETROMenuButtonComponent();

  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return TrackTouch(event); }
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  bool IsUsable() const { return m_Usable; }
  s32 GetAppearState() const { return m_Appear.m_State; }
  f32 GetAppearDelay() const { return m_AppearDelay; }
  void SetAppearDelay(f32 delay) { m_AppearDelay = delay; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;

  // The texture put on the Icon plane at activation (when loaded).
  cGUIRVTexture m_IconTexture;
  // The controller of the last press; -1 for a touch.
  s32 m_Controller = -1;

 private:
  bool RootShown() const;

  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_Icon;
  sMenuButtonAppear m_Appear;
  f32 m_AppearDelay = -1.0f;
  bool m_Usable = true;
  tQOMAutoNavInterface<cMETROMenuButtonComponent> m_AutoNav{this};
};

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
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  virtual void SetOption() = 0;
  virtual void SetOptionAlpha(f32 alpha) = 0;
  virtual void SetOptionPos() = 0;

  void SetSelected(s32 index);
  void OnClicked(s32 buttonId);
  // The touch buttons' side.
  void OnClick(s32 buttonId) { OnClicked(buttonId); }
  // Two touch buttons on the nodes "PrevButton" and "NextButton" (after
  // the nodes are bound; the keys set before are their ids): false,
  // logged, when a node or its "Area" is missing.
  bool CreateTouchButtons();
  bool HasTouchButtons() const { return m_HasTouchButtons; }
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
  void ActivateTouchButtons(bool on);
  // The touch buttons take touches only while the chooser is active.
  bool TouchButtonsOn() const { return m_HasTouchButtons && IsActive(); }

  s32 m_Transition = kIdle;
  s32 m_NextKey = GUI::kButtonRight;
  s32 m_PrevKey = GUI::kButtonLeft;
  f32 m_Alpha = 1.0f;
  f32 m_FullAlpha = 1.0f;
  Rv::DynamicArray<cGUIChooserBase::sOption> m_Options;
  s32 m_Selected = -1;
  cGUIRVMovieNodeOwner m_Name;
  cGUIRVMovieNodeOwner m_Anim;
  tSimpleGUITouchButtonTarget<cMenuSetChooserBaseComponent> m_ButtonTarget{this};
  cGUIAnimatedTouchButton m_PrevTouch;
  cGUIAnimatedTouchButton m_NextTouch;
  bool m_HasTouchButtons = false;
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
