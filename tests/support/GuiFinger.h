#pragma once
// A finger on a receiver of touches and gestures (a touch area, a widget),
// as the touch handler hands them over after converting them: a ray of the
// GUI suites' orthographic camera (support/GuiMovieFrame.h) through (x, y)
// of its plane, looking down -z from z 10.
//
//   rvtest::Finger<cGUIScrollBarTouchArea> finger{bar->GetTouchArea()};
//   finger.down(0.28f, -0.05f);
//   finger.move(0.28f, 0.4f, GUI::sGestureData::kVertical);  // the area's filter
//   finger.up();
#include "GUI/GUIInputEvents.h"

namespace rvtest {

template <class Event>
void aimGuiTouch(Event& event, f32 x, f32 y) {
  event.m_Flags |= Event::kConverted;
  event.m_Point = {x, y, 10};
  event.m_Vector = {0, 0, -20};
}

template <class Receiver>
struct Finger {
  Receiver& to;
  s32 id = 5;
  void touch(s32 phase, f32 x, f32 y) {
    GUI::sTouchEventData t;
    t.m_TouchId = id;
    t.m_Phase = phase;
    aimGuiTouch(t, x, y);
    to.OnTouchEvent(t);
  }
  void down(f32 x, f32 y) {
    touch(GUI::sTouchEventData::kBegan, x, y);
    gesture(GUI::sGestureData::kStart, x, y);
  }
  // A move as the gesture of that type (kMove, kHorizontal, kVertical).
  void move(f32 x, f32 y, s32 type) {
    touch(GUI::sTouchEventData::kMoved, x, y);
    gesture(type, x, y);
  }
  void up() { gesture(GUI::sGestureData::kScrollEnd, 0, 0); }
  void gesture(s32 type, f32 x, f32 y) {
    GUI::sGestureData g;
    g.m_TouchId = id;
    g.m_Type = type;
    aimGuiTouch(g, x, y);
    to.OnGesture(g);
  }
};

}  // namespace rvtest
