/*
 * Maps buttons, touches, flicks and scroll bar input to moves of a window of data indices. The
 * focused item is m_Top + m_FocusRow; Refresh gives the row components their data indices, while
 * MoveSelection changes only the focus inside the window. In an animated list UpdateSelector
 * writes the window position into the selector, and Update reads the selector's movement back and
 * turns it into a new m_Top. Update also compares the handler's change count with the last one
 * seen, so raising the count is enough to have the rows rebuilt. Rows are set up only while the
 * list is active, which is why Activate ends with a Refresh.
 */
#include "GUI/Components/GUIListBox.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"

#include <algorithm>

GUI_REGISTER(cGUIListBox, "cGUIListBox") {}

template <>
f32 tBasicScrollBarTarget<cGUIListBox>::GetScrollRangeSize() const {
  if (!m_Owner->GetHandler() || m_Owner->GetVisibleRows() <= 0) return 0;
  // Length of the content measured in windows: 20 items in 5 rows give 4.
  return f32(m_Owner->GetDataSize()) / f32(m_Owner->GetVisibleRows());
}

template <>
bool tBasicScrollBarTarget<cGUIListBox>::IsEnabled() const {
  // Five items in five rows leave nothing to scroll, so the bar is off; a sixth item turns it on.
  return m_Owner->GetHandler() && m_Owner->GetDataSize() - m_Owner->GetVisibleRows() > 0;
}

namespace {

// The GUI's focus-step sound.
constexpr s32 kStepSound = 2;
// Slide positions up to this value count as rest, so a rounding remainder does not send OnNext and
// OnPrev down their mid-slide path.
constexpr f32 kSlideEpsilon = 1e-6f;

}  // namespace

cGUIListBox::cGUIListBox() : cGUIListBox(nullptr, sDescriptor(), nullptr, nullptr, Rv::PureString(""), -1) {}

cGUIListBox::cGUIListBox(GUI::cGUIComponentGroup* group, const sDescriptor& descriptor,
                         const Rv::SharedPointer<cHandlerInterface>& handler,
                         const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path, s32 id)
    : cBasicNavComponent(group, movie, path, id), m_Handler(handler), m_Descriptor(descriptor) {
  InitSelector();
}

// The delegate is bound to this object, and m_Rows is destroyed only after this body has run.
// Clearing it first keeps an event raised during the rows' teardown from calling into a
// half-destroyed list box.
cGUIListBox::~cGUIListBox() { m_Rows.SetEventDelegate(GUI::cGUIComponentGroup::EventDelegate()); }

void cGUIListBox::InitSelector() {
  cAbstractSelector::sDescriptor d;
  d.m_Selector = {0.1f, 50, 0.3f, 20, 8, 50, 4.5f, 0.2f, 10, false};
  // The selector receives the address of m_Node, not a copy, so its area is the node this
  // component holds.
  d.m_Scroller.m_Area = &m_Node;
  d.m_Scroller.m_Filters = 2;
  d.m_Vertical = true;
  m_Selector.Init(d);
}

int cGUIListBox::GetDataSize() const {
  if (!m_Handler) return 0;
  const int size = m_Handler->GetDataSize();
  if (size >= 0) return size;
  // The stored pointer is only compared, never dereferenced. This method runs from almost every
  // operation, so without the check one bad handler would flood the log.
  if (m_LoggedNegative != m_Handler.get()) {
    m_LoggedNegative = m_Handler.get();
    GUI::log_gui.write(Rv::logWarning, "list box \"%n\": its data handler reports %n items; shown as empty",
                       GetNodePath(), size);
  }
  return 0;
}

bool cGUIListBox::Highlights() const {
  if (m_Descriptor.m_ScrollOnly) return false;
  return IsFocused() || !m_Descriptor.m_FocusOnlyWhenFocused;
}

// Limits only the upper end: with 20 items and 5 rows the last allowed top is 15, which puts item
// 19 in the last row. A list that fits entirely is pinned to top 0.
void cGUIListBox::ClampTop() {
  const int size = GetDataSize();
  if (size <= m_VisibleRows) {
    m_Top = 0;
  } else if (m_Top > size - m_VisibleRows) {
    m_Top = size - m_VisibleRows;
  }
}

void cGUIListBox::PlayStep() const {
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(kStepSound);
}

// --- Life cycle.

void cGUIListBox::Initialize() {
  // The handler creates the row components here, so this has to come before m_Rows.Initialize. For
  // an animated list its count includes the two spare rows: 7 components mean 5 visible ones.
  if (m_Handler) SetRowCount(m_Handler->Initialize(m_Rows, m_Touches, m_Node));
  m_Rows.Initialize();
}

void cGUIListBox::PostInitialize() {
  SetupNodes();
  m_Rows.PostInitialize();
  m_Rows.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cGUIListBox, &cGUIListBox::OnComponentEvent>(this));
}

void cGUIListBox::SetupNodes() {
  // Dropping the old handle first means an unanimated list, or a movie without the node, ends up
  // with no row animation; ApplyRowAnim then has nothing to move.
  m_RowAnim.Invalidate();
  if (!m_Descriptor.m_Animated || !m_Node.IsValid()) return;
  if (cGUIRVMovieNode* node = m_Node.GetNodeByName(Rv::PureString("RowScrollAnim")))
    m_RowAnim.Set(m_Node.GetMovie(), node);
}

void cGUIListBox::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  cBasicNavComponent::SetMovie(movie);
  if (!m_Handler) return;
  // A new movie may bring a different number of rows, so the top and the focus row are both fitted
  // to the new count before the selection is applied again.
  SetRowCount(m_Handler->OnMovieChanged(m_Rows, m_Touches, m_Node));
  ClampTop();
  if (m_FocusRow > m_VisibleRows - 1) m_FocusRow = std::max(m_VisibleRows - 1, 0);
  if (IsActive()) SetSelection(m_Top, m_FocusRow);
}

void cGUIListBox::SetLBData(const Rv::SharedPointer<cHandlerInterface>& handler) {
  m_Handler = handler;
  if (m_Handler) {
    SetRowCount(m_Handler->OnMovieChanged(m_Rows, m_Touches, m_Node));
    ClampTop();
    // With the top unchanged this still clamps the focus row to the new data: top 0 and row 4 over
    // 3 items become row 2.
    SetSelection(m_Top, m_FocusRow);
  }
  if (IsActive()) Refresh();
}

void cGUIListBox::Activate() {
  if (IsActive()) return;
  // The flag has to be set before the Refresh below, because Refresh on an inactive list only
  // marks the rows as stale.
  SetFlag(kActive, true);
  if (m_Descriptor.m_Animated) ApplyRowAnim(0);
  m_Rows.Activate();
  ActivateTouch();
  if (m_Descriptor.m_Animated) {
    // The row count can be 0, for instance without a handler, so the scroller is given at least
    // one row.
    m_Selector.SetupTouchScroller(std::max(m_VisibleRows, 1));
    m_Selector.Unlock();
    UpdateSelector();
  }
  m_ScrollThrough = false;
  Refresh();
}

void cGUIListBox::Deactivate() {
  if (!IsActive()) return;
  SetFlag(kActive, false);
  m_Rows.Deactivate();
  if (m_Descriptor.m_Animated) m_Selector.Lock();
  DeactivateTouch();
}

void cGUIListBox::Deactivated() {
  // Unlike Deactivate this has no early return, so the rows, the selector and the touches are shut
  // down even if the list is already inactive.
  m_Rows.Deactivated();
  SetFlag(kActive, false);
  if (m_Descriptor.m_Animated) m_Selector.Lock();
  DeactivateTouch();
}

bool cGUIListBox::IsProcessing() const {
  if (HasFlag(kBusy) || m_Rows.IsActive()) return true;
  return m_Selector.IsProcessing();
}

// --- Selection.

void cGUIListBox::SetSelection(int index) {
  const int size = GetDataSize();
  if (size <= 0) return;
  const int i = std::clamp(index, 0, size - 1);
  // Puts the item in the middle row, then keeps the window inside the data. With 20 items and 5
  // rows, item 10 gives top 8 and row 2; item 19 would give top 17, which is cut to 15, and lands
  // in row 4.
  int top = i - m_VisibleRows / 2;
  top = std::max(std::min(top, size - m_VisibleRows), 0);
  if (top == m_Top) {
    MoveSelection(i - m_Top);
    return;
  }
  m_FocusRow = i - top;
  m_Top = top;
  if (IsActive()) {
    Refresh();
    UpdateSelector();
    GenerateEvent(EVENT_CHANGED);
  }
}

void cGUIListBox::SetSelection(int top, int focusRow) {
  const int size = GetDataSize();
  if (top < 0 || top > size) return;
  // The clamp works on the data index and then converts back to a row, so the focus cannot fall on
  // an empty row behind the last item: top 0 and row 4 with 3 items give row 2.
  const int f = std::clamp(top + focusRow, 0, std::max(size - 1, 0)) - top;
  if (top == m_Top) {
    MoveSelection(f);
    return;
  }
  m_Top = top;
  m_FocusRow = f;
  if (IsActive()) {
    Refresh();
    UpdateSelector();
    GenerateEvent(EVENT_CHANGED);
  }
}

void cGUIListBox::SetSelection_(int index) {
  // An item already in the window needs only a focus move. Otherwise it enters at the nearer edge:
  // with 5 rows and top 0, item 5 gives top 1 and row 4. The window then jumps, so a slide
  // position left from before is cleared.
  const int row = index - m_Top;
  if (row >= 0 && row < m_VisibleRows) {
    MoveSelection(row);
    return;
  }
  if (row >= m_VisibleRows) {
    SetSelection(index - m_VisibleRows + 1, m_VisibleRows - 1);
  } else {
    SetSelection(index, 0);
  }
  ResetAnimPosition();
}

// Moves the focus without touching the top, so the rows keep their data and only the highlight
// changes. The handler and the selector are updated even for the same row, which lets callers use
// this to reapply the focus; the event is sent only on a real change.
void cGUIListBox::MoveSelection(int row) {
  const bool changed = row != m_FocusRow;
  m_FocusRow = row;
  if (!IsActive()) return;
  if (m_Handler && Highlights()) m_Handler->SetFocused(m_Rows, FocusedRowIndex(), m_Top + row);
  UpdateSelector();
  if (changed) GenerateEvent(EVENT_CHANGED);
}

void cGUIListBox::Refresh() {
  if (!m_Handler) return;
  if (!IsActive()) {
    // One less than the current count is sure to differ from it, so the next Update rebuilds the
    // rows if nothing has done so before.
    m_LastChangeCount = m_Handler->m_ChangeCount - 1;
    return;
  }
  m_Handler->PreUpdate();
  const bool highlight = Highlights();
  const int rows = m_Descriptor.m_Animated ? m_VisibleRows + 2 : m_VisibleRows;
  // The spare rows show the neighbours of the window, ready to slide in. At top 0 the first spare
  // row gets index -1, which handlers must show as empty.
  const int first = m_Descriptor.m_Animated ? m_Top - 1 : m_Top;
  const int focused = FocusedRowIndex();
  for (int i = 0; i < rows; ++i) m_Handler->SetupRow(m_Rows, i, first + i, highlight && i == focused);
  m_Handler->PostUpdate();
  UpdateSelector();
  const int size = GetDataSize();
  if ((size > 0 && GetFocusedIndex() >= size) || m_Handler->m_DataIdentity != m_LastDataIdentity) {
    // A new data set (or one that shrank under the focus) starts over.
    m_LastDataIdentity = m_Handler->m_DataIdentity;
    if (m_Descriptor.m_Animated) {
      m_Selector.ForceStop();
      ResetAnimPosition();
    }
    SetSelection(0);
  }
  m_LastChangeCount = m_Handler->m_ChangeCount;
  m_LastDataIdentity = m_Handler->m_DataIdentity;
}

// Selector positions count from 1: 20 items in 5 rows give 16 positions, and top 0 is position 1.
// Reading the selection back into m_SeenSelection keeps Update from mistaking the list's own
// change for movement of the selector.
void cGUIListBox::UpdateSelector() {
  if (!m_Descriptor.m_Animated) return;
  const int size = GetDataSize();
  if (size > m_VisibleRows) {
    m_Selector.SetRange(size - m_VisibleRows + 1);
    m_Selector.SetSelection(m_Top + 1);
  } else {
    m_Selector.SetRange(1);
    m_Selector.SetSelection(1);
  }
  m_SeenSelection = m_Selector.GetSelection();
}

void cGUIListBox::ResetAnimPosition() {
  m_Selector.SetAnimPosition(0);
  if (m_Descriptor.m_Animated) ApplyRowAnim(0);
}

void cGUIListBox::ApplyRowAnim(f32 a) {
  cGameGUIRVAnim* anim = m_RowAnim.AsAnim();
  if (!anim || !anim->GetAnimation()) return;
  // The rows slide over the animation's clip (its first one; the whole
  // animation without clips). Showing the movie resets the player, so the
  // clip is taken again whenever none is active.
  if (anim->GetActiveClip() == cGameGUIRVAnim::kNoClip) {
    if (anim->GetClipCount() > 0) {
      anim->ActivateClip(0);
    } else {
      anim->ActivateWhole();
    }
    anim->SetPlaying(false);
  }
  // Position 0 is the start of the clip and 1 its end; 0.25 over a clip from 2 to 4 sets time 2.5.
  anim->SetTime(anim->GetClipStart() + a * (anim->GetClipEnd() - anim->GetClipStart()));
}

// --- Frame.

void cGUIListBox::Update(f32 dt) {
  // Comes first so that the sliding code below works on rows that match the current data.
  if (m_Handler && m_Handler->m_ChangeCount != m_LastChangeCount) Refresh();
  m_Touches.Update(dt);
  m_Rows.Update(dt);
  if (m_Descriptor.m_Animated) {
    m_Selector.Process(dt);
    // One more pass once the selector has come to rest settles the focus.
    const bool processing = m_Selector.IsProcessing();
    if (processing || m_Sliding) {
      const bool stopped = m_Selector.GetState() == cAbstractSelector::STATE_IDLE;
      const f32 a = m_Selector.GetAnimPosition();
      ApplyRowAnim(a);
      const int size = GetDataSize();
      const s32 selection = m_Selector.GetSelection();
      if (m_ScrollThrough) {
        // In this mode the window follows the selector while the focus row stays where OnNext or
        // OnPrev put it.
        if (selection != m_SeenSelection) {
          m_Top = selection - 1;
          Refresh();
          GenerateEvent(EVENT_CHANGED);
        }
      } else if (selection != m_SeenSelection) {
        // Remembers the focused item, not its row, so the focus travels with its item as the
        // window moves. From top 3 and row 2, item 5 stays focused in row 1 when the top becomes
        // 4; once the window has passed it, the clamp leaves the focus on the edge row.
        int s = m_Top + m_FocusRow;
        m_Top = selection - 1;
        if (m_Top < 0) {
          s += m_Top;
          m_Top = 0;
        } else if (m_Top >= size) {
          m_Top = std::max(size - 1, 0);
        }
        const int lo = stopped ? LowRow(a) : 0;
        const int hi = stopped ? HighRow(a) : m_VisibleRows - 1;
        m_FocusRow = std::clamp(s - m_Top, lo, std::max(hi, lo));
        if (m_Top + m_FocusRow >= size) m_FocusRow = size - 1 - m_Top;
        Refresh();
        GenerateEvent(EVENT_CHANGED);
      } else {
        // The window has not moved a whole row yet, but a row sliding out far enough gives up the
        // focus. With an upper threshold of 0.8, position 0.85 moves the focus from row 0 to row
        // 1. The default thresholds, 2 and -1, lie outside 0 to 1.
        const int row = std::clamp(m_FocusRow, LowRow(a), std::max(HighRow(a), LowRow(a)));
        if (row != m_FocusRow) {
          m_FocusRow = row;
          if (m_Handler && Highlights()) m_Handler->SetFocused(m_Rows, FocusedRowIndex(), m_Top + row);
          GenerateEvent(EVENT_CHANGED);
        }
      }
      m_SeenSelection = selection;
      if (stopped) {
        m_ScrollThrough = false;
        // At rest the focus is applied once more, which also writes the final top back into the
        // selector.
        MoveSelection(m_FocusRow);
      }
      m_Node.InvalidateWorldMatrix();
    }
    m_Sliding = processing;
  }
  // Reopens the list for buttons: OnButtonEvent sets this flag on a handled event and then refuses
  // further ones until the next Update.
  SetFlag(kButtonFlag, false);
}

// --- Buttons.

bool cGUIListBox::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!HasFlag(kNavigable)) return false;
  // The handler is asked before the checks below, so it can take over any button, even while the
  // list itself is refusing input.
  if (m_Handler && m_Handler->OnButtonEvent(event)) {
    SetFlag(kButtonFlag, true);
    return true;
  }
  if (HasFlag(kButtonFlag)) return false;
  if (m_Descriptor.m_Animated && !m_Selector.IsButtonScrollAllowed()) return false;
  if (event.m_Kind == GUI::sButtonEventData::kHeld) return false;
  const bool repeat = event.m_Kind == GUI::sButtonEventData::kRepeated;
  if (event.m_Button == m_Descriptor.m_SelectButton) {
    // Holding the select button chooses once.
    if (repeat) return false;
    GenerateEvent(EVENT_SELECTED);
  } else if (event.m_Button == m_Descriptor.m_NextButton) {
    OnNext(repeat);
  } else if (event.m_Button == m_Descriptor.m_PrevButton) {
    OnPrev(repeat);
  } else {
    return false;
  }
  SetFlag(kButtonFlag, true);
  return true;
}

void cGUIListBox::OnNext(bool repeat) {
  const int size = GetDataSize();
  if (size < 2) return;
  const bool sliding = m_Descriptor.m_Animated && m_Selector.GetAnimPosition() > kSlideEpsilon;
  if (m_Descriptor.m_ScrollOnly) {
    const int m = size - m_VisibleRows;
    const int old = m_Top;
    if (m_Top < m) {
      ++m_Top;
      // When a slide is under way and the end is reached, the selector finishes the movement by
      // itself; a Refresh here would make the rows jump.
      if (m_Top == m && sliding) {
        m_FocusRow = m_VisibleRows - 1;
        m_ScrollThrough = true;
        PlayStep();
        m_Selector.ScrollToNext();
        return;
      }
    } else {
      // Only a fresh press wraps round to the top; a repeated one stops at the end, so holding the
      // button does not run in circles.
      m_Top = (repeat || !m_Descriptor.m_Wrap) ? std::max(m, 0) : 0;
    }
    if (m_Top != old) {
      PlayStep();
      Refresh();
    }
    return;
  }
  const int s = m_Top + m_FocusRow;
  int n = s + 1;
  if (n > size - 1) n = repeat ? size - 1 : (m_Descriptor.m_Wrap ? 0 : size - 1);
  // The same handover for the focus: the last item is next, it lies at or below the last visible
  // row, and the rows are still sliding.
  if (n == size - 1 && n - m_Top >= m_VisibleRows - 1 && sliding) {
    m_FocusRow = m_VisibleRows - 1;
    m_ScrollThrough = true;
    m_Selector.ScrollToNext();
    PlayStep();
    return;
  }
  // At the end without wrapping nothing moves, so no sound is played either.
  if (n == s) return;
  PlayStep();
  SetSelection_(n);
}

void cGUIListBox::OnPrev(bool repeat) {
  const int size = GetDataSize();
  if (size < 2) return;
  const bool sliding = m_Descriptor.m_Animated && m_Selector.GetAnimPosition() > kSlideEpsilon;
  if (m_Descriptor.m_ScrollOnly) {
    const int m = size - m_VisibleRows;
    const int old = m_Top;
    if (m_Top > 0) {
      --m_Top;
      if (m_Top == 0 && sliding) {
        m_FocusRow = 0;
        m_ScrollThrough = true;
        PlayStep();
        m_Selector.ScrollToPrev();
        return;
      }
    } else {
      m_Top = (repeat || !m_Descriptor.m_Wrap) ? 0 : std::max(m, 0);
    }
    if (m_Top != old) {
      PlayStep();
      Refresh();
    }
    return;
  }
  const int s = m_Top + m_FocusRow;
  int p = s - 1;
  // A fresh press on item 0 of 20 wraps to 19, which SetSelection_ shows with top 15 and row 4 for
  // 5 rows; a repeated press stays on 0.
  if (p < 0) p = repeat ? 0 : (m_Descriptor.m_Wrap ? size - 1 : 0);
  if (s == 1 && p == 0 && sliding) {
    m_FocusRow = 0;
    m_ScrollThrough = true;
    m_Selector.ScrollToPrev();
    PlayStep();
    return;
  }
  if (p == s) return;
  PlayStep();
  SetSelection_(p);
}

// --- Rows, touches and focus.

void cGUIListBox::OnComponentEvent(s32 event, s32 id) {
  if (!m_Handler) return;
  // In an animated list component 0 is the spare row above the window, so it maps to -1 and is
  // ignored, as are rows without data.
  const int row = m_Descriptor.m_Animated ? id - 1 : id;
  if (row < 0 || m_Top + row >= GetDataSize()) return;
  if (event == 1) {
    if (row != m_FocusRow) MoveSelection(row);
    GenerateEvent(EVENT_CHANGED);
  } else if (event == 0) {
    // Event 0 on the focused row chooses its item; on another row it only moves the focus there.
    if (row == m_FocusRow) {
      GenerateEvent(EVENT_SELECTED);
    } else {
      MoveSelection(row);
    }
  }
}

cRenderableTextObject* cGUIListBox::RowText(const cGUIRVMovieNodeOwner& row, const Rv::PureString& path) {
  cGUIRVMovieNode* node = row.IsValid() ? row.GetNodeByName(path) : nullptr;
  cGUIRVMovieNodeOwner text;
  if (node) text.Set(row.GetMovie(), node);
  cRenderableTextObject* object = node ? text.AsText() : nullptr;
  if (!object) {
    const cGUIRVMovie* movie = row.GetMovie().get();
    GUI::log_gui.write(Rv::logWarning, "list box row of movie \"%n\": no text node \"%n\"; the row is shown empty",
                       movie ? movie->GetPath() : Rv::PureString("(none)"), path);
  }
  return object;
}

bool cGUIListBox::OnTouchEvent(GUI::sTouchEventData& event) {
  // The row touches see the event before the selector can claim it, so they stay informed while
  // the list is being dragged.
  const bool rows = m_Touches.OnTouch(event);
  if (m_Descriptor.m_Animated && m_Selector.OnTouchEvent(event)) return true;
  return rows;
}

void cGUIListBox::OnTouchEnter(s32 touchId) { m_Selector.OnTouchEnter(touchId); }

void cGUIListBox::OnTouchLeave(s32 touchId) { m_Selector.OnTouchLeave(touchId); }

void cGUIListBox::OnGesture(GUI::sGestureData& event) {
  m_Touches.OnGesture(event);
  if (m_Descriptor.m_Animated) m_Selector.OnGesture(event);
}

void cGUIListBox::OnFocused() {
  SetFlag(kFocused, true);
  if (m_Handler) m_Handler->OnFocused(m_Rows, FocusedRowIndex(), GetFocusedIndex());
  GenerateEvent(EVENT_FOCUSED);
}

void cGUIListBox::OnFocusLost() {
  SetFlag(kFocused, false);
  if (m_Handler) m_Handler->OnFocusLost(m_Rows, FocusedRowIndex(), GetFocusedIndex());
  GenerateEvent(EVENT_FOCUS_LOST);
}

// --- Scroll bar.

void cGUIListBox::ScrollBar_SetScrollPos(f32 position) {
  // The slide is stopped and reset first, because the bar sets whole rows and a leftover offset
  // would show them shifted.
  m_Selector.Stop(false);
  m_Selector.SetAnimPosition(0);
  ApplyRowAnim(0);
  m_Node.InvalidateWorldMatrix();
  const int range = GetDataSize() - m_VisibleRows;
  // Adding 0.5 rounds to the nearest row: 20 items in 5 rows have range 15, so position 0.5 gives
  // 8. A list that fits has a range of 0 or less and ends at 0.
  const int top = std::clamp(int(position * f32(range) + 0.5f), 0, std::max(range, 0));
  SetSelection(top, m_FocusRow);
}

f32 cGUIListBox::ScrollBar_GetScrollPos() const {
  const int range = GetDataSize() - m_VisibleRows;
  // Nothing to scroll: the middle is reported, and the division by a zero range is avoided.
  if (range < 1) return 0.5f;
  // Counting the slide position in moves the thumb smoothly between rows: top 7 at slide 0.5 with
  // range 15 gives 0.5.
  return (m_Selector.GetAnimPosition() + f32(m_Top)) / f32(range);
}

void cGUIListBox::ScrollBar_OnNext() {
  // Passing true makes the bar's step act like a repeated press, so it stops at the end of the
  // list and does not wrap.
  if (!m_Selector.IsProcessing()) OnNext(true);
}

void cGUIListBox::ScrollBar_OnPrev() {
  if (!m_Selector.IsProcessing()) OnPrev(true);
}
