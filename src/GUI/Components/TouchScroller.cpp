/*
 * Turns touch input into a list position in two stages. The scroller reads the touch in each
 * Process and adds its movement, measured in items, to a scroll position kept in range. The
 * selector copies that position while a drag lasts, then passes it with the release speed to the
 * animated selector and follows that one until it is idle. Both stages are state machines advanced
 * by Process, so a gesture takes over the selection only once an earlier Process has seen the
 * touch.
 */
#include "GUI/Components/TouchScroller.h"

#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovieNodeOwner.h"

#include "rv/Unreachable.h"

// --- Touch scroller.

void cTouchScroller::Init(const sDescriptor& descriptor) {
  m_ItemWidth = descriptor.m_ItemWidth;
  m_ItemHeight = descriptor.m_ItemHeight;
  m_Unused = descriptor.m_Unused;
  m_Area = descriptor.m_Area;
  m_Filters = descriptor.m_Filters;
  m_Cyclic = descriptor.m_Cyclic;
  m_State = STATE_IDLE;
}

// An area 300 high with 5 rows gives items 60 high; a missing area or a count of zero gives 0.
void cTouchScroller::SetupItemSize(s32 rows, s32 columns) {
  const cGUIRVRectangleAreaNode* area = m_Area ? m_Area->AsArea() : nullptr;
  const f32 width = area ? area->GetWidth() : 0;
  const f32 height = area ? area->GetHeight() : 0;
  m_ItemWidth = columns > 0 ? width / f32(columns) : 0;
  m_ItemHeight = rows > 0 ? height / f32(rows) : 0;
}

void cTouchScroller::Process(f32 dt) {
  m_TouchArea.Update(dt);
  const Rv::Point2_float& touch = m_TouchArea.GetValue();
  switch (m_State) {
    case STATE_IDLE:
      if (m_TouchArea.IsProcessing()) {
        // The first frame only records where the touch began, so the list does not jump by the
        // touch's absolute position.
        m_LastX = m_StartX = touch.x;
        m_LastY = m_StartY = touch.y;
        m_State = STATE_DRAGGING;
      }
      break;
    case STATE_DRAGGING:
      if (!m_TouchArea.IsProcessing()) {
        m_State = STATE_IDLE;
        break;
      }
      // An item without extent (an area not bound) moves nothing.
      m_StepX = m_ItemWidth != 0 ? m_TouchArea.GetAreaWidth() * (touch.x - m_LastX) / m_ItemWidth : 0;
      // With an area 300 high and items 60 high, a touch that moves by 0.1 gives a step of 300 *
      // 0.1 / 60 = 0.5 items.
      m_StepY = m_ItemHeight != 0 ? m_TouchArea.GetAreaHeight() * (touch.y - m_LastY) / m_ItemHeight : 0;
      m_ScrollX -= m_StepX;
      m_ScrollY += m_StepY;
      CheckSelectorPos(m_ScrollX, m_RangeX);
      CheckSelectorPos(m_ScrollY, m_RangeY);
      m_LastX = touch.x;
      m_LastY = touch.y;
      break;
    default:
      Rv::unreachable("cTouchScroller: drag state");
  }
}

// Judges a position by its whole part. With a range of 5, a cyclic 0.4 becomes 5.4 and 6.2 becomes
// 1.2, while 5.7 stays, being between the last item and the first. When not cyclic, 0.4 becomes 1
// and 5.7 becomes 5.
void cTouchScroller::CheckSelectorPos(f32& position, s32 range) const {
  const s32 i = s32(position);
  if (m_Cyclic) {
    if (i == 0) {
      position += f32(range);
    } else if (i > range) {
      position -= f32(range);
    }
  } else if (i <= 0) {
    position = 1.0f;
  } else if (i >= range) {
    position = f32(range);
  }
}

void cTouchScroller::SetScrollPosition(f32 x, f32 y) {
  m_ScrollX = x;
  m_ScrollY = y;
  CheckSelectorPos(m_ScrollX, m_RangeX);
  CheckSelectorPos(m_ScrollY, m_RangeY);
}

void cTouchScroller::SetRange(s32 rangeX, s32 rangeY) {
  m_RangeX = rangeX;
  m_RangeY = rangeY;
  if (m_ScrollX > f32(rangeX)) m_ScrollX = f32(rangeX);
  if (m_ScrollY > f32(rangeY)) m_ScrollY = f32(rangeY);
}

void cTouchScroller::Lock() {
  m_Locked = true;
  m_TouchArea.Deactivate();
  m_TouchArea.InvalidateTouch();
}

void cTouchScroller::Unlock() {
  m_Locked = false;
  // Binds the touch area again from the node's present movie; without a valid area it is activated
  // with the binding it had.
  if (m_Area && m_Area->IsValid()) {
    Rv::SharedPointer<cGUIRVMovie> movie = m_Area->GetMovie();
    m_TouchArea.Init(movie, m_Area->GetNode(), cGUITouchAreaBase::eFilters(m_Filters),
                     cGUITouchAreaBase::kTypeRelative);
  }
  m_TouchArea.Activate();
}

f32 cTouchScroller::GetXScrollSpeed() const {
  return m_TouchArea.GetDelta().x * m_TouchArea.GetAreaWidth() * kSpeedFactor;
}

f32 cTouchScroller::GetYScrollSpeed() const {
  return m_TouchArea.GetDelta().y * m_TouchArea.GetAreaHeight() * kSpeedFactor;
}

// --- Abstract selector.

void cAbstractSelector::Init(const sDescriptor& descriptor) {
  m_Selector.Init(descriptor.m_Selector);
  m_Scroller.Init(descriptor.m_Scroller);
  m_Vertical = descriptor.m_Vertical;
  m_Selection = 1;
  m_AnimPosition = 0;
  m_Processing = false;
}

void cAbstractSelector::SetupTouchScroller(s32 items) {
  if (m_Vertical) {
    m_Scroller.SetupItemSize(items, 1);
  } else {
    m_Scroller.SetupItemSize(1, items);
  }
}

// A position of 3.25 gives selection 3 and fraction 0.25. m_Processing marks only a step that
// changes the whole selection, not one that moves the fraction.
void cAbstractSelector::Follow(f32 position) {
  const s32 previous = m_Selection;
  m_Selection = s32(position);
  m_AnimPosition = position - f32(m_Selection);
  m_Processing = m_Selection != previous;
}

void cAbstractSelector::Process(f32 dt) {
  // Comes first so that the states below see this frame's drag position and whether the touch has
  // ended.
  m_Scroller.Process(dt);
  switch (m_State) {
    case STATE_NONE:
    case STATE_ANIMATING:
      m_Selector.Process(dt);
      Follow(m_Selector.GetPosition());
      if (m_Selector.GetMode() == cAnimatedSelector::MODE_IDLE) m_State = STATE_IDLE;
      break;
    case STATE_DRAGGING: {
      const f32 p = ScrollCoordinate();
      Follow(p);
      if (!m_Scroller.IsDragging()) {
        m_Selector.SetSelection(p, m_Vertical ? m_Scroller.GetYScrollSpeed() : m_Scroller.GetXScrollSpeed());
        m_Scroller.ClearStep();
        m_State = STATE_ANIMATING;
      }
      break;
    }
    default:
      // A selection change in the last animated frame keeps IsProcessing true until this next call
      // clears it.
      m_Processing = false;
      break;
  }
}

void cAbstractSelector::SetRange(s32 range) {
  m_Selector.SetRange(range);
  if (m_Vertical) {
    m_Scroller.SetRange(1, range);
  } else {
    m_Scroller.SetRange(range, 1);
  }
  if (m_Selection > range) m_Selection = range;
}

// With keep, the selection and fraction are taken again from whichever source was driving them;
// without it they stay as they are.
void cAbstractSelector::Stop(bool keep) {
  if (m_State == STATE_IDLE) return;
  const bool dragging = m_State == STATE_DRAGGING;
  if (dragging) {
    // Dropping the touch leaves the scroll position alone, so it can still be read below.
    m_Scroller.Reset();
  } else {
    m_Selector.Stop(keep);
  }
  if (keep) {
    const f32 p = dragging ? ScrollCoordinate() : m_Selector.GetPosition();
    m_Selection = s32(p);
    m_AnimPosition = p - f32(s32(p));
  }
  m_State = STATE_IDLE;
}

void cAbstractSelector::ForceStop() {
  Stop(false);
  m_Processing = false;
}

void cAbstractSelector::Lock() {
  Stop(true);
  m_Selector.Lock();
  m_Scroller.Lock();
}

void cAbstractSelector::Unlock() {
  m_Selector.Unlock();
  m_Scroller.Unlock();
}

void cAbstractSelector::OnGesture(GUI::sGestureData& event) {
  m_Scroller.OnGesture(event);
  if (m_Scroller.IsDragging() && m_State != STATE_DRAGGING) {
    m_State = STATE_DRAGGING;
    // Seeds the drag with the position now shown, fraction included, so a list caught at 3.25 goes
    // on from 3.25. The cross axis is held at 1, the single item SetRange gives it.
    const f32 at = f32(m_Selection) + m_AnimPosition;
    if (m_Vertical) {
      m_Scroller.SetScrollPosition(1, at);
    } else {
      m_Scroller.SetScrollPosition(at, 1);
    }
  }
}

void cAbstractSelector::Kick(f32 velocity) {
  m_State = STATE_ANIMATING;
  // Adds the kick to the selector's present velocity instead of replacing it, and starts from
  // between two items if the list is there.
  m_Selector.SetSelection(f32(m_Selection) + m_AnimPosition, m_Selector.GetVelocity() + velocity);
}

void cAbstractSelector::ScrollToNext() {
  if (m_State == STATE_DRAGGING || !m_TouchOn) return;
  Kick(kKickFactor * m_Selector.GetDescriptor().m_Kick);
}

void cAbstractSelector::ScrollToPrev() {
  if (m_State == STATE_DRAGGING || !m_TouchOn) return;
  Kick(-kKickFactor * m_Selector.GetDescriptor().m_Kick);
  m_Processing = true;
}
