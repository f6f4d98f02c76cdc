#pragma once
// cDialSwitchBaseComponent: a cyclic strip of options laid along one axis
// (1 horizontal, 2 vertical) under the window of its "Area" node. The user
// drags it, flicks it or steps it with Next / Prev, and it settles with a
// smooth scroller onto the option nearest to the window's centre. Strip
// positions wrap at the strip length, so the first option follows the
// last; a visible option keeps the laps it was placed with. What an option
// looks like, how many there are and how big each is belongs to the
// concrete dial (the pure virtual operations below).
//
//   class cYearDial : public cDialSwitchBaseComponent {   // in a screen
//     void InitOptions() override { m_StripLength = 12; }
//     s32 GetOptionNum() const override { return 12; }
//     sOptionInfo GetOptionInfo(s32 i) const override { return {f32(i) + 0.5f, 1.0f}; }
//     ...
//   };
//
// States: 0 idle, 1 dragging, 2 driven by a linked dial, 3 settling after
// a drag, 4 settling after a flick, 5 button motion.
//
// cLinearSwitchBaseComponent is the non-cyclic variant: it clamps the
// position and its targets to a range instead of wrapping.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/Components/SmoothScroller.h"
#include "GUI/GUITouchArea.h"

#include "rv/DynamicArray.h"
#include "rv/Point2.h"

class cDialSwitchBaseComponent;

// The dials' own abstract class, with no parent: a reflective name that a
// concrete dial's configuration can be checked against.
class cDialSwitchComponent {
  GUI_ABSTRACT_ROOT_CLASS(cDialSwitchComponent)

 public:
  virtual ~cDialSwitchComponent() = default;
};

// The dial's area: a tap stays free for other handlers, a touch that has
// moved is claimed; gestures go to the area and then to the dial.
class cGUIDialSwitchTouchArea : public cGUITouchArea {
 public:
  // The embedding component's call; the dial registers itself with SetDial.
  template <class C>
  void SetComponent(C*) {}
  void SetDial(cDialSwitchBaseComponent* dial) { m_Component = dial; }
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  void AddTo(GUI::cGUITouchHandler* handler) override;

 private:
  cDialSwitchBaseComponent* m_Component = nullptr;
};

class cDialSwitchBaseComponent : public tBasicTouchComponent<cGUIDialSwitchTouchArea> {
  GUI_ABSTRACT_CLASS(cDialSwitchBaseComponent, cBasicGUIComponent)

 public:
  enum eState : s32 {
    STATE_IDLE = 0,
    STATE_DRAG = 1,
    STATE_LINKED = 2,
    STATE_SETTLE = 3,
    STATE_FLICK_SETTLE = 4,
    STATE_BUTTON = 5,
  };
  enum eOrientation : s32 { kHorizontal = 1, kVertical = 2 };

  struct sVisibleOption {
    s32 m_Option = -1;
    f32 m_Size = 0;
    f32 m_Position = 0;  // its centre on the strip, laps included
    u32 m_UserWord = 0;
  };
  struct sOptionInfo {
    f32 m_Position = 0;  // the centre on the strip
    f32 m_Size = 0;
  };

  static constexpr f32 kStepThreshold = 1e-4f;
  static constexpr f32 kArrival = 0.001f;

  cDialSwitchBaseComponent() : cDialSwitchBaseComponent(nullptr, Rv::SharedPointer<cGUIRVMovie>(), Rv::PureString(""), -1) {}
  cDialSwitchBaseComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                           const Rv::PureString& path, s32 id);

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;
  void OnTouchEnter(s32) override {}
  virtual void OnGesture(GUI::sGestureData& event);
  virtual bool OnButtonEvent(GUI::sButtonEventData&) { return false; }
  // For a concrete dial's OnButtonEvent: left / right (horizontal) or up /
  // down (vertical), pressed or repeated, step the dial by one option
  // (Prev / Next, started and stepped); true when the button was one of
  // those.
  bool StepByButton(const GUI::sButtonEventData& event);
  // One option on (forward) or back: from rest the first call only starts
  // the button motion, so a second takes the step.
  void StepOnce(bool forward);

  virtual void Next();
  virtual void Prev();
  virtual void StartButtonSwitch(f32 velocity);
  virtual void StepButtonSwitch(s32 option);
  virtual s32 GetReferenceOptionIndex() const { return -1; }
  virtual s32 GetUserData(s32) const { return -1; }
  virtual void StartLinkedSwitch() {}
  virtual void LinkedSwitchFinished() {}
  virtual void OnFlick(GUI::sGestureData& event);
  virtual void OnScrollStarted() {}
  virtual void OnSwitchAnimStart() {}
  virtual void OnScrollFinished() {}
  virtual void OnProcessLinkedSwitch(f32) {}
  virtual void StartTouchSwitch();
  virtual void FinishTouchSwitch();
  virtual void UpdateDialAnim(const Rv::Point2_float& touch);
  virtual void UpdateSwitchAnim(f32 dt);
  virtual void UpdateFlickSwitch(f32 dt) { UpdateSwitchAnim(dt); }
  virtual void OnDialPositionChanged() { DefaultOnDialPositionChanged(); }
  virtual void InitOptions() = 0;
  virtual void DeactivateVisibleOptions(bool final) = 0;
  virtual void DeactivateVisibleOption(s32 index) = 0;
  virtual void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) = 0;
  virtual void UpdateVisibleOption(const sVisibleOption& option, f32 offsetFromCentre, f32 dialPosition) = 0;
  virtual s32 GetOptionNum() const = 0;
  virtual sOptionInfo GetOptionInfo(s32 option) const = 0;

  // The index in the visible options of the one whose centre (or centre
  // -/+ strip length) is nearest to the dial position, written to target;
  // -1 with none visible.
  s32 FindNearestTarget(f32& target) const;
  void DefaultOnDialPositionChanged();
  // Places the dial on option i at once (wrapped into the strip; an index
  // outside it is logged).
  virtual void SetOption(s32 option);

  s32 GetState() const { return m_State; }
  f32 GetDialPosition() const { return m_DialPosition; }
  f32 GetWindow() const { return m_Window; }
  f32 GetStripLength() const { return m_StripLength; }
  s32 GetSelectedOption() const { return m_SelectedOption; }
  const Rv::DynamicArray<sVisibleOption>& GetVisibleOptions() const { return m_VisibleOptions; }
  cSmoothScroller& GetScroller() { return m_Scroller; }
  // The option nearest to the window's centre (-1 with none).
  s32 GetCentreOption() const;
  void SetOrientation(s32 orientation) { m_Orientation = orientation; }
  void SetButtonSpeed(f32 speed) { m_ButtonSpeed = speed; }
  void SetLocked(bool locked) { m_Locked = locked; }
  void SetLinkedDial(cDialSwitchBaseComponent* dial) { m_LinkedDial = dial; }
  void SetState(s32 state) { m_State = state; }

 protected:
  bool HasOptions() const { return GetOptionNum() > 0 && m_StripLength > 0; }
  f32 AxisOf(const Rv::Point2_float& p) const { return m_Orientation == kVertical ? p.y : p.x; }
  f32 AreaExtent() const;
  // Adds the options covering [a, a + b] to list, laps included.
  void AddOptionsTo(Rv::DynamicArray<sVisibleOption>& list, f32 a, f32 b);
  // The dial at the scroller's position; on arrival (exactly on the
  // target) idle, else heading for the nearest option unless a button
  // step was requested.
  void FollowScroller();
  // Settles or coasts: resumes a drag under a finger that has moved.
  void UpdateMotion(f32 dt, bool flick);

  s32 m_State = STATE_IDLE;
  s32 m_Orientation = 0;
  s32 m_TouchFilters = -1;
  s32 m_TouchCoordinateType = 0;
  cGUIRVMovieNodeOwner m_Area;
  f32 m_Window = 0;
  f32 m_DialPosition = 0;
  f32 m_TouchStart = 0;
  f32 m_StripLength = 0;
  bool m_FirstActivation = true;
  bool m_StepRequested = false;
  bool m_Locked = false;
  f32 m_StepThreshold = kStepThreshold;
  s32 m_SelectedOption = -1;
  f32 m_ButtonSpeed = 1.0f;
  cDialSwitchBaseComponent* m_LinkedDial = nullptr;  // not owned
  Rv::DynamicArray<sVisibleOption> m_VisibleOptions;
  Rv::DynamicArray<sVisibleOption> m_Scratch;
  cSmoothScroller m_Scroller;
};

class cLinearSwitchBaseComponent : public cDialSwitchBaseComponent {
  GUI_ABSTRACT_CLASS(cLinearSwitchBaseComponent, cDialSwitchBaseComponent)

 public:
  using cDialSwitchBaseComponent::cDialSwitchBaseComponent;

  void StartButtonSwitch(f32 velocity) override;
  void StepButtonSwitch(s32 option) override;
  void FinishTouchSwitch() override;
  void UpdateDialAnim(const Rv::Point2_float& touch) override;
  void UpdateSwitchAnim(f32 dt) override;
  void UpdateFlickSwitch(f32 dt) override { UpdateSwitchAnim(dt); }
  // Clamped to the selectable options (logged when outside).
  void SetOption(s32 option) override;

  void SetRange(f32 minTarget, f32 minPosition, f32 maxTarget, f32 maxPosition) {
    m_MinTarget = minTarget;
    m_MinPosition = minPosition;
    m_MaxTarget = maxTarget;
    m_MaxPosition = maxPosition;
  }
  void SetSelectable(s8 first, s8 last) {
    m_FirstSelectable = first;
    m_LastSelectable = last;
  }

 protected:
  f32 m_MinTarget = 0;
  f32 m_MinPosition = 0;
  f32 m_MaxTarget = 0;
  f32 m_MaxPosition = 0;
  s8 m_FirstSelectable = 0;
  s8 m_LastSelectable = 0;
};
