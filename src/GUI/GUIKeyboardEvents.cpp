/*
 * Passes button events down a tree of handlers and moves the focus within it. A plain dispatcher
 * offers an event to its handlers in turn; a focusable one asks only its current child and then
 * treats kButtonNext as a step to the next. Forcing a handler climbs to the parent first, whose
 * OnFocused call comes back down, and m_Focused keeps repeated focus calls from having an effect.
 */
#include "GUI/GUIKeyboardEvents.h"

namespace GUI {

bool cGUIKeyboardEventDispatcher::OnKeyEvent(sButtonEventData& event) {
  for (cGUIKeyboardEventHandler* handler : m_Handlers) {
    if (handler->OnKeyEvent(event)) return true;
  }
  return false;
}

void cGUIKeyboardEventDispatcher::AddHandler(cGUIKeyboardEventHandler* handler, bool sort) {
  m_Handlers.add(handler);
  if (sort) SortHandlers();
}

void cGUIKeyboardEventDispatcher::SortHandlers() {
  // Insertion sort: stable, and the lists are short.
  for (s32 i = 1; i < m_Handlers.count(); ++i) {
    cGUIKeyboardEventHandler* handler = m_Handlers[i];
    s32 j = i;
    // m_Priority is signed, so the default of -1 sorts ahead of 0.
    for (; j > 0 && m_Handlers[j - 1]->m_Priority > handler->m_Priority; --j) m_Handlers[j] = m_Handlers[j - 1];
    m_Handlers[j] = handler;
  }
}

void cGUIKeyboardEventDispatcher::RemoveHandler(s8 id) {
  for (s32 i = 0; i < m_Handlers.count(); ++i) {
    // Ids above 127 arrive as negative values; the cast restores them, so -1 matches the default
    // id 255.
    if (m_Handlers[i]->m_Id == u8(id)) {
      m_Handlers.removeAt(i);
      return;
    }
  }
}

void cGUIFocusableKeyboardEventHandler::SetFocused() {
  if (m_Parent) m_Parent->ForceHandler(this);
}

bool cGUIFocusableKeyboardEventHandler::IsChildLoopAllowed() const {
  return m_Parent ? m_Parent->IsChildLoopAllowed() : true;
}

bool cGUIFocusableKeyboardEventDispatcher::OnKeyEvent(sButtonEventData& event) {
  if (!m_Current) return false;
  if (m_Current->OnKeyEvent(event)) return true;
  // Held events come every frame and would race the focus through the children.
  if (event.m_Button != kButtonNext || event.m_Kind == sButtonEventData::kHeld) return false;
  const s32 index = m_Children.indexOf(m_Current);
  return OnNext(index, m_Parent ? m_Parent->IsChildLoopAllowed() : true);
}

bool cGUIFocusableKeyboardEventDispatcher::OnNext(s32 index, bool loop) {
  s32 next = index + 1;
  if (next < 0 || next >= m_Children.count()) {
    if (!loop || m_Children.isEmpty()) return false;
    next = 0;
  }
  cGUIFocusableKeyboardEventHandler* child = m_Children[next];
  // An only child wraps around to itself; false leaves the event for an outer dispatcher to act
  // on.
  if (child == m_Current) return false;
  if (m_Current) m_Current->OnFocusLost();
  m_Current = child;
  if (m_Focused) child->OnFocused();
  return true;
}

void cGUIFocusableKeyboardEventDispatcher::ForceHandler(cGUIFocusableKeyboardEventHandler* handler) {
  if (m_Parent && !m_Focused) {
    // This can call back into OnFocused, which makes the first child current; the code below then
    // replaces it with the handler.
    m_Parent->ForceHandler(this);
    if (!m_Focused) {
      m_Current = handler;
      return;
    }
  }
  if (handler == m_Current) return;
  if (m_Current) m_Current->OnFocusLost();
  m_Current = handler;
  if (handler) handler->OnFocused();
}

void cGUIFocusableKeyboardEventDispatcher::OnFocused() {
  if (m_Focused) return;
  m_Focused = true;
  // A dispatcher with a parent restarts at its first child, while a root keeps its current one.
  if (m_Parent && !m_Children.isEmpty()) m_Current = m_Children[0];
  if (m_Current) m_Current->OnFocused();
}

void cGUIFocusableKeyboardEventDispatcher::OnFocusLost() {
  if (!m_Focused) return;
  m_Focused = false;
  if (m_Current) m_Current->OnFocusLost();
  if (m_Parent) m_Current = nullptr;
}

void cGUIFocusableKeyboardEventDispatcher::SetParent(cGUIFocusableKeyboardEventDispatcher* parent) {
  m_Parent = parent;
  // A dispatcher starts out focused, as a root is; below a parent it has to wait for OnFocused.
  m_Focused = false;
}

bool cGUIFocusableKeyboardEventDispatcher::IsChildLoopAllowed() const {
  // Without wrapping, a nested dispatcher declines kButtonNext at its last child, and this one can
  // move on to the sibling.
  if (m_Children.count() > 1) return false;
  return m_Parent ? m_Parent->IsChildLoopAllowed() : true;
}

}  // namespace GUI
