/*
 * Clears display interfaces from the top of the list down, on request or whenever one arm goes up
 * while the other is already up. The arm slots keep the two flags, and Reset lowers both.
 */
#include "DotMatrix/DotMatrixClearer.h"

#include "DotMatrix/DMInterfaceBase.h"

#include "Ball/TableServicesInterface.h"
#include "Runtime/DotMatrixTableServices.h"

VT_REGISTER(DotMatrixClearer, "DotMatrixClearer") {
  VT_PROP(State1, kVTSavedState);
  VT_PROP(State2, kVTSavedState);
  VT_PROP(ignore_unclearable_background_interfaces, kVTSaved);
  r.Slot("clear", &Self::SlotHandlerclear);
  r.Slot("arm_1_up", &Self::SlotHandlerarm_1_up);
  r.Slot("arm_1_down", &Self::SlotHandlerarm_1_down);
  r.Slot("arm_2_up", &Self::SlotHandlerarm_2_up);
  r.Slot("arm_2_down", &Self::SlotHandlerarm_2_down);
}

void DotMatrixClearer::SlotHandlerclear() {
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  DotMatrixTableState* state = table ? table->GetDotMatrixState() : nullptr;
  if (!state) return;
  // The list as it is now: clearing takes interfaces off it.
  m_walk.removeAll();
  for (s32 i = 0; i < state->interfaces.GetCount(); ++i) m_walk.add(state->interfaces[i]);
  for (s32 i = 0; i < m_walk.count(); ++i) {
    DMInterfaceBase* dmi = m_walk[i];
    const bool clearable = *dmi->GetuserClearAllowed();
    if (!m_ignore_unclearable_background_interfaces && !clearable) break;
    if (clearable) dmi->Clear();
    // Tested for interfaces that were left alone too: with the ignore flag set, an unclearable one
    // whose stopProcess is set still shields those below it.
    if (*dmi->GetstopProcess()) break;
  }
  m_walk.removeAll();
}
