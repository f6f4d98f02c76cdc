/*
 * Compares each frame's touch list with the touches already known, and sends began, moved and
 * ended events plus the gestures derived from them. Each touch has a gesture record with the same
 * id, created and removed along with it. A gesture starts undecided, becomes a scroll or a flick
 * once the finger has moved far enough, and may then lock to an axis; a flick can turn into a
 * scroll, but not the reverse. Events can be sent only during Update, which holds the layer list
 * for that time.
 */
#include "GUI/GUIPSP2TouchHandler.h"

#include "GUI/GUILayer.h"
#include "GUI/GUITouchInputHandler.h"
#include "GUI/RTISystem/RTIProperties.h"

#include <cmath>

namespace GUI {

// The two start thresholds are compared with the distance from where the touch began and decide
// the gesture. The other two are compared with single steps: the smallest scroll step reported,
// and the step below which a flick counts as slowed down.
f32 gScrollStartTreshold = 0.001f;
f32 gScrollTreshold = 0.001f;
f32 gFlickStartTreshold = 0.007f;
f32 gFlickTreshold = 0.001f;

namespace {

f32 length(f32 dx, f32 dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace

void cPSP2TouchHandler::Initialize(s32 orientation) {
  m_Touches.removeAll();
  m_Gestures.removeAll();
  // Update adds nothing beyond kCapacity, so the arrays need not grow while references to their
  // elements are in use.
  m_Touches.reserve(kCapacity);
  m_Gestures.reserve(kCapacity);
  m_Orientation = orientation;
}

s32 cPSP2TouchHandler::FindTouch(s32 id) const {
  for (s32 i = 0; i < m_Touches.count(); ++i) {
    if (m_Touches[i].m_Touch.id == id) return i;
  }
  return -1;
}

s32 cPSP2TouchHandler::FindGesture(s32 id) const {
  for (s32 i = 0; i < m_Gestures.count(); ++i) {
    if (m_Gestures[i].m_TouchId == id) return i;
  }
  return -1;
}

void cPSP2TouchHandler::Update(const Rv::Gamepad::Touch* touches, s32 count, s32 width, s32 height, s32 orientation,
                               f64 nowMs, const tGUILayerList& layers) {
  m_Layers = &layers;
  m_Width = width;
  m_Height = height;
  m_Now = nowMs;
  m_Orientation = orientation;

  bool anyPrimary = false;
  for (const sTouchInfo& info : m_Touches) anyPrimary = anyPrimary || info.m_Primary;
  // Decided before the list is read, so a finger that lands in the same frame as the primary one
  // lifts is not primary. Fingers that land together on an empty display are all primary.
  const bool newArePrimary = !anyPrimary;

  for (s32 t = 0; t < count; ++t) {
    const Rv::Gamepad::Touch& touch = touches[t];
    s32 i = FindTouch(touch.id);
    if (i >= 0 && (m_Touches[i].m_Seen || m_Touches[i].m_New)) {
      // The id came twice in one frame: the first touch ends here.
      EndTouch(i);
      i = -1;
    }
    if (i >= 0) {
      sTouchInfo& info = m_Touches[i];
      info.m_Seen = true;
      info.m_Touch = touch;
      SendTouch(info, sTouchEventData::kMoved);
      const s32 g = FindGesture(touch.id);
      if (g >= 0) UpdateGesture(m_Gestures[g], touch.x, touch.y);
    } else if (m_Touches.count() < kCapacity && m_Gestures.count() < kCapacity) {
      BeginTouch(touch, newArePrimary);
    }
  }

  for (s32 i = 0; i < m_Touches.count();) {
    sTouchInfo& info = m_Touches[i];
    // Touches begun in this frame are kept without the seen test. After EndTouch the index stays,
    // because another touch has moved into its place.
    if (info.m_New) {
      info.m_New = false;
      ++i;
    } else if (!info.m_Seen) {
      EndTouch(i);
    } else {
      info.m_Seen = false;
      ++i;
    }
  }
  m_Layers = nullptr;
}

void cPSP2TouchHandler::BeginTouch(const Rv::Gamepad::Touch& touch, bool primary) {
  sTouchInfo& info = m_Touches.add();
  info.m_Touch = touch;
  info.m_Seen = false;
  info.m_Primary = primary;
  info.m_New = true;
  info.m_Owner = nullptr;
  // The gesture record does not exist yet while the began event is sent, so SetTouchInputOwner
  // fails for this touch until the start gesture below.
  SendTouch(info, sTouchEventData::kBegan);

  sGestureInfo& gesture = m_Gestures.add();
  gesture = sGestureInfo();
  gesture.m_TouchId = touch.id;
  gesture.m_LastX = gesture.m_StartX = touch.x;
  gesture.m_LastY = gesture.m_StartY = touch.y;
  gesture.m_StartTime = m_Now;
  SendGesture(gesture, sGestureData::kStart);
}

void cPSP2TouchHandler::EndTouch(s32 index) {
  const s32 id = m_Touches[index].m_Touch.id;
  const s32 g = FindGesture(id);
  if (g >= 0) {
    const sGestureInfo& gesture = m_Gestures[g];
    // A gesture still undecided at the end is a tap, however long it was held. A flick ends with
    // its kind as the event type, so one locked to the horizontal axis ends as
    // kKindFlickHorizontal.
    const s32 type = gesture.m_State == kScrolling  ? s32(sGestureData::kScrollEnd)
                     : gesture.m_State == kFlicking ? s32(gesture.m_Kind)
                                                    : s32(sGestureData::kTap);
    SendGesture(gesture, type, sGestureData::kEnds);
    m_Gestures.removeAt(g);
  }
  SendTouch(m_Touches[index], sTouchEventData::kEnded);
  m_Touches.removeAt(index);
}

void cPSP2TouchHandler::SendTouch(const sTouchInfo& info, s32 phase) {
  sTouchEventData event;
  event.m_Flags = info.m_Primary ? 0 : sTouchEventData::kNotPrimary;
  event.m_TouchId = info.m_Touch.id;
  event.m_Phase = phase;
  // Fractions become whole pixels, rounded down: 0.5 on a display 960 wide gives 480.
  event.m_X = s32(info.m_Touch.x * f32(m_Width));
  event.m_Y = s32(info.m_Touch.y * f32(m_Height));
  if (info.m_Owner) {
    info.m_Owner->OnTouchEvent(event);
    return;
  }
  const tGUILayerList& layers = *m_Layers;
  for (s32 i = layers.count() - 1; i >= 0; --i) {
    cGUILayer* layer = layers[i].get();
    if (layer->HandleInput() && layer->OnTouchEvent(event)) return;
  }
}

bool cPSP2TouchHandler::SendGesture(const sGestureInfo& info, s32 type, s32 flags) {
  sGestureData event;
  event.m_TouchId = info.m_TouchId;
  event.m_Type = type;
  event.m_Flags = flags;
  event.m_X = s32(info.m_LastX * f32(m_Width));
  event.m_Y = s32(info.m_LastY * f32(m_Height));
  // Unlike the position, the step stays in fractions of the display.
  event.m_Dx = info.m_Dx;
  event.m_Dy = info.m_Dy;
  if (info.m_Owner) {
    info.m_Owner->OnGesture(event);
  } else {
    const tGUILayerList& layers = *m_Layers;
    for (s32 i = layers.count() - 1; i >= 0; --i) {
      cGUILayer* layer = layers[i].get();
      if (layer->HandleInput()) layer->OnGestureEvent(event);
    }
  }
  return (event.m_Flags & sGestureData::kConsumed) != 0;
}

void cPSP2TouchHandler::UpdateGesture(sGestureInfo& gesture, f32 x, f32 y) {
  if (gesture.m_State == kUndecided) {
    // Distance is taken from the start point, so slow movement adds up: with the values above, two
    // steps of 0.0006 reach 0.0012 and start a scroll. A flick has to pass 0.007 before any
    // earlier frame has passed 0.001.
    const f32 d = length(x - gesture.m_StartX, y - gesture.m_StartY);
    if (d > gFlickStartTreshold) {
      gesture.m_State = kFlicking;
      gesture.m_Kind = kKindFlick;
      FlickStep(gesture, x, y);
    } else if (d > gScrollStartTreshold) {
      gesture.m_State = kScrolling;
      gesture.m_Kind = kKindScroll;
      // Scrolling is measured from here, so the distance that started it is not reported and this
      // first step is zero. A flick keeps the start point and reports the whole distance.
      gesture.m_LastX = x;
      gesture.m_LastY = y;
      ScrollStep(gesture, x, y);
    }
  } else if (gesture.m_State == kScrolling) {
    ScrollStep(gesture, x, y);
  } else if (gesture.m_State == kFlicking) {
    FlickStep(gesture, x, y);
  }
}

void cPSP2TouchHandler::ScrollStep(sGestureInfo& gesture, f32 x, f32 y) {
  const f32 dx = x - gesture.m_LastX;
  const f32 dy = y - gesture.m_LastY;
  // The last position is left alone, so steps too small to report add up until they are large
  // enough.
  if (length(dx, dy) < gScrollTreshold) return;
  gesture.m_LastX = x;
  gesture.m_LastY = y;
  gesture.m_Dx = dx;
  gesture.m_Dy = dy;
  if (SendGesture(gesture, sGestureData::kMove)) return;
  const f32 ax = std::fabs(dx);
  const f32 ay = std::fabs(dy);
  switch (gesture.m_Kind) {
    case kKindScroll:
      // A step of 0.003 by 0.002 has a ratio of 1.5 and locks horizontally; an exact diagonal
      // locks neither way and leaves the choice to the next step. Once locked, the axis stays for
      // the rest of the gesture.
      if (dy == 0 || ax / ay > 1.01f) {
        SendGesture(gesture, sGestureData::kHorizontal);
        gesture.m_Kind = kKindScrollHorizontal;
      } else if (dx == 0 || ay / ax > 1.01f) {
        SendGesture(gesture, sGestureData::kVertical);
        gesture.m_Kind = kKindScrollVertical;
      }
      break;
    case kKindScrollHorizontal:
      if (ax > gScrollTreshold) SendGesture(gesture, sGestureData::kHorizontal);
      break;
    case kKindScrollVertical:
      if (ay > gScrollTreshold) SendGesture(gesture, sGestureData::kVertical);
      break;
    default:
      break;
  }
}

void cPSP2TouchHandler::FlickStep(sGestureInfo& gesture, f32 x, f32 y) {
  const f32 dx = x - gesture.m_LastX;
  const f32 dy = y - gesture.m_LastY;
  const f32 step = length(dx, dy);
  // A frame without movement does not count as slowing down: the flick goes on and the previous
  // step is sent again.
  if (step > 1e-10f) {
    if (step < gFlickTreshold || m_Now - gesture.m_StartTime > 1000.0) {
      // Slowed down, or held too long: the flick goes on as a scroll.
      gesture.m_State = kScrolling;
      // The axis lock carries over. The last position has not been updated yet, so ScrollStep
      // measures this same step.
      gesture.m_Kind = gesture.m_Kind == kKindFlickVertical     ? kKindScrollVertical
                       : gesture.m_Kind == kKindFlickHorizontal ? kKindScrollHorizontal
                                                                : kKindScroll;
      ScrollStep(gesture, x, y);
      return;
    }
    gesture.m_LastX = x;
    gesture.m_LastY = y;
    gesture.m_Dx = dx;
    gesture.m_Dy = dy;
  }
  if (SendGesture(gesture, sGestureData::kMove)) return;
  const f32 ax = std::fabs(gesture.m_Dx);
  const f32 ay = std::fabs(gesture.m_Dy);
  switch (gesture.m_Kind) {
    case kKindFlick:
      // A flick needs a clearer direction than a scroll: 0.008 by 0.003 locks horizontally, while
      // 0.006 by 0.004 stays open.
      if (gesture.m_Dy == 0 || ax / ay > 2.0f) {
        SendGesture(gesture, sGestureData::kHorizontal);
        gesture.m_Kind = kKindFlickHorizontal;
      } else if (gesture.m_Dx == 0 || ay / ax > 2.0f) {
        SendGesture(gesture, sGestureData::kVertical);
        gesture.m_Kind = kKindFlickVertical;
      }
      break;
    case kKindFlickHorizontal:
      if (ax > gFlickTreshold) SendGesture(gesture, sGestureData::kHorizontal);
      break;
    case kKindFlickVertical:
      if (ay > gFlickTreshold) SendGesture(gesture, sGestureData::kVertical);
      break;
    default:
      break;
  }
}

bool cPSP2TouchHandler::SetTouchInputOwner(s32 touchId, cGUITouchInputHandler* handler) {
  const s32 t = FindTouch(touchId);
  const s32 g = FindGesture(touchId);
  // The first claim wins, and a second one fails even from the same handler.
  if (t < 0 || g < 0 || m_Touches[t].m_Owner || m_Gestures[g].m_Owner) return false;
  m_Touches[t].m_Owner = handler;
  m_Gestures[g].m_Owner = handler;
  return true;
}

void cPSP2TouchHandler::RemoveTouchInputOwner(cGUITouchInputHandler* handler) {
  // The owners are plain pointers that events are sent through, so a handler must be removed
  // before it is destroyed. Its touches go on and reach the layers again.
  for (sTouchInfo& info : m_Touches) {
    if (info.m_Owner == handler) info.m_Owner = nullptr;
  }
  for (sGestureInfo& gesture : m_Gestures) {
    if (gesture.m_Owner == handler) gesture.m_Owner = nullptr;
  }
}

}  // namespace GUI
