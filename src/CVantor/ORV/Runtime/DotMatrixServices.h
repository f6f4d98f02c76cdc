#pragma once
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "rv/PureString.h"
#include "rv/Types.h"

class DotMatrixDevice;  // Dotmatrix/DotMatrixDevice.h

// The table's display object (`DotMatrix`, the engine's single object of
// that class), as the table engine drives it. Find is null when the engine
// has none.
class DotMatrixServices {
 public:
  static DotMatrixServices* Find(VTEngine& engine) {
    return dynamic_cast<DotMatrixServices*>(engine.GetTypeManager().GetSingleton(Rv::PureString("DotMatrix")));
  }

  // Binds the display to the table host's device (the table's load pass).
  virtual void SetDMD(DotMatrixDevice* device) = 0;
  // Links an object of class "DMInterfaceBase" (or a subclass) to the
  // display; any other object is ignored. The table links each of them at
  // its initialization.
  virtual void LinkInterface(VTTarget& object) = 0;
  // The display's frame: every listed interface advances, then the visible
  // ones draw into the cleared present buffer.
  virtual void Process() = 0;
  // Draws the visible interfaces again (after a saved state was restored).
  virtual void DisplayInterfaces() = 0;
  // Colour preset 0 to 7 (others are clamped).
  virtual void SetDMDPalette(s32 preset) = 0;
  virtual void SetSubtitles(bool on) = 0;

 protected:
  ~DotMatrixServices() = default;
};
