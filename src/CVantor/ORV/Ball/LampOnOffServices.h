#pragma once
// Lamps: the table's single lamp switcher, the object of registered
// class "GlobalLampOnOffHandler" (the lamps' library; it implements
// LampOnOffServices), as the buttons and targets switch their lamp lists
// (objects of the lamps' "LampListBase" family, passed as engine objects).
// On, Off and Blink run the handler's lamp programs on the list's light
// controller and answer the list's lamp state 1, 0 or 2; Release makes the
// controller inactive and answers -1; each only answers when the list is
// in that state already.
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class LampOnOffServices {
 public:
  // The list gets a light controller of the handler's priority, under the
  // list's object name.
  virtual void AddHandler(VTTarget& list) = 0;
  virtual s32 On(VTTarget& list) = 0;
  virtual s32 Off(VTTarget& list) = 0;
  virtual s32 Blink(VTTarget& list) = 0;
  virtual s32 Release(VTTarget& list) = 0;

 protected:
  ~LampOnOffServices() = default;
};
