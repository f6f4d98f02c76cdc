#pragma once
// ArcadeFX ("ArcadeFX"): the base of the engine objects that follow the
// player's arcade-effect settings. The table engine calls SetArcadeFXs on
// every object of this class and its subclasses at its initialization, after
// a stored game was restored, and whenever the player's flags change. The
// flag bits mean what Table::arcadeFxFlags gives them (Ball/TableHostServices.h).
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/Types.h"

class ArcadeFX : public VTTarget {
  VT_TARGET(ArcadeFX, VTTarget)

  // Nothing here; the subclasses apply the flags.
  virtual void SetArcadeFXs(u32 flags);
};
