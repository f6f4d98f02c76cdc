#pragma once
// What the pause-menu object asks of the in-game layer ("InGameGUI"): its
// activation, which follows the pause menu (active exactly while no pause
// screen shows), and the table host's calls it forwards. The head-up
// overlay of the table being played implements it; the pause menu finds it
// on the layer of that name and answers as without one when there is none.
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cInGameLayerInterface {
 public:
  virtual ~cInGameLayerInterface() = default;
  // Shows and hides the overlay (the layer's IsActive tells which).
  virtual void Activate(u32 flags) = 0;
  virtual void Deactivate(u32 flags) = 0;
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
