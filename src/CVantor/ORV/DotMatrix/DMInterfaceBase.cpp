/*
 * Keeps an interface's place in the table's shared list of display interfaces. Run says whether it
 * should be listed: On and Off change the flag and the list together, SetPriority sorts again, and
 * PostLoad brings the list into line with loaded values. Without a table state the list steps are
 * left out.
 */
#include "DotMatrix/DMInterfaceBase.h"
#include "Runtime/DotMatrixTableServices.h"

#include "DotMatrix/DMInterfaceList.h"
#include "DotMatrix/DotMatrix.h"

VT_REGISTER(DMInterfaceBase, "DMInterfaceBase") {
  VT_PROP(Priority, kVTSavedState);
  VT_PROP(Run, kVTSavedState);
  VT_PROP_AS(Owner, VTObjectPVPResourceOwnerBase, kVTNotSaved);
  VT_PROP(priorityDelta, kVTNotSaved);
  VT_PROP(userClearAllowed, kVTNotSaved);
  VT_PROP(stopProcess, kVTNotSaved);
  VT_PROP(delayedPaint, kVTNotSaved);
  r.Slot("setPriority", &Self::OnsetPriority);
}

DotMatrixTableState* DMInterfaceBase::TableState() const {
  DotMatrixTableServices* table = DotMatrixTableServices::Of(GetEngine());
  return table ? table->GetDotMatrixState() : nullptr;
}

void DMInterfaceBase::SetPriority(const s32& priority) {
  m_Priority = priority;
  // An unlisted interface has no place to correct; On registers it later.
  if (!m_Run) return;
  if (DotMatrixTableState* state = TableState()) DMIList::SortDMIs(*state);
}

void DMInterfaceBase::On() {
  // Guards against listing the interface twice.
  if (m_Run) return;
  m_Run = true;
  if (DotMatrixTableState* state = TableState()) DMIList::RegisterDMI(*state, this);
}

void DMInterfaceBase::Off() {
  if (!m_Run) return;
  m_Run = false;
  if (DotMatrixTableState* state = TableState()) {
    // Found by identity: the priority may have changed while listed.
    const s32 at = state->interfaces.GetItems().indexOf(this);
    if (at >= 0) state->interfaces.RemoveAt(at);
  }
}

void DMInterfaceBase::Initialize() {
  m_dotMatrix = DotMatrix::Of(GetEngine());
  m_postLoadPriority = kPostPostLoadOrder;
}

bool DMInterfaceBase::PostLoad() {
  DotMatrixTableState* state = TableState();
  if (!state) return false;
  // Loading may have changed priorities, so the list is sorted before this interface is looked up
  // and its index used.
  DMIList::SortDMIs(*state);
  const s32 at = state->interfaces.GetItems().indexOf(this);
  if (m_Run) {
    if (at < 0) DMIList::RegisterDMI(*state, this);
  } else if (at >= 0) {
    state->interfaces.RemoveAt(at);
  }
  return false;
}
