#pragma once
// tBasicTouchComponent<A>: a component that takes its touches through an
// embedded touch area of class A (a cGUITouchArea that knows the component
// as its owner) rather than through a navigation part. The area receives
// touches and gestures itself; the component's own touch slots do nothing.
// AddTo adds the area to a screen's touch handler.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUITouchHandler.h"

template <class A>
class tBasicTouchComponent : public cBasicGUIComponent {
 public:
  tBasicTouchComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                       const Rv::PureString& path, s32 id)
      : cBasicGUIComponent(group, movie, path, id) {
    m_TouchArea.SetComponent(this);
    SetFlag(kFocused, true);
  }

  virtual bool OnTouchEvent(GUI::sTouchEventData&) { return false; }
  virtual void OnTouchEnter(s32) {}
  virtual void OnTouchLeave(s32) {}
  virtual void AddTo(GUI::cGUITouchHandler* handler) {
    if (handler) handler->AddEventHandler(&m_TouchArea);
  }

  A& GetTouchArea() { return m_TouchArea; }
  const A& GetTouchArea() const { return m_TouchArea; }

 protected:
  A m_TouchArea;
};
