/*
 * Follows one touch by its id, with -1 for none. OnTouchEvent picks the touch up and ends it, and
 * Update drops it when no hit arrived between two updates. InvalidateTouch forgets the touch
 * without calling OnTouchLeave.
 */
#include "GUI/GUITouchInputHandler.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUITouchHandler.h"

GUI_REGISTER(GUI::cGUITouchInputHandler, "cGUITouchInputHandler") {}

namespace GUI {

void cGUITouchInputHandler::Activate() {
  InvalidateTouch();
  m_Active = 1;
}

void cGUITouchInputHandler::Deactivate() {
  InvalidateTouch();
  m_Active = 0;
}

void cGUITouchInputHandler::Update(f32) {
  if (m_TouchId != -1 && !m_Touched) {
    const s32 id = m_TouchId;
    OnTouchLeave(id);
    // The leave may have forgotten it already.
    if (m_TouchId == id) m_TouchId = -1;
  }
  m_Touched = 0;
}

bool cGUITouchInputHandler::OnTouchEvent(sTouchEventData& event) {
  const s32 id = event.m_TouchId;
  switch (event.m_Phase) {
    case sTouchEventData::kBegan:
    case sTouchEventData::kMoved:
    case kPhaseBeganOrMoved:
      if (m_TouchId == -1) {
        if (!CheckTouch(event)) return false;
        m_TouchId = id;
        m_Touched = 1;
        OnTouchEnter(id);
        return true;
      }
      if (m_TouchId != id) return false;
      // A miss keeps the id and offers the event to other handlers. If the touch hits again before
      // Update drops it, there is no second OnTouchEnter.
      if (!CheckTouch(event)) return false;
      m_Touched = 1;
      return true;
    case sTouchEventData::kEnded:
      if (m_TouchId != id) return false;
      // Called before InvalidateTouch, so the id is still readable through GetTrackedTouch during
      // the call.
      OnTouchLeave(id);
      InvalidateTouch();
      return true;
    default:
      return false;
  }
}

void cGUITouchInputHandler::InvalidateTouch() {
  m_TouchId = -1;
  m_Touched = 0;
}

void cGUITouchInputHandler::AddTo(cGUITouchHandler* handler) {
  if (handler) handler->AddEventHandler(this);
}

}  // namespace GUI
