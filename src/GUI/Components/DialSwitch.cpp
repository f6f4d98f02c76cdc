/*
 * Turns touches, button presses and outside calls into the position of a strip of options, and
 * tells the concrete dial which options lie under the window. Update picks the work by m_State: a
 * drag writes m_DialPosition from the touch, while the settling and button states advance
 * m_Scroller and copy its position back. A position change goes through OnDialPositionChanged,
 * whose default wraps the position into the strip and brings m_VisibleOptions up to date. The
 * strip length has to be set by InitOptions, which Activate calls, because without it HasOptions
 * keeps Update idle. The linear variant reuses this flow and clamps where the dial wraps.
 */
#include "GUI/Components/DialSwitch.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cDialSwitchBaseComponent, "cDialSwitchBaseComponent") {
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchArea>();
}
GUI_REGISTER(cDialSwitchComponent, "cDialSwitchComponent") {}
GUI_REGISTER(cLinearSwitchBaseComponent, "cLinearSwitchBaseComponent") {}

using GUI::sGestureData;

// --- Touch area.

bool cGUIDialSwitchTouchArea::OnTouchEvent(GUI::sTouchEventData& event) {
  // Claimed only while a moved touch is being followed: a tap stays free.
  const bool claim = IsProcessing() && HasMoved();
  // The claim is read before the base class sees the event, so the answer reflects the tracking
  // state as it was when the event arrived.
  cGUITouchArea::OnTouchEvent(event);
  return claim;
}

void cGUIDialSwitchTouchArea::OnTouchEnter(s32 touchId) {
  if (m_Component) m_Component->OnTouchEnter(touchId);
  cGUITouchArea::OnTouchEnter(touchId);
}

// The area goes first, so a kConsumed flag set there is already visible to the dial's own check.
void cGUIDialSwitchTouchArea::OnGesture(sGestureData& event) {
  cGUITouchArea::OnGesture(event);
  if (m_Component) m_Component->OnGesture(event);
}

// The handler is passed on to the dial, which registers its embedded area with it.
void cGUIDialSwitchTouchArea::AddTo(GUI::cGUITouchHandler* handler) {
  if (m_Component) m_Component->AddTo(handler);
}

// --- Dial.

cDialSwitchBaseComponent::cDialSwitchBaseComponent(GUI::cGUIComponentGroup* group,
                                                   const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                   const Rv::PureString& path, s32 id)
    : tBasicTouchComponent<cGUIDialSwitchTouchArea>(group, movie, path, id) {
  // The base constructor's SetComponent call does nothing for this area, so touches and gestures
  // reach the dial only once this pointer is set.
  m_TouchArea.SetDial(this);
}

void cDialSwitchBaseComponent::PostInitialize() {
  m_State = STATE_IDLE;
  m_DialPosition = 0;
  m_FirstActivation = true;
  SetupNodes();
}

void cDialSwitchBaseComponent::SetupNodes() {
  // Cleared first, so a movie without an "Area" node leaves the handle invalid instead of pointing
  // at an earlier node; Activate then leaves the touch area alone.
  m_Area.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* area = m_Node.GetNodeByName(Rv::PureString("Area"))) m_Area.Set(m_Node.GetMovie(), area);
}

void cDialSwitchBaseComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (handler) handler->AddEventHandler(&m_TouchArea);
}

// Gives 0 without an area node. Any orientation other than vertical, the default 0 included,
// measures the width.
f32 cDialSwitchBaseComponent::AreaExtent() const {
  const cGUIRVRectangleAreaNode* area = m_Area.AsArea();
  if (!area) return 0;
  return m_Orientation == kVertical ? area->GetHeight() : area->GetWidth();
}

// The order matters: the window is measured and InitOptions run before the position is announced,
// since placing the visible options needs both the window and the strip length.
void cDialSwitchBaseComponent::Activate() {
  SetFlag(kActive, true);
  m_StepRequested = false;
  m_SelectedOption = -1;
  m_Window = AreaExtent();
  m_StepThreshold = kStepThreshold;
  InitOptions();
  // Only the first activation after PostInitialize moves to the first option; later ones come back
  // at the position the dial was left at.
  if (m_FirstActivation) {
    m_FirstActivation = false;
    m_DialPosition = GetOptionNum() > 0 ? GetOptionInfo(0).m_Position : 0;
  }
  if (m_Area.IsValid()) {
    Rv::SharedPointer<cGUIRVMovie> movie = m_Area.GetMovie();
    // A filter of -1 means the touch filter follows the orientation.
    const s32 filter = m_TouchFilters == -1 ? m_Orientation : m_TouchFilters;
    m_TouchArea.Init(movie, m_Area.GetNode(), cGUITouchAreaBase::eFilters(filter),
                     cGUITouchAreaBase::eTypes(m_TouchCoordinateType));
    m_TouchArea.Activate();
  }
  // The scroller is put to rest on the dial, so no distance or speed left from an earlier motion
  // is carried over.
  m_TouchStart = m_DialPosition;
  m_Scroller.m_Position = m_Scroller.m_Target = m_DialPosition;
  m_Scroller.m_Velocity = 0;
  OnDialPositionChanged();
  m_State = STATE_IDLE;
  // Called although nothing has scrolled, so a concrete dial also gets its settled notice on
  // activation.
  OnScrollFinished();
}

void cDialSwitchBaseComponent::UpdateMotion(f32 dt, bool flick) {
  // A locked dial skips this branch, so its motion runs on whatever the finger does.
  if (!m_Locked && m_TouchArea.IsProcessing()) {
    // The motion pauses under a resting finger and follows it once it moves.
    if (m_TouchArea.HasMoved()) StartTouchSwitch();
    return;
  }
  if (flick) {
    UpdateFlickSwitch(dt);
  } else {
    UpdateSwitchAnim(dt);
  }
}

void cDialSwitchBaseComponent::Update(f32 dt) {
  if (!HasOptions()) return;
  switch (m_State) {
    case STATE_IDLE:
      if (!m_Locked && m_TouchArea.IsProcessing() && m_TouchArea.HasMoved()) StartTouchSwitch();
      break;
    case STATE_DRAG:
      if (m_TouchArea.IsProcessing()) {
        UpdateDialAnim(m_TouchArea.GetValue());
        // The touch movement is a fraction of the window and runs against the strip, hence the
        // scale and the sign: 0.1 of a window of 3 in 0.05 s gives -6 per second.
        // FinishTouchSwitch leaves this speed alone, so the scroller starts settling with it. A
        // zero dt keeps the previous speed.
        if (dt > 0) m_Scroller.m_Velocity = -(AxisOf(m_TouchArea.GetDelta()) * m_Window / dt);
      } else {
        FinishTouchSwitch();
      }
      break;
    case STATE_LINKED:
      // The default hook does nothing, so a linked dial stands still unless the concrete class
      // moves it here.
      OnProcessLinkedSwitch(dt);
      break;
    case STATE_SETTLE:
    case STATE_BUTTON:
      UpdateMotion(dt, false);
      break;
    case STATE_FLICK_SETTLE:
      UpdateMotion(dt, true);
      break;
    default:
      break;
  }
}

void cDialSwitchBaseComponent::StartTouchSwitch() {
  m_State = STATE_DRAG;
  // Anchor of the drag: UpdateDialAnim measures from here each time and not from the last
  // position.
  m_TouchStart = m_DialPosition;
  if (m_LinkedDial) m_LinkedDial->StartLinkedSwitch();
  OnScrollStarted();
  UpdateDialAnim(m_TouchArea.GetValue());
}

void cDialSwitchBaseComponent::UpdateDialAnim(const Rv::Point2_float& touch) {
  // With an anchor of 1, an area of 3 and a touch value of 0.5 the result is -0.5, which a strip
  // of 12 wraps to 11.5. As the anchor itself is not wrapped, the wraps do not add up over a drag.
  m_DialPosition = m_TouchStart - AxisOf(touch) * AreaExtent();
  OnDialPositionChanged();
}

s32 cDialSwitchBaseComponent::FindNearestTarget(f32& target) const {
  s32 best = -1;
  // Also the search limit: when no candidate is nearer than this, target stays untouched and the
  // result is -1, so callers preset target to the value they want to fall back on.
  f32 distance = 1000;
  for (s32 i = 0; i < m_VisibleOptions.count(); ++i) {
    const f32 centre = m_VisibleOptions[i].m_Position;
    // The dial position is wrapped but a visible option may lie a lap ahead. With a strip of 12, a
    // dial at 0.1 and an option at 12.5, the candidate 0.5 wins, so the dial moves 0.4 and not a
    // whole lap.
    for (const f32 candidate : {centre, centre - m_StripLength, centre + m_StripLength}) {
      const f32 d = std::fabs(candidate - m_DialPosition);
      if (d < distance) {
        distance = d;
        best = i;
        target = candidate;
      }
    }
  }
  return best;
}

s32 cDialSwitchBaseComponent::GetCentreOption() const {
  f32 target = 0;
  const s32 i = FindNearestTarget(target);
  return i < 0 ? -1 : m_VisibleOptions[i].m_Option;
}

void cDialSwitchBaseComponent::FinishTouchSwitch() {
  // With no option visible the target stays the present position, and the scroller arrives at
  // once.
  f32 target = m_DialPosition;
  FindNearestTarget(target);
  m_Scroller.m_Position = m_DialPosition;
  m_Scroller.m_Target = target;
  // FollowScroller calls this again on the way to pick the target anew. The check keeps a button
  // motion in its state and announces the start of the settling just once.
  if (m_State != STATE_SETTLE && m_State != STATE_BUTTON) {
    m_State = STATE_SETTLE;
    OnSwitchAnimStart();
  }
}

void cDialSwitchBaseComponent::UpdateSwitchAnim(f32 dt) {
  m_Scroller.Update(dt);
  FollowScroller();
}

void cDialSwitchBaseComponent::FollowScroller() {
  // Within the arrival distance the dial lands on its target exactly.
  const bool arrived = std::fabs(m_Scroller.m_Position - m_Scroller.m_Target) < kArrival;
  if (arrived) m_Scroller.m_Position = m_Scroller.m_Target;
  m_DialPosition = m_Scroller.m_Position;
  OnDialPositionChanged();
  if (arrived) {
    // State and step flag are cleared before OnScrollFinished, which comes last so that a new
    // motion started in it is not overwritten here.
    if (m_LinkedDial) m_LinkedDial->LinkedSwitchFinished();
    m_State = STATE_IDLE;
    m_StepRequested = false;
    OnScrollFinished();
  } else if (!m_StepRequested) {
    // Without a requested step the target is chosen again as the dial moves. A step must keep its
    // own, as the nearest option would be the one being left until half way.
    FinishTouchSwitch();
  }
}

// Acts only from rest or during a button motion; a drag or a settling dial ignores it. The index
// may run one past the end, which StepButtonSwitch resolves.
void cDialSwitchBaseComponent::Next() {
  if (!HasOptions()) return;
  if (m_State == STATE_BUTTON && m_SelectedOption >= 0) {
    StepButtonSwitch(m_SelectedOption + 1);
  } else if (m_State == STATE_IDLE) {
    StartButtonSwitch(m_ButtonSpeed);
  }
}

void cDialSwitchBaseComponent::Prev() {
  if (!HasOptions()) return;
  if (m_State == STATE_BUTTON && m_SelectedOption >= 0) {
    StepButtonSwitch(m_SelectedOption - 1);
  } else if (m_State == STATE_IDLE) {
    StartButtonSwitch(-m_ButtonSpeed);
  }
}

void cDialSwitchBaseComponent::StartButtonSwitch(f32 velocity) {
  f32 target = m_DialPosition;
  const s32 nearest = FindNearestTarget(target);
  m_SelectedOption = nearest < 0 ? -1 : m_VisibleOptions[nearest].m_Option;
  // Target and position are equal, so the first StepButtonSwitch passes its threshold test.
  // m_SelectedOption is the option the steps count from.
  m_Scroller.m_Position = m_Scroller.m_Target = m_DialPosition;
  m_Scroller.m_Velocity = velocity;
  m_State = STATE_BUTTON;
  OnScrollStarted();
  OnSwitchAnimStart();
}

void cDialSwitchBaseComponent::StepButtonSwitch(s32 option) {
  const s32 count = GetOptionNum();
  if (count <= 0 || m_SelectedOption < 0 || m_SelectedOption >= count) return;
  // A step is refused until the previous one has all but arrived, so held buttons do not queue up
  // steps.
  if (std::fabs(m_Scroller.m_Target - m_Scroller.m_Position) > m_StepThreshold) return;
  // What is left is the lap offset of the present target. With 12 unit options centred at i + 0.5,
  // stepping on from option 11 at 11.5 gives t = 0, then 12 for the wrap, and a target of 12.5:
  // one option forward, not eleven back.
  f32 t = m_Scroller.m_Target - GetOptionInfo(m_SelectedOption).m_Position;
  if (option < 0) {
    option = count - 1;
    t -= m_StripLength;
  } else if (option >= count) {
    option = 0;
    t += m_StripLength;
  }
  m_SelectedOption = option;
  m_Scroller.m_Target = t + GetOptionInfo(option).m_Position;
  m_StepRequested = true;
}

bool cDialSwitchBaseComponent::StepByButton(const GUI::sButtonEventData& event) {
  if (event.m_Kind != GUI::sButtonEventData::kPressed && event.m_Kind != GUI::sButtonEventData::kRepeated) {
    return false;
  }
  const bool vertical = m_Orientation == kVertical;
  const s32 back = vertical ? GUI::kButtonUp : GUI::kButtonLeft;
  const s32 forward = vertical ? GUI::kButtonDown : GUI::kButtonRight;
  if (event.m_Button != back && event.m_Button != forward) return false;
  // The button counts as handled even if the step itself is refused.
  StepOnce(event.m_Button == forward);
  return true;
}

void cDialSwitchBaseComponent::StepOnce(bool forward) {
  // The calls through this pointer are still virtual, so overrides of Next and Prev are used.
  void (cDialSwitchBaseComponent::*step)() = forward ? &cDialSwitchBaseComponent::Next : &cDialSwitchBaseComponent::Prev;
  // From rest the first call only starts the button motion (which the
  // scroller ends at once, at its own position); the second takes the step.
  (this->*step)();
  if (m_State == STATE_BUTTON && !m_StepRequested) (this->*step)();
}

void cDialSwitchBaseComponent::OnGesture(sGestureData& event) {
  if (event.m_TouchId != m_TouchArea.GetTrackedTouch() || (event.m_Flags & sGestureData::kConsumed)) return;
  // With orientation 0 both flick directions pass; otherwise only the one along the dial's axis.
  if ((event.m_Type == sGestureData::kFlickEndHorizontal && m_Orientation != kVertical) ||
      (event.m_Type == sGestureData::kFlickEndVertical && m_Orientation != kHorizontal)) {
    OnFlick(event);
  }
}

void cDialSwitchBaseComponent::OnFlick(sGestureData& event) {
  if (m_State == STATE_FLICK_SETTLE && event.m_TouchId == m_TouchArea.GetTrackedTouch()) {
    FinishTouchSwitch();
    event.m_Flags |= sGestureData::kConsumed;
  }
}

void cDialSwitchBaseComponent::SetOption(s32 option) {
  const s32 count = GetOptionNum();
  if (count <= 0) return;
  if (option < 0 || option >= count) {
    GUI::log_gui.write(Rv::logWarning, "dial \"%n\": option %n outside its %n options, wrapped", GetNodePath(), option,
                       count);
    // The remainder of a negative number is negative in C++, hence the added count: of 12 options,
    // -1 becomes 11 and 14 becomes 2.
    option = ((option % count) + count) % count;
  }
  // A jump, not a scroll: any motion ends here without OnScrollFinished being called.
  m_DialPosition = m_Scroller.m_Position = m_Scroller.m_Target = GetOptionInfo(option).m_Position;
  m_Scroller.m_Velocity = 0;
  m_State = STATE_IDLE;
  OnDialPositionChanged();
}

// Expects GetOptionInfo to give centres in ascending order, because the first option past the end
// stops the search. For a = 11 and b = 3 on a strip of 12 unit options it adds 11.5, then 12.5 and
// 13.5 from the second lap.
void cDialSwitchBaseComponent::AddOptionsTo(Rv::DynamicArray<sVisibleOption>& list, f32 a, f32 b) {
  const s32 count = GetOptionNum();
  if (count <= 0 || !(m_StripLength > 0)) return;
  const f32 end = a + b;
  // Laps: the window may run past the strip's end (and begins inside it).
  for (s32 lap = 0; lap < 64; ++lap) {
    const f32 offset = f32(lap) * m_StripLength;
    for (s32 i = 0; i < count; ++i) {
      const sOptionInfo info = GetOptionInfo(i);
      const f32 centre = info.m_Position + offset;
      // Options that only touch the start or the end are left out, so filling up next to an
      // existing option does not add that one twice.
      if (centre + info.m_Size / 2 <= a) continue;
      if (centre - info.m_Size / 2 >= end) return;
      sVisibleOption& option = list.add();
      option.m_Option = i;
      option.m_Size = info.m_Size;
      option.m_Position = centre;
      option.m_UserWord = 0;
      SetupVisibleOption(option, offset);
    }
  }
}

void cDialSwitchBaseComponent::DefaultOnDialPositionChanged() {
  // This also guarantees a positive length, without which the wrapping loops below would not end.
  if (!HasOptions()) return;
  const f32 length = m_StripLength;
  // Into [0, length], the scroller moved alike.
  while (m_DialPosition < 0) {
    // Shifting all three keeps the distance still to go: on a strip of 12, position 12.2 with
    // target 12.5 becomes 0.2 and 0.5.
    m_DialPosition += length;
    m_Scroller.m_Position += length;
    m_Scroller.m_Target += length;
  }
  while (m_DialPosition > length) {
    m_DialPosition -= length;
    m_Scroller.m_Position -= length;
    m_Scroller.m_Target -= length;
  }
  // Start of the window, moved up a lap when it falls before the strip. A dial at 0.5 with a
  // window of 3 on a strip of 12 gives 11, so the window covers 11 to 14.
  f32 s = m_DialPosition - m_Window / 2;
  if (s < 0) s += length;
  const f32 end = s + m_Window;
  const auto overlaps = [&](const sVisibleOption& o) {
    return s < o.m_Position + o.m_Size / 2 && end >= o.m_Position - o.m_Size / 2;
  };
  if (m_VisibleOptions.count() == 0) {
    DeactivateVisibleOptions(false);
    AddOptionsTo(m_VisibleOptions, s, m_Window);
  } else {
    // Drop the options before and after the window.
    s32 first = 0;
    while (first < m_VisibleOptions.count() && !overlaps(m_VisibleOptions[first])) {
      if (m_VisibleOptions[first].m_Position - m_VisibleOptions[first].m_Size / 2 > end) break;
      ++first;
    }
    s32 last = first;
    while (last < m_VisibleOptions.count() && overlaps(m_VisibleOptions[last])) ++last;
    // Nothing visible remains after a jump or when s changes laps. With a window of 3 on a strip
    // of 12, moving from 1.4 to 1.6 takes s from 11.9 to 0.1, and the list is built anew.
    if (first == last) {
      DeactivateVisibleOptions(false);
      m_VisibleOptions.removeAll();
      AddOptionsTo(m_VisibleOptions, s, m_Window);
    } else {
      // Removed from the back so that the remaining indices stay valid; the concrete dial is told
      // first, while the index still names the option.
      for (s32 i = m_VisibleOptions.count() - 1; i >= last; --i) {
        DeactivateVisibleOption(i);
        m_VisibleOptions.removeAt(i);
      }
      for (s32 i = first - 1; i >= 0; --i) {
        DeactivateVisibleOption(i);
        m_VisibleOptions.removeAt(i);
      }
      const sVisibleOption head = m_VisibleOptions[0];
      const f32 headStart = head.m_Position - head.m_Size / 2;
      if (s < headStart) {
        m_Scratch.removeAll();
        // AddOptionsTo appends, so the gap before the head is collected apart and inserted in
        // reverse, which keeps the list ascending. SetupVisibleOption sees the scratch entry, not
        // its final place.
        AddOptionsTo(m_Scratch, s, headStart - s);
        for (s32 i = m_Scratch.count() - 1; i >= 0; --i) m_VisibleOptions.addAt(0, m_Scratch[i]);
      }
      const sVisibleOption tail = m_VisibleOptions[m_VisibleOptions.count() - 1];
      const f32 tailEnd = tail.m_Position + tail.m_Size / 2;
      if (end > tailEnd) {
        m_Scratch.removeAll();
        AddOptionsTo(m_Scratch, tailEnd, end - tailEnd);
        for (s32 i = 0; i < m_Scratch.count(); ++i) m_VisibleOptions.add(m_Scratch[i]);
      }
    }
  }
  for (s32 i = 0; i < m_VisibleOptions.count(); ++i) {
    const sVisibleOption& option = m_VisibleOptions[i];
    // Measured from the window's start because the option may be a lap ahead: for a dial at 0.5
    // and s = 11, the option at 12.5 gives 12.5 - 11 - 1.5 = 0.
    UpdateVisibleOption(option, option.m_Position - s - m_Window / 2, m_DialPosition);
  }
}

void cDialSwitchBaseComponent::Deactivate() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  SetFlag(kFocused, false);
  m_TouchArea.Deactivate();
}

void cDialSwitchBaseComponent::Deactivated() {
  Deactivate();
  // The concrete dial lets go of its options while the list still holds them. The emptied list
  // makes the next activation fill it from scratch.
  DeactivateVisibleOptions(true);
  m_VisibleOptions.removeAll();
}

// --- Linear switch.

void cLinearSwitchBaseComponent::UpdateDialAnim(const Rv::Point2_float& touch) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  m_DialPosition = std::clamp(m_TouchStart - AxisOf(touch) * AreaExtent(), m_MinPosition, std::max(m_MinPosition, m_MaxPosition));
  OnDialPositionChanged();
}

void cLinearSwitchBaseComponent::StartButtonSwitch(f32 velocity) {
  OnSwitchAnimStart();
  cDialSwitchBaseComponent::StartButtonSwitch(velocity);
  m_Scroller.m_Target = std::clamp(m_Scroller.m_Target, m_MinTarget, std::max(m_MinTarget, m_MaxTarget));
}

void cLinearSwitchBaseComponent::FinishTouchSwitch() {
  cDialSwitchBaseComponent::FinishTouchSwitch();
  // The base picks the nearest option as on a cyclic strip, a lap away included; the clamp brings
  // that target back into the range.
  m_Scroller.m_Target = std::clamp(m_Scroller.m_Target, m_MinTarget, std::max(m_MinTarget, m_MaxTarget));
}

void cLinearSwitchBaseComponent::StepButtonSwitch(s32 option) {
  if (GetOptionNum() <= 0) return;
  if (std::fabs(m_Scroller.m_Target - m_Scroller.m_Position) > m_StepThreshold) return;
  // Stepping past an end stays on the last selectable option instead of wrapping. Both bounds
  // start at 0, so until SetSelectable is called every step leads to option 0.
  const s32 last = std::min<s32>(m_LastSelectable, GetOptionNum() - 1);
  option = std::clamp<s32>(option, std::min<s32>(m_FirstSelectable, last), last);
  m_SelectedOption = option;
  m_Scroller.m_Target =
      std::clamp(GetOptionInfo(option).m_Position, m_MinTarget, std::max(m_MinTarget, m_MaxTarget));
  m_StepRequested = true;
}

void cLinearSwitchBaseComponent::UpdateSwitchAnim(f32 dt) {
  m_Scroller.Update(dt);
  // An overshoot of up to 0.1 is let through. Beyond that the scroller is set on the nearer bound
  // and loses its speed, so it cannot run on outside.
  if (m_Scroller.m_Position < m_MinPosition - 0.1f || m_Scroller.m_Position > m_MaxPosition + 0.1f) {
    const f32 low = std::fabs(m_Scroller.m_Position - m_MinPosition);
    const f32 high = std::fabs(m_Scroller.m_Position - m_MaxPosition);
    m_Scroller.m_Position = low <= high ? m_MinPosition : m_MaxPosition;
    m_Scroller.m_Velocity = 0;
  }
  FollowScroller();
}

void cLinearSwitchBaseComponent::SetOption(s32 option) {
  const s32 count = GetOptionNum();
  if (count <= 0) return;
  if (option < 0 || option >= count) {
    GUI::log_gui.write(Rv::logWarning, "switch \"%n\": option %n outside its %n options, clamped", GetNodePath(),
                       option, count);
    // Clamped where the cyclic dial wraps: of 12 options, 14 becomes 11 here and 2 there.
    option = std::clamp(option, 0, count - 1);
  }
  m_DialPosition = m_Scroller.m_Position = m_Scroller.m_Target = GetOptionInfo(option).m_Position;
  m_Scroller.m_Velocity = 0;
  m_State = STATE_IDLE;
  OnDialPositionChanged();
}
