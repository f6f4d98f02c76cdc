#pragma once
// The table's interface list (DotMatrixTableState::interfaces, kept by the
// table engine): display interfaces in descending order of Priority, each
// at most once. The interfaces enter and leave it through these.
#include "DotMatrix/DMInterfaceBase.h"

#include "Ball/TableServicesInterface.h"
#include "Runtime/DotMatrixTableServices.h"

#include "rv/Types.h"

using DMInterfaceList = VTSortedArray<DMInterfaceBase*, DMICompare>;

namespace DMIList {

// The position of this very interface: the first of its priority by
// bisection, then forward over the run of that priority; -1 when absent.
s32 ExactFind(const DMInterfaceList& list, DMInterfaceBase* dmi);
// Removes it; the new count, or -1 when it was not listed.
s32 ExactRemove(DMInterfaceList& list, DMInterfaceBase* dmi);
// Removes the interface if listed and inserts it again by its priority
// (before the equal one a bisection meets, or before the first lower one);
// returns its place.
s32 RegisterDMI(DotMatrixTableState& state, DMInterfaceBase* dmi);
// Sorts the whole list again by priority (the order of equal priorities
// is not kept).
void SortDMIs(DotMatrixTableState& state);

}  // namespace DMIList
