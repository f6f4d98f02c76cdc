#pragma once
// GUI::cGUITouchInputHandler: a receiver of touches that tracks at most one
// touch at a time. A screen's touch handler (GUITouchHandler.h) offers each
// touch event to its handlers in turn; the handler hit-tests it
// (CheckTouch) and, on a hit, tracks the touch until it ends, leaves the
// handler or stops getting events (OnTouchEnter / OnTouchLeave). The GUI
// input can also give a touch to one handler alone
// (cGUIInput::SetTouchInputOwner); touch areas claim their drags that way.
//
// Touch event phases: 0 began and 2 moved hit-test an untracked touch (a
// hit tracks it); for the tracked touch they answer whether it still hits.
// 1 ended leaves and forgets the tracked touch. Phase 3 acts as began for
// an untracked touch and as moved for the tracked one.
#include "GUI/RTISystem/ClassRTI.h"

#include "rv/Types.h"

namespace GUI {

struct sTouchEventData;
struct sGestureData;
class cGUITouchHandler;

class cGUITouchInputHandler {
  GUI_ABSTRACT_ROOT_CLASS(cGUITouchInputHandler)

 public:
  static constexpr s32 kPhaseBeganOrMoved = 3;

  virtual ~cGUITouchInputHandler() = default;
  // Both forget the tracked touch first.
  virtual void Activate();
  virtual void Deactivate();
  // A tracked touch that got no event since the last update leaves.
  virtual void Update(f32 dt);
  virtual bool OnTouchEvent(sTouchEventData& event);
  virtual void InvalidateTouch();
  virtual void OnTouchEnter(s32 touchId) = 0;
  virtual void OnTouchLeave(s32 touchId) = 0;
  virtual void OnGesture(sGestureData& event) = 0;
  // The hit test.
  virtual bool CheckTouch(const sTouchEventData& event) const = 0;
  // Whether touches other than the primary one reach the handler.
  virtual bool HandleMultiTouch() const { return false; }
  virtual void AddTo(cGUITouchHandler* handler);

  // -1: whether any touch is tracked; else whether that touch is.
  bool IsTouchOver(s32 touchId = -1) const {
    return touchId == -1 ? m_TouchId != -1 : m_TouchId == touchId;
  }
  bool IsActive() const { return m_Active != 0; }
  s32 GetTrackedTouch() const { return m_TouchId; }

 protected:
  s32 m_TouchId = -1;
  // The tracked touch got an event since the last update.
  u8 m_Touched = 0;
  u8 m_Active = 0;
};

}  // namespace GUI
