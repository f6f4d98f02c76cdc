#pragma once
// GUI::cGUITouchHandler: the touch input handlers of one screen, in the
// order they were added (not owned). A touch event goes to the active
// handlers in order until one takes it; a touch that is not the primary
// one reaches only handlers that HandleMultiTouch. A gesture reaches every
// active handler that handles multi-touch, and the others while nobody has
// consumed it yet.
//
// The list holds at most kCapacity handlers; a handler beyond that is
// refused with a message.
#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace GUI {

struct sTouchEventData;
struct sGestureData;
class cGUITouchInputHandler;

class cGUITouchHandler {
 public:
  static constexpr s32 kCapacity = 256;

  // False (logged) when the list is full or the handler is null; a handler
  // already in the list is not added twice.
  bool AddEventHandler(cGUITouchInputHandler* handler);
  void RemoveEventHandler(cGUITouchInputHandler* handler);
  void Clear() { m_Handlers.removeAll(); }

  void Update(f32 dt);
  bool OnTouch(sTouchEventData& event);
  void OnGesture(sGestureData& event);

  s32 GetHandlerCount() const { return m_Handlers.count(); }
  cGUITouchInputHandler* GetHandler(s32 i) const { return m_Handlers[i]; }

 private:
  Rv::DynamicArray<cGUITouchInputHandler*> m_Handlers;
};

}  // namespace GUI
