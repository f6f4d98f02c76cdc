/*
 * Passes updates, touches and gestures along an ordered list of handlers. A touch stops at the
 * first handler that returns true, whereas a gesture walks the whole list and its consumed flag
 * filters the handlers still to come. The list keeps bare pointers, so a handler has to be removed
 * before it is destroyed.
 */
#include "GUI/GUITouchHandler.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUITouchInputHandler.h"

namespace GUI {

bool cGUITouchHandler::AddEventHandler(cGUITouchInputHandler* handler) {
  if (!handler) return false;
  // Comes before the capacity test, so adding a listed handler again succeeds even when the list
  // is full.
  if (m_Handlers.indexOf(handler) >= 0) return true;
  if (m_Handlers.count() >= kCapacity) {
    log_gui.write(Rv::logWarning, "touch handler: list full (%n handlers); a handler of class %n is refused",
                  kCapacity, handler->GetClass()->GetName());
    return false;
  }
  m_Handlers.add(handler);
  return true;
}

void cGUITouchHandler::RemoveEventHandler(cGUITouchInputHandler* handler) {
  const s32 i = m_Handlers.indexOf(handler);
  if (i >= 0) m_Handlers.removeAt(i);
}

void cGUITouchHandler::Update(f32 dt) {
  for (s32 i = 0; i < m_Handlers.count(); ++i) {
    if (m_Handlers[i]->IsActive()) m_Handlers[i]->Update(dt);
  }
}

bool cGUITouchHandler::OnTouch(sTouchEventData& event) {
  const bool primary = (event.m_Flags & sTouchEventData::kNotPrimary) == 0;
  for (s32 i = 0; i < m_Handlers.count(); ++i) {
    cGUITouchInputHandler* handler = m_Handlers[i];
    if (!handler->IsActive()) continue;
    if (!primary && !handler->HandleMultiTouch()) continue;
    // Handlers behind the taker do not see the event; one that was tracking this touch drops it in
    // its own Update.
    if (handler->OnTouchEvent(event)) return true;
  }
  return false;
}

void cGUITouchHandler::OnGesture(sGestureData& event) {
  for (s32 i = 0; i < m_Handlers.count(); ++i) {
    cGUITouchInputHandler* handler = m_Handlers[i];
    if (!handler->IsActive()) continue;
    if (handler->HandleMultiTouch() || (event.m_Flags & sGestureData::kConsumed) == 0) handler->OnGesture(event);
  }
}

}  // namespace GUI
