#include "DotMatrix/DMInterfaceList.h"
#include "Runtime/DotMatrixTableServices.h"

namespace DMIList {

s32 ExactFind(const DMInterfaceList& list, DMInterfaceBase* dmi) {
  if (!dmi) return -1;
  // The first element whose priority is not above the interface's.
  s32 lo = 0;
  s32 hi = list.GetCount();
  while (lo < hi) {
    const s32 mid = lo + (hi - lo) / 2;
    if (DMICompare::Compare(list[mid], dmi) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  for (s32 i = lo; i < list.GetCount() && DMICompare::Compare(list[i], dmi) == 0; ++i) {
    if (list[i] == dmi) return i;
  }
  return -1;
}

s32 ExactRemove(DMInterfaceList& list, DMInterfaceBase* dmi) {
  const s32 at = ExactFind(list, dmi);
  if (at < 0) return -1;
  list.RemoveAt(at);
  return list.GetCount();
}

s32 RegisterDMI(DotMatrixTableState& state, DMInterfaceBase* dmi) {
  if (!dmi) return -1;
  // The interface may have changed its priority since it was listed: look
  // for it by identity.
  const s32 listed = state.interfaces.GetItems().indexOf(dmi);
  if (listed >= 0) state.interfaces.RemoveAt(listed);
  return state.interfaces.Insert(dmi);
}

void SortDMIs(DotMatrixTableState& state) { state.interfaces.Sort(); }

}  // namespace DMIList
