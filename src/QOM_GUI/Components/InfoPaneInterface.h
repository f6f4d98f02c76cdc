#pragma once
// What the pause menu asks of its information-pane layer ("InfoPane") when
// the pause menu closes: the game screens' information pane implements it;
// the pause menu finds it on the layer of that name.
#include "rv/Types.h"

class cInfoPaneInterface {
 public:
  virtual ~cInfoPaneInterface() = default;
  virtual void Deactivate(u32 flags) = 0;
};
