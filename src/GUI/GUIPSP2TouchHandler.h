#pragma once
// GUI::cPSP2TouchHandler: turns the platform's touch list into touch
// events (began, moved, ended) and recognises gestures from each touch:
// a tap, a scroll (locked to an axis at 1.01:1) or a flick (a first step
// over gFlickStartTreshold, locked at 2:1, a scroll again once it slows
// down or after a second), each with its end. Events reach a touch's
// owner alone, or else the layers from the highest priority down: touch
// events stop at the first layer that takes them, gestures reach every
// layer. Positions are fractions of the display, 0 at the left and top.
//
// A new touch is primary when no touch known at the start of the frame is.
// An id that appears twice in one frame's list ends the first touch and
// starts a new one.
#include "GUI/GUIInputEvents.h"

#include "rv/DynamicArray.h"
#include "rv/graphics/Gamepad.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace GUI {

class cGUILayer;
class cGUITouchInputHandler;

using tGUILayerList = Rv::DynamicArray<Rv::SharedPointer<cGUILayer>>;

// Gesture thresholds in fractions of the display height (set by the GUI
// input's Initialize from the display's height).
extern f32 gScrollStartTreshold;
extern f32 gScrollTreshold;
extern f32 gFlickStartTreshold;
extern f32 gFlickTreshold;

class cPSP2TouchHandler {
 public:
  // The platform's list holds at most kMaxTouches; within one frame the
  // known touches and the new ones together stay below twice that.
  static constexpr s32 kCapacity = 2 * Rv::Gamepad::kMaxTouches;

  enum eGestureState : s32 { kUndecided = -1, kScrolling = 2, kFlicking = 5 };
  enum eGestureKind : s16 {
    kKindNone = -1,
    kKindScroll = 2,
    kKindScrollHorizontal = 3,
    kKindScrollVertical = 4,
    kKindFlick = 5,
    kKindFlickHorizontal = 6,
    kKindFlickVertical = 7,
  };

  struct sTouchInfo {
    Rv::Gamepad::Touch m_Touch;
    bool m_Seen = false;
    bool m_Primary = false;
    bool m_New = false;  // appended this frame
    cGUITouchInputHandler* m_Owner = nullptr;
  };
  struct sGestureInfo {
    s32 m_TouchId = 0;
    s32 m_State = kUndecided;
    s16 m_Kind = kKindNone;
    f32 m_LastX = 0, m_LastY = 0;
    f32 m_Dx = 0, m_Dy = 0;
    f32 m_StartX = 0, m_StartY = 0;
    f64 m_StartTime = 0;  // milliseconds
    cGUITouchInputHandler* m_Owner = nullptr;
  };

  // Forgets every touch and gesture.
  void Initialize(s32 orientation);
  // One frame: the platform's touches, the display's size in pixels and
  // orientation, the clock in milliseconds and the layers to reach.
  void Update(const Rv::Gamepad::Touch* touches, s32 count, s32 width, s32 height, s32 orientation, f64 nowMs,
              const tGUILayerList& layers);

  // The touch and the gesture of the id go to the handler alone; false
  // when either is missing or already owned.
  bool SetTouchInputOwner(s32 touchId, cGUITouchInputHandler* handler);
  void RemoveTouchInputOwner(cGUITouchInputHandler* handler);

  s32 GetTouchCount() const { return m_Touches.count(); }
  const sTouchInfo& GetTouch(s32 i) const { return m_Touches[i]; }
  s32 GetGestureCount() const { return m_Gestures.count(); }
  const sGestureInfo& GetGesture(s32 i) const { return m_Gestures[i]; }
  s32 GetOrientation() const { return m_Orientation; }

 private:
  s32 FindTouch(s32 id) const;
  s32 FindGesture(s32 id) const;
  void BeginTouch(const Rv::Gamepad::Touch& touch, bool primary);
  // Ends the gesture, sends the ended event and forgets the touch.
  void EndTouch(s32 index);
  void SendTouch(const sTouchInfo& info, s32 phase);
  // True when a receiver marked the gesture consumed.
  bool SendGesture(const sGestureInfo& info, s32 type, s32 flags = 0);
  void UpdateGesture(sGestureInfo& gesture, f32 x, f32 y);
  void ScrollStep(sGestureInfo& gesture, f32 x, f32 y);
  void FlickStep(sGestureInfo& gesture, f32 x, f32 y);

  Rv::DynamicArray<sTouchInfo> m_Touches;
  Rv::DynamicArray<sGestureInfo> m_Gestures;
  s32 m_Orientation = 0;
  // This frame's context.
  const tGUILayerList* m_Layers = nullptr;
  s32 m_Width = 0;
  s32 m_Height = 0;
  f64 m_Now = 0;
};

}  // namespace GUI
