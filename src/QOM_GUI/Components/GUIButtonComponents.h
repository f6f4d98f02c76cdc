#pragma once
// The game's buttons: navigable components on nodes of a movie that report
// to their group (GenerateEvent) 0 clicked, 1 focused, 2 focus lost.
//
// cGUIButtonComponent (abstract) binds the child "Area" (the hit rectangle)
// and offers a layout adapter (cLayoutButton) through which a layout
// container measures and places the button; sizes are in layout units of
// 1/100 GUI unit, scaled uniformly when the room is too small.
//
// cButtonSetButton is the animated button: children "Anim" (clips "in",
// "out", "select", "hit", "default"), "Area", and optionally "Icon",
// "AnimFlash", "Selection", "Tooltip" (with its own "Anim": clip 0 shows
// the tooltip, clip 1 hides it) and "Data" (its "Tooltip" value is the
// string-table key of the tooltip text). Its focus states:
//
//   0 idle -> 3 selected (focus) -> 5 clicked (confirm) / 4 pressed
//   1 waiting for the appear delay ("in" or "out" paused) -> 2 animating
//   2 animating -> 3 when focused, else 0, once the player stops
//
// The button is busy while its player runs; a confirm press is refused
// then. The tooltip shows 0.5 s after a touch enters the button.
//
//   auto* ok = new cButtonSetButton(&group, movie, "Root.Buttons.Ok", kOk, 0.1f);
//   group.PostInitialize(); group.Activate();   // events reach the group
//
// A button movie without "Anim" (or "Area") is refused at PostInitialize
// with a message naming the movie and the path; such a button stays
// inactive and takes no input.
//
// Nothing is allocated after construction.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchButton.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"
#include "QOM_GUI/Components/WidgetTooltip.h"

#include "rv/Matrix.h"

namespace Rv::Fp {
class Space;
}

class cGameGUIRVAnim;
class cGUIRVPlaneNode;
class cGUIRVRectangleAreaNode;
class cGUIButtonComponent;
class cInfoPaneLayer;

class cLayoutButton final : public GUI::cGUILayoutObjectInterface {
 public:
  explicit cLayoutButton(cGUIButtonComponent* owner) : m_Owner(owner) {}

  void OnMeasure(const GUI::sGUILayoutMeasureParam& param) override;
  void OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize& size) override;
  GUI::cGUILayoutParam* GetParams() const override { return &m_Param; }

  bool IsScaled() const { return m_Scaled; }
  f32 GetScale() const { return m_Scale; }

 private:
  cGUIButtonComponent* m_Owner;
  mutable GUI::cGUILayoutParam m_Param;
  bool m_Scaled = false;
  f32 m_Scale = 1.0f;
};

class cGUIButtonComponent : public cBasicNavComponent {
  GUI_ABSTRACT_CLASS(cGUIButtonComponent, cBasicNavComponent)

 public:
  enum eEvent : s32 { kEventClicked = 0, kEventFocused = 1, kEventFocusLost = 2 };
  static constexpr u32 kClickSound = kButtonFlag;

  cGUIButtonComponent();
  cGUIButtonComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                      const Rv::PureString& path, s32 id);
  explicit cGUIButtonComponent(GUI::cGUIComponentGroup* group, s32 id);

  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  // Touch events are tracked by the touch input handler.
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return TrackTouch(event); }

  virtual f32 GetWidth() const;
  virtual f32 GetHeight() const;
  // Hangs the button's model on parent (the layout area's space) with the
  // offset.
  virtual void SetLayoutPosition(Rv::Fp::Space* parent, const Rv::Matrix_float& offset);
  virtual bool NeedPivotCorrection() const { return true; }

  GUI::cGUILayoutObjectInterface& GetLayoutObject() { return m_Layout; }
  const cLayoutButton& GetLayoutButton() const { return m_Layout; }
  // The matrix of the last SetLayoutPosition.
  const Rv::Matrix_float& GetLayoutOffset() const { return m_LayoutOffset; }
  // The Area rectangle's world matrix (identity without one).
  Rv::Matrix_float GetAutoNavMatrix() const;
  cGUIRVRectangleAreaNode* Area() const;
  // False when a required node was missing at the last binding.
  bool IsUsable() const { return m_Usable; }

 protected:
  // The required child of the node, or null with a message naming the
  // movie and the path; the button is then unusable.
  cGUIRVMovieNode* Require(const char* child);
  // The optional child bound into handle (left unbound when missing).
  void Bind(cGUIRVMovieNodeOwner& handle, const char* child);
  void PlaySound(s32 slot) const;
  // A tap or the end of a scroll, not yet consumed, of the touch over the
  // button: marked consumed, true.
  bool TakeClickGesture(GUI::sGestureData& event) const;
  bool TouchOver() const { return GetTouchInputHandler().IsTouchOver(); }
  bool LayoutEnabled() const;

  cGUIRVMovieNodeOwner m_Area;
  cLayoutButton m_Layout{this};
  Rv::Matrix_float m_LayoutOffset;
  bool m_Usable = true;

  friend class cGUIShortcutButton;
};

class cButtonSetButton : public cGUIButtonComponent {
  GUI_CLASS(cButtonSetButton, cGUIButtonComponent)

 public:
  enum eState : s32 { kIdle = 0, kWaiting = 1, kAnimating = 2, kSelected = 3, kPressed = 4, kClicked = 5 };
  enum eTooltip : s8 { kTipHidden = 0, kTipWaiting = 1, kTipShowing = 2, kTipShown = 3, kTipHiding = 4 };
  static constexpr f32 kTooltipDelay = cWidgetTooltip::kDelay;

  cButtonSetButton();
  cButtonSetButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                   const Rv::PureString& path, s32 id, f32 appearDelay);

  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Enable() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  Rv::PureUcs2 GetTooltip() override;

  virtual void OnActivate();
  virtual void OnDeactivate();
  virtual void ChangeState(s32 state) { m_State = state; }

  s32 GetState() const { return m_State; }
  s8 GetTooltipState() const { return m_Tip.m_State; }
  f32 GetAppearDelay() const { return m_AppearDelay; }
  void SetAppearDelay(f32 delay) { m_AppearDelay = delay; }
  cGameGUIRVAnim* Anim() const;
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 protected:
  void SetFocusState(s32 target);
  // The optional Tooltip (with its Anim) and Data nodes.
  void BindTooltip();
  // Hides the node; only the button shows it from now on.
  void HideOwnNode();
  // Plays the clip (or reversed) when it exists.
  void Play(s32 clip, bool reversed);
  s32 ClipIndex(const char* name) const;
  void SetParticles(bool visible);
  void RestoreIcon(bool force);

  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_AnimFlash;
  cGUIRVMovieNodeOwner m_Icon;
  cGUIRVMovieNodeOwner m_Selection;
  cGUIRVMovieNodeOwner m_Data;
  cWidgetTooltip m_Tip;
  f32 m_AppearTimer = 0;
  f32 m_AppearDelay = 0;
  s8 m_HitClip = -1;
  s8 m_DefaultClip = -1;
  s8 m_SelectClip = -1;
  s32 m_State = kIdle;
  Rv::Fp::Space* m_Particles = nullptr;
  tQOMAutoNavInterface<cButtonSetButton> m_AutoNav{this};
};

class cGUIMultiScreenButton : public cButtonSetButton {
  GUI_CLASS(cGUIMultiScreenButton, cButtonSetButton)

 public:
  // A screen's navigation node that stands for the button: it takes part
  // in the screen's focus navigation while its active flag is set and a
  // button is attached (SetScreenNavNode) that can take the focus; the
  // focus questions and events go to that button. A node attached to one
  // button at a time; going, it detaches itself.
  class cScreenNavNode final : public GUI::cGUINavigationNode {
   public:
    cScreenNavNode() = default;
    ~cScreenNavNode() override;
    cScreenNavNode(const cScreenNavNode&) = delete;
    cScreenNavNode& operator=(const cScreenNavNode&) = delete;

    bool IsNavigationActive() const override { return m_Available && m_Button && m_Button->IsNavigationActive(); }
    bool IsFocused() const override { return m_Button && m_Button->IsFocused(); }
    bool OnButtonEvent(GUI::sButtonEventData& event) override { return m_Button && m_Button->OnButtonEvent(event); }
    void OnFocused() override {
      if (m_Button) m_Button->OnFocused();
    }
    void OnFocusLost() override {
      if (m_Button) m_Button->OnFocusLost();
    }
    void OnActivate() override {}
    void OnDeactivate() override {}

    cGUIMultiScreenButton* m_Button = nullptr;
    u8 m_Available = 1;
  };

  using cButtonSetButton::cButtonSetButton;
  // Detaches its node.
  ~cGUIMultiScreenButton() override;

  // Attaches the node (the node it had is detached).
  void SetScreenNavNode(cScreenNavNode* node);
  void ClearScreenNavNode();
  cScreenNavNode* GetScreenNavNode() const { return m_ScreenNode; }
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;

 private:
  cScreenNavNode* m_ScreenNode = nullptr;
};

class cPressableGUIButton : public cButtonSetButton {
  GUI_CLASS(cPressableGUIButton, cButtonSetButton)

 public:
  static constexpr f32 kFirstRepeat = 0.5f;
  static constexpr f32 kMinRepeat = 0.08f;
  static constexpr f32 kRepeatFactor = 0.6f;

  using cButtonSetButton::cButtonSetButton;

  void OnGesture(GUI::sGestureData& event) override;
  void Update(f32 dt) override;
  void OnTouchLeave(s32 touchId) override;
  bool IsPressed() const { return m_Pressed; }

 private:
  s32 m_PressTouch = -1;
  f32 m_RepeatTimer = 0;
  f32 m_RepeatInterval = kFirstRepeat;
  bool m_Pressed = false;
};

// Clicks, no animation, no sound.
class cSimpleGUIButtonComponent : public cGUIButtonComponent {
  GUI_CLASS(cSimpleGUIButtonComponent, cGUIButtonComponent)

 public:
  using cGUIButtonComponent::cGUIButtonComponent;
  void SetupNodes() override;
  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
};

// Focus shows the "Selection" node; Icon and Caption are tinted.
class cMETROButtonComponent : public cGUIButtonComponent {
  GUI_CLASS(cMETROButtonComponent, cGUIButtonComponent)

 public:
  cMETROButtonComponent();
  void SetupNodes() override;
  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void Enable() override;
  void Disable() override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  void SetColor(s32 argb);

 protected:
  bool MovieShown() const;

  cGUIRVMovieNodeOwner m_Selection;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_Icon;
  tQOMAutoNavInterface<cMETROButtonComponent> m_AutoNav{this};
  friend class cGUIShortcutButton;
};

// Focus switches the Icon plane between its default texture and its own.
class cMETROBackButton : public cMETROButtonComponent {
  GUI_CLASS(cMETROBackButton, cMETROButtonComponent)

 public:
  void SetupNodes() override;
  void Activate() override;
  void Deactivate() override { Deactivated(); }
  void Deactivated() override;
  void OnFocused() override;
  void OnFocusLost() override;
};

// cButtonSetButton's look with no appear delay, an optional "Anim" and the
// optional "BG" and "Text" nodes; no particles, no "out" clip.
class cQB3ButtonSetButton : public cButtonSetButton {
  GUI_CLASS(cQB3ButtonSetButton, cGUIButtonComponent)

 public:
  cQB3ButtonSetButton();
  cQB3ButtonSetButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                      const Rv::PureString& path, s32 id);

  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivated() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void SetSelected(bool selected);

 protected:
  cGUIRVMovieNodeOwner m_Text;
  cGUIRVMovieNodeOwner m_BG;
};

// A page number of the info pane's page indicator: no focus machine, no
// tooltip; its selection animation follows SetAnimationPosition.
class cQB3InfoPageNumber : public cQB3ButtonSetButton {
  GUI_CLASS(cQB3InfoPageNumber, cQB3ButtonSetButton)

 public:
  cQB3InfoPageNumber() = default;
  cQB3InfoPageNumber(cInfoPaneLayer* layer, GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, s32 id);

  void SetupNodes() override;
  void Update(f32) override {}
  // position 0 to 1 of the "SelectionAnim" animation's length.
  void SetAnimationPosition(f32 position);
  cInfoPaneLayer* GetLayer() const { return m_Layer; }

 private:
  cInfoPaneLayer* m_Layer = nullptr;
  cGUIRVMovieNodeOwner m_SelectionAnim;
};

// A touch button on three spaces of a 3D model (no movie node, no
// navigation): the plane shows a texture, the highlight shows while a
// touch is over the touch space, a click raises event 0. Its space touch
// button, not the component, joins the screen's touch handler (AddTo).
class cGUIRVPlaneButton : public cBasicGUIComponent {
  GUI_ABSTRACT_CLASS(cGUIRVPlaneButton, cBasicGUIComponent)

 public:
  cGUIRVPlaneButton();
  cGUIRVPlaneButton(GUI::cGUIComponentGroup* group, s32 id);

  void BindToSpace(Rv::Fp::Space* plane, Rv::Fp::Space* highlight, Rv::Fp::Space* touchSpace);
  // Shows a copy of the texture on the plane (once it is loaded).
  void ChangeTexture(cGUIRVTexture& texture);

  void SetupNodes() override {}
  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;
  void AddTo(GUI::cGUITouchHandler* handler);
  void OnTouchEnter(s32 touchId);
  void OnTouchLeave(s32 touchId);

  // The listener's side.
  void OnClick(s32) { GenerateEvent(cGUIButtonComponent::kEventClicked); }
  bool IsEnabled() const { return IsActive(); }
  void OnTouchOver(s32, s32 touchId) { OnTouchEnter(touchId); }
  void OnTouchLeave(s32, s32 touchId) { OnTouchLeave(touchId); }

  GUI::cGUITouchInputHandler& GetTouchButton() { return m_Button; }
  const cGUIRVTexture& GetChangedTexture() const { return m_Changed; }

 private:
  static void SetVisible(Rv::Fp::Space* space, bool visible);

  cGUIRVSpaceTouchButton m_Button;
  tSimpleGUITouchButtonTarget<cGUIRVPlaneButton> m_Listener{this};
  Rv::Fp::Space* m_Plane = nullptr;
  Rv::Fp::Space* m_Highlight = nullptr;
  cGUIRVTexture m_Own;
  cGUIRVTexture m_Changed;
};

// Names the framework knows with no behaviour of their own here.
class cSimpleLabelButton {
  GUI_ABSTRACT_ROOT_CLASS(cSimpleLabelButton)
 public:
  virtual ~cSimpleLabelButton() = default;
};

class cMenuSetBasicComponent : public cGUIButtonComponent {
  GUI_ABSTRACT_CLASS(cMenuSetBasicComponent, cGUIButtonComponent)
 public:
  using cGUIButtonComponent::cGUIButtonComponent;
};
