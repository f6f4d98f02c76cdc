#pragma once
// A stand-in of the operator menu ("OperatorMenu") with the operations the
// table engine runs: a menu that never opens, whose adjustments are the
// factory settings, and which keeps the forced-factory flag. Replaced by
// the operator menu's class of the same name.
#include "Ball/TableFrameServices.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

class OperatorMenu : public VTTarget, public OperatorMenuServices {
  VT_TARGET(OperatorMenu, VTTarget)

  bool IsOpen() override { return false; }
  void Process() override {}
  void Close() override {}
  bool IsFactorySettings() override { return true; }
  void SetForceFactory() override { m_forceFactory = true; }
  bool IsForceFactory() override { return m_forceFactory; }

 private:
  bool m_forceFactory = false;
};
