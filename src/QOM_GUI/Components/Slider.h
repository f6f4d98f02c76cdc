#pragma once
// Sliders: a value from 0 to 1 set by dragging inside a slide area, by
// holding the pad's increase or decrease button (one step per frame from
// the first held event) or by a step gesture. Events to the group: 1
// focused, 4 value changed (every change), 5 value committed (when a drag
// or a held key ends, and 0.3 s after the last step gesture).
//
// cGUISlider is built by a screen with a descriptor; its value poses the
// "ScrollAnim" animation (value times its length) and it animates in and
// out with its screen ("Anim": clips "in", "out", "select", "default").
// Nodes: "Anim", "ScrollAnim", "Caption" (a text node), "SlideArea" (a
// rectangle area node whose local y axis runs against the slide: the
// value is 1 minus the position along it), "Data" (optional).
//
//   cGUISlider::sDescriptor d{GUI::kButtonRight, GUI::kButtonLeft, 0.01f, 0.1f,
//                             cGUITouchAreaBase::kFilterHorizontal};
//   auto* s = new cGUISlider(&group, movie, "Root.Buttons.Slider01", d, kVolumeId, 0.05f);
//   group.PostInitialize();  s->SetValue(0.5f);  group.Activate();
//
// cMenuSetSliderComponent is the menu-set variant made by class name: it
// moves a "Thumb" node along a "SlideBar" rectangle (0 at its left edge, 1
// at its right) and takes the value along its "SlideArea" from left to
// right. Its keys, step, margin and filter are those of the screens'
// slider (right and left, 0.01, 0.1, horizontal) unless a screen sets
// them.
//
// A movie without a required node is refused with a message naming the
// movie and the path; such a slider stays inactive and takes no input.
// Nothing is allocated after construction.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUITouchArea.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"

#include "rv/EmbeddedString.h"
#include "rv/Matrix.h"

class cGameGUIRVAnim;
class cGUIRVTextNode;
class cRenderableTextObject;
class cGUISlider;

// The keyboard and pad side shared by both sliders: a slide started by a
// held increase or decrease key moves one step per frame while held
// events keep coming, and ends (committed) on the first frame without one.
struct sSliderKeySlide {
  enum eDirection : s16 { kNone = 0, kIncrease = 1, kDecrease = 2 };
  s16 m_Direction = kNone;
  s32 m_Key = -1;
  bool m_StepPending = false;

  void Clear() {
    m_Direction = kNone;
    m_Key = -1;
    m_StepPending = false;
  }
  // A held event: starts a slide or keeps it going; true when it did.
  bool OnHeld(s32 code, s32 increaseKey, s32 decreaseKey);
  // The frame's step: +1, -1, or 0 (nothing, or the slide ended: ended).
  s32 TakeStep(bool& ended);
};

// Maps a position (0 to 1) along a slide with a margin at each end.
f32 SliderValueAt(f32 position, f32 margin);

// The slider's slide area: touches and gestures in the camera space of the
// slider's movie; gestures go on to the slider, touch enter and leave too.
class cGUISliderTouchArea : public cGUITouchArea {
 public:
  void SetSlider(cGUISlider* slider) { m_Slider = slider; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;

 private:
  cGUISlider* m_Slider = nullptr;
};

class cGUISlider : public cBasicNavComponent {
  GUI_CLASS(cGUISlider, cBasicNavComponent)

 public:
  enum eEvent : s32 { kEventFocused = 1, kEventChanged = 4, kEventCommitted = 5 };
  enum eState : s32 { kInactive = -1, kWaiting = 0, kAppearing = 1, kInteractive = 2, kDragging = 3, kLeaving = 5 };
  static constexpr s32 kMaxKeyLength = 64;
  static constexpr s32 kStepGesture = 8;
  static constexpr f32 kGestureCommitDelay = 0.3f;
  static constexpr f32 kDisabledAlpha = 0.4f;

  struct sDescriptor {
    s32 m_IncreaseKey = -1;
    s32 m_DecreaseKey = -1;
    f32 m_Step = 0.01f;
    f32 m_Margin = 0;
    s32 m_Filter = cGUITouchAreaBase::kFilterHorizontal;
  };

  cGUISlider();
  cGUISlider(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
             const sDescriptor& descriptor, s32 id, f32 appearDelay);

  void Initialize() override { m_Value = 0; }
  void PostInitialize() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void Disable() override;
  void Enable() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  // Gestures go to the slide area, which hands them on to OnSlideGesture.
  void OnGesture(GUI::sGestureData& event) override { m_SlideArea.OnGesture(event); }
  void OnSlideGesture(GUI::sGestureData& event);
  void OnTouchEnter(s32) override { OnFocused(); }
  void OnFocused() override;
  void OnFocusLost() override;
  Rv::PureUcs2 GetTooltip() override;
  // The touches go to the slide area, which hit-tests them.
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return m_SlideArea.OnTouchEvent(event); }
  bool CheckTouch(const GUI::sTouchEventData& event) const override { return m_SlideArea.CheckTouch(event); }

  // Clamped to [0, 1]; no event, shown at the next update.
  void SetValue(f32 value);
  f32 GetValue() const { return m_Value; }
  // The Data node's "DMD" value (empty without one).
  Rv::PureString GetDMDClipName() const;
  bool SetCaptionKey(const Rv::PureString& key);
  bool SetTooltipKey(const Rv::PureString& key);
  f32 GetAppearDelay() const { return m_AppearDelay; }
  void SetAppearDelay(f32 delay) { m_AppearDelay = delay; }
  void SetMargin(f32 margin) { m_Margin = margin; }
  s32 GetState() const { return m_State; }
  f32 GetCommitTimer() const { return m_CommitTimer; }
  bool IsUsable() const { return m_Usable; }
  cGUISliderTouchArea& GetSlideArea() { return m_SlideArea; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

  // For the auto-navigation: the root node as a rectangle area.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;

 private:
  cGameGUIRVAnim* Anim() const;
  void InitArea();
  void SetValue_(f32 value);
  void SetValueFromArea();
  void PoseScroll();
  void UpdateButtonSlide();
  void SetCaptionColor(bool selected);
  void PlayClip(const char* name);

  s32 m_IncreaseKey = -1;
  s32 m_DecreaseKey = -1;
  f32 m_Step = 0.01f;
  f32 m_Margin = 0;
  s32 m_Filter = cGUITouchAreaBase::kFilterHorizontal;
  f32 m_Value = 0;
  f32 m_ShownPose = -1;
  s32 m_State = kInactive;
  s32 m_InClip = -1;
  f32 m_AppearTimer = 0;
  f32 m_AppearDelay = 0;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_ScrollAnim;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_SlideAreaNode;
  cGUIRVMovieNodeOwner m_Data;
  sSliderKeySlide m_KeySlide;
  f32 m_CommitTimer = -1;
  Rv::EmbeddedString<kMaxKeyLength> m_CaptionKey;
  Rv::EmbeddedString<kMaxKeyLength> m_TooltipKey;
  cGUISliderTouchArea m_SlideArea;
  tQOMAutoNavInterface<cGUISlider> m_AutoNav{this};
  bool m_Usable = true;
};

class cMenuSetSliderComponent : public cMenuSetBasicComponent {
  GUI_CLASS(cMenuSetSliderComponent, cMenuSetBasicComponent)

 public:
  enum eState : s32 { kInactive = -1, kIdle = 0, kDragging = 1 };

  cMenuSetSliderComponent();

  void Initialize() override { m_Value = 0; }
  void PostInitialize() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return m_SlideArea.OnTouchEvent(event); }
  void OnGesture(GUI::sGestureData& event) override { m_SlideArea.OnGesture(event); }
  void OnFocused() override;
  void OnFocusLost() override;

  void SetValue(f32 value);
  f32 GetValue() const { return m_Value; }
  s32 GetState() const { return m_State; }
  void SetKeys(s32 increaseKey, s32 decreaseKey) {
    m_IncreaseKey = increaseKey;
    m_DecreaseKey = decreaseKey;
  }
  void SetStep(f32 step) { m_Step = step; }
  void SetMargin(f32 margin) { m_Margin = margin; }
  void SetFilter(s32 filter) { m_Filter = filter; }
  cGUITouchArea& GetSlideArea() { return m_SlideArea; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }
  // The thumb's matrix for the shown value.
  void UpdateThumbPosition();

 private:
  void InitArea();
  void SetValueFromArea();
  void PlayClip(s32 clip);

  s32 m_IncreaseKey = GUI::kButtonRight;
  s32 m_DecreaseKey = GUI::kButtonLeft;
  s32 m_Filter = cGUITouchAreaBase::kFilterHorizontal;
  f32 m_Step = 0.01f;
  f32 m_Margin = 0.1f;
  f32 m_Value = 0;
  f32 m_ShownValue = -1;
  s32 m_State = kInactive;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_SlideAreaNode;
  cGUIRVMovieNodeOwner m_SlideBar;
  cGUIRVMovieNodeOwner m_Thumb;
  cGUIRVMovieNodeOwner m_Selection;
  cGUIRVMovieNodeOwner m_Anim;
  cGUITouchArea m_SlideArea;
  sSliderKeySlide m_KeySlide;
  tQOMAutoNavInterface<cGUIButtonComponent> m_AutoNav{this};
};
