#pragma once
// A stand-in of the table-wide lamp registry (`AllLightController`, a part
// of the table engine) with the operations the table engine and the tilt
// handling use: no lamps to set up or reset, and a priority among the lamp
// programs that is kept (1 in normal play). Replaced by the lamps'
// subsystem's class.
#include "Ball/TableFrameServices.h"

class AllLightController final : public LampRegistryServices {
 public:
  void InitAllCtrl1() override {}
  void InitAllCtrl2() override {}
  void ResetAll() override { m_priority = 1; }
  s32 GetPriority() override { return m_priority; }
  void SetPriority(s32 priority) override { m_priority = priority; }
  void SetDirty() override {}

 private:
  s32 m_priority = 1;
};

// The table engine's lamp registry (owned by the caller).
LampRegistryServices* NewLampRegistry();
