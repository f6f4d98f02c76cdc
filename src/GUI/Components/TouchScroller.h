#pragma once
// cTouchScroller: follows a drag on a touch area of a movie and turns it
// into a two-dimensional scroll position measured in items (1-based). The
// owner forwards touches and gestures to it and calls Process every frame;
// GetXScrollSpeed / GetYScrollSpeed give the release speed of the last
// move (its share of the area times the area's size, per 1/33 s).
//
// cAbstractSelector: what a list uses. A drag moves its scroll position
// directly; letting go hands the release speed to a cAnimatedSelector,
// which coasts and settles on an item; buttons and flicks kick its speed.
// It reports the whole selection and the fraction past it.
#include "GUI/Components/AnimatedSelector.h"
#include "GUI/GUITouchArea.h"

#include "rv/Types.h"

class cGUIRVMovieNodeOwner;

class cTouchScroller {
 public:
  enum eState : s32 { STATE_IDLE = 0, STATE_DRAGGING = 1 };
  static constexpr f32 kSpeedFactor = 33.0f;

  struct sDescriptor {
    f32 m_ItemWidth = 0;  // replaced by SetupItemSize
    f32 m_ItemHeight = 0;
    f32 m_Unused = 0;
    cGUIRVMovieNodeOwner* m_Area = nullptr;  // its node is the touch area
    s32 m_Filters = 0;
    bool m_Cyclic = false;
  };

  void Init(const sDescriptor& descriptor);
  // Items of the area's size divided into rows and columns.
  void SetupItemSize(s32 rows, s32 columns);
  void Process(f32 dt);
  void CheckSelectorPos(f32& position, s32 range) const;
  void SetScrollPosition(f32 x, f32 y);
  void SetRange(s32 rangeX, s32 rangeY);
  bool OnTouchEvent(GUI::sTouchEventData& event) { return m_TouchArea.OnTouchEvent(event); }
  void OnGesture(GUI::sGestureData& event) { m_TouchArea.OnGesture(event); }
  void Reset() { m_TouchArea.InvalidateTouch(); }
  void Lock();
  void Unlock();
  f32 GetXScrollSpeed() const;
  f32 GetYScrollSpeed() const;
  void ClearStep() { m_StepX = m_StepY = 0; }

  bool IsDragging() const { return m_State == STATE_DRAGGING; }
  f32 GetScrollX() const { return m_ScrollX; }
  f32 GetScrollY() const { return m_ScrollY; }
  f32 GetItemWidth() const { return m_ItemWidth; }
  f32 GetItemHeight() const { return m_ItemHeight; }
  bool IsLocked() const { return m_Locked; }
  cGUITouchArea& GetTouchArea() { return m_TouchArea; }

 private:
  f32 m_ItemWidth = 0;
  f32 m_ItemHeight = 0;
  f32 m_Unused = 0;
  cGUIRVMovieNodeOwner* m_Area = nullptr;
  s32 m_Filters = 0;
  bool m_Cyclic = false;
  s32 m_RangeX = 0;
  s32 m_RangeY = 0;
  bool m_Locked = true;
  f32 m_LastX = 0;
  f32 m_LastY = 0;
  f32 m_StartX = 0;
  f32 m_StartY = 0;
  f32 m_StepX = 0;
  f32 m_StepY = 0;
  f32 m_ScrollX = 0;
  f32 m_ScrollY = 0;
  cGUITouchArea m_TouchArea;
  s32 m_State = STATE_IDLE;
};

class cAbstractSelector {
 public:
  enum eState : s32 { STATE_NONE = 0, STATE_ANIMATING = 1, STATE_DRAGGING = 2, STATE_IDLE = 3 };
  static constexpr f32 kKickFactor = 30.0f;

  struct sDescriptor {
    cAnimatedSelector::sDescriptor m_Selector;
    cTouchScroller::sDescriptor m_Scroller;
    bool m_Vertical = true;
  };

  void Init(const sDescriptor& descriptor);
  void SetupTouchScroller(s32 items);
  void Process(f32 dt);
  void SetSelection(s32 selection) { m_Selection = selection; }
  void SetAnimPosition(f32 position) { m_AnimPosition = position; }
  void SetRange(s32 range);
  void Stop(bool keep);
  void ForceStop();
  void Lock();
  void Unlock();
  bool IsProcessing() const { return m_State != STATE_IDLE || m_Processing; }
  bool IsButtonScrollAllowed() const { return m_State == STATE_IDLE || m_State == STATE_NONE; }
  bool OnTouchEvent(GUI::sTouchEventData& event) { return m_Scroller.OnTouchEvent(event); }
  void OnTouchEnter(s32) { m_TouchOn = true; }
  void OnTouchLeave(s32) { m_TouchOn = false; }
  void OnGesture(GUI::sGestureData& event);
  void ScrollToNext();
  void ScrollToPrev();

  s32 GetSelection() const { return m_Selection; }
  f32 GetAnimPosition() const { return m_AnimPosition; }
  s32 GetState() const { return m_State; }
  cAnimatedSelector& GetSelector() { return m_Selector; }
  cTouchScroller& GetScroller() { return m_Scroller; }

 private:
  // The selection and the fraction past it from a position.
  void Follow(f32 position);
  f32 ScrollCoordinate() const { return m_Vertical ? m_Scroller.GetScrollY() : m_Scroller.GetScrollX(); }
  void Kick(f32 velocity);

  cAnimatedSelector m_Selector;
  cTouchScroller m_Scroller;
  bool m_Vertical = true;
  s32 m_Selection = 1;
  f32 m_AnimPosition = 0;
  bool m_Processing = false;
  s32 m_State = STATE_IDLE;
  bool m_TouchOn = false;
};
