/*
 * Copies a switch's limits into an array, index by index, on request or at reset. It keeps nothing
 * between copies, so each one reads the limits as they stand then. Initialize only warns about a
 * missing reference; the copy checks both again.
 */
#include "Logic/SwitchLimitCopy.h"

#include "Logic/SelectionLog.h"

#include "Engine/VTBasicPVP.h"

// It stands in VTCommonObjects3.cpp's order.
VT_REGISTER(SetupArrayFromSwitchForPravix, "SetupArrayFromSwitchForPravix") {
  VT_PROP(autoCopy, kVTSaved);
  VT_PROP(switch, kVTSaved);
  VT_PROP(array, kVTSaved);
  r.Slot("copy", &Self::Oncopy);
}

void SetupArrayFromSwitchForPravix::Initialize() {
  if (!m_switch) {
    log_selection.write(Rv::logWarning, "%n %n: no switch (\"switch\"); it copies nothing", GetDesc()->name,
                        GetName());
  }
  if (!m_array) {
    log_selection.write(Rv::logWarning, "%n %n: no array (\"array\"); it copies nothing", GetDesc()->name,
                        GetName());
  }
}

void SetupArrayFromSwitchForPravix::Reset() {
  if (m_autoCopy) Oncopy();
}

void SetupArrayFromSwitchForPravix::Oncopy() {
  SwitchBase* const limits = m_switch;
  ArrayBase* const target = m_array;
  if (!limits || !target) return;
  u32 count = limits->GetVariantSize();
  // The shorter side decides: 5 limits and 3 items fill items 0 to 2.
  if (static_cast<s64>(count) > target->GetSize()) count = static_cast<u32>(target->GetSize());
  for (u32 i = 0; i < count; ++i) target->SetItemAsFloat(i, limits->GetLimit(i));
}
