#pragma once
// What the pause-menu object forwards of the table host's calls to the
// in-game layer ("InGameGUI"): the head-up overlay of the table being
// played implements it; the pause menu finds it on the layer of that name
// and answers as without one when there is none.
#include "rv/PureUcs2.h"

class cInGameLayerInterface {
 public:
  virtual ~cInGameLayerInterface() = default;
  // Before the table's GUI scene is drawn.
  virtual void PreRenderTableGUI() = 0;
  // Whether the notification window can take a text now.
  virtual bool IsNotifyWindowRdy() = 0;
  // Whether the competition counter is shown.
  virtual bool IsNotifyCounterActive() = 0;
  // A notification; mode 2 is the table host's competition notice.
  virtual void SetNotify(const Rv::PureUcs2& text, int mode) = 0;
  virtual void ResetNotify() = 0;
  // The table was reset.
  virtual void OnResetTable() = 0;
};
