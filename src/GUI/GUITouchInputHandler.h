#pragma once
// GUI::cGUITouchInputHandler: a receiver that can own a touch. The GUI
// input hands an owned touch's events and gestures to its owner alone
// (cGUIInput::SetTouchInputOwner); widgets and touch areas implement it.
#include "GUI/RTISystem/ClassRTI.h"

namespace GUI {

struct sTouchEventData;
struct sGestureData;

class cGUITouchInputHandler {
  GUI_ABSTRACT_ROOT_CLASS(cGUITouchInputHandler)

 public:
  virtual ~cGUITouchInputHandler() = default;
  virtual bool OnTouchEvent(sTouchEventData& event) = 0;
  virtual void OnGesture(sGestureData& event) = 0;
};

}  // namespace GUI
