#pragma once
// What the table engine (`VTTable`) runs of its singleton objects in its
// initialization, frame and reset, beside TableServices.h. The table finds
// each singleton by its class name in the engine's type manager (the one
// object of "CameraManager", "OperatorMenu", "SettingsHandler",
// "StickBarrier", "DotMatrix") and reaches it through the interface here,
// so that whichever class registers under that name serves, as long as it
// derives from the interface. The table-wide lamp registry is the table's
// own part (LampRegistryServices).
//
// Every operation is run on the main thread, in the frame order the table
// engine documents (Runtime/VTTable.h).
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "rv/PureString.h"
#include "rv/Types.h"

// The singleton of that class name as interface I; null when the engine
// has none, or when the object does not implement I.
template <class I>
I* FindSingleton(VTEngine& engine, const char* className, bool required = false) {
  return dynamic_cast<I*>(engine.GetTypeManager().GetSingleton(Rv::PureString(className), required));
}

// The camera manager ("CameraManager").
class CameraFrameServices {
 public:
  // The camera's frame; false asks the table to stop the controller's
  // vibration and hold the table still.
  virtual bool Process() = 0;
  // Follows the moving balls (every stepped frame, early).
  virtual void ProcessBallMoving() = 0;

 protected:
  ~CameraFrameServices() = default;
};

// The operator (service) menu ("OperatorMenu").
class OperatorMenuServices {
 public:
  // Whether the menu is open now; while it is, it runs in place of the
  // controller interfaces and draws on the display itself.
  virtual bool IsOpen() = 0;
  // The open menu's frame (input, navigation, drawing).
  virtual void Process() = 0;
  // Closes the menu: its focused element is cleared.
  virtual void Close() = 0;
  // True when every adjustment holds its factory value.
  virtual bool IsFactorySettings() = 0;
  // Factory settings forced for this game (an online game); the flag is
  // cleared when the menu is opened.
  virtual void SetForceFactory() = 0;
  virtual bool IsForceFactory() = 0;

 protected:
  ~OperatorMenuServices() = default;
};

// The operator menu's adjustments ("SettingsHandler").
class SettingsServices {
 public:
  // Every adjustment applied to its objects (at every reset).
  virtual void ApplyAllSettings() = 0;
  virtual s32 GetDifficulty() = 0;
  virtual s32 GetPreset() = 0;

 protected:
  ~SettingsServices() = default;
};

// The stuck-ball watchdog's frame ("StickBarrier"; its ball-side part is
// StickBarrierServices, TableServices.h).
class StickBarrierFrameServices {
 public:
  // The stuck-ball check of one frame.
  virtual void Process() = 0;
  // The running value set back to its configured start value (every reset).
  virtual void ResetRunningValue() = 0;

 protected:
  ~StickBarrierFrameServices() = default;
};

// The table's display object ("DotMatrix", created by the table itself).
class DisplayServices {
 public:
  // The display's frame; not run while the operator menu is open.
  virtual void Process() = 0;
  // Adds a display interface (every "DMInterfaceBase" object, at the
  // table's initialization, in type-manager order).
  virtual void LinkInterface(VTTarget& displayInterface) = 0;
  // Shows the interfaces' current content again (after a restored game).
  virtual void DisplayInterfaces() = 0;
  // The present buffer filled with that colour index (every reset).
  virtual void ClearPresentBuffer(u32 colour) = 0;

 protected:
  ~DisplayServices() = default;
};

// The table-wide lamp registry (`AllLightController`), a part of the table.
class LampRegistryServices {
 public:
  virtual ~LampRegistryServices() = default;
  // At the table's initialization, after the objects' Initialize.
  virtual void InitAllCtrl1() = 0;
  // In the table's first frame.
  virtual void InitAllCtrl2() = 0;
  // At every reset: every lamp handler and light controller reset, the
  // registry back in its base program.
  virtual void ResetAll() = 0;
  // Its priority among the lamp programs (1 in normal play) and the
  // refresh of all its lamps (TableServices' nudge calls).
  virtual s32 GetPriority() = 0;
  virtual void SetPriority(s32 priority) = 0;
  virtual void SetDirty() = 0;
};
